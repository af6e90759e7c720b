/*
 * Shows the current string of an Enum on one line with a square button beside it, and lets the
 * user pick another from a drop-down list. A press or the Down key calls showDropDown, which
 * builds and places the list, and then processDropDown, which reads events until the list is
 * closed. A choice comes back through the list's action block to accept, which writes the model
 * and tells the dependent. The pointer list_ and the flag listErased_ together tell three states
 * apart: no list, an open list, and one off the screen but not yet freed.
 */
#include "editor/enumfield.h"

#include <algorithm>

#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "values/enum.h"

namespace qel {

// The list's action block asks for accept by this string, so it must match the one in
// showDropDown.
QEL_DEFINE_CLASS(EnumField, nullptr, QEL_METHOD("accept", &EnumField::accept),
                 QEL_METHOD("eraseDropDown", &EnumField::eraseDropDown));

namespace {


// The left and top edges count as inside, the right and bottom ones do not: origin 10 and width 5
// take in 10 to 14.
bool inside(PackedPoint p, PackedPoint o, PackedPoint s) {
    return p.x() >= o.x() && p.y() >= o.y() && p.x() < o.x() + s.x() && p.y() < o.y() + s.y();
}

}  // namespace

Object* EnumField::initialize() {
    super::initialize();
    makeEditField();
    centerJustify();
    editEnabled_ = true;
    backgroundOnlyColorIndex(defEditableBgColor());
    textColor_ = defEditableTextColor();
    return this;
}

Object* EnumField::copy() const {
    auto* twin = static_cast<EnumField*>(super::copy());
    // A list belongs to the field that opened it. With the pointer kept, both fields would free
    // the same list.
    twin->list_ = nullptr;
    twin->listErased_ = false;
    twin->dependent_ = nullptr;
    twin->dependentMessage_ = Selector(0);
    return twin;
}

Object* EnumField::free() {
    // Erasing comes first, because it needs the list to take it off the screen and to end the
    // modal state.
    eraseDropDown();
    freeList();
    return super::free();
}

// ---- Value

Enum* EnumField::enumModel() const {
    Object* m = model();
    return m && m->isKindOf(Enum::classRecord()) ? static_cast<Enum*>(m) : nullptr;
}

// A model that is not an Enum is replaced too, since enumModel reports null for it.
Enum* EnumField::ensureModel() {
    if (!enumModel()) privateModel(Enum::new_());
    return enumModel();
}

const char* EnumField::str() const {
    const Enum* e = enumModel();
    return e ? e->str() : "";
}

EnumField* EnumField::str(const char* text) {
    ensureModel()->strValue(text);
    enumModel()->changed(Change::lineChanged);
    return this;
}

std::int32_t EnumField::enumValue() const {
    const Enum* e = enumModel();
    return e ? e->enumValue() : 0;
}

EnumField* EnumField::enumValue(std::int32_t ordinal) {
    ensureModel()->enumValue(ordinal);
    enumModel()->changed();
    return this;
}

EnumField* EnumField::addEnumStr(const char* text) {
    ensureModel()->addEnumStr(text);
    return this;
}

EnumField* EnumField::addEnumStrValue(const char* text, std::int32_t ordinal) {
    ensureModel()->addEnumStrValue(text, ordinal);
    return this;
}

EnumField* EnumField::name(const char* text) {
    ensureModel()->name(text);
    return this;
}

// The index is ignored: modelSize is 1, and that one line is the current string.
const char* EnumField::formattedStrAt(int) const { return str(); }

EnumField* EnumField::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    dependentMessage_ = message;
    return this;
}

// The argument is the model, not its string, so the receiver can ask it for the text or the
// ordinal.
void EnumField::sendDependentMessage() {
    if (dependent_ && dependentMessage_.value) dependent_->performWith(dependentMessage_, Word(model()));
}

// ---- Geometry

PackedPoint EnumField::extent() const {
    // The button takes a square of the field's height plus one pixel: a stored 120 by 20 leaves 99
    // by 20 for text. The setter below must stay the exact inverse, turning 99 by 20 back into 120
    // by 20.
    const PackedPoint e = TextView::extent();
    return {e.x() - e.y() - 1, e.y()};
}

