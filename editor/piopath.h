#pragma once

// The open view of the transaction kinds: a scrolling list of the object's transaction
// lines (the last an empty row for a new one) with the commands to add, insert, cut,
// copy, paste, edit and print transactions. Double-clicking a row or pressing Return on it
// opens the transaction dialog on it; with execution flow shown the running row is
// highlighted. It serves every kind whose transactions the dialog can show; the file
// views embed it.

#include <string>

#include "editor/listview.h"
#include "editor/ptabvg.h"

namespace qel {

class MenuView;
class PrintLayout;
class SubViewCopies;
class TransDlg;
class TransListAdapter;

// The list of a transaction object's lines: its model is the object itself, its lines
// come through the view's adapter.
class TransLines : public ListView {
    QEL_CLASS(TransLines, ListView)
public:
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
    Object* free() override;
    // The copy's list is its own, and selecting in it selects in the copy.
    void adoptCopies(const SubViewCopies& copies);

    // The model as a list of transactions; nil without a model the view can show.
    TransListAdapter* transList() const;
    TransLines* listView() const { return listView_; }

    // The shared dialog, made at the first edit.
    static TransDlg* sharedTransDialog();
    static void freeSharedTransDialog();
    static const std::string& pasteBuffer();
    static void pasteBuffer(const char* text);

    MenuView* defaultMenu();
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
    PIOPath* pasteTrans();
    bool notImportedTest() const { return notImported(); }
    bool cutAllowed() const;
    bool pasteAllowed() const;
    PIOPath* highlightAndShowNow(int index);
    // Printing: each transaction's dialog as an edit shows it, under its caption.
    bool printAllAllowed() const;
    bool printTransAllowed() const;
    PIOPath* printTrans();
    PIOPath* printAllTrans();
    PIOPath* printAllTransUsing(PrintLayout* layout);
    PIOPath* printTransFromThruUsing(int first, int last, PrintLayout* layout);
    PTabVG* printObjSpecificStuffUsing(PrintLayout* layout) override;

    bool keyboardEvent() override;
    bool couldTakeFocus() override;
    bool canTakeFocus() override;
    void setFocus() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    // The adapter for the model, the caller's: the transaction kinds' here.
    virtual TransListAdapter* makeAdapter(Object* model) const;
    // The entries of the view's menu, in the menu syntax.
    virtual std::string menuText() const;

private:
    void announce(Change change, int index);
    void build();

    TransLines* listView_ = nullptr;
    // Made for the model on first use and again when the model changes.
    mutable TransListAdapter* adapter_ = nullptr;
};

}  // namespace qel
