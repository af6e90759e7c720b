#pragma once

// The text field that shows and edits one value: a scalar on one line, or a
// one-dimensional array with one element per line, each optionally after its index
// label "0000: ". One element at a time is edited in an edit buffer (the label followed
// by the element's text); accepting stores the text through the value, which converts
// it or raises its error. Positions are byte offsets into the edit buffer, the label
// included. Subclasses format the texts their own way through strAt, strAtPut and
// initializeEditBuffer.

#include <array>
#include <cstdint>
#include <string>

#include "runtime/selector.h"
#include "toolkit/textview.h"

namespace qel {

class Container;

class HomoField : public TextView {
    QEL_CLASS(HomoField, TextView)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;
    Object* free() override;

    // ---- Model and texts
    Container* container() const;
    int modelSize() const override;
    // The text of element i: the edit text while it is edited, else the value's.
    virtual std::string strAt(int i) const;
    // Stores t as element i: into the edit text while i is edited, else into the value.
    virtual HomoField* strAtPut(const char* t, int i);
    HomoField* strAtCursorPos(const char* t, int i, int caret);
    // Element 0's text, valid until the next call on this field.
    const char* str() const override;
    HomoField* str(const char* t) { return strAtPut(t, 0); }
    HomoField* append(const char* t);
    // The value's text of element i at full precision (whole-line highlighting).
    virtual std::string formattedStringAt(int i) const;
    const char* formattedStrAt(int i) const override;
    HomoField* name(const char* text);
    virtual Container* defaultModel() const { return nullptr; }
    virtual int defaultFieldWidth() { return 0; }
    virtual void parseNewStringAt(const char*, int) {}
    virtual bool acceptWillEvaluate() const { return false; }
    virtual void doFullAccept() {}

    // ---- Geometry
    int labelWidth() const;
    int defaultWidth() override;
    int fieldWidth() const { return fieldWidth_; }
    HomoField* fieldWidth(int w);
    bool canStretchX() override { return true; }
    bool canStretchY() override;
    HomoField* multiLine(bool flag);
    bool multiLine() const { return multiLine_; }
    using TextView::extent;
    Rectangle* extent(PackedPoint e) override;
    int editFieldOffset() const { return indexed_ ? 6 : 0; }

    // ---- Switches
    HomoField* enableIndexing();
    HomoField* disableIndexing();
    bool isIndexed() const { return indexed_; }
    HomoField* isSizeFixed(bool flag);
    HomoField* isModified(bool flag);
    bool isModified() const { return modified_; }
    HomoField* insertMode();
    HomoField* replaceMode();
    bool inInsertMode() const { return insertMode_; }
    HomoField* echoMode(bool flag);
    HomoField* dependentMessage(Object* dependent, Selector message);
    Object* dependent() const { return dependent_; }

    // ---- Editing (homofieldedit.cpp)
    bool editingActive() const { return editing_; }
    int currentEditChar() const { return caret_; }
    int currentElement() const { return currentElement_; }
    // The text being edited, without the label.
    std::string editText() const;
    bool startEditSessionCursorPos(bool selectAll, int caret);
    void startEdit();
    HomoField* setStartPos(int pos);
    // Subclasses that evaluate the typed text first (CXField) take over the accept.
    virtual HomoField* accept();
    void acceptChanges();
    void acceptMultiLine();
    bool cancel() override;
    virtual void initializeEditBuffer();
    bool emptyEditBuffer() const;
    void sendDependentMessage();

    // Caret.
    HomoField* cursorOn();
    HomoField* cursorOff();
    bool isCursorOn() const;
    HomoField* beginningOfLine();
    HomoField* endOfLine();
    HomoField* forwardChar();
    HomoField* backwardChar();
    HomoField* includeCursor();
    HomoField* includeChar(int element, int character);
    PackedPoint positionOfChar(int element, int character);
    HomoField* centerCursor();

    // Text.
    HomoField* insertStr(const char* t);
    HomoField* deleteChar();
    HomoField* deleteBackwardChar();
    HomoField* killLine();
    HomoField* killBuffer();

