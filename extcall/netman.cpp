/*
 * Keeps the links to service managers and to the services they start, and shares them among
 * libraries. A request goes through getServiceAt: a known alias gains a user, a service with the
 * same display loads one more library, and otherwise initializeServiceAt has the host's manager
 * start a service that connects back here. The two maps own the records, whose user counts decide
 * when they go. Failures leave through the err calls, so code after a check runs on success only.
 */
#include "extcall/netman.h"

#include <netdb.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/comlink.h"
#include "textio/farpeer.h"
#include "textio/remotereplies.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

namespace {

constexpr int firstCallBackPort = 5001;
// Seconds allowed for connecting to a manager and for its answer to a start request. timeout()
// does not change it, so a short waitLimit cannot cut these two waits.
constexpr double managerWait = 60;

// Orders host names without regard to case, so "Lab1" and "lab1" share one entry. The text is
// otherwise taken as given: "lab1" and "lab1:5001" are two keys, and so are "localhost" and this
// machine's own name.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }
};

double waitLimit = 0;
bool keepManagers = false;
std::map<std::string, std::unique_ptr<Resource>, NoCase> managers;
// For each host, one record per loaded alias; records of one service hold the same link. The
// unique_ptr keeps a Resource pointer good when the vector grows. A host whose last record goes is
// removed from the map.
std::map<std::string, std::vector<std::unique_ptr<Resource>>, NoCase> services;

bool same(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// The tag of the keeper's own requests.
std::int32_t ownTag() { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&managers) & 0xffffffffu); }

// A request that managerReply waits on must carry ownTag(), because that is the id it asks the
// link for. The kill and display messages have no such wait and carry 0.
NetMsg* request(std::int32_t code, std::int32_t tag) {
    return NetMsg::new_()->msgCode(code)->msgStatus(+RemoteStatus::noStatus)->client(tag);
}

// The deleter calls free() in place of delete once the last record or local copy lets go. Code
// that erases a record but still needs its link must therefore hold a copy first.
std::shared_ptr<ComLink> shared(ComLink* link) {
    return {link, [](ComLink* l) { l->free(); }};
}

std::string loginName(const std::string& host) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name) {
        errAddInfo("You are an unknown user");
        errAddInfo("Please advise your system administrator");
        errNumberWithStrStr(868, "unknown user", host.c_str());
    }
    return std::string(user->pw_name).substr(0, 30);
}

// The manager's port: from "host:port", else the services file's "qelsm" over tcp.
int managerPort(std::string& host) {
    // The text after the last colon is tried as a port: "lab1:5001" leaves "lab1" in host and
    // gives 5001. For "lab1:x" atoi gives 0, which is out of range, so the services file decides,
    // with the colon part still cut from host.
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        const int port = std::atoi(host.c_str() + colon + 1);
        host.resize(colon);
        if (port > 0 && port < 65536) return port;
    }
    if (const servent* entry = ::getservbyname("qelsm", "tcp")) return ntohs(static_cast<std::uint16_t>(entry->s_port));
    errAddInfo("The 'services' file on this machine is not configured correctly.");
    errAddInfo("The location of this file is platform dependent");
    errAddInfo("The following line must be in the services file: ");
    errAddInfo("  qelsm        4789/tcp      #Xo Qel service manager");
    errAddInfo("Please refer to the Xo QEL installation manual");
    errNumberWithStr(851, host.c_str());
}

// The manager's reply to the keeper's request; 861 when none came within seconds.
NetMsg* managerReply(ComLink* link, double seconds, const std::string& host) {
    // Set before each wait because one link serves waits of different lengths: waitLimit at
    // authentication, managerWait at a service start.
    link->setTimeOut(seconds);
    NetMsg* reply = link->receivedForWithID(ownTag());
    if (!reply) errNumberWithStr(861, host.c_str());
    return reply;
}

// The next message of any tag within the time-out; 862 when none came.
NetMsg* awaitAny(ComLink* link, const std::string& alias, const std::string& host) {
    link->setTimeOut(waitLimit);
    NetMsg* msg = link->receiveAnyMessage();
    if (!msg) errNumberWithStrStr(862, alias.c_str(), host.c_str());
    return msg;
}

