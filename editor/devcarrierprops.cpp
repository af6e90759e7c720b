// The frame's properties dialog and the answers it asks of the frame.

#include <string>

#include "editor/devcarrier.h"
#include "editor/propdlg.h"
#include "editor/ptabvg.h"
#include "editor/titlebar.h"
#include "model/nportdev.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"

namespace qel {

namespace {

// Null for a missing view as well as for one of another class, so callers need only one test.
PTabVG* asDetail(View* v) { return v && v->isKindOf(PTabVG::classRecord()) ? static_cast<PTabVG*>(v) : nullptr; }

}  // namespace

// These three look at openView_ directly and not through openView(), so asking never builds a view
// that is still kept as saved text; the answer is then false.
bool DevCarrier::haveForegroundColor() { return asDetail(openView_) && asDetail(openView_)->haveForegroundColor(); }
bool DevCarrier::haveForegroundFont() { return asDetail(openView_) && asDetail(openView_)->haveForegroundFont(); }
bool DevCarrier::haveBackgroundColor() { return asDetail(openView_) && asDetail(openView_)->haveBackgroundColor(); }

bool DevCarrier::isBreakpointSet() const { return device() && device()->breakpoint(); }

// The border is repainted here because the breakpoint ring is part of it.
DevCarrier* DevCarrier::toggleBreakpoint() {
    if (NPortDevice* m = device()) m->breakpoint(!m->breakpoint());
    return repaintBorder();
}

DevCarrier* DevCarrier::help() {
    if (NPortDevice* m = device()) Help::help(m->helpLinkName());
    return this;
}

// Builds the dialog without running it; the caller owns the result, as setProperties shows.
// Entries that depend on the device are added only when it allows them, and with no device they
// are left out.
PropDlg* DevCarrier::propertiesDialog() {
    NPortDevice* m = device();
    PropDlg* dialog = PropDlg::new_();
    std::string title = m ? m->defaultName() : "";
    title += " Properties";
    dialog->title(title.c_str());
    dialog->panelCarrier(this);
    dialog->setCarrierType(1);
    dialog->addHelpButton();
    dialog->addMainTab();
    dialog->addTitleToMain();
    if (m && m->canBeInNamespace()) dialog->addVariableNameToMain();
    dialog->addShowTitleBarToMain();
    if (m && m->terminalsEverAllowed()) dialog->addShowTerminalsToMain();
    if (m && m->breakpointAllowed()) dialog->addBreakpointToMain();
    dialog->addColorsTab();
    dialog->addFontsTab();
    // Only views already built add their own entries.
    for (PTabVG* v : {asDetail(openView_), asDetail(iconView_)})
        if (v) v->addPropertiesTo(dialog);
    if (!notImported()) dialog->disableEditingForImportedUF();
    dialog->setDefaultExtent();
    return dialog;
}

bool DevCarrier::setProperties() {
    Owned<PropDlg> dialog(propertiesDialog());
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    PTabVG* open = asDetail(openView_);
    PTabVG* icon = asDetail(iconView_);
    if (!dialog->edit()) {
        // Both views hear of the cancel, and nothing has been erased or changed in the frame by
        // then.
        for (PTabVG* v : {open, icon})
            if (v) v->cancelledPropertiesFrom(dialog.get());
        return false;
    }
    // The frame is off the display while its properties change, and comes back only if it was
    // showing before.
    const bool wasErased = erased();
    if (!wasErased) erase();
    // A page that refuses an entry raises; the frame shows again all the same.
    struct ShowAgain {
        // Null when the frame was already erased, so the destructor leaves a hidden frame hidden.
        DevCarrier* frame;
        ~ShowAgain() {
            if (frame) frame->show();
        }
    } showAgain{wasErased ? nullptr : this};
    dialog->setProperties();
    // The views of an imported object keep their settings; this matches the disabled editing in
    // propertiesDialog.
    if (notImported())
        for (PTabVG* v : {open, icon})
            if (v) v->setPropertiesFrom(dialog.get());
    return true;
}

// The object's name shows in the title; its run and error marks in the border.
void DevCarrier::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Each test compares sender with the model, because notices from other objects must not touch
    // this border or title.
    if (sender && sender == model() && change == Change::highlight) repaintBorder();
    if (sender && sender == model() && change == Change::dataArrived) animateInput(static_cast<std::int16_t>(index));
    // Here index is a pin number. When pinChangedAt has dealt with the change, the base class is
    // not told of it.
    if (sender && sender == model() && pinChangedAt(change, static_cast<std::int16_t>(index))) return;
    if (sender && sender == model() && change == Change::title && titleBar_) {
        titleBar_->str(sender->name());
        // The text is set in any case, but painted only when the title bar sits in this frame and
        // the frame is visible.
        if (titleBar_->superView() == this && !erased() && isAttachedToDisplay()) titleBar_->repaint();
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
