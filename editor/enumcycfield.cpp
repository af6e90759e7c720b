/*
 * Shows the current string of an Enum as a button label and changes the value on a click. The
 * click block sends myEditSession, which either steps to the next string or runs a list dialog;
 * both ways store into the model, announce the change and only then message the dependent. The
 * label is a second copy of the model's string: updateBecauseChangedAt refreshes it on a change,
 * and displayView checks it again before drawing. Setters reach the model through ensureModel,
 * which makes a private Enum when there is none.
 */
#include "editor/enumcycfield.h"

#include <algorithm>
#include <cstring>

#include "editor/listdlg.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "values/enum.h"

namespace qel {

// The click blocks made in initialize and copy ask for the method by this string, so the names
// must stay equal.
QEL_DEFINE_CLASS(EnumCycField, nullptr, QEL_METHOD("myEditSession", &EnumCycField::myEditSession));

Object* EnumCycField::initialize() {
    super::initialize();
    cycleMode_ = cyclic;
    onAction(Block::new_()->receiverSelector(this, "myEditSession"));
    return this;
}

// The copy edits nothing of the original's: a click action of its own, no dependent.
Object* EnumCycField::copy() const {
    auto* twin = static_cast<EnumCycField*>(super::copy());
    twin->dependent_ = nullptr;
    twin->dependentMessage_ = Selector(0);
    // A block still naming the original as receiver would change the original's value when the
    // twin is clicked.
    twin->onAction(Block::new_()->receiverSelector(twin, "myEditSession"));
    return twin;
}

// The label is no longer kept up once the button goes.
Object* EnumCycField::free() {
    model(nullptr);
    return super::free();
}

// A model of another class counts as none, so callers need only test for null.
Enum* EnumCycField::enumModel() const {
    Object* m = model();
    return m && m->isKindOf(Enum::classRecord()) ? static_cast<Enum*>(m) : nullptr;
}

Enum* EnumCycField::ensureModel() {
    if (!enumModel()) privateModel(Enum::new_());
    return enumModel();
}

EnumCycField* EnumCycField::str(const char* text) {
    // str() reads the label and not the model, so the label is set below as well as by the change
    // notice.
    ensureModel()->strValue(text);
    enumModel()->changed(Change::lineChanged);
    label(text);
    return this;
}

std::int32_t EnumCycField::enumValue() const {
    const Enum* e = enumModel();
    return e ? e->enumValue() : 0;
}

EnumCycField* EnumCycField::enumValue(std::int32_t ordinal) {
    ensureModel()->enumValue(ordinal);
    // The label is not set here; it follows through the change notice or, at the latest, in
    // displayView.
    enumModel()->changed();
    return this;
}

EnumCycField* EnumCycField::addEnumStr(const char* text) {
    ensureModel()->addEnumStr(text);
    return this;
}

EnumCycField* EnumCycField::addEnumStrValue(const char* text, std::int32_t ordinal) {
    ensureModel()->addEnumStrValue(text, ordinal);
    return this;
}

EnumCycField* EnumCycField::name(const char* text) {
    ensureModel()->name(text);
    View::name(text);
    return this;
}

EnumCycField* EnumCycField::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    dependentMessage_ = message;
    return this;
}

// The argument is the string itself, null without a model. Without a dependent or with a zero
// selector nothing is sent.
void EnumCycField::sendDependentMessage() {
    const Enum* e = enumModel();
    if (dependent_ && dependentMessage_.value) msgSend(dependent_, dependentMessage_, Word(e ? e->str() : nullptr));
}

// ---- Editing: the focus leaves the button while the value changes and comes back after.

void EnumCycField::myEditSession() {
    DispDriver* d = currentDispDriver;
    if (d) d->setFocus(static_cast<View*>(nullptr));
    if (isCyclic())
        step();
    else
        choose();
    if (d) d->setFocus(this);
}

void EnumCycField::step() {
    Enum* e = ensureModel();
    const int n = e->numEnumPairs();
    if (n < 1) return;
    // A label that names no string steps to the first.
    int i = e->offsetOfEnumStr(label() ? label() : "") + 1;
    // With three strings, a label at offset 2 gives 3 and wraps to 0.
    if (i <= 0 || i >= n) i = 0;
    e->enumValue(e->enumOrdinalAt(i));
    e->changed(Change::lineChanged);
    sendDependentMessage();
}

ListDlg* EnumCycField::newPopupDlg() {
    Enum* e = ensureModel();
    auto* dialog = static_cast<ListDlg*>(ListDlg::new_());
    dialog->title("Make Selection");
    // The lines go in before the dialog is sized and before the label is looked up among them.
    for (int i = 0; i < e->numEnumPairs(); ++i) dialog->addStr(e->enumStrAt(i));
    dialog->setDefaultExtent();
    if (label()) dialog->str(label());
    return dialog;
}

// The dialog goes in every case, also when storing the choice raises.
void EnumCycField::choose() {
    Owned<ListDlg> dialog(newPopupDlg());
    const PackedPoint at = screenOrigin();
    // The dialog starts at the middle of the button's lower edge: a 100 by 20 button at 30,40 puts
    // it at 80,60.
    dialog->outsideOrigin({at.x() + outsideWidth() / 2, at.y() + outsideHeight()});
    if (!dialog->edit() || !dialog->str()) return;
    ensureModel()->strValue(dialog->str());
    enumModel()->changed(Change::lineChanged);
    sendDependentMessage();
}

// ---- Looks

// Wide enough for the longest string of the model.
int EnumCycField::labelWidth() {
    DispDriver* d = currentDispDriver;
    if (!d) return 0;
    // The width of "www" is the least width, so a button with no or very short strings can still
    // be hit.
    int w = d->widthOfStringInFont("www", font()) + 2;
    if (const Enum* e = enumModel())
        for (int i = 0; i < e->numEnumPairs(); ++i)
            w = std::max(w, d->widthOfStringInFont(e->enumStrAt(i), font()) + 2);
    return w + fontHeight(*d) / 40 + 1;
}

void EnumCycField::displayView(DispDriver& d, Region* region) {
    const Enum* e = enumModel();
    const char* now = e ? e->str() : nullptr;
    // Catches a value that was stored without changed().
    if (now && (!label() || std::strcmp(now, label()) != 0)) label(now);
    super::displayView(d, region);
}

void EnumCycField::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model() && enumModel()) {
        label(enumModel()->str());
        if (change == Change::lineChanged) repaint();
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
