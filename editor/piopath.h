#pragma once

// The open view of the transaction kinds: a scrolling list of the object's transaction
// lines (the last an empty row for a new one) with the commands to add, insert, cut,
// copy, paste and edit transactions. Double-clicking a row or pressing Return on it
// opens the transaction dialog on it; with execution flow shown the running row is
// highlighted. It serves every kind whose transactions the dialog can show; the file
// views embed it.

#include <string>

#include "editor/listview.h"
#include "editor/ptabvg.h"

namespace qel {

class MenuView;
class MIOPath;
class TransDlg;
class TransList;

// The list of a transaction object's lines: its model is the object itself.
class TransLines : public ListView {
    QEL_CLASS(TransLines, ListView)
public:
    TransList* owner() const;
    int modelSize() const override;
    const char* formattedStrAt(int i) const override;
    bool rightButtonUp() override;
    // The view's keys first, then the list's own.
    bool keyboardEvent() override;
};

class PIOPath : public PTabVG {
    QEL_CLASS(PIOPath, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;

    TransList* transList() const;
    // Nil for a kind whose transactions the dialog cannot show.
    MIOPath* editableList() const;
    TransLines* listView() const { return listView_; }

    // The shared dialog, made at the first edit.
    static TransDlg* sharedTransDialog();
    static void freeSharedTransDialog();
    static const std::string& pasteBuffer();
    static void pasteBuffer(const char* text);

    virtual MenuView* defaultMenu();
    bool canDoTransOperations() const;
    int highlightedLine() const;
    PIOPath* editTrans();
    PIOPath* selectLine();
    PIOPath* editTransAt(int index);
    PIOPath* addTrans();
    PIOPath* insertTrans();
    PIOPath* insertTransAt(int index);
    PIOPath* addTransStr(const char* text);
    PIOPath* deleteTrans();
    PIOPath* copyTrans();
    virtual PIOPath* pasteTrans();
    bool notImportedTest() const { return notImported(); }
    bool cutAllowed() const;
    virtual bool pasteAllowed() const;
    PIOPath* highlightAndShowNow(int index);

    bool keyboardEvent() override;
    bool couldTakeFocus() override;
    bool canTakeFocus() override;
    void setFocus() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    // The kind's transaction dialog: whether there is one, an edit of the line at index
    // (non-nil when accepted), and the check of a pasted line.
    virtual bool hasTransDialog() const;
    virtual Object* transEditAt(int index);
    virtual void transParseTestAt(int index);
    void announce(Change change, int index);

private:
    void build();

    TransLines* listView_ = nullptr;
};

}  // namespace qel
