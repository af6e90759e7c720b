#include "editor/editorhooks.h"

#include "editor/mstitlebar.h"
#include "toolkit/dlgbox.h"
#include "toolkit/window.h"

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

}  // namespace

void editorInstallHooks() {
    dialogTitleBarMaker([]() -> View* { return MSTitleBar::new_(); });
    windowTitleBarMaker(&windowTitleBar);
}

}  // namespace qel
