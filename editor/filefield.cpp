#include "editor/filefield.h"

#include <cstring>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(FileField, nullptr);

Object* FileField::initialize() {
    super::initialize();
    disableVScrollbar();
    disableHScrollbar();
    return this;
}

Object* FileField::copy() const {
    auto* c = static_cast<FileField*>(super::copy());
    c->action_ = nullptr;
    return c;
}

Object* FileField::free() {
    if (action_) action_ = action_->free();
    return super::free();
}

FileField* FileField::keyboardAction(Object* action) {
    if (action_) action_->free();
    action_ = action;
    return this;
}

void FileField::performAction() {
    if (action_) static_cast<Block*>(action_)->execute();
}

std::string FileField::text() {
    EditModel* m = editModel();
    return m && m->size() > 0 ? m->strAt(0) : "";
}

FileField* FileField::text(const char* t, int caret) {
    clearAllText();
    insertStr(t ? t : "");
    const int end = int(t ? std::strlen(t) : 0);
    point(0, caret < 0 ? end : std::min(caret, end));
    return this;
}

FileField* FileField::isModified(bool flag) {
    modified_ = flag;
    return this;
}

// Enter, Escape and the keys that move between lines or fields are the dialog's.
bool FileField::keyboardEvent() {
    const InputEvent& e = currentEvent;
    const bool tab = e.keyTextLength == 0 ? e.keyCode == keyTab : e.keyText[0] == '\t';
    if (tab) {
        performAction();
        return true;
    }
    if (e.keyTextLength == 0 && (e.keyCode == keyUp || e.keyCode == keyDown || e.keyCode == keyBackTab ||
                                 e.keyCode == keyPageUp || e.keyCode == keyPageDown))
        return false;
    if (e.keyTextLength == 1 && e.keyText[0] && std::strchr("\r\n\x1b\x03\x0e\x10\x0f", e.keyText[0])) return false;
    if (!EditView::keyboardEvent()) return false;
    modified_ = true;
    performAction();
    return true;
}

}  // namespace qel
