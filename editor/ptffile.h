#pragma once

// The open views of To File and From File: the file's name on a button that opens a
// file chooser, To File's "Clear File At PreRun & Open" box, and below them the
// transaction list. The name cannot be chosen by hand while a control input feeds it;
// the box shows the overwrite or append setting every writer of that file shares.

#include "editor/dataformatvg.h"
#include "editor/ptabvg.h"

namespace qel {

class Button;
class CheckBox;
class PIOPath;
class StringView;
class SubViewCopies;
class TFFile;

class PTFFile : public PTabVG {
    QEL_CLASS(PTFFile, PTabVG)
public:
    Object* initialize() override;
    // The copy shows the same object in copies of the rows and the list; its button and
    // box act on the copy.
    Object* copy() const override;
    virtual void adoptCopies(const SubViewCopies& copies);

    TFFile* file() const;
    PIOPath* transactionView() const { return transactionView_; }
    Button* fileNameButton() const { return fileNameButton_; }
    CheckBox* clearModeBox() const { return clearModeBox_; }
    const char* directionText() const;

    PIOPath* addTrans();
    PIOPath* insertTrans();
    virtual bool showclearModeView() const { return false; }
    // The texts of the kind: the label before the file's name, the question of the file
    // chooser, the clear box's label; and whether a transaction list stands below.
    virtual const char* directionWord(bool reads) const { return reads ? "From File:" : "To File:"; }
    virtual const char* chooserTitle(bool reads) const {
        return reads ? "Read data from what file?" : "Write data into what file?";
    }
    virtual const char* clearBoxLabel() const { return "Clear File At PreRun & Open"; }
    virtual bool showsTransactions() const { return true; }
    virtual PTFFile* setFileName();
    // Runs the file chooser for the view's object; a confirmed name re-attaches it.
    static void setFileNameForViewDirection(PTFFile* view, int direction);
    PTFFile* setFileNameEditStatus();
    virtual PTFFile* clearModeViewChanged();
    bool clearMode() const;
    PTFFile* clearMode(bool on);

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    void bindActions();
    void showFileName();

    Button* fileNameButton_ = nullptr;
    StringView* directionLabel_ = nullptr;
    PIOPath* transactionView_ = nullptr;
    CheckBox* clearModeBox_ = nullptr;
};

class PToFile : public PTFFile {
    QEL_CLASS(PToFile, PTFFile)
public:
    bool showclearModeView() const override { return true; }
    PTFFile* setFileName() override;
    PTFFile* clearModeViewChanged() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // The "Data Format" card, with the end-of-line text.
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    DataFormatVG* formatTab() const { return formatCard_.tab(); }

protected:
    virtual bool hasDataFormat() const { return true; }

private:
    DataFormatCard formatCard_;
};

class PFromFile : public PTFFile {
    QEL_CLASS(PFromFile, PTFFile)
public:
    PTFFile* setFileName() override;
};

}  // namespace qel