ComLink* connectManager(const std::string& hostText) {
    std::string host = hostText;
    const int port = managerPort(host);
    const std::string user = loginName(hostText);
    Owned<ComLink> link;
    escGuard(
        [&] {
            Owned<FarPeer> peer(FarPeer::new_());
            // The manager listens on loopback unless told otherwise, and this computer's
            // name may resolve to another of its addresses.
            peer->connectToFarAt(same(host, NetMan::computerName()) ? "localhost" : host.c_str(), port, managerWait);
            link.reset(ComLink::new_()->peer(peer.release()));
            link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::authentication, ownTag())
                                                 ->appendText(user.c_str())
                                                 ->appendText(user.c_str()))
                                   .get());
            Owned<NetMsg> reply(managerReply(link.get(), waitLimit, hostText));
            if (reply->msgCode() == +RemoteCode::fatalError) errNumberWithStrStr(864, "Service Manager", hostText.c_str());
            NetMan::decipherStatus(reply.get(), "qelsm", hostText);
        },
        [&](int code) {
            link.reset();
            // Only 855 and 866 are turned into the advice and 851 below; others, such as 861 for a
            // missing reply, keep their code. errClear drops the lines collected so far, so the
            // advice stands alone.
            if (code != 855 && code != 866) escRaise(code);
            errClear();
            const std::string line = "Cannot connect to the Service Manager on host " + hostText;
            errAddInfo(line.c_str());
            errAddInfo("Host may not be configured correctly");
            errAddInfo("Press Help or refer to your Xo QEL installation manual.");
            errNumberWithStr(851, hostText.c_str());
        });
    return link.release();
}

// This machine by its own name or a loopback name.
bool namesThisMachine(const std::string& name) {
    return same(name, NetMan::computerName()) || same(name, "localhost") || name.starts_with("127.") || name == "::1";
}

// A display and a host name one machine when they are equal or both name this one: the
// Import's default display is this machine's own name, its host often "localhost".
bool sameMachine(const std::string& display, const std::string& host) {
    return same(display, host) || (namesThisMachine(display) && namesThisMachine(host));
}

}  // namespace

void NetMan::timeout(double seconds) { waitLimit = seconds; }
double NetMan::timeout() { return waitLimit; }

Resource* NetMan::checkForServiceAt(const std::string& host, const std::string& alias) {
    const auto found = services.find(host);
    if (found == services.end()) return nullptr;
    for (const auto& r : found->second)
        if (same(r->libraryName, alias)) return r.get();
    return nullptr;
}

// The link returned is borrowed from the record. Each successful call adds one user and must be
// matched by one doneWithService for the same host and alias.
ComLink* NetMan::getServiceAt(const std::string& host, const std::string& path, const std::string& alias,
                              const std::string& display, const std::string& geometry) {
    if (Resource* r = checkForServiceAt(host, alias)) {
        ++r->users;
        return r->link.get();
    }
    // An empty display counts as the host itself. initializeServiceAt fills displayServer by the
    // same rule, so later calls find the service.
    const std::string shownOn = display.empty() ? host : display;
    if (const auto found = services.find(host); found != services.end())
        for (const auto& r : found->second)
            if (same(r->displayServer, shownOn)) {
                loadLibrary(path, r->link.get(), host, alias);
                auto added = std::make_unique<Resource>(Resource{r->link, path, host, alias, shownOn, 1});
                // Read before the move, which empties added. The loop must end after push_back,
                // since the vector may have moved its elements.
                ComLink* link = added->link.get();
                found->second.push_back(std::move(added));
                return link;
            }
    initializeServiceAt(host, path, alias, display, geometry);
    Resource* r = checkForServiceAt(host, alias);
    ++r->users;
    return r->link.get();
}

ComLink* NetMan::getServiceManagerAt(const std::string& host) {
    auto& record = managers[host];
    if (!record) {
        escGuard([&] { record = std::make_unique<Resource>(Resource{shared(connectManager(host)), "servicemanager", host, "", "", 0}); },
                 [&](int code) {
                     // The operator[] above made an empty slot. It must go, since removeResource
                     // dereferences the pointer in every slot.
                     managers.erase(host);
                     escRaise(code);
                 });
    }
    ++record->users;
    return record->link.get();
}

