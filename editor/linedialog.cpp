/*
 * Asks for a line of text in a modal box, and supplies an edit field that tells a dependent of
 * each change. A key passes through keyboardEvent, which compares the text before and after it and
 * calls sendDependentMessage on a difference. The two asking functions share one dialog and differ
 * only in where it stands.
 */
#include "editor/linedialog.h"

#include <string>

#include "editor/genfield.h"
#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(LineEditField, nullptr);

bool LineEditField::keyboardEvent() {
    const InputEvent& e = currentEvent;
    if (e.keyTextLength == 1 && (e.keyText[0] == '\r' || e.keyText[0] == '\t' || e.keyText[0] == '\x1b')) return false;
    // A copy, because the pointer line() answers need not outlive the edit.
    const std::string before = line();
    if (!EditView::keyboardEvent()) return false;
    // A key that leaves the text equal, such as a cursor movement, sends nothing but still counts
    // as handled.
    if (before != line()) sendDependentMessage();
    return true;
}

LineEditField* LineEditField::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    dependentMessage_ = message;
    return this;
}

const char* LineEditField::line() {
    EditModel* m = editModel();
    return m && m->size() > 0 ? m->strAt(0) : "";
}

bool LineEditField::sendDependentMessage() {
    // With no dependent or no message there is nobody to refuse the text, so it counts as
    // accepted.
    if (!dependent_ || !dependentMessage_.value) return true;
    bool refused = false;
    // The error stops here instead of unwinding through the key handling; it is cleared after the
    // report so that it does not stay pending.
    escGuard([&] { dependent_->performWith(dependentMessage_, Word(this)); },
             [&](int) {
                 refused = true;
                 if (errorState.errorReporter) errorState.errorReporter->reportError();
                 errClear();
             });
    return !refused;
}

namespace {

bool askLineRaisedBy(const char* title, const char* label, std::string& text, bool raised) {
    Owned<DlgBox> box(DlgBox::new_());
    box->title(title);
    ViewGroup* row = ViewGroup::horizontal();
    StringView* caption = StringView::new_();
    caption->str(label)->rightJustify();
    caption->attachTo(row);
    // The name field shows the default selected: typing replaces it.
    GenField* field = GenField::new_();
    field->str(text.c_str());
    field->fieldWidth(20);
    field->attachTo(row);
    box->addField(row);
    box->addOKButton();
    box->addCancelButton();
    // Typing goes to the name at once, not to the buttons.
    box->initialFocusField(field);
    // The size must be settled before the box is centred, and before its height is used to raise
    // it.
    box->setDefaultExtent();
    if (currentDispDriver) box->centerWithin(currentDispDriver);
    // Above the middle, clear of the selection the name is for.
    if (raised) box->outsideOrigin(box->outsideOrigin() - PackedPoint(0, box->outsideHeight() + 30));
    // Cancel leaves before text is assigned, so the caller's string is unchanged; after OK a null
    // string is stored as an empty one.
    if (!box->edit()) return false;
    text = field->str() ? field->str() : "";
    return true;
}

}  // namespace

bool askLine(const char* title, const char* label, std::string& text) {
    return askLineRaisedBy(title, label, text, false);
}

bool askName(const char* title, const char* label, std::string& text) {
    return askLineRaisedBy(title, label, text, true);
}

}  // namespace qel
