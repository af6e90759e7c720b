#include "app/servicemode.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/mainwindow.h"
#include "app/servicedebugger.h"
#include "app/startoptions.h"
#include "app/workspace.h"
#include "editor/maintoolbar.h"
#include "editor/workspaceframe.h"
#include "extcall/qserv.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

namespace {

// Seconds to reach the client, and to wait for its display parameters.
constexpr double connectWait = 60;
constexpr double displayWait = 120;

// The client's text, nothing for "default" (the service's own).
std::optional<std::string> chosen(const char* text) {
    if (!text || ::strcasecmp(text, "default") == 0) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::optional<std::string> serviceDisplay(const char* text) {
    std::optional<std::string> name = chosen(text);
    // A bare machine name means its first screen.
    if (name && name->find_first_of(":0.") == std::string::npos) *name += ":0.0";
    return name;
}

namespace {

// Greets the client and takes the display and geometry of the service's main window.
void handshake(ComLink* link, StartSettings& shown) {
    Owned<NetMsg> hello(NetMsg::new_());
    hello->msgCode(+RemoteCode::win32)->msgStatus(+RemoteStatus::success)->client(0);
    link->sendAMessage(hello.get());
    link->setTimeOut(displayWait);
    Owned<NetMsg> display(link->receiveAnyMessage());
    if (!display) errNamed(NamedError::noDisplayParameters);
    if (display->msgCode() != +RemoteCode::displayParameters) {
        errAddInfo("Client is incorrect version. Please update");
        errAddInfo("to latest version of Xo QEL");
        errNamed(NamedError::noDisplayParameters);
    }
    OwnedBlock<char> screen(display->nextText());
    OwnedBlock<char> geometry(display->nextText());
    if (std::optional<std::string> name = serviceDisplay(screen.get())) shown.display = name;
    if (std::optional<std::string> size = chosen(geometry.get())) shown.geometry = size;
}

// The main window, hidden until a call asks for the debugger; nil, and the service runs
// without one, in the run-only edition (which has no debugger) and when no display is
// named or none can be reached.
std::unique_ptr<MainWindowSession> openServiceWindow(const StartSettings& shown, Workspace* workspace) {
    if (runOnly) return nullptr;
    // The window system learns its display from the environment.
    if (shown.display) ::setenv("DISPLAY", shown.display->c_str(), 1);
    else if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
    std::unique_ptr<MainWindowSession> window = MainWindowSession::open(shown, false);
    if (!window) return nullptr;
    if (!window->driver()->showsWindows()) return nullptr;
    window->build(workspace);
    // A service's user may always step through a call, whatever the preferences say.
    workspace->enableDebugging();
    return window;
}

Button* stopButtonOf(MainWindowSession* window) {
    MainToolBar* bar = window && window->frame() ? window->frame()->standardToolbar() : nullptr;
    return bar ? bar->stopButton() : nullptr;
}

}  // namespace

int serveClient(Workspace* workspace, const StartSettings& s) {
    Owned<ComLink> link(ComLink::new_());
    escGuard(
        [&] {
            const int port = s.servicePort ? std::atoi(s.servicePort->c_str()) : 0;
            Owned<FarPeer> peer(FarPeer::new_());
            peer->connectToFarAt(s.serviceHost->c_str(), port, connectWait);
            link->peer(peer.release());
        },
        [](int) { errClear(); });
    if (!link->isOpen()) return 255;
    modelSession().serviceMode = true;

    Owned<QServ> service(static_cast<QServ*>(QServ::new_()));
    service->link(link.get());
    // The window goes before the service and the settings it reads.
    StartSettings shown = s;
    std::unique_ptr<MainWindowSession> window;
    std::unique_ptr<WindowDebugger> debugger;
    // The main program of a service without a window; one with a window serves its own.
    Owned<RootContext> own;
    int result = 0;
    escGuard(
        [&] {
            handshake(link.get(), shown);
            window = openServiceWindow(shown, workspace);
            RootContext* program = window ? window->frame()->rootContext() : nullptr;
            if (!program) {
                own.reset(static_cast<RootContext*>(RootContext::new_()));
                own->name("Main");
                program = own.get();
            }
            workspace->rootContext(program);
            service->program(program);
            if (window) {
                debugger = std::make_unique<WindowDebugger>(workspace, window.get(), program);
                service->debugger(debugger.get());
                if (Button* stop = stopButtonOf(window.get())) stop->addDependent(service.get());
            }
            service->initializeService(s.serviceVersionText ? s.serviceVersionText->c_str() : nullptr);
        },
        [&](int code) {
            result = 255;
            if (link->isOpen()) escGuard([&] { service->reportError(code); }, [](int) {});
            errClear();
        });
    if (Button* stop = stopButtonOf(window.get())) stop->removeDependent(service.get());
    window.reset();
    workspace->rootContext(nullptr);
    return result;
}

}  // namespace qel
