#include "editor/helpndvw.h"

#include "editor/helplist.h"
#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"

namespace qel {

QEL_DEFINE_CLASS(HelpNdVw, nullptr, QEL_METHOD("nextPage", &HelpNdVw::nextPage),
                 QEL_METHOD("prevPage", &HelpNdVw::prevPage), QEL_METHOD("done", &HelpNdVw::done),
                 QEL_METHOD("endNode", &HelpNdVw::endNode), QEL_METHOD("endHelp", &HelpNdVw::endHelp));

namespace {

enum HelpButton { nextButton, prevButton, doneButton };

// Taken from the driver once, for every viewer.
FontIndex helpTextFont() {
    static FontIndex font = currentDispDriver && currentDispDriver->fontTable()
                                ? currentDispDriver->allocFontByPropertyName("Instrument Driver Help Text")
                                : 0;
    return font;
}

}  // namespace

Object* HelpNdVw::initialize() {
    super::initialize();
    // Locked: the box gives its own font to its contents when shown, and the width is
    // counted in the help font's columns.
    textView()->lockFont(helpTextFont());
    textView()->enableVScrollbar();
    removeAllButtons();
    for (auto [label, message] : {std::pair{"Next", "nextPage"}, {"Prev", "prevPage"}, {"Done", "done"}})
        addButtonMessage(label, message)->retainFocusAfterEdit(false);
    exitReceiverExitMsg(this, "done");
    return this;
}

View* HelpNdVw::model(Object* node) {
    OKBox::model(node);
    textView()->homeUp();
    // A closed viewer asks its list nothing: the list may be changing its reader.
    if (node) updatePrevNextButtons();
    return this;
}

HelpNdVw* HelpNdVw::updatePrevNextButtons() {
    if (parent_ && parent_->hasNextNode())
        enableButton(nextButton);
    else
        disableButton(nextButton);
    if (parent_ && parent_->hasPrevNode())
        enableButton(prevButton);
    else
        disableButton(prevButton);
    return this;
}

HelpNdVw* HelpNdVw::nextPage() {
    if (parent_) parent_->nextNode();
    return updatePrevNextButtons();
}

HelpNdVw* HelpNdVw::prevPage() {
    if (parent_) parent_->prevNode();
    return updatePrevNextButtons();
}

HelpNdVw* HelpNdVw::done() {
    if (parent_) {
        parent_->endNode();
        return this;
    }
    erase();
    removeFromSuperView();
    if (currentDispDriver) currentDispDriver->setFocus(nullptr);
    return this;
}

HelpNdVw* HelpNdVw::endHelp() {
    if (parent_) parent_->endHelp();
    return this;
}

}  // namespace qel
