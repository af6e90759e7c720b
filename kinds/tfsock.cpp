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
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(TFSock, nullptr, QEL_METHOD("hostNamePing", &TFSock::hostNamePing),
                 QEL_METHOD("portNumberPing", &TFSock::portNumberPing));

namespace {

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
    return this;
}

Object* TFSock::free() {
    readPath_ = writePath_ = nullptr;
    if (--liveSockets == 0) SockStrm::closeAndRemovePaths();
    return super::free();
}

std::string TFSock::thisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "This host";
    std::string host = name;
    // A name that starts with its dot stays whole.
    if (const std::size_t dot = host.find('.'); dot != std::string::npos && dot > 0) host.resize(dot);
    return host;
}

TFSock* TFSock::hostName(const char* text) {
    if (sc_strieq(text ? text : "", host_.c_str())) return this;
    host_ = text ? text : "";
    targetChanged();
    return this;
}

TFSock* TFSock::portNumber(std::int32_t port) {
    if (port < 0 || port > 65535) outOfBounds(port, 0, 65535);
    if (port == port_) return this;
    port_ = port;
    targetChanged();
    return this;
}

TFSock* TFSock::connectMode(std::int32_t mode) {
    if (mode == mode_) return this;
    mode_ = mode == BindPort ? BindPort : ConnectPort;
    if (mode_ == BindPort) {
        host_ = thisHostName();
        if (controlInputNamed(hostLabel_.c_str())) disconnectAndDeleteInputTagged(hostLabel_.c_str());
    }
    targetChanged();
    return this;
}

TFSock* TFSock::timeout(double seconds) {
    timeout_ = seconds;
    return this;
}

void TFSock::targetChanged() {
    makePath();
    changed(Change::value);
}

StrArray* TFSock::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    if (mode_ == ConnectPort && !hostLabel_.empty()) names->addStr(hostLabel_.c_str());
    if (!portLabel_.empty()) names->addStr(portLabel_.c_str());
    return names.release();
}

void TFSock::configControlInputNamedAt(const char* name, std::int16_t n) {
    const bool host = name && hostLabel_ == name;
    if (!host && !(name && portLabel_ == name)) return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->message(msgInternSelector(host ? "hostNamePing" : "portNumberPing")->id);
    pin->tag(host ? hostLabel_.c_str() : portLabel_.c_str());
    pin->unlock();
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
    readPath_ = path;
    return this;
}

MIOStream* TFSock::ioPathForWrite(IOStream* path) {
    writePath_ = path;
    return this;
}

SockStrm* TFSock::stream() const { return dynamic_cast<SockStrm*>(readPath_); }

SockStrm* TFSock::makePath() {
    const auto port = static_cast<std::uint16_t>(port_);
    SockStrm* path = SockStrm::socketAt(host_.c_str(), port, mode_);
    ioPathForRead(path);
    ioPathForWrite(path);
    path->littleEndianDevice(false);
    return path;
}

bool TFSock::connected() const {
    const SockStrm* path = stream();
    const FarPeer* peer = path ? path->endpoint() : nullptr;
    return peer && (peer->connectedYet() || peer->acceptedYet());
}

void TFSock::openForRead() {
    if (!connected()) raiseNamed(this, NamedError::socketNotConnected, "openForRead");
}

void TFSock::openForWrite() {
    if (!connected()) raiseNamed(this, NamedError::socketNotConnected, "openForWrite");
}

void TFSock::copyAttrsToIOPath() {
    SockStrm* path = stream();
    if (!path) return;
    path->arrayFormat(arrayFormat_);
    path->multiFieldSyntax(multiFieldSyntax_);
    path->arraySep(arraySep_.c_str());
    path->eolSequence(eolSequence_.c_str());
    path->timeout(timeout_);
}

void TFSock::copyAttrsFromIOPath() {
    SockStrm* path = stream();
    if (!path) return;
    arrayFormat_ = path->arrayFormat();
    multiFieldSyntax_ = path->multiFieldSyntax();
    arraySep_ = path->arraySep() ? path->arraySep() : "";
    eolSequence_ = path->eolSequence() ? path->eolSequence() : "";
    timeout_ = path->timeout();
}

NPortDevice* TFSock::preRun() {
    super::preRun();
    makePath();
    // A compiled run holds the mode: the views grey its choice until the run ends.
    if (isCompilerEnabled()) changed(Change::preRun);
    return this;
}

