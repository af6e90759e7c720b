// The web image server's pictures, drawn on the main thread: each is taken by the
// display driver's getImage from a view that is not on the screen at that moment, a copy
// of an edit window or the real window lifted out of its parent for the moment.

#include <unistd.h>

#include <string>
#include <vector>

#include "app/web/webmanager.h"
#include "app/web/webthread.h"
#include "editor/contextcarrier.h"
#include "editor/panelpicture.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/errorview.h"
#include "toolkit/okbox.h"
#include "toolkit/view.h"

namespace qel {
namespace {

// Turns one view request into a WebPicture: renderWindowImage picks a helper by kind, and the
// helper answers with either a driver image plus a failure text, or the name of an error page
// already written. An image stays with the driver until webWritePicture saves it to a file and
// frees it, or webDropPicture discards it. The helpers share currentDispDriver and the program's
// root context, and errorState.errorReporter is cleared while they run.
const char* const kindLines[] = {"SERVER: -- VIEW_PANEL\n",     "SERVER: -- VIEW_DETAIL\n", nullptr,
                                 "SERVER: -- VIEW_MAIN_PANEL\n", "SERVER: -- VIEW_MAIN_DETAIL\n",
                                 "SERVER: -- VIEW_EXEC_WINDOW\n", "SERVER: -- VIEW_QEL\n",
                                 "SERVER: -- VIEW_ERROR_WINDOW\n"};

// A name from the URL goes into a page: its markup characters are written as text.
std::string escaped(const std::string& text) {
    std::string out;
    // The cut comes before the escaping, so no entity is split: a name of 100 "<" characters gives
    // 400 characters of output.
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
std::string message(const char* format, const std::string& name = {}) {
    std::string text = format;
    // The format is searched once, before the name goes in, so a name that itself contains the
    // placeholder is not expanded again; 6 is the placeholder's length. A format without one comes
    // back unchanged.
    if (const std::size_t at = text.find("%.100s"); at != std::string::npos) text.replace(at, 6, escaped(name));
    return text;
}

// An error page as the answer.
WebPicture errorAnswer(const std::string& text) {
    WebPicture answer;
    // The name is empty when the page could not be written; with no image either, the server side
    // then replies 500.
    answer.file = webErrorPage(text.c_str());
    return answer;
}

WebPicture page(const char* format, const std::string& name = {}) { return errorAnswer(message(format, name)); }

// The picture drawn, or the failure's page at once when nothing was.
WebPicture drawn(ImageHandle image, std::string failure) {
    // With no image the page is written here, on the main thread. Otherwise the failure text
    // travels with the image, because saving it can still fail later in webWritePicture.
    if (!image) return errorAnswer(failure);
    WebPicture answer;
    answer.image = image;
    answer.failure = std::move(failure);
    return answer;
}

// A picture of a view in place: lifted out of its parent, drawn, and put back where it
// was, with the views that lay above it above it again.
ImageHandle pictureInPlace(View* view) {
    // Checked before anything is moved, so that without a driver the view tree stays as it was.
    if (!currentDispDriver) return nullptr;
    View* parent = view->superView();
    const PackedPoint origin = view->outsideOrigin();
    std::vector<View*> above;
    if (parent && parent->subViews()) {
        Collection* siblings = parent->subViews();
        bool after = false;
        for (int i = 0; i < siblings->size(); ++i) {
            auto* v = static_cast<View*>(siblings->at(i));
            if (after) above.push_back(v);
            // Set after the test above, so the view itself is not collected: siblings A, view, B,
            // C give B and C.
            after = after || v == view;
        }
    }
    view->removeFromSuperView();
    ImageHandle image = currentDispDriver->getImage(view);
    // The upper siblings come off too, so that attaching the view first and then these in their
    // old order rebuilds the stack: A alone, then A, view, then A, view, B, C.
    for (View* v : above) v->removeFromSuperView();
    if (parent) view->attachTo(parent);
    // The origin was read before the lift and is set again after attaching, so the view ends at
    // its old place.
    view->outsideOrigin(origin);
    for (View* v : above) v->attachTo(parent);
    return image;
}

// Null when there is no root context or it is of another class; callers test for that or pass it
// through carrierOf, which hands null on.
RootContext* root() { return dynamic_cast<RootContext*>(rootContext); }

ContextCarrier* carrierOf(Context* context) { return context ? ContextCarrier::forContext(context) : nullptr; }

WebPicture renderFunction(WebViewKind kind, const std::string& name) {
    RootContext* program = root();
    auto* function = program ? dynamic_cast<Context*>(program->localFunctionNamed(name.c_str())) : nullptr;
    if (!function) return page("UserFunction \"%.100s\" not found.\n", name);
    ContextCarrier* carrier = carrierOf(function);
    // Only a panel request gets the "no panel view" page. A detail request without a carrier falls
    // through to drawn with a null image and gets the internal error page.
    if (kind == VIEW_PANEL && (!carrier || !carrier->hasPanelView()))
        return page("UserFunction \"%.100s\" has no panel view.\n", name);
    return drawn(carrier ? pictureOfContextWindow(carrier, kind == VIEW_PANEL) : nullptr,
                 kind == VIEW_PANEL ? message("Internal Error attempting to render panel for UserFunction \"%.100s\".\n", name)
                                    : message("Internal Error attempting to render detail view for UserFunction \"%.100s\".\n", name));
}

WebPicture renderMain(WebViewKind kind) {
    ContextCarrier* carrier = carrierOf(root());
    if (kind == VIEW_MAIN_PANEL && (!carrier || !carrier->hasPanelView())) return page("Main window has no panel view.\n");
    return drawn(carrier ? pictureOfContextWindow(carrier, kind == VIEW_MAIN_PANEL) : nullptr,
                 kind == VIEW_MAIN_PANEL ? "Internal Error attempting to render main panel view.\n"
                                         : "Internal Error attempting to render main detail view.\n");
}

WebPicture renderExecWindow() {
    if (isStopped()) return page("The current application is stopped.");
    RootContext* program = root();
    auto* panel = program ? dynamic_cast<View*>(program->popupPanel()) : nullptr;
    if (!panel) return page("The current application does not have an execution window\n");
    const char* const failure = "Internal Error attempting to render Execution Window.\n";
    if (!currentDispDriver) return page(failure);
    // The panel in use is not moved, unlike in pictureInPlace: a copy is drawn, and it has to live
    // until pictureOfDetachedCopy has returned.
    Owned<View> copy(static_cast<View*>(panel->copy()));
    return drawn(pictureOfDetachedCopy(copy.get()), failure);
}

}  // namespace

WebPicture renderWindowImage(WebViewKind kind, const std::string& text) {
    webLogText(("SERVER: renderWindowImage(" + text + ")\n").c_str());
    // The table is indexed by the kind's value: 2 has a null entry because no kind uses it, and
    // the refresh kinds 9 and 10 lie past its eight entries, so neither logs a line.
    if (kind >= 0 && kind < static_cast<int>(std::size(kindLines)) && kindLines[kind]) webLogText(kindLines[kind]);
    // Used for VIEW_QEL, for kinds without a case below, and for an escape out of any case.
    const char* const failure = "Internal Error attempting to render QEL window.\n";
    // Drawing errors make the kind's error page, never a box on the screen.
    ClassRecord* reporter = errorState.errorReporter;
    errorState.errorReporter = nullptr;
    WebPicture picture;
    escGuard(
        [&] {
            switch (kind) {
            case VIEW_PANEL:
            case VIEW_DETAIL: picture = renderFunction(kind, text); break;
            case VIEW_MAIN_PANEL:
            case VIEW_MAIN_DETAIL: picture = renderMain(kind); break;
            case VIEW_EXEC_WINDOW: picture = renderExecWindow(); break;
            case VIEW_QEL: picture = drawn(mainFrame ? pictureInPlace(mainFrame) : nullptr, failure); break;
            case VIEW_ERROR_WINDOW:
                if (OKBox* box = ErrorView::getLastErrorDlgBox())
                    picture = drawn(pictureInPlace(box), "Internal Error attempting to render QEL error error message.\n");
                else
                    picture = page("There is no error.\n");
                break;
            default: picture = page(failure);
            }
        },
        [&](int) {
            errClear();
            // Whatever the answer already holds is released before it is overwritten, since the
            // assignment would lose the image handle or the file name.
            webDropPicture(picture);
            picture = page(failure);
        });
    // Reached after a normal run and after a handled escape alike, so the program's own error
    // reporting is back before the main thread goes on.
    errorState.errorReporter = reporter;
    return picture;
}

std::string webWritePicture(WebPicture& picture) {
    // Nothing was drawn: the file is the error page made on the main thread, or empty if that
    // failed too.
    if (!picture.image) return std::move(picture.file);
    DispDriver* driver = currentDispDriver;
    const std::string name = webTempImageName();
    // An empty name means that no temporary file could be made, and the save is then not tried.
    const bool saved = !name.empty() && driver->saveImageToFile(picture.image, name.c_str(), 256);
    // Freed whether or not the save worked, and the handle is cleared so that a later
    // webDropPicture cannot free it twice.
    driver->freeInternalImage(picture.image);
    picture.image = nullptr;
    if (saved) {
        webLogText(("SERVER: -- everything worked, generated filename \"" + name + "\"\n").c_str());
        return name;
    }
    webLogText(("SERVER: -- saveImageToFile " + name + " is puking\n").c_str());
    // webTempImageName has already created the file, so a failed save would leave it behind in the
    // temporary folder.
    if (!name.empty()) ::unlink(name.c_str());
    return webErrorPage(picture.failure.c_str());
}

// Serves an answer that arrives after its request timed out, and the escape path of
// renderWindowImage. Both members are reset, so a second call does nothing.
void webDropPicture(WebPicture& picture) {
    if (picture.image) currentDispDriver->freeInternalImage(picture.image);
    picture.image = nullptr;
    if (!picture.file.empty()) ::unlink(picture.file.c_str());
    picture.file.clear();
}

}  // namespace qel