std::string NetMan::computerName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    std::string text = name;
    return text.substr(0, text.find('.'));
}

void NetMan::keepServiceManagers(bool keep) { keepManagers = keep; }

void NetMan::doneWithServiceManagerAt(const std::string& host) {
    if (keepManagers) return;
    const auto found = managers.find(host);
    if (found == managers.end() || --found->second->users > 0) return;
    // The copy keeps the link alive across the erase, so killService can still be sent. The record
    // goes first, so a failing send, whose error is cleared, leaves no record behind.
    const std::shared_ptr<ComLink> link = found->second->link;
    managers.erase(found);
    escGuard([&] { link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 0)).get()); },
             [](int) { errClear(); });
}

// The steps depend on each other: listen, send the port to the manager, await its answer, accept
// the service's call, read its first message, send the display settings, await its next message,
// record it, load the library. The record starts with 0 users; getServiceAt counts the first.
void NetMan::initializeServiceAt(const std::string& host, const std::string& path, const std::string& alias,
                                 const std::string& display, const std::string& geometry) {
    if (checkForServiceAt(host, alias)) return;
    ComLink* manager = getServiceManagerAt(host);
    Owned<FarPeer> listener;
    escGuard(
        [&] {
            listener.reset(FarPeer::new_());
            // Listening begins before the request is sent, because the service may call back as
            // soon as it is started. The cast holds since connectManager gives its links a
            // FarPeer.
            listener->listenBesideFrom(*static_cast<FarPeer*>(manager->peer()), firstCallBackPort);
            // A port above 32767 wraps to a negative number with the same 16 bits, for example
            // 40000 to -25536.
            manager->sendAMessage(Owned<NetMsg>(request(+RemoteCode::findAndStartService, ownTag())
                                                    ->appendInt16(static_cast<std::int16_t>(listener->listeningPort())))
                                      .get());
            Owned<NetMsg> reply(managerReply(manager, managerWait, host));
            if (reply->msgCode() == +RemoteCode::fatalError) errNumberWithStrStr(864, "Service Manager", host.c_str());
            decipherStatus(reply.get(), alias, host);
            // Only the manager's host runs the service; anyone else who finds the port
            // first is dropped and the wait goes on.
            if (!listener->acceptFromHostOf(*static_cast<FarPeer*>(manager->peer()), waitLimit))
                errNumberWithStrStr(862, alias.c_str(), host.c_str());
        },
        [&](int code) {
            doneWithServiceManagerAt(host);
            escRaise(code);
        });
    doneWithServiceManagerAt(host);
    std::shared_ptr<ComLink> link = shared(ComLink::new_()->peer(listener.release()));
    Owned<NetMsg> first(awaitAny(link.get(), alias, host));
    decipherStatus(first.get(), alias, host);
    if (first->msgCode() == 0) {
        errAddInfo("The Xo QEL Service needs to be updated to version 3.2");
        errAddInfo("Xo QEL 3.2 has remote debug and views enhancements");
        errNumberWithStrStrStr(640, "Xo QEL version 3.2", "older version (2.0 or 3.0)", "");
    }
    // A Windows service must show on its own machine. The port is cut from host first, since
    // "lab1:5001" would not match "lab1"; without a colon the whole text is kept. An empty display
    // passes.
    if (first->msgCode() == +RemoteCode::win32 && !display.empty() &&
        !sameMachine(display, host.substr(0, host.rfind(':')))) {
        errAddInfo("The QEL service is instantiated on a MS Windows");
        errAddInfo("machine. The host name and the display server must");
        errAddInfo("be the same.");
        errNumberWithStrStr(865, alias.c_str(), host.c_str());
    }
    // This computer's own name is also sent as "default", but the record below keeps the name
    // itself, which is what getServiceAt compares.
    const std::string shown = display.empty() || same(display, NetMan::computerName()) ? "default" : display;
    link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::displayParameters, 0)
                                         ->appendText(shown.c_str())
                                         ->appendText(geometry.empty() ? "default" : geometry.c_str()))
                           .get());
    Owned<NetMsg> ready(awaitAny(link.get(), alias, host));
    decipherStatus(ready.get(), alias, host);
    services[host].push_back(
        std::make_unique<Resource>(Resource{link, path, host, alias, display.empty() ? host : display, 0}));
    // A library the new service cannot load leaves no record; closing its only link
    // ends the service, and the load's error is the one reported.
    escGuard([&] { loadLibrary(path, link.get(), host, alias); },
             [&](int code) {
                 dropRecord(checkForServiceAt(host, alias));
                 escRaise(code);
             });
}