Rectangle* EnumField::extent(PackedPoint e) { return TextView::extent({e.x() + e.y() + 1, e.y()}); }

// Needs a current display driver, as the strings are measured with its font. "www" sets the least
// width.
int EnumField::labelWidth() const {
    DispDriver& d = *currentDispDriver;
    int w = widthOf(d, "www");
    if (const Enum* e = enumModel())
        for (int i = 0; i < e->numEnumPairs(); ++i) w = std::max(w, widthOf(d, e->enumStrAt(i)));
    return w + 2;
}

PackedPoint EnumField::defaultExtent() {
    // A negative default width means measure the strings. A label width of 60, font height 16 and
    // border 2 give 81 by 20.
    const int w = defaultWidth_ >= 0 ? defaultWidth_ : labelWidth(), h = fontHeight(), b = borderWidth();
    return {w + h + 1 + 2 * b, h + 2 * b};
}

// A negative width goes back to measuring, and also makes the drop-down list as wide as the field.
EnumField* EnumField::defaultWidth(int w) {
    defaultWidth_ = std::int16_t(w);
    return this;
}

bool EnumField::isEventOnButton() const {
    const PackedPoint p = currentEvent.position;
    const int x = outsideLeft(), w = outsideWidth(), h = outsideHeight(), b = borderWidth();
    // The button is the square at the right end without its border: left 0, width 120, height 24
    // and border 2 take x from 98 to 117.
    return p.x() >= x + w - h + b && p.x() < x + w - b && p.y() >= outsideTop() + b && p.y() < outsideTop() + h - b;
}

// ---- The list

EnumField* EnumField::showDropDown() {
    Enum* e = enumModel();
    // Null tells the callers that no list was opened, so they must not go on to processDropDown.
    if (!e || e->numEnumPairs() == 0) return nullptr;
    // A list left from before has to go first, or its pointer would be overwritten below.
    eraseDropDown();
    freeList();
    ListView* list = ListView::new_();
    list_ = list;
    listErased_ = false;
    StrArray* lines = StrArray::new_();
    // Line i of the list is pair i of the Enum; accept relies on this order to turn a line back
    // into an ordinal.
    for (int i = 0; i < e->numEnumPairs(); ++i) lines->addStr(e->enumStrAt(i));
    list->privateModel(lines);
    // The field keeps the keyboard and hands selected keys on through passToList.
    list->keyboardEnabled(false);
    list->usedAsDropDown(true);
    list->makePlain();
    list->backgroundColorIndex(borderColorIndex());
    list->borderColorIndex(textColor_);
    list->foregroundColorIndex(textColor_);
    list->font(font_);
    list->leftJustify();
    list->highlightAndShow(e->offsetOfEnumOrdinal(e->enumValue()));
    list->selectedAction(Block::new_()->receiverSelector(this, "accept"));
    DispDriver* d = currentDispDriver;
    // Runs again when the number of lines is cut, because the height then has to be worked out
    // anew.
    const auto size = [&] {
        list->setDefaultExtent();
        if (defaultWidth_ < 0) list->outsideExtent({outsideWidth(), list->outsideHeight()});
    };
    size();
    // With a display 600 high and a field from 540 to 560 there are 40 pixels below and 540 above,
    // so a list 100 high goes above. The tests are strict to leave room for the one-pixel gap.
    const int room = d->height(), below = room - (outsideTop() + outsideHeight()), above = outsideTop();
    // The list's right edge lines up with the field's, one pixel below or above it.
    const auto placeBelow = [&] {
        const int x = outsideLeft() + outsideWidth() - list->outsideWidth();
        list->outsideOrigin({x, outsideTop() + outsideHeight() + 1});
    };
    const auto placeAbove = [&] {
        const int x = outsideLeft() + outsideWidth() - list->outsideWidth();
        list->outsideOrigin({x, outsideTop() - 1 - list->outsideHeight()});
    };
    if (list->outsideHeight() < below) {
        placeBelow();
    } else if (list->outsideHeight() < above) {
        placeAbove();
    } else {
        // The list fits on neither side: it is cut to four lines and goes above if even these do
        // not fit below.
        list->numLines(4);
        size();
        list->outsideHeight() < below ? placeBelow() : placeAbove();
    }
    // eraseDropDown ends this modal state, so every way of closing the list has to go through it.
    d->setModalBehavior();
    list->attachTo(d);
    list->show();
    return this;
}

