#include "app/servicemode.h"

#include <cstdlib>

#include "app/startoptions.h"
#include "app/workspace.h"
#include "extcall/qserv.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

namespace {

// Seconds to reach the client, and to wait for its display parameters.
constexpr double connectWait = 60;
constexpr double displayWait = 120;

void handshake(ComLink* link) {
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
    // The display and geometry name the window of a service that opens one.
    OwnedBlock<char> screen(display->nextText());
    OwnedBlock<char> geometry(display->nextText());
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

    Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
    program->name("Main");
    workspace->rootContext(program.get());
    Owned<QServ> service(static_cast<QServ*>(QServ::new_()));
    service->link(link.get())->program(program.get());
    int result = 0;
    escGuard(
        [&] {
            handshake(link.get());
            service->initializeService(s.serviceVersionText ? s.serviceVersionText->c_str() : nullptr);
        },
        [&](int code) {
            result = 255;
            if (link->isOpen()) escGuard([&] { service->reportError(code); }, [](int) {});
            errClear();
        });
    workspace->rootContext(nullptr);
    return result;
}

}  // namespace qel
