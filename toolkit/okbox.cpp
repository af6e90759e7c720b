/*
 * Builds a dialog around one text view that shows a list of lines. The lines live in the dialog's
 * model, which print creates on first use. View and model can be replaced separately: a new view
 * is given the current model, and a new model is passed on to the current view. Help takes a
 * detour through the dialog: the button sends "help" here, and the stored block forwards the
 * message to its receiver.
 */
#include "toolkit/okbox.h"

#include <cstring>
#include <string>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "toolkit/editview.h"

namespace qel {

QEL_DEFINE_CLASS(OKBox, nullptr, QEL_METHOD("print:", &OKBox::print), QEL_METHOD("help", &OKBox::help));

Object* OKBox::initialize() {
    super::initialize();
    fieldVG()->edge(true)->betweenSpace(0);
    textView(EditView::new_());
    textView_->disableEditing();
    addOKButton();
    return this;
}

Object* OKBox::free() {
    if (helpAction_) helpAction_ = helpAction_->free();
    return super::free();
}

EditView* OKBox::textView() const { return dynamic_cast<EditView*>(textView_); }

OKBox* OKBox::textView(SimpleText* v) {
    // The old view is detached and freed before the new one is stored. The new one takes over the
    // model already set, so the printed lines survive the swap.
    if (textView_) {
        removeField(textView_);
        textView_->removeFromSuperView();
        textView_->free();
    }
    textView_ = v;
    v->attachTo(fieldVG());
    if (model()) v->model(model());
    return this;
}

View* OKBox::model(Object* m) {
    DlgBox::model(m);
    textView_->model(m);
    return this;
}

OKBox* OKBox::print(const char* text) {
    if (!model()) privateModel(EditModel::new_());
    static_cast<StrArray*>(model())->addStr(text);
    return this;
}

OKBox* OKBox::printLines(const char* text) {
    // A null text counts as empty. The last part goes in even when it is empty: "a\nb" gives two
    // lines, and "a\n" gives "a" and an empty one.
    const char* p = text ? text : "";
    for (const char* nl; (nl = std::strchr(p, '\n')) != nullptr; p = nl + 1) print(std::string(p, nl).c_str());
    return print(p);
}

OKBox* OKBox::textSize(int columns, int rows) {
    textView_->textSize(columns, rows);
    setDefaultExtent();
    return this;
}

OKBox* OKBox::useSlowDefaultExtent(bool flag) {
    textView()->useSlowDefaultExtent(flag);
    return this;
}

OKBox* OKBox::leftJustify() {
    textView()->leftJustify();
    return this;
}

OKBox* OKBox::centerJustify() {
    textView()->centerJustify();
    return this;
}

View* OKBox::enableEditing() { return textView_->enableEditing(); }
View* OKBox::disableEditing() { return textView_->disableEditing(); }

OKBox* OKBox::addHelpButtonMessageReceiver(const char* label, Selector message, Object* receiver) {
    if (helpAction_) helpAction_->free();
    helpAction_ = Block::new_()->receiverSelector(receiver, message);
    addButtonMessage(label, "help");
    return this;
}

void OKBox::help() {
    if (helpAction_) static_cast<Block*>(helpAction_)->execute();
}

}  // namespace qel