void EnumField::processDropDown() {
    if (!list_) return;
    // The loop ends when isOpen turns false, through accept, Escape or a press outside the list.
    // If anything raises, the second function cleans up in the same way and passes the error on.
    escGuard(
        [&] {
            // The press that opened the list, dragged on, is the list's own.
            if (currentEvent.leftDown) {
                list_->leftButtonDown();
            } else {
                while (isOpen()) {
                    Sensor::readEvent();
                    const InputEvent& e = currentEvent;
                    const bool press = e.kind == EventKind::leftButtonDown || e.kind == EventKind::doubleClick ||
                                       e.kind == EventKind::rightButtonDown;
                    // Other events take the usual route; keys get back to keyboardEvent, which may
                    // close the list.
                    if (!press) {
                        currentDispDriver->processEvent();
                        continue;
                    }
                    if (inside(e.position, list_->outsideOrigin(), list_->outsideExtent())) {
                        list_->processEvent();
                        continue;
                    }
                    // A press on the field itself is used up here; put back, it would open the
                    // list again at once.
                    eraseDropDown();
                    // A press elsewhere than on the field acts where it was made.
                    if (!inside(e.position, outsideOrigin(), outsideExtent())) Sensor::putEventBack();
                }
            }
            // After a drag that chose nothing the list may still be up. After the loop it is
            // already erased and this does nothing.
            eraseDropDown();
            freeList();
        },
        [&](int) {
            eraseDropDown();
            freeList();
            propagateError();
        });
}

EnumField* EnumField::accept() {
    if (!list_) return this;
    const int line = list_->highlightedLine();
    Enum* e = enumModel();
    if (e && line >= 0 && line < e->numEnumPairs()) e->enumValue(e->enumOrdinalAt(line));
    eraseDropDown();
    if (e) e->changed(Change::lineChanged);
    sendDependentMessage();
    currentDispDriver->setFocus(this);
    return this;
}

// The list leaves the screen at once; it is freed by whoever runs it, since its own
// handlers may still be on the stack.
EnumField* EnumField::eraseDropDown() {
    // The flag makes repeated calls harmless, so the modal state is cleared once for each list
    // shown.
    if (!list_ || listErased_) return this;
    listErased_ = true;
    list_->removeFromSuperView();
    currentDispDriver->clearModalBehavior();
    return this;
}

// Call it after eraseDropDown, since it neither detaches the list nor ends the modal state.
void EnumField::freeList() {
    if (!list_) return;
    list_->free();
    list_ = nullptr;
    listErased_ = false;
}

// ---- Drawing

EnumField* EnumField::drawButtonPushed(bool pushed) {
    if (isAttachedToDisplay()) drawButton(*currentDispDriver, pushed, nullptr);
    return this;
}

void EnumField::drawButton(DispDriver& d, bool pushed, Region* region) {
    const PackedPoint o = origin(), e = extent();
    // The button starts where the text area ends: 99 by 20 at x 0 puts it at 99, 21 wide, which
    // fills the stored 120.
    const PackedPoint at{o.x() + e.x(), o.y()}, size{e.y() + 1, e.y()};
    if (pushed)
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(at, size, shadow_, border_, border_,
                                                                              shadow_, region);
    else
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(at, size, border_, highlight_, shadow_,
                                                                              defBorderIndex(), region);
    d.fillColorIndexAtSizeRuleClipBy(border_, at + PackedPoint(2, 2), size - PackedPoint(4, 4), 3, region);
    d.drawArrowAtSizeColorIndexVerticalUpLeftPushed(at, size, editEnabled_ ? textColor_ : shadow_, true, false, pushed,
                                                    region);
}

void EnumField::paintViewport(DispDriver& d, Region* region) {
    TextView::paintViewport(d, region);
    drawButton(d, false, region);
}

