/*
 * Builds the pop-up pages of the Properties dialog and writes their settings back to the dialog
 * object. Each builder fills page_ with pointers to the widgets it makes, and the matching
 * setPrivate method reads them when the page is accepted. A page that was not built leaves its
 * pointers null or its vectors empty, which the readers test for. Cancelling resets page_ as a
 * whole.
 */
#include "editor/pdialog.h"

#include <optional>

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/fontfield.h"
#include "editor/labelledgroup.h"
#include "editor/propdlg.h"
#include "toolkit/editview.h"
#include "kinds/dialog.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PDialog, nullptr, QEL_METHOD("enableTimeout", &PDialog::enableTimeout),
                 QEL_METHOD("disableTimeout", &PDialog::disableTimeout));

Dialog* PDialog::dialogModel() const { return dynamic_cast<Dialog*>(device()); }

ViewGroup* PDialog::createTitleBarVG() {
    Dialog* m = dialogModel();
    ViewGroup* group = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    group->spaceViewsEqually(false);
    page_.title = PropDlg::newTextField(m ? m->popupTitle() : "", 25);
    addLabelledRow("Pop-Up Title:", page_.title, group);
    page_.showTitle = addBox<CheckBox>("Show Pop-Up Title Bar", m && m->showTitle(), group);
    return group;
}

ViewGroup* PDialog::createTimeoutVG() {
    Dialog* m = dialogModel();
    TitledVG* group = TitledVG::new_();
    group->title("Automatic Timeout");
    group->makeVertical()->canStretchY(false);
    page_.timeoutOn = addBox<CheckBox>("Timeout Enabled", m && m->autoTimeout(), group);
    page_.timeoutOn->onAction(Block::new_()->receiverSelector(this, "enableTimeout"));
    page_.timeoutOn->offAction(Block::new_()->receiverSelector(this, "disableTimeout"));
    // Without a dialog object the field starts at 60 seconds.
    page_.duration = newRealField(m ? m->timeout() : 60.0, 4);
    ViewGroup* row = addLabelledRow("Pop-Up Duration:", page_.duration, group, &page_.durationLabel);
    page_.secondsLabel = addLabel(" Seconds", row);
    // The box got its state before its actions were attached, so the labels and the duration are
    // matched to that state here.
    if (m && m->autoTimeout())
        enableTimeout();
    else
        disableTimeout();
    // The outputs a compiled run follows are fixed until it ends.
    if (heldByRun()) group->disableEditing();
    return group;
}

// The null tests allow a call while page_ holds no widgets. The two labels change together with
// the field, so the whole row looks on or off.
PDialog* PDialog::enableTimeout() {
    for (View* v : {static_cast<View*>(page_.durationLabel), static_cast<View*>(page_.secondsLabel),
                    static_cast<View*>(page_.duration)})
        if (v) v->enableEditing();
    return this;
}

PDialog* PDialog::disableTimeout() {
    for (View* v : {static_cast<View*>(page_.durationLabel), static_cast<View*>(page_.secondsLabel),
                    static_cast<View*>(page_.duration)})
        if (v) v->disableEditing();
    return this;
}

ViewGroup* PDialog::popupPanelGroup(ViewGroup* page) { return addTitledGroup("Pop-Up Panel", page); }

// The title group goes in first and therefore stands above the row. No time-out group is made
// here: a kind using this layout must attach createTimeoutVG itself, since setPrivateMain writes
// nothing back without its check box.
PDialog::PopupColumns PDialog::createPopupColumns() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    ViewGroup* panel = popupPanelGroup(page);
    createTitleBarVG()->attachTo(panel);
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    row->attachTo(panel);
    ViewGroup* left = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    left->attachTo(row);
    return {page, row, left};
}

ViewGroup* PDialog::privateMainVG() {
    if (!dialogModel()) return nullptr;
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    ViewGroup* panel = popupPanelGroup(page);
    createTitleBarVG()->attachTo(panel);
    createTimeoutVG()->attachTo(panel);
    return page;
}

// The time-out box serves as the sign that the page was built. The title widgets are then used
// without a test, so a page with the time-out group must have the title group too.
void PDialog::setPrivateMain(ViewGroup*) {
    Dialog* m = dialogModel();
    if (!m || !page_.timeoutOn) return;
    const double seconds = static_cast<Container*>(page_.duration->model())->realValue();
    // The switch and the duration go over in one call, so the object receives both values of the
    // pair together.
    m->autoTimeoutTimeout(page_.timeoutOn->isActive(), seconds);
    m->showTitle(page_.showTitle->isActive());
    m->popupTitle(PropDlg::textOf(page_.title));
}

ViewGroup* PDialog::privateColorsVG() { return lookPageVG(false); }
ViewGroup* PDialog::privateFontsVG() { return lookPageVG(true); }
void PDialog::setPrivateColors(ViewGroup*) { takeLook(false); }
void PDialog::setPrivateFonts(ViewGroup*) { takeLook(true); }

// The vector has one place for each slot of the look, and a field sits at its slot's own index.
// With slots colour, font, colour, the Fonts page leaves places 0 and 2 null and fills place 1, so
// takeLook can use the same index for field and slot.
ViewGroup* PDialog::lookPageVG(bool fonts) {
    Dialog* m = dialogModel();
    if (!m) return nullptr;
    const PopupLook& look = m->popupLook();
    if (fonts)
        page_.fonts.assign(look.size(), nullptr);
    else
        page_.colors.assign(look.size(), nullptr);
    ViewGroup* page = nullptr;
    std::optional<LabelledGroup> group;
    for (std::size_t i = 0; i < look.size(); ++i) {
        if (look.slot(i).isFont() != fonts) continue;
        // The page is made at the first slot of the wanted sort, so a look with none gives null
        // and no empty group.
        if (!group) {
            page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
            group.emplace(page, "Pop-Up Panel", fonts ? -1 : 15);
        }
        if (fonts)
            page_.fonts[i] = group->add(look.slot(i).label, newFontField(look.defaultAt(i), look.at(i)));
        else
            page_.colors[i] = group->add(look.slot(i).label, newColorField(look.defaultAt(i), look.at(i)));
    }
    return page;
}

void PDialog::takeLook(bool fonts) {
    Dialog* m = dialogModel();
    if (!m) return;
    PopupLook& look = m->popupLook();
    bool changed = false;
    for (std::size_t i = 0; i < look.size(); ++i) {
        // The size test covers a page that was not built, whose vector is empty; a null entry
        // marks a slot of the other page. Both are skipped and keep their value.
        const ColorField* colour = i < page_.colors.size() ? page_.colors[i] : nullptr;
        const FontField* font = i < page_.fonts.size() ? page_.fonts[i] : nullptr;
        if (fonts ? !font : !colour) continue;
        const std::int32_t chosen = fonts ? font->fontValue() : colour->enumValue();
        // Equal values are passed over, so accepting an untouched page does not mark the object
        // modified.
        if (chosen == look.at(i)) continue;
        look.set(i, chosen);
        changed = true;
    }
    if (changed) setModified();
}

PTabVG* PDialog::cancelledPropertiesFrom(PropDlg* dialog) {
    // The pointers go before the base class handles the cancel, so a later setPrivate call finds
    // no page and changes nothing.
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
