/*
 * Runs transactions over one socket stream used for both reading and writing, either connecting to
 * a host or binding a port and waiting for a caller. Host, port, mode and time-out are values the
 * object depends on, so a setter, a control input or an edit in place all arrive at the same
 * update. A change of target fetches a stream from the pool in SockStrm, which owns the streams;
 * the object only borrows them. Execution copies the text settings to the stream, connects if
 * needed and then runs the transactions. The end of a run closes the pool, so later work has to
 * fetch a stream again.
 */
#include "kinds/tfsock.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/findengine.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "textio/farpeer.h"
#include "textio/sockstrm.h"
#include "textio/transbuffer.h"
#include "values/compatmode.h"
#include "kinds/componentset.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// The ping selectors set on the host and port inputs are these same names.
QEL_DEFINE_CLASS(TFSock, nullptr, QEL_METHOD("hostNamePing", &TFSock::hostNamePing),
                 QEL_METHOD("portNumberPing", &TFSock::portNumberPing));

namespace {

// Raises 401 with the value and both bounds. The texts are named variables so that their pointers
// stay valid through the call.
[[noreturn]] void outOfBounds(long value, long low, long high) {
    const std::string v = std::to_string(value), l = std::to_string(low), h = std::to_string(high);
    errNumberWithStrStrStr(401, v.c_str(), l.c_str(), h.c_str());
}

// Socket objects alive: the shared streams go with the last of them.
int liveSockets = 0;

}  // namespace

Object* TFSock::initialize() {
    super::initialize();
    ioDirection_ = Reads | Writes;
    ++liveSockets;
    host_ = static_cast<CString*>(CString::new_())->strValue("");
    port_ = static_cast<LongInt*>(LongInt::new_())->longValue(acceptedPort_);
    mode_ = newChoice("Connect Mode:", {{"Bind Port", BindPort}, {"Connect Port", ConnectPort}}, ConnectPort);
    timeout_ = static_cast<Real*>(Real::new_())->realValue(60);
    // Dependence starts once the values have their defaults, so setting up the object does not
    // make a stream.
    for (Container* setting : {static_cast<Container*>(host_), static_cast<Container*>(port_),
                               static_cast<Container*>(mode_), static_cast<Container*>(timeout_)})
        setting->addDependent(this);
    return this;
}

Object* TFSock::free() {
    // The streams belong to the pool, so they are dropped, not freed. Clearing them first also
    // leaves nothing for the inherited free to dispose of.
    readPath_ = writePath_ = nullptr;
    // While other socket objects live, the pool stays; the last one to go closes it.
    if (--liveSockets == 0) SockStrm::closeAndRemovePaths();
    for (Container* setting : {static_cast<Container*>(host_), static_cast<Container*>(port_),
                               static_cast<Container*>(mode_), static_cast<Container*>(timeout_)})
        if (setting) setting->free();
    host_ = nullptr;
    port_ = nullptr;
    mode_ = nullptr;
    timeout_ = nullptr;
    return super::free();
}

const char* TFSock::hostName() const { return host_->strValue(); }
std::int32_t TFSock::portNumber() const { return port_->longValue(); }
std::int32_t TFSock::connectMode() const { return mode_->enumValue(); }
double TFSock::getTimeout() const { return timeout_->realValue(); }

std::string TFSock::thisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is offered, so the final zero remains and the name is
    // terminated even if it was cut short. A failure gives the fixed text instead of an error.
    if (::gethostname(name, sizeof name - 1) != 0) return "This host";
    std::string host = name;
    // A name that starts with its dot stays whole.
    if (const std::size_t dot = host.find('.'); dot != std::string::npos && dot > 0) host.resize(dot);
    return host;
}

// Each setter announces its value; the object takes the value up (updateBecause).
TFSock* TFSock::hostName(const char* text) {
    // A null text counts as empty, here and when stored.
    if (sc_strieq(text ? text : "", hostName())) return this;
    host_->strValue(text ? text : "");
    host_->changed(Change::value);
    return this;
}

TFSock* TFSock::portNumber(std::int32_t port) {
    // Checked before storing, so a refused port leaves the value untouched. Edits that go straight
    // to the value are checked in updateBecauseChangedAt.
    if (port < 0 || port > 65535) outOfBounds(port, 0, 65535);
    if (port == portNumber()) return this;
    port_->longValue(port);
    port_->changed(Change::value);
    return this;
}

