#include "editor/editorhooks.h"

#include "editor/confirmkeys.h"
#include "editor/devcarrier.h"
#include "editor/helpwindows.h"
#include "editor/ioconfigpopups.h"
#include "editor/layoutprintjob.h"
#include "editor/mstitlebar.h"
#include "editor/operatorpopups.h"
#include "editor/plugchooser.h"
#include "editor/popuppanel.h"
#include "editor/ppicture.h"
#include "editor/profilerdlg.h"
#include "editor/ptabvg.h"
#include "expr/symbolicexpr.h"
#include "kinds/picture.h"
#include "kinds/plug.h"
#include "model/editorlinks.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/errorview.h"
#include "toolkit/printlayout.h"
#include "toolkit/statusbar.h"
#include "toolkit/window.h"
#include "values/timestamp.h"

namespace qel {

namespace {

// A framed window's bar: system menu, minimize, maximize and close; the properties
// shortcut unless the window's model is locked.
View* windowTitleBar(View* window) {
    MSTitleBar* bar = MSTitleBar::new_();
    Object* model = window->model();
    bar->model(model);
    bar->enableSystemMenu()->enableClose()->enableZoom();
    bar->enableExit();
    if (!(model && model->respondsTo("isLocked") && model->perform("isLocked"))) bar->enablePropertiesShortcut();
    return bar;
}

// A formula typed into a field that does not parse: the error on the status bar for five
// seconds, and kept as the last error. Without a display there is nobody to show it to.
void showParseError() {
    if (!currentDispDriver) return;
    constexpr int shownFor = 5000;
    StatusBar::displayStrOfTypeRemainFor(errorState.errorMessageBuffer, statusError, shownFor);
    ErrorView::copyErrorInfoToLastError();
}

void fireTorpedoes(NPortDevice* device, const std::uint8_t* flags, int count, bool error) {
    auto* frame = dynamic_cast<DevCarrier*>(device->viewIfExists());
    if (!frame) return;
    if (error)
        frame->fireErrorTorpedoes();
    else
        frame->fireSomeTorpedoes(flags, count);
}

}  // namespace

void editorInstallHooks() {
    // This layer's classes register here, before any hook can make one.
    dialogTitleBarMaker([]() -> View* { return MSTitleBar::new_(); });
    windowTitleBarMaker(&windowTitleBar);
    FormulaHooks formulas = SymbolicExpr::formulaHooks();
    formulas.modalDialogUp = [] { return currentDispDriver && currentDispDriver->getModalBehavior() > 0; };
    formulas.showParseError = &showParseError;
    SymbolicExpr::setHooks(formulas);
    editorLinks().makePopupPanel = &makePopupPanel;
    editorLinks().fireTorpedoes = &fireTorpedoes;
    editorLinks().contextFreed = &ProfilerDlg::contextFreed;
    IPFiler::defaultDetailView(PTabVGnf::classRecord());
    installOperatorPopups();
    installIOConfigPopups();
    installConfirmKeys();
    PrintLayout::dateText(&TimeStamp::localDateTimeStr);
    installLayoutPrintJobs();
    installHelpWindows();
    Plug::functionChooser(&PlugChooser::chooseNewFP);
    Picture::imageLoader(&PPicture::preloadImage);
}

}  // namespace qel