void NetMan::loadLibrary(const std::string& path, ComLink* link, const std::string& host, const std::string& alias) {
    link->sendAMessage(
        Owned<NetMsg>(request(+RemoteCode::loadLibrary, ownTag())->appendText(path.c_str())->appendText(alias.c_str()))
            .get());
    Owned<NetMsg> reply(awaitAny(link, alias, host));
    decipherStatus(reply.get(), alias, host);
}

void NetMan::unloadLibrary(ComLink* link, const std::string& host, const std::string& alias) {
    link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::unloadLibrary, ownTag())->appendText(alias.c_str())).get());
    Owned<NetMsg> reply(awaitAny(link, alias, host));
    decipherStatus(reply.get(), alias, host);
}

void NetMan::doneWithService(const std::string& host, const std::string& alias) {
    Resource* r = checkForServiceAt(host, alias);
    if (!r) return;
    if (r->users > 0) --r->users;
    if (r->users > 0) return;
    // dropRecord destroys r, so the link is copied first; the copy is still needed to unload the
    // library.
    const std::shared_ptr<ComLink> link = r->link;
    const bool last = dropRecord(r);
    // The record is gone even when the service can no longer hear of it.
    unloadLibrary(link.get(), host, alias);
    if (last) link->sendAMessage(Owned<NetMsg>(request(+RemoteCode::killService, 0)).get());
}

// r must be a record held in services, as both searches rely on finding it. It is destroyed here,
// so the caller must not use it afterwards.
bool NetMan::dropRecord(const Resource* r) {
    const auto found = services.find(r->host);
    auto& records = found->second;
    records.erase(std::find_if(records.begin(), records.end(), [&](const auto& each) { return each.get() == r; }));
    if (!records.empty()) return false;
    services.erase(found);
    return true;
}

// link is only compared, never dereferenced, because erasing the last record that holds it frees
// it partway through. One dead link can take out several records, one for each library loaded over
// it.
void NetMan::removeResource(const ComLink* link) {
    for (auto host = services.begin(); host != services.end();) {
        auto& records = host->second;
        std::erase_if(records, [&](const auto& r) { return r->link.get() == link; });
        host = records.empty() ? services.erase(host) : std::next(host);
    }
    std::erase_if(managers, [&](const auto& entry) { return entry.second->link.get() == link; });
}

// Every status but success ends in a raised error. The cases have no break: they rely on the err
// calls not returning.
void NetMan::decipherStatus(NetMsg* msg, const std::string& service, const std::string& host) {
    switch (msg->msgStatus()) {
    case +RemoteStatus::success: return;
    case +RemoteStatus::serviceNotFound:
        doneWithServiceManagerAt(host);
        errNumberWithStrStr(863, service.c_str(), host.c_str());
    case +RemoteStatus::serviceNotStarted:
        doneWithServiceManagerAt(host);
        errNumberWithStrStr(864, service.c_str(), host.c_str());
    case +RemoteStatus::trappedError: {
        const RemoteErrorReport report = readErrorReport(msg, false);
        std::string text = report.text;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        errAddInfo("Remote Error:");
        errAddInfo(text.c_str());
        for (const std::string& line : report.info) errAddInfo(line.c_str());
        // A fatal trapped error is raised as plain 855, without service or host; any other becomes
        // 865 with both.
        if (msg->msgCode() == +RemoteCode::fatalError) errNumber(855);
        errNumberWithStrStr(865, service.c_str(), host.c_str());
    }
    case +RemoteStatus::authenticationFailed:
        errNumberWithStrStr(868, loginName(host).c_str(), host.c_str());
    default: errNamed(NamedError::unknownStatus);
    }
}

}  // namespace qel