// With the focus the text is shown highlighted inside a dotted frame.
void EnumField::displayLineByIndexClipBy(DispDriver& d, int i, Region* clip) {
    const PackedPoint at{origin().x(), positionOf(d, i).y()}, band{extent().x(), fontHeight()};
    // The highlight appears only on the current driver; drawing on another one gives the plain
    // form.
    const bool focused = &d == currentDispDriver && d.getFocus() == this;
    if (!focused) {
        d.fillColorIndexAtSizeRuleClipBy(background_, at, band, 3, clip);
        TextView::displayLineByIndexClipBy(d, i, clip);
        return;
    }
    // TextView draws with the member colours, so they are swapped for the call and put back after
    // it. The frame uses the swapped text colour and therefore comes before the last restore.
    const ColorIndex keep = textColor_;
    d.fillColorIndexAtSizeRuleClipBy(defHighlightBgColor(), at, band, 3, clip);
    textColor_ = defHighlightTextColor();
    const ColorIndex back = background_;
    background_ = defHighlightBgColor();
    TextView::displayLineByIndexClipBy(d, i, clip);
    background_ = back;
    d.drawMarqueeAtCornerColorClipBy(at, at + band - PackedPoint(1, 1), textColor_, clip);
    textColor_ = keep;
}

// ---- Events

bool EnumField::leftButtonDown() {
    if (!editEnabled_) return false;
    DispDriver* d = currentDispDriver;
    d->setFocus(this);
    // If the focus did not come to this field, the press is used up but no list opens.
    if (d->getFocus() != this) return true;
    drawButtonPushed(false);
    if (!showDropDown()) return true;
    // While the mouse button is held, the drawn button follows the pointer. The loop ends at the
    // release or when the pointer enters the list, and processDropDown tells the two apart by
    // leftDown.
    while (Sensor::leftButtonDown() && !inside(currentEvent.position, list_->outsideOrigin(), list_->outsideExtent()))
        drawButtonPushed(isEventOnButton());
    drawButtonPushed(false);
    processDropDown();
    return true;
}

bool EnumField::doubleClick() { return editEnabled_ ? leftButtonDown() : true; }

// Hands the key to the list, the typed character first replaced when one is given.
bool EnumField::passToList(char replacement) {
    // Tab and Return are rewritten as a space, the key with which the list chooses. The key code
    // is cleared so that only the character counts.
    if (replacement) {
        currentEvent.keyText[0] = replacement;
        currentEvent.keyText[1] = '\0';
        currentEvent.keyTextLength = 1;
        currentEvent.keyCode = keyNone;
    }
    ListView* list = list_;
    return list->keyboardEvent();
}

bool EnumField::keyboardEvent() {
    InputEvent& e = currentEvent;
    const bool open = isOpen();
    if (e.keyTextLength == 0) {
        switch (e.keyCode) {
        case keyUp: return open ? passToList(0) : true;
        case keyDown:
            if (open) return passToList(0);
            // This does not return until the list is closed again.
            if (showDropDown()) processDropDown();
            return true;
        case keyHome:
        case keyPageUp:
        case keyPageDown: return open ? passToList(0) : false;
        case keyTab:
        case keyBackTab:
            // The highlighted string is chosen, but false is returned so that the key still counts
            // as unused and can move the focus.
            if (open) passToList(' ');
            return false;
        default: return false;
        }
    }
    if (e.keyTextLength > 1) return false;
    switch (e.keyText[0]) {
    // 27 is Escape. Both codes close an open list without touching the value; with no list open
    // the key is left to others.
    case 3:
    case 27:
        if (!open) return false;
        eraseDropDown();
        return true;
    // These codes are used up without effect, whether the list is open or not.
    case 5:
    case 7:
    case 15:
    case 20:
    case 24: return true;
    case 9:
        if (open) passToList(' ');
        return false;
    case 13: return open ? passToList(' ') : false;
    case 14:
    case 16:
    case ' ': return open ? passToList(0) : false;
    default: return false;
    }
}

View* EnumField::enableEditing() {
    if (editEnabled_) return this;
    TextView::enableEditing();
    // The button lies outside the text area and its arrow colour depends on editEnabled_, so that
    // part is repainted as well.
    repaintNonClientArea();
    return this;
}

View* EnumField::disableEditing() {
    if (!editEnabled_) return this;
    TextView::disableEditing();
    repaintNonClientArea();
    return this;
}

}  // namespace qel