TFSock* TFSock::connectMode(std::int32_t mode) {
    if (mode == connectMode()) return this;
    // Anything other than BindPort is stored as ConnectPort, so the value holds one of the two
    // choices.
    mode_->enumValue(mode == BindPort ? BindPort : ConnectPort);
    mode_->changed(Change::value);
    return this;
}

TFSock* TFSock::timeout(double seconds) {
    if (seconds == getTimeout()) return this;
    timeout_->realValue(seconds);
    timeout_->changed(Change::value);
    return this;
}

void TFSock::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == port_) {
        const std::int32_t port = portNumber();
        // An edit in place has already changed the value, so it is put back before the error,
        // which does not return. With 5000 accepted and 70000 typed, 5000 is restored and
        // announced, which re-enters here with a valid port, and then 401 is raised for 70000.
        if (port < 0 || port > 65535) {
            port_->longValue(acceptedPort_);
            port_->changed(Change::value);
            outOfBounds(port, 0, 65535);
        }
        acceptedPort_ = port;
    }
    if (sender == host_ || sender == port_ || sender == mode_) return targetChanged();
    // The time-out goes to the path before each execution.
    if (sender == timeout_) return;
    super::updateBecauseChangedAt(sender, change, index);
}

// Brings host, inputs and stream into line with the settings. When binding, the host is this
// computer: the first pass stores its name and announces it, which calls this again; the second
// pass finds the names equal and goes on to the stream.
void TFSock::targetChanged() {
    if (connectMode() == BindPort) {
        const std::string here = thisHostName();
        // Announcing this computer's name comes back here once.
        if (here != hostName()) {
            host_->strValue(here.c_str());
            return void(host_->changed(Change::value));
        }
        // A bound port has no host to choose, so its input goes. The deletion is by tag, which
        // works because configControlInputNamedAt tags the input with the same label.
        if (controlInputNamed(hostLabel_.c_str())) disconnectAndDeleteInputTagged(hostLabel_.c_str());
    }
    makePath();
    changed(Change::value);
}

StrArray* TFSock::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    // The host input is offered only when connecting, matching its removal in targetChanged.
    if (connectMode() == ConnectPort && !hostLabel_.empty()) names->addStr(hostLabel_.c_str());
    if (!portLabel_.empty()) names->addStr(portLabel_.c_str());
    return names.release();
}

void TFSock::configControlInputNamedAt(const char* name, std::int16_t n) {
    const bool host = name && hostLabel_ == name;
    if (!host && !(name && portLabel_ == name)) return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->message(msgInternSelector(host ? "hostNamePing" : "portNumberPing")->id);
    // The tag is what targetChanged later uses to delete the host input.
    pin->tag(host ? hostLabel_.c_str() : portLabel_.c_str());
    pin->unlock();
    // The host comes in as text and the port as a 32-bit integer, wide enough for an out-of-range
    // port to reach the check in portNumber.
    pin->requireType(host ? EVAL_TEXT : EVAL_INT32);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
    changed(Change::value);
}

TFSock* TFSock::hostNamePing() {
    InputTerm* pin = controlInputNamed(hostLabel_.c_str());
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "hostName");
    return hostName(pin->signal()->str());
}

TFSock* TFSock::portNumberPing() {
    InputTerm* pin = controlInputNamed(portLabel_.c_str());
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "portNumber");
    return portNumber(pin->signal()->longValue());
}

InputTerm* TFSock::hostNameInput() const { return controlInputNamed(hostLabel_.c_str()); }
InputTerm* TFSock::portNumberInput() const { return controlInputNamed(portLabel_.c_str()); }

MIOStream* TFSock::ioPathForRead(IOStream* path) {
    // Replaces the path without freeing the old one, which belongs to the pool and may serve other
    // objects.
    readPath_ = path;
    return this;
}

MIOStream* TFSock::ioPathForWrite(IOStream* path) {
    writePath_ = path;
    return this;
}

// Nil when no path is attached, as after a run; callers test for it.
SockStrm* TFSock::stream() const { return dynamic_cast<SockStrm*>(readPath_); }