    // Elements of an array.
    HomoField* forwardLineSelectText(int n, bool select);
    HomoField* nextLine(bool select) { return forwardLineSelectText(1, select); }
    HomoField* previousLine(bool select) { return forwardLineSelectText(-1, select); }
    HomoField* backwardLine(int n) { return forwardLineSelectText(-n, false); }
    HomoField* nextLineIfNotLastLine(bool select);
    HomoField* nextLineLeavePosition(bool select);
    HomoField* splitLine(bool stay) { return splitLineResetCursor(stay, false); }
    HomoField* splitLineResetCursor(bool stay, bool reset);
    HomoField* insertLine();
    HomoField* deleteLine();
    bool addLineIfNeeded();
    HomoField* nextPage();
    HomoField* previousPage();
    HomoField* homeUp();
    HomoField* homeDown();
    View* scroll(int dx, int dy) override;

    // Keys (homofieldkeys.cpp).
    bool keyboardEvent() override;
    bool keyboardEventInt();
    int widthOfStringLength(const char* text, int n) const;

    // ---- Selection, clipboard, mouse (homofieldselect.cpp)
    bool hasSelection() const { return hasSelection_; }
    int selectionFirstChar() const { return selFirst_; }
    int selectionLastChar() const { return selLast_; }
    int firstSelectedElement() const { return firstSelElem_; }
    int lastSelectedElement() const { return lastSelElem_; }
    HomoField* selectText();
    HomoField* clearTextSelect();
    HomoField* clearTextIfSelected();
    HomoField* clearSelectedText();
    // The selected text; empty when nothing is selected.
    std::string getSelectedText();
    HomoField* deleteSelectedText();
    HomoField* cutText();
    HomoField* copyText();
    HomoField* pasteText(const char* text);
    bool leftButtonDown() override;
    bool leftButtonUp() override;
    bool cursorMove() override;
    bool doubleClick() override;

    // ---- Focus, notices, drawing
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return editEnabled_; }
    void setFocus() override;
    void killFocus() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void displayView(DispDriver& d, Region* region) override;
    // Redraws the line being edited on the screen.
    HomoField* repaintEditLine();

protected:
    // The index list of element i as values take it.
    static std::array<std::int32_t, 3> indicesOf(int i) { return {i, 0, 0}; }
    // Replaces the edit text (the label stays).
    void setEditText(const std::string& text);
    // The value's text of element i, formatted by this field's kind.
    std::string modelStrAt(int i) const;
    // The label of element i, empty when not indexed.
    std::string labelOf(int i) const;
    // Element under p: -1 above the lines counts as 0, below as the last.
    int elementAt(PackedPoint p) const;
    // Byte offset under pointer x in element i's line, at least the label's end.
    int charAt(int element, int x);
    int textEnd() const { return int(edit_.size()); }
    void clampCaret();
    void storeCurrent(bool notify);
    void handleAcceptError(int code, bool markModified);
    void paintEditLine(DispDriver& d, Region* region);
    void paintHighlight(DispDriver& d, int line, int first, int last, Region* region);
    void computeSelection();
    bool changeKey();
    bool characterKey(const char* c, int n);
    bool specialKey(int code, bool shift);
    bool tabForward();
    bool tabBackward();
    bool isArrayModel() const;
    bool growable() const { return isArrayModel() && !sizeFixed_; }
    bool focusIsMine() const;
    void showCaretAt();
    std::string completeLineText(int i) const;
    void pasteLines(const char* text);
    void repaintLines(int from, int to);

    bool indexed_ = false;
    std::int16_t fieldWidth_ = -1;
    Object* dependent_ = nullptr;
    Selector dependentMessage_ = Selector(0);
    bool editing_ = false;
    int caret_ = 0;
    std::int32_t currentElement_ = 0;
    std::string edit_;
    bool hasBuffer_ = false;
    bool insertMode_ = true;
    int hOffset_ = 0;
    bool sizeFixed_ = false;
    int selFirst_ = 0;
    int selLast_ = 0;
    bool mouseSelecting_ = false;
    bool hasSelection_ = false;
    int dragX_ = 0;
    int anchorX_ = -1;
    bool selectAllPending_ = false;
    int pendingCaret_ = -1;
    int startX_ = -1;
    int startChar_ = -1;
    bool modified_ = false;
    bool multiLine_ = false;
    int firstSelElem_ = 0;
    int lastSelElem_ = 0;
    int dragY_ = -1;
    int anchorY_ = -1;
    mutable std::string strText_;
};

}  // namespace qel
