// The pop-up panels of user functions as the program's panel functions reach them
// (showPanel, hidePanel and the rest): by name among the running program's user
// functions.

#include "model/contextpanels.h"

#include "model/context.h"
#include "model/popupwindow.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/sctext.h"
#include "values/panelhost.h"
#include "values/runsession.h"

namespace qel {

namespace {

// Null both when the session has no program and when its program is some other kind of object than
// a RootContext.
RootContext* runningProgram() { return dynamic_cast<RootContext*>(runSession().program); }

// Turns a name into the user function that the panel calls below act on. No running program, an
// unknown name and a found object that is no Context all end in error 517 with the name, so
// callers use the result without a null check and depend on the error not returning here.
Context* functionNamed(const char* name) {
    RootContext* program = runningProgram();
    Context* function = program ? dynamic_cast<Context*>(program->localOrExternalUserFuncNamed(name)) : nullptr;
    if (!function) errNumberWithStr(517, name);
    return function;
}

// Null means the function exists but has no panel yet, or has one that is no PopupWindow; an
// unknown name still raises 517 on the way.
PopupWindow* popupOf(const char* name) { return dynamic_cast<PopupWindow*>(functionNamed(name)->popupPanel()); }

class ContextPanels : public PanelHost {
public:
    void showPanelNamed(const char* name, Object* owner) override { functionNamed(name)->showPopupPanel(owner); }
    void showPanelNamedOriginExtent(const char* name, std::int32_t origin, std::int32_t extent,
                                    Object* owner) override {
        functionNamed(name)->showPopupPanelOriginExtent(origin, extent, owner);
    }
    void hidePanelNamed(const char* name) override { functionNamed(name)->hidePopupPanel(); }
    void lockPanelNamed(const char* name) override { functionNamed(name)->lockPopupPanel(); }
    void unlockPanelNamed(const char* name) override { functionNamed(name)->unlockPopupPanel(); }
    std::int32_t originOfPopupPanel(const char* name) override {
        PopupWindow* w = popupOf(name);
        // A function without a window reports 0, the same value a window packed to 0 would give.
        return w ? w->packedOrigin() : 0;
    }
    // "Main" names the program's own panel, which no user function has.
    std::int32_t extentOfPopupPanel(const char* name) override {
        RootContext* program = runningProgram();
        // The program's own name is tested before the lookup by name, because popupOf() would
        // raise 517 for it. With no program running the test fails and popupOf() raises that
        // error.
        PopupWindow* w = program && name && sc_strieq(name, program->defaultName())
                             ? dynamic_cast<PopupWindow*>(program->popupPanel())
                             : popupOf(name);
        return w ? w->packedExtent() : 0;
    }
    Object* executionWindow() override {
        // Cast to Context rather than RootContext, so a session whose program is a plain context
        // still gives its panel.
        auto* program = dynamic_cast<Context*>(runSession().program);
        return program ? program->popupPanel() : nullptr;
    }
    Object* windowOfUserFunction(const char* name) override {
        RootContext* program = runningProgram();
        // The same lookup as functionNamed() but without the error: here an unknown name gives
        // null.
        Context* function = program ? dynamic_cast<Context*>(program->localOrExternalUserFuncNamed(name)) : nullptr;
        return function ? function->contextCarrier() : nullptr;
    }
    // The windows are the editor's: one that cannot picture itself writes nothing.
    void savePanelImage(Object* window, const char* path, int numColors) override {
        // Asked before sending, so a missing window or one that lacks the method ends in error 704
        // with the path.
        if (!window || !window->respondsTo("savePanelImage:numColors:")) errNumberWithStr(704, path);
        msgSend(window, "savePanelImage:numColors:", reinterpret_cast<Word>(path), static_cast<Word>(numColors));
    }
};

}  // namespace

void installContextPanels() {
    // Static, because panelHost keeps the bare pointer after this returns. A second call installs
    // the same object again.
    static ContextPanels panels;
    panelHost = &panels;
}

}  // namespace qel