NPortDevice* TFSock::postRun(bool endedInError) {
    SockStrm::closeAndRemovePaths();
    readPath_ = writePath_ = nullptr;
    if (isCompilerEnabled()) changed(Change::postRun);
    return super::postRun(endedInError);
}

void TFSock::connect(SockStrm* path) {
    path->openSocket();
    FarPeer* peer = path->endpoint();
    escGuard(
        [&] {
            if (mode_ == ConnectPort) {
                if (port_ < 0 || port_ > 65535) outOfBounds(port_, 0, 65535);
                peer->connectToFarAt(host_.c_str(), port_, timeout_);
                return;
            }
            if (port_ < 1023 || port_ > 65535) outOfBounds(port_, 1023, 65535);
            peer->listenOn(port_);
            peer->timeout(timeout_);
            if (!peer->awaitConnection(timeout_)) {
                errAddInfo("No connection has occurred");
                errNumber(853);
            }
            peer->acceptConnection();
        },
        [&](int) {
            peer->close();
            propagateError();
        });
}

void TFSock::execute() {
    refreshInputSymbols();
    SockStrm* path = stream();
    // Another socket object's run end may have closed the shared streams.
    if (!path) path = makePath();
    copyAttrsToIOPath();
    if (!connected()) connect(path);
    runTransactions();
}

void TFSock::saveIoPathsToLevel(Stream* writer, int level) {
    SockStrm* path = makePath();
    copyAttrsToIOPath();
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "attr")->putValue("iopath")->putValue("socket");
    if (mode_ == ConnectPort) writer->putStr("connect")->putStr(host_.c_str());
    else writer->putStr("bind");
    writer->putLong(port_)->newLine();
    path->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

void TFSock::getAttributeFrom(const char* word, Stream* reader) {
    if (std::strcmp(word, "iopath") != 0) return super::getAttributeFrom(word, reader);
    const auto next = [reader] {
        const char* arg = reader->nextArg();
        return std::string(arg ? arg : "");
    };
    const std::string type = next();
    if (type.compare(0, 30, "socket") != 0) cautionWithStr("Unknown I/O path type \"%s\"", type.c_str());
    const std::string mode = next();
    if (mode == "connect") {
        mode_ = ConnectPort;
        host_ = next();
        port_ = reader->nextInt32();
    } else if (mode == "bind") {
        mode_ = BindPort;
        host_ = thisHostName();
        port_ = reader->nextInt32();
    } else {
        cautionWithStr("Unknown connect mode \"%s\"", mode.c_str());
    }
    SockStrm* path = makePath();
    path->getFrom(reader);
    copyAttrsFromIOPath();
}

void TFSock::documentTo(Stream* stream) {
    super::documentTo(stream);
    char line[512];
    std::snprintf(line, sizeof line, "%-25s: %ld", mode_ == BindPort ? "Bind port" : "Connect port",
                  static_cast<long>(port_));
    stream->atPutValue(1, line)->newLine();
    if (mode_ == ConnectPort) {
        std::snprintf(line, sizeof line, "%-25s: %s", "Host name", host_.c_str());
        stream->atPutValue(1, line)->newLine();
    }
    std::snprintf(line, sizeof line, "%-25s: %g", "Timeout", timeout_);
    stream->atPutValue(1, line)->newLine();
}

void TFSock::transOptions(TransBuffer& record) const {
    MIOPath::transOptions(record);
    record.mode.list = TransListId::AllActions;
    record.readFormat.list = TransListId::StatusReads;
    record.arrayModes = TransListId::SizeOrBlock;
}

void TFSock::findUsing(FindEngine* finder) {
    char port[24], timeout[32];
    std::snprintf(port, sizeof port, "%ld", static_cast<long>(port_));
    std::snprintf(timeout, sizeof timeout, "%g", timeout_);
    finder->searchStringPostResults(mode_ == BindPort ? "Bind port" : "Connect port", true);
    finder->searchStringPostResults(port, true);
    if (mode_ == ConnectPort) {
        finder->searchStringPostResults("Host name", true);
        finder->searchStringPostResults(host_.c_str(), true);
    }
    finder->searchStringPostResults("Timeout", true);
    finder->searchStringPostResults(timeout, true);
}

}  // namespace qel
