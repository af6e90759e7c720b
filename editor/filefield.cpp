/*
 * Wraps a one-line field so that an owned action runs after each key it handles, while Tab is kept
 * from the base field.
 */
#include "editor/filefield.h"

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/inputevent.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(FileField, nullptr);

Object* FileField::copy() const {
    auto* twin = static_cast<FileField*>(super::copy());
    // The action belongs to one field; if the twin kept the pointer, free would release it twice.
    twin->action_ = nullptr;
    return twin;
}

Object* FileField::free() {
    if (action_) action_ = action_->free();
    return super::free();
}

Container* FileField::defaultModel() const { return CString::new_(); }

FileField* FileField::keyboardAction(Object* action) {
    if (action_) action_->free();
    action_ = action;
    return this;
}

void FileField::performAction() {
    if (action_) static_cast<Block*>(action_)->execute();
}

FileField* FileField::text(const std::string& t, int caret) {
    strAtCursorPos(t.c_str(), 0, caret < 0 ? int(t.size()) : caret);
    return this;
}

bool FileField::keyboardEvent() {
    const InputEvent& e = currentEvent;
    // The key code counts only when the key brings no text; otherwise the first character decides.
    const bool tab = e.keyTextLength == 0 ? e.keyCode == keyTab : e.keyText[0] == '\t';
    if (tab || HomoField::keyboardEvent()) {
        performAction();
        return true;
    }
    return false;
}

}  // namespace qel
