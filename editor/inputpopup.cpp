/*
 * Runs a prompt whose answer the requesting object may refuse. request lays out the prompt, the
 * entry and the buttons; accept passes the text to the object and closes only if it is taken.
 * Otherwise refuse shows the object's message and leaves the pop-up open for another try.
 */
#include "editor/inputpopup.h"

#include <string>

#include "editor/dialogparts.h"
#include "editor/genfield.h"
#include "editor/operatorpopups.h"
#include "kinds/operatordialogs.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/okbox.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(InputPopup, nullptr);

InputPopup* InputPopup::request(InputRequest* asked) {
    request_ = asked;
    ViewGroup* column = ViewGroup::vertical()->canStretchY(false)->spaceViewsEqually(false);
    // One label per line of the prompt.
    std::string rest = asked->prompt;
    // The loop takes the lines that end in a newline and the call after it takes the rest: "A\nB"
    // gives A here and B below. An empty prompt still gives one empty label.
    for (std::size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1))
        addLabel(rest.substr(0, end).c_str(), column)->leftJustify();
    addLabel(rest.c_str(), column)->leftJustify();
    entry_ = GenField::new_();
    entry_->str(asked->initial.c_str());
    entry_->echoMode(asked->secure);
    entry_->fieldWidth(asked->fieldWidth);
    entry_->setDefaultExtent();
    entry_->attachTo(column);
    addField(column);
    initialFocusField(entry_);
    // The refusal puts the focus back into the field; the button must not take it after.
    addOKButton(asked->okText.c_str())->retainFocusAfterEdit(false);
    addCancelButton(asked->cancelText.c_str());
    // Index 1 is Cancel because the OK button was added first.
    setCancelButton(1);
    return this;
}

DlgBox* InputPopup::accept() {
    // Commits an edit still in progress, so that str() below returns what was typed last.
    if (entry_->editingActive()) entry_->accept();
    const char* text = entry_->str();
    if (request_->accept(text ? text : "")) return DlgBox::accept();
    refuse();
    return this;
}

void InputPopup::refuse() {
    Owned<OKBox> box(OKBox::new_());
    box->printLines(request_->refusal.c_str());
    box->title(request_->refusalTitle.c_str());
    // Drawn as the pop-up it refuses for.
    applyPopupLook(box.get(), request_->place.look);
    // Enter closes it wherever the focus starts.
    box->setDefaultButton(0);
    box->setDefaultExtent();
    box->origin(PackedPoint(request_->refusalX, request_->refusalY));
    box->edit();
    // The user may have moved the box; its last position goes back into the request, so the next
    // refusal opens there.
    const PackedPoint at = box->origin();
    request_->refusalX = at.x();
    request_->refusalY = at.y();
    moveFocusTo(entry_);
    restartTimeout();
}

}  // namespace qel
