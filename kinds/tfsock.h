#pragma once

// To/From Socket: transactions over a TCP connection. In Connect Port mode it connects
// to a host and port; in Bind Port mode it listens on a port of this computer and
// accepts one peer. The connection is made at the object's first execution in a run,
// shared by every socket object naming the same host, port and mode, and closed when
// the run ends. "Host Name" and "Port Number" control inputs retarget it. The host,
// port, mode and time-out are values the object watches, so that the open view edits
// them in place.

#include <cstdint>
#include <string>

#include "kinds/miostream.h"

namespace qel {

class CString;
class Enum;
class LongInt;
class Real;
class SockStrm;
class StrArray;

class TFSock : public MIOStream {
    QEL_CLASS(TFSock, MIOStream)
public:
    enum ConnectMode : std::int32_t { ConnectPort = 0, BindPort = 1 };

    Object* initialize() override;
    Object* free() override;

    const char* hostName() const;
    // A host that differs (case ignored) is taken.
    TFSock* hostName(const char* text);
    std::int32_t portNumber() const;
    // 401 outside 0..65535.
    TFSock* portNumber(std::int32_t port);
    std::int32_t connectMode() const;
    // Bind Port names this computer and drops a "Host Name" input.
    TFSock* connectMode(std::int32_t mode);
    double getTimeout() const;
    TFSock* timeout(double seconds);
    CString* hostNameContainer() const { return host_; }
    LongInt* portNumberContainer() const { return port_; }
    Enum* connectModeContainer() const { return mode_; }
    Real* timeoutContainer() const { return timeout_; }
    // An edited host, port or mode retargets the object; a port out of range is put
    // back with 401.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    TFSock* hostNamePing();
    TFSock* portNumberPing();
    // The control inputs that feed the host and the port, or nil.
    InputTerm* hostNameInput() const;
    InputTerm* portNumberInput() const;

    // The shared streams belong to the class-wide list: only the slots change.
    MIOStream* ioPathForRead(IOStream* path) override;
    MIOStream* ioPathForWrite(IOStream* path) override;
    using MIOStream::ioPathForRead;
    using MIOStream::ioPathForWrite;
    bool connected() const;
    void openForRead() override;
    void openForWrite() override;
    void transOptions(TransBuffer& record) const override;

    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;
    void execute() override;
    void saveIoPathsToLevel(Stream* writer, int level) override;
    void getAttributeFrom(const char* word, Stream* reader) override;
    void documentTo(Stream* stream) override;
    // Each setting's label, then its value.
    using NPortDevice::findUsing;
    void findUsing(FindEngine* finder) override;
    // The Data Format settings and the time-out taken from the path, as edited there.
    void copyAttrsFromIOPath();

    // This computer's name up to its first dot.
    static std::string thisHostName();

private:
    SockStrm* makePath();
    SockStrm* stream() const;
    void connect(SockStrm* path);
    void copyAttrsToIOPath();
    void targetChanged();

    CString* host_ = nullptr;
    LongInt* port_ = nullptr;
    Enum* mode_ = nullptr;
    Real* timeout_ = nullptr;
    // The port last taken, which a port out of range is put back to.
    std::int32_t acceptedPort_ = 5001;
    std::string hostLabel_ = "Host Name";
    std::string portLabel_ = "Port Number";
    // The Data Format settings, kept here because the shared path is made late.
    bool arrayFormat_ = true;
    bool multiFieldSyntax_ = true;
    std::string arraySep_ = " ";
    std::string eolSequence_ = "\n";
};

}  // namespace qel