SockStrm* TFSock::makePath() {
    // The narrowing keeps the number unchanged for 0 to 65535, the range that the setter and edits
    // in place enforce.
    const auto port = static_cast<std::uint16_t>(portNumber());
    SockStrm* path = SockStrm::socketAt(hostName(), port, connectMode());
    // One stream serves both directions, so reads and writes go over the same connection.
    ioPathForRead(path);
    ioPathForWrite(path);
    path->littleEndianDevice(false);
    return path;
}

bool TFSock::connected() const {
    const SockStrm* path = stream();
    const FarPeer* peer = path ? path->endpoint() : nullptr;
    // Either side of a connection counts: one made to a host, or one accepted on a bound port.
    return peer && (peer->connectedYet() || peer->acceptedYet());
}

void TFSock::openForRead() {
    // Opening never connects; execute has done that before the transactions run. Without a
    // connection a transaction raises an error here instead of waiting.
    if (!connected()) raiseNamed(this, NamedError::socketNotConnected, "openForRead");
}

void TFSock::openForWrite() {
    if (!connected()) raiseNamed(this, NamedError::socketNotConnected, "openForWrite");
}

// The stream can be shared between objects, so each one puts its own formats and time-out on it
// before its transactions run.
void TFSock::copyAttrsToIOPath() {
    SockStrm* path = stream();
    if (!path) return;
    path->arrayFormat(arrayFormat_);
    path->multiFieldSyntax(multiFieldSyntax_);
    path->arraySep(arraySep_.c_str());
    path->eolSequence(eolSequence_.c_str());
    path->timeout(getTimeout());
}

void TFSock::copyAttrsFromIOPath() {
    SockStrm* path = stream();
    if (!path) return;
    arrayFormat_ = path->arrayFormat();
    multiFieldSyntax_ = path->multiFieldSyntax();
    // A stream without a separator or end-of-line text gives an empty string, as a std::string
    // cannot be assigned from null.
    arraySep_ = path->arraySep() ? path->arraySep() : "";
    eolSequence_ = path->eolSequence() ? path->eolSequence() : "";
    timeout(path->timeout());
}

NPortDevice* TFSock::preRun() {
    super::preRun();
    // The last run's end dropped the streams, so each run starts by fetching one for the current
    // settings.
    makePath();
    // A compiled run holds the mode: the views grey its choice until the run ends.
    if (isCompilerEnabled()) changed(Change::preRun);
    return this;
}

NPortDevice* TFSock::postRun(bool endedInError) {
    SockStrm::closeAndRemovePaths();
    // The streams are gone after the line above, so the pointers are cleared before the inherited
    // postRun or a later execution can use them.
    readPath_ = writePath_ = nullptr;
    if (isCompilerEnabled()) changed(Change::postRun);
    return super::postRun(endedInError);
}

// Makes the connection for the current mode, within the time-out. It is called only when
// connected() is false.
void TFSock::connect(SockStrm* path) {
    path->openSocket();
    FarPeer* peer = path->endpoint();
    const std::int32_t port = portNumber();
    const double seconds = getTimeout();
    escGuard(
        [&] {
            if (connectMode() == ConnectPort) {
                if (port < 0 || port > 65535) outOfBounds(port, 0, 65535);
                peer->connectToFarAt(hostName(), port, seconds);
                return;
            }
            // Binding has a higher lower bound than connecting: port 80 can be connected to, but
            // binding it raises 401 with the bounds 1023 and 65535.
            if (port < 1023 || port > 65535) outOfBounds(port, 1023, 65535);
            peer->listenOn(port);
            peer->timeout(seconds);
            // The wait ends either with a caller to accept or, after the time-out, with error 853.
            // Accepting comes only after a caller has been seen.
            if (!peer->awaitConnection(seconds)) {
                errAddInfo("No connection has occurred");
                errNumber(853);
            }
            peer->acceptConnection();
        },
        [&](int) {
            // A half-made connection is closed before the error goes on, so the endpoint is not
            // left listening or partly connected.
            peer->close();
            propagateError();
        });
}

void TFSock::execute() {
    // Done first, so the transactions use the current input values.
    refreshInputSymbols();
    SockStrm* path = stream();
    // Another socket object's run end may have closed the shared streams.
    if (!path) path = makePath();
    copyAttrsToIOPath();
    // An existing connection is kept, so repeated executions in a run go on with the same
    // conversation.
    if (!connected()) connect(path);
    runTransactions();
}

