// The function panel dialog's help: the driver's help texts of the function and of each
// control, shown in a dialog of their own on a right click or F1.

#include <algorithm>
#include <string>

#include "editor/plugdlg.h"
#include "instio/fpfile.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/rolodex.h"
#include "toolkit/tabvg.h"

namespace qel {

namespace {

// One help dialog at a time across all function panel dialogs.
DlgBox* plugdlgOpenHelp = nullptr;

constexpr int helpTextWidth = 458;
constexpr int helpAreaWidth = 490;
// Room kept for the title bar and the button row when the text is taller than the screen.
constexpr int helpScreenMargin = 62;

}  // namespace

DlgBox* PlugDlg::openHelpDialog() { return plugdlgOpenHelp; }

FontIndex PlugDlg::helpFont() {
    static FontIndex font = 0;
    static bool allocated = false;
    if (!allocated && currentDispDriver) {
        font = currentDispDriver->allocFontByPropertyName("Instrument Driver Help Text");
        allocated = true;
    }
    return font;
}

void PlugDlg::showHelpDlg(const char* title, const char* text) {
    Owned<DlgBox> dialog(DlgBox::new_());
    dialog->title(title);
    dialog->addOKButton();
    dialog->fieldVG()->edge(true);
    FixedView* area = FixedView::new_();
    area->makeVertical();
    area->canStretchX(true);
    area->makeStatusField();
    area->edge(false);
    View* body = ViewGroup::createTextVGStrMaxWidthBackgroundIndexForegroundIndex(
                     helpFont(), text, helpTextWidth, backgroundColorIndex(), foregroundColorIndex())
                     ->lockSubViewFonts();
    body->attachTo(area);
    body->setDefaultExtent();
    const int screen = currentDispDriver ? currentDispDriver->extent().y() - helpScreenMargin : body->outsideExtent().y();
    area->minimumExtent({helpAreaWidth, std::min(body->outsideExtent().y() + 4, screen)});
    area->enableVScrollbar();
    dialog->addField(area);
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    plugdlgOpenHelp = dialog.get();
    struct Forget {
        ~Forget() { plugdlgOpenHelp = nullptr; }
    } forget;
    dialog->edit();
}

void PlugDlg::showFunctionHelp() {
    if (!panel_ || panel_->help.empty()) return currentDispDriver->beep();
    showHelpDlg(("Help for function " + functionName_).c_str(), panel_->help.c_str());
}

bool PlugDlg::rightButtonDown() {
    const PackedPoint p = currentEvent.position;
    if (!tabs_ || !tabs_->containsPt(p)) return super::rightButtonDown();
    // The controls show only on the Panel tab.
    for (int k = 0; tabs_->activeTabOffset() == 0 && k < numControls(); ++k) {
        View* w = controlAt(k);
        if (!w || !w->containsPt(p)) continue;
        const FpControl& c = panel_->controls[static_cast<std::size_t>(k)];
        if (c.help.empty()) currentDispDriver->beep();
        else showHelpDlg(("Help for control " + c.label).c_str(), c.help.c_str());
        return true;
    }
    showFunctionHelp();
    return true;
}

bool PlugDlg::keyboardEvent() {
    if (currentEvent.keyCode != keyF1) return super::keyboardEvent();
    if (plugdlgOpenHelp) currentDispDriver->beep();
    else showFunctionHelp();
    return true;
}

}  // namespace qel
