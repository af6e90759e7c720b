// The web image server's pictures, drawn on the main thread: each is taken by the
// display driver's getImage from a view that is not on the screen at that moment, a copy
// of an edit window or the real window lifted out of its parent for the moment.

#include <unistd.h>

#include <string>
#include <vector>

#include "app/web/webmanager.h"
#include "app/web/webthread.h"
#include "editor/contextcarrier.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/errorview.h"
#include "toolkit/okbox.h"
#include "toolkit/view.h"

namespace qel {
namespace {

const char* const kindLines[] = {"SERVER: -- VIEW_PANEL\n",     "SERVER: -- VIEW_DETAIL\n", nullptr,
                                 "SERVER: -- VIEW_MAIN_PANEL\n", "SERVER: -- VIEW_MAIN_DETAIL\n",
                                 "SERVER: -- VIEW_EXEC_WINDOW\n", "SERVER: -- VIEW_QEL\n",
                                 "SERVER: -- VIEW_ERROR_WINDOW\n"};

// A name from the URL goes into a page: its markup characters are written as text.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 100)) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The message with the name (cut to 100 characters) in place of its "%.100s".
std::string page(const char* format, const std::string& name = {}) {
    std::string message = format;
    if (const std::size_t at = message.find("%.100s"); at != std::string::npos) message.replace(at, 6, escaped(name));
    return webErrorPage(message.c_str());
}

// The picture's file; empty when it could not be made or saved.
std::string save(ImageHandle image) {
    DispDriver* driver = currentDispDriver;
    if (!image) return {};
    const std::string name = webTempImageName();
    const bool saved = !name.empty() && driver->saveImageToFile(image, name.c_str(), 256);
    driver->freeInternalImage(image);
    if (saved) {
        webLogText(("SERVER: -- everything worked, generated filename \"" + name + "\"\n").c_str());
        return name;
    }
    webLogText(("SERVER: -- saveImageToFile " + name + " is puking\n").c_str());
    if (!name.empty()) ::unlink(name.c_str());
    return {};
}

// A picture of the edit window's copy, showing its panel or its work area.
std::string pictureOfCopy(ContextCarrier* carrier, bool panel) {
    if (!currentDispDriver) return {};
    // A window never opened has no size of its own yet: its copy takes its view's.
    const bool sized = carrier->superView() != nullptr;
    escGuard([&] { carrier->prepareToOpen(); }, [&](int) { errClear(); });
    auto* copy = static_cast<ContextCarrier*>(carrier->copy());
    ImageHandle image = nullptr;
    int failed = 0;
    escGuard(
        [&] {
            copy->erase();
            panel ? copy->toPanel() : copy->toDetail();
            if (View* client = copy->clientView(); client && !sized) copy->clientViewExtent(client->outsideExtent());
            copy->outsideOrigin(PackedPoint());
            image = currentDispDriver->getImage(copy);
        },
        [&](int code) {
            failed = code;
            errClear();
        });
    copy->free();
    return failed ? std::string() : save(image);
}

// A picture of a view in place: lifted out of its parent, drawn, and put back where it
// was, with the views that lay above it above it again.
std::string pictureInPlace(View* view) {
    if (!currentDispDriver) return {};
    View* parent = view->superView();
    const PackedPoint origin = view->outsideOrigin();
    std::vector<View*> above;
    if (parent && parent->subViews()) {
        Collection* siblings = parent->subViews();
        bool after = false;
        for (int i = 0; i < siblings->size(); ++i) {
            auto* v = static_cast<View*>(siblings->at(i));
            if (after) above.push_back(v);
            after = after || v == view;
        }
    }
    view->removeFromSuperView();
    ImageHandle image = currentDispDriver->getImage(view);
    for (View* v : above) v->removeFromSuperView();
    if (parent) view->attachTo(parent);
    view->outsideOrigin(origin);
    for (View* v : above) v->attachTo(parent);
    return save(image);
}

RootContext* root() { return dynamic_cast<RootContext*>(rootContext); }

ContextCarrier* carrierOf(Context* context) { return context ? ContextCarrier::forContext(context) : nullptr; }

std::string renderFunction(WebViewKind kind, const std::string& name) {
    RootContext* program = root();
    auto* function = program ? dynamic_cast<Context*>(program->localFunctionNamed(name.c_str())) : nullptr;
    if (!function) return page("UserFunction \"%.100s\" not found.\n", name);
    ContextCarrier* carrier = carrierOf(function);
    if (kind == VIEW_PANEL && (!carrier || !carrier->hasPanelView()))
        return page("UserFunction \"%.100s\" has no panel view.\n", name);
    const std::string file = carrier ? pictureOfCopy(carrier, kind == VIEW_PANEL) : std::string();
    if (!file.empty()) return file;
    return kind == VIEW_PANEL ? page("Internal Error attempting to render panel for UserFunction \"%.100s\".\n", name)
                              : page("Internal Error attempting to render detail view for UserFunction \"%.100s\".\n", name);
}

std::string renderMain(WebViewKind kind) {
    ContextCarrier* carrier = carrierOf(root());
    if (kind == VIEW_MAIN_PANEL && (!carrier || !carrier->hasPanelView())) return page("Main window has no panel view.\n");
    const std::string file = carrier ? pictureOfCopy(carrier, kind == VIEW_MAIN_PANEL) : std::string();
    if (!file.empty()) return file;
    return kind == VIEW_MAIN_PANEL ? page("Internal Error attempting to render main panel view.\n")
                                   : page("Internal Error attempting to render main detail view.\n");
}

std::string renderExecWindow() {
    if (isStopped()) return page("The current application is stopped.");
    RootContext* program = root();
    auto* panel = program ? dynamic_cast<View*>(program->popupPanel()) : nullptr;
    if (!panel) return page("The current application does not have an execution window\n");
    if (!currentDispDriver) return page("Internal Error attempting to render Execution Window.\n");
    auto* copy = static_cast<View*>(panel->copy());
    ImageHandle image = nullptr;
    escGuard(
        [&] {
            copy->erase();
            copy->outsideOrigin(PackedPoint());
            image = currentDispDriver->getImage(copy);
        },
        [&](int) { errClear(); });
    copy->free();
    const std::string file = save(image);
    return file.empty() ? page("Internal Error attempting to render Execution Window.\n") : file;
}

}  // namespace

std::string renderWindowImage(WebViewKind kind, const std::string& text) {
    webLogText(("SERVER: renderWindowImage(" + text + ")\n").c_str());
    if (kind >= 0 && kind < static_cast<int>(std::size(kindLines)) && kindLines[kind]) webLogText(kindLines[kind]);
    // Drawing errors make the kind's error page, never a box on the screen.
    ClassRecord* reporter = errorState.errorReporter;
    errorState.errorReporter = nullptr;
    std::string file;
    escGuard(
        [&] {
            switch (kind) {
            case VIEW_PANEL:
            case VIEW_DETAIL: file = renderFunction(kind, text); break;
            case VIEW_MAIN_PANEL:
            case VIEW_MAIN_DETAIL: file = renderMain(kind); break;
            case VIEW_EXEC_WINDOW: file = renderExecWindow(); break;
            case VIEW_QEL:
                file = mainFrame ? pictureInPlace(mainFrame) : std::string();
                if (file.empty()) file = page("Internal Error attempting to render QEL window.\n");
                break;
            case VIEW_ERROR_WINDOW:
                if (OKBox* box = ErrorView::getLastErrorDlgBox()) {
                    file = pictureInPlace(box);
                    if (file.empty()) file = page("Internal Error attempting to render QEL error error message.\n");
                } else {
                    file = page("There is no error.\n");
                }
                break;
            default: file = page("Internal Error attempting to render QEL window.\n");
            }
        },
        [&](int) {
            errClear();
            file = page("Internal Error attempting to render QEL window.\n");
        });
    errorState.errorReporter = reporter;
    return file;
}

}  // namespace qel
