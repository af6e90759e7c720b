// HomoField: the keys. A scalar field leaves Tab, Enter and the vertical arrows to the
// dialog around it; an array field moves between its elements with them.

#include <algorithm>

#include "editor/homofield.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

namespace {

// Special keys of the field beyond those the toolkit names.
constexpr int keySplitLine = 15, keyDeleteLine = 16, keyKillLine = 19, keyKillBuffer = 20;

}  // namespace

// Returning false hands the key to the surroundings, true means it was consumed. For a scalar
// field the listed control codes and the vertical and Tab keys are filtered out first, so their
// cases in characterKey() and specialKey() serve array fields, or codes inside a longer typed
// text.
bool HomoField::keyboardEvent() {
    const InputEvent& e = currentEvent;
    if (!isArrayModel()) {
        if (e.keyTextLength == 1) {
            switch (e.keyText[0]) {
            case 6:
            case 7:
            case 18:
            case 20:
            case 9:
            case 10:
            case 13:
            case 14:
            case 16: return false;
            // Escape cancels the edit and is still handed on, so the surroundings can react to it
            // too.
            case 27: cancel(); return false;
            default: break;
            }
        }
        if (e.keyTextLength == 0 &&
            (e.keyCode == keyUp || e.keyCode == keyDown || e.keyCode == keyTab || e.keyCode == keyBackTab))
            return false;
    }
    return keyboardEventInt();
}

// Without an edit in progress the key is refused. An event without text is a special key;
// otherwise the text is taken character by character, and the first one refused ends the loop,
// with the earlier ones already applied.
bool HomoField::keyboardEventInt() {
    if (!editing_) return false;
    const InputEvent& e = currentEvent;
    if (e.keyTextLength == 0) return specialKey(e.keyCode, e.modifiers & modifierShift);
    for (int i = 0; i < e.keyTextLength;) {
        // The minimum of 1 keeps the loop advancing even if sc_charlen() reports 0.
        const int n = std::max(1, sc_charlen(e.keyText, i));
        if (!characterKey(e.keyText + i, n)) return false;
        i += n;
    }
    return true;
}

// False lets the Tab leave the field. In a fixed array of 3, Tab on element 2 accepts the edit and
// resets the position to element 0; in a resizable one this happens only if the last element's
// text is empty, otherwise nextLine() runs.
bool HomoField::tabForward() {
    if (!isArrayModel()) return false;
    if (currentElement_ == modelSize() - 1) {
        cursorOff();
        repaintEditLine();
        if (sizeFixed_ || editText().empty()) {
            accept();
            currentElement_ = 0;
            hOffset_ = 0;
            makeLineVisible(0);
            return false;
        }
    }
    nextLine(true);
    return true;
}

bool HomoField::tabBackward() {
    if (!isArrayModel()) return false;
    if (currentElement_ == 0) {
        accept();
        return false;
    }
    previousLine(true);
    return true;
}

bool HomoField::specialKey(int code, bool shift) {
    const int column = caret_;
    // Up and Down keep the caret's column where the new element's text reaches it.
    const auto keepColumn = [&] {
        // The move may have ended the edit, so editing_ is tested again. With column 12 and a new
        // element ending at 9, the caret stays where the move put it.
        if (!editing_ || !isArrayModel() || column > textEnd()) return;
        cursorOff();
        caret_ = column;
        cursorOn();
    };
    switch (code) {
    case keyLeft:
        clearTextIfSelected();
        shift ? beginningOfLine() : backwardChar();
        break;
    case keyRight:
        clearTextIfSelected();
        shift ? endOfLine() : forwardChar();
        break;
    case keyUp:
        if (shift) {
            scrollUpLines(1);
        } else {
            previousLine(false);
            keepColumn();
        }
        break;
    case keyDown:
        if (shift) {
            scrollDownLines(1);
        } else {
            nextLineIfNotLastLine(false);
            keepColumn();
        }
        break;
    case keyHome:
        clearTextIfSelected();
        shift ? endOfLine() : beginningOfLine();
        break;
    case keyTab: return tabForward();
    case keyBackTab: return tabBackward();
    case keyPageUp: previousPage(); break;
    case keyPageDown: nextPage(); break;
    case keySplitLine:
    case keyInsert:
        modified_ = true;
        splitLine(true);
        break;
    case keyDeleteLine:
        modified_ = true;
        deleteLine();
        break;
    case keyDelete:
        modified_ = true;
        // An element that is already empty is removed as a whole, since it has no character left
        // to delete.
        emptyEditBuffer() ? deleteLine() : deleteChar();
        break;
    case keyKillLine:
        modified_ = true;
        killLine();
        break;
    case keyKillBuffer:
        modified_ = true;
        killBuffer();
        break;
    default: break;
    }
    // Codes without a case count as consumed; only the Tab cases can answer false.
    return true;
}

// One character of the typed text; false hands the event on.
bool HomoField::characterKey(const char* c, int n) {
    // A multibyte character cannot be a control code, so it skips the switch and goes straight
    // into the text.
    if (n > 1) {
        modified_ = true;
        if (hasSelection_) deleteChar();
        insertStr(std::string(c, std::size_t(n)).c_str());
        return true;
    }
    DispDriver* d = currentDispDriver;
    // The unsigned cast lets byte 255 match its case; where char is signed it would arrive as -1.
    switch (static_cast<unsigned char>(c[0])) {
    case 1:
        clearTextIfSelected();
        beginningOfLine();
        break;
    case 2:
        clearTextIfSelected();
        backwardChar();
        break;
    case 3: copyText(); break;
    case 4:
    case 127:
        modified_ = true;
        emptyEditBuffer() ? deleteLine() : deleteChar();
        break;
    case 5:
        clearTextIfSelected();
        endOfLine();
        break;
    case 6:
        clearTextIfSelected();
        forwardChar();
        break;
    case 8:
        modified_ = true;
        hasSelection_ ? deleteChar() : deleteBackwardChar();
        break;
    case 9: return currentEvent.modifiers & modifierShift ? tabBackward() : tabForward();
    case 10:
        if (multiLine_) d->setFocus(nullptr);
        break;
    case 11:
        modified_ = true;
        killLine();
        break;
    case 12: centerCursor(); break;
    case 13:
        if (multiLine_)
            splitLineResetCursor(false, true);
        else if (isArrayModel())
            nextLine(false);
        break;
    case 14: nextLine(false); break;
    case 15:
        modified_ = true;
        splitLine(true);
        break;
    case 16: previousLine(false); break;
    case 18: return false;
    case 22: {
        modified_ = true;
        // The fetched text has to be released with sc_free() once the paste is done.
        char* text = d->getClipboardText();
        if (text) {
            if (hasSelection_) deleteChar();
            pasteText(text);
        }
        sc_free(text);
        break;
    }
    case 24:
        modified_ = true;
        cutText();
        break;
    case 27: cancel(); return false;
    // Unlike code 8, which deletes a selection, this drops the highlight first and then deletes
    // backward from the caret.
    case 255:
        modified_ = true;
        clearTextIfSelected();
        deleteBackwardChar();
        break;
    default:
        modified_ = true;
        if (hasSelection_) deleteChar();
        insertStr(std::string(c, 1).c_str());
    }
    return true;
}

int HomoField::widthOfStringLength(const char* text, int n) const {
    // Tabs are measured with a step of four character widths, 32 for a width of 8.
    return widthOfTabbedText(*currentDispDriver, text, n, 4 * charWidth());
}

}  // namespace qel