void TFSock::saveIoPathsToLevel(Stream* writer, int level) {
    // A run may have ended since the last use and left no stream, so one is fetched and given the
    // object's settings before they are saved from it.
    SockStrm* path = makePath();
    copyAttrsToIOPath();
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "attr")->putValue("iopath")->putValue("socket");
    // Writes "connect", the host and the port, or "bind" and the port, in the order
    // getAttributeFrom reads them back. The bound host is not saved, since it is taken from the
    // computer that loads the program.
    if (connectMode() == ConnectPort) writer->putStr("connect")->putStr(hostName());
    else writer->putStr("bind");
    writer->putLong(portNumber())->newLine();
    path->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

void TFSock::getAttributeFrom(const char* word, Stream* reader) {
    if (std::strcmp(word, "iopath") != 0) return super::getAttributeFrom(word, reader);
    // Gives the next word as a copy, with a missing word as empty text.
    const auto next = [reader] {
        const char* arg = reader->nextArg();
        return std::string(arg ? arg : "");
    };
    const std::string type = next();
    // Equal only when the whole word is "socket". Another type gives a caution and reading goes
    // on.
    if (type.compare(0, 30, "socket") != 0) cautionWithStr("Unknown I/O path type \"%s\"", type.c_str());
    const std::string mode = next();
    // Read as saved: the settings are taken up together below.
    if (mode == "connect") {
        // The values are set without being announced, so targetChanged does not run on a half-read
        // target; makePath below takes them up once.
        mode_->enumValue(ConnectPort);
        host_->strValue(next().c_str());
        // acceptedPort_ moves along with the value, so a later refused edit goes back to the
        // loaded port.
        port_->longValue(acceptedPort_ = reader->nextInt32());
    } else if (mode == "bind") {
        mode_->enumValue(BindPort);
        host_->strValue(thisHostName().c_str());
        port_->longValue(acceptedPort_ = reader->nextInt32());
    } else {
        cautionWithStr("Unknown connect mode \"%s\"", mode.c_str());
    }
    SockStrm* path = makePath();
    path->getFrom(reader);
    // The settings just read are on the stream, so they are copied back to the object, which
    // otherwise would overwrite them at the next execution.
    copyAttrsFromIOPath();
}

void TFSock::documentTo(Stream* stream) {
    super::documentTo(stream);
    char line[512];
    // Labels are padded to 25 characters so that the colons line up. snprintf cuts a line that
    // would not fit the buffer.
    std::snprintf(line, sizeof line, "%-25s: %ld", connectMode() == BindPort ? "Bind port" : "Connect port",
                  static_cast<long>(portNumber()));
    stream->atPutValue(1, line)->newLine();
    if (connectMode() == ConnectPort) {
        std::snprintf(line, sizeof line, "%-25s: %s", "Host name", hostName());
        stream->atPutValue(1, line)->newLine();
    }
    std::snprintf(line, sizeof line, "%-25s: %g", "Timeout", getTimeout());
    stream->atPutValue(1, line)->newLine();
}

void TFSock::transOptions(TransBuffer& record) const {
    // Starts from MIOPath directly; the lists that differ for a socket are set here.
    MIOPath::transOptions(record);
    record.mode.list = TransListId::AllActions;
    record.readFormat.list = TransListId::StatusReads;
    record.arrayModes = TransListId::SizeOrBlock;
}

void TFSock::findUsing(FindEngine* finder) {
    char port[24], timeout[32];
    // Numbers are formatted as documentTo prints them, so a search for "60" finds a time-out of
    // 60. Host text is searched only when connecting, when it is a setting of the object.
    std::snprintf(port, sizeof port, "%ld", static_cast<long>(portNumber()));
    std::snprintf(timeout, sizeof timeout, "%g", getTimeout());
    finder->searchStringPostResults(connectMode() == BindPort ? "Bind port" : "Connect port", true);
    finder->searchStringPostResults(port, true);
    if (connectMode() == ConnectPort) {
        finder->searchStringPostResults("Host name", true);
        finder->searchStringPostResults(hostName(), true);
    }
    finder->searchStringPostResults("Timeout", true);
    finder->searchStringPostResults(timeout, true);
}

}  // namespace qel
