#pragma once

// The open views of the transaction kinds that keep settings of their own beside their
// transactions (sockets, named pipes, DDE, Execute Program): a row of labels in one
// column beside their fields in another, and below it the transaction list when the
// kind has transactions. The list's menu, its printing and the "Data Format" card of
// the Properties dialog are the list's; a field stays read-only while a control input
// feeds its setting. Each field edits the object's own value in place.

#include <string>
#include <vector>

#include "editor/dataformatvg.h"
#include "editor/ptabvg.h"

namespace qel {

class Container;
class GenField;
class IOBuffer;
class PIOPath;
class StringView;
class SubViewCopies;

class PSettingsTrans : public PTabVG {
    QEL_CLASS(PSettingsTrans, PTabVG)
public:
    Object* initialize() override;
    // The copy shows the same object in copies of the rows, labels, fields and list,
    // whose edits go to the copy.
    Object* copy() const override;
    // The copy's members point at its own sub-views, whose edits go to it.
    virtual void adoptCopies(const SubViewCopies& copies);

    PIOPath* transactionView() const { return transactionView_; }
    ViewGroup* settingsRow() const { return row_; }
    // The labels top to bottom.
    std::vector<const char*> labels() const;

    PIOPath* addTrans();
    PIOPath* insertTrans();
    MenuView* defaultMenu() override;
    PTabVG* printObjSpecificStuffUsing(PrintLayout* layout) override;

    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    DataFormatVG* formatTab() const { return formatCard_.tab(); }

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // A text, whole-number or real field over its own value, until it shows the
    // object's (showValue).
    static GenField* newSettingField(Container* value);
    // The field edits the object's value in place from now on.
    static void showValue(View* field, Container* value);
    // What the field holds, "" for nothing.
    static std::string textOf(GenField* field);
    static void editable(View* field, bool on);

protected:
    // The columns, and a label beside its field in the next row of them.
    ViewGroup* labelColumn() const { return labels_; }
    ViewGroup* fieldColumn() const { return fields_; }
    StringView* addSetting(const char* label, View* field);
    // The cell may group several fields, which the caller then adds itself.
    void addSetting(View* left, View* cell, bool cellIsField = true);
    // The transaction list below the settings, for the model once it has one.
    PIOPath* addTransactionList();
    // The model's settings into the fields, and which of them may be edited.
    virtual void showSettings() {}
    // The path whose settings the "Data Format" card shows (nil: no card), and the
    // object's part after the card wrote them.
    virtual IOBuffer* formatPath() const;
    virtual bool formatShowsEOL() const { return true; }
    virtual void formatApplied() {}

private:
    ViewGroup* row_ = nullptr;
    ViewGroup* labels_ = nullptr;
    ViewGroup* fields_ = nullptr;
    PIOPath* transactionView_ = nullptr;
    DataFormatCard formatCard_;
};

}  // namespace qel
