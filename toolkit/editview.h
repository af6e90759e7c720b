#pragma once

// The plain-text editor: lines of an EditModel under a block cursor, with the cursor
// keys, emacs-style control keys, typed insertion, line and character deletion, tab
// stops every four average characters, and scrolling that keeps the cursor in sight.
// It starts editable.

#include <cstdint>

#include "toolkit/dispdriver.h"
#include "toolkit/simpletext.h"

namespace qel {

class EditModel;
class Stream;

class EditView : public SimpleText {
    QEL_CLASS(EditView, SimpleText)
public:
    Object* initialize() override;
    EditModel* editModel();

    // The view's keys, then every line at the block's indentation, then the block's end;
    // the text is not read back through the view (error 993).
    void saveToLevel(Stream* writer, int level) override;
    using SimpleText::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // The cursor: a line (one past the last is allowed) and a byte column at the start
    // of a character.
    EditView* point(int line, int column);
    int cursorLine() const { return cursorLine_; }
    int cursorColumn() const { return cursorColumn_; }
    std::int32_t cursorPosition() const { return cursorLine_ << 16 | cursorColumn_; }
    EditView* moveCursorTo(PackedPoint p);
    EditView* forwardChar();
    EditView* backwardChar();
    EditView* forwardLine(int n);
    EditView* backwardLine(int n) { return forwardLine(-n); }
    EditView* nextLine();
    EditView* previousLine();
    EditView* nextPage();
    EditView* previousPage();
    EditView* beginningOfLine();
    EditView* endOfLine();
    EditView* homeUp();
    EditView* homeDown();
    EditView* includeCursor();
    EditView* centerCursor();
    // Relative to the client area, measured on the screen or on d.
    PackedPoint positionOfChar(int line, int column) { return positionOfChar(*currentDispDriver, line, column); }
    PackedPoint positionOfChar(DispDriver& d, int line, int column);
    bool caretShown() const { return caretShown_; }
    EditView* cursorOn();
    EditView* cursorOff();
    SimpleText* scrollDownLines(int n) override;

    // Editing.
    EditView* insertStr(const char* text);
    EditView* deleteChar();
    EditView* deleteBackwardChar();
    EditView* killLine();
    EditView* insertLine();
    EditView* deleteLine();
    EditView* killBuffer();
    EditView* clearAllText();
    EditView* insertTextFrom(const char* path);
    View* disableEditing() override;
    EditView* centerJustify();
    EditView* leftJustify();
    EditView* rightJustify();
    using SimpleText::font;
    View* font(FontIndex f) override;
    bool lockFont(FontIndex f);
    EditView* lockFont();
    EditView* useSlowDefaultExtent(bool flag);
    bool hasLinesWiderThan(int w);
    int tabWidth() const { return 4 * charWidth(); }
    // Width of the first n bytes of a line with its tabs expanded.
    int widthOfStringLength(const char* text, int n) const {
        return widthOfStringLength(*currentDispDriver, text, n);
    }
    int widthOfStringLength(DispDriver& d, const char* text, int n) const;
    int defaultWidth() override;
    int dataRight() override;
    using SimpleText::extent;
    Rectangle* extent(PackedPoint e) override;

    // Focus and input.
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return editEnabled_; }
    void setFocus() override { cursorOn(); }
    void killFocus() override;
    bool leftButtonDown() override;
    bool keyboardEvent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void displayView(DispDriver& d, Region* region) override;

private:
    const char* lineText(int line) const;
    bool isRealLine(int line) const { return line >= 0 && line < modelSize(); }
    void clampToEnd();
    void redrawLine(int line);
    void redrawFrom(int line);
    void character(const char* c, int n);
    bool specialKey(int code, bool shift);

    bool caretShown_ = false;
    std::int32_t cursorLine_ = 0;
    std::int16_t cursorColumn_ = 0;
    bool centered_ = false;
    bool fontLocked_ = false;
    bool useSlowDefaultExtent_ = false;
};

}  // namespace qel
