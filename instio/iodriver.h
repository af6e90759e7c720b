#pragma once

// One interface of the machine (a GPIB card, a serial port, a GPIO card, a VXI
// interface), known by its select code and the gateway host it sits on. Every device on
// that interface shares the driver; the class side keeps the registry of all drivers.
// The driver keeps the bus traffic log: one line per byte, for the bus monitor and
// optionally a log file. The registry and the log each have a lock: interrupt handlers
// log from the instrument library's thread.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/depobject.h"

namespace qel {

class StrFifo;

// How a driver read ended, from the library's reason bits (1 count, 2 terminator,
// 4 END). END wins over the others: a message that ended is over whatever the count.
enum class ReadEnd { Failed, Count, Terminator, End };
ReadEnd readEndOf(int reason);

class IODriver : public DepObject {
    QEL_CLASS(IODriver, DepObject)
public:
    static constexpr int defaultReadTerm = 10;
    static constexpr int defaultLogLines = 50;
    static double defaultTimeout() { return 5.0; }
    static constexpr const char* thisHost = "This host";
    // Log modes: bytes read, bytes written, command bytes.
    enum LogMode { LogRead = 1, LogWrite = 2, LogCommand = 8 };

    // Registry. Drivers are found by select code and gateway (case ignored).
    static IODriver* atChannelAtGateway(int code, const char* gateway);
    static IODriver* atChannel(int code) { return atChannelAtGateway(code, thisHost); }
    static IODriver* atName(const char* name);
    // Registers driver at code; one already there on its gateway is freed.
    static void atChannelPut(int code, IODriver* driver);
    static bool removeAtChannelAtGateway(int code, const char* gateway);
    // Removes and frees the driver unless something still depends on it; answers
    // whether it went.
    static bool removeDriver(IODriver* driver);
    static IODriver* getDriverAt(int index);
    static int driverCount();
    static void surrenderChannels();
    static void closeTarqDriverSessions();
    // The names of the drivers of that bus type, each once, in registry order.
    static std::vector<std::string> channelNamesFor(int busType);
    // Frees every driver (the end of a run of the program, and tests).
    static void removeAll();

    Object* initialize() override;
    Object* free() override;

    int channel() const { return channel_; }
    virtual IODriver* channel(int code);
    const char* gatewayName() const { return gatewayName_.c_str(); }
    IODriver* gatewayName(const char* name);
    bool remoteGateway() const { return remoteGateway_; }
    using DepObject::name;
    const char* name() const override;
    IODriver* name(const char* text);
    const char* givenName() const { return givenName_.empty() ? nullptr : givenName_.c_str(); }
    // Opens the session when it can; swallows the error when it cannot.
    bool isOpen();
    IODriver* release() { return surrender(); }
    [[noreturn]] void serviceException();
    // 811 after the information "Attempted to write N bytes, actually wrote M bytes".
    [[noreturn]] void shortWrite(int wanted, int written) const;
    // A remote gateway that stopped answering: the session is closed and forgotten with its
    // capture and locks, then 853 after the information naming the gateway.
    [[noreturn]] void gatewayLost();
    // The information that a remote gateway's time-out may mean a LAN failure.
    void addGatewayTimeoutInfo() const;
    bool idStateKnown() const { return idStateKnown_; }
    // A bus keeps one state per address and sets them all instead.
    virtual IODriver* idStateKnown(bool on) {
        idStateKnown_ = on;
        return this;
    }
    double timeout() const { return timeout_; }
    bool captured() const { return captured_; }
    int session() const { return session_; }
    virtual IODriver* closeSession() { return this; }

    // What each interface kind supplies; the base raises 991.
    virtual int busType() const;
    virtual const char* typeStr() const;
    virtual const char* defaultName() const;
    virtual int eid();
    virtual IODriver* capture(double seconds);
    virtual IODriver* surrender();
    virtual IODriver* lockInterface();
    virtual IODriver* unlockInterface();
    virtual IODriver* cleanupLocks();
    virtual IODriver* passControl(int address);
    virtual IODriver* reset();
    virtual IODriver* writeDataLength(const void* bytes, int n);
    // Answers the bytes read; reason gets the library's reason bits.
    virtual int readDataIntoCountTermReason(void* buffer, int n, int* reason);
    virtual int getStatus(int kind);

    // Bus traffic log.
    StrFifo* logStream() const { return logStream_; }
    bool loggingEnabled() const { return loggingEnabled_; }
    IODriver* enableLogging();
    IODriver* disableLogging();
    bool fileLoggingEnabled() const { return fileLoggingEnabled_; }
    IODriver* enableFileLogging();
    IODriver* disableFileLogging();
    const char* logFilename() const { return logFilename_.c_str(); }
    IODriver* logFilename(const char* name);
    IODriver* logFileFlush();
    IODriver* clearLogFile();
    IODriver* resetLog();
    // One line per byte; a mode the driver does not log raises 999.
    IODriver* logBytesCountMode(const void* bytes, int n, int mode);
    // The line of one byte, as the log keeps it.
    static std::string busLogLine(std::uint32_t sequence, int mode, unsigned char byte);
    // "<NUL>" ... "<US>" for the control characters 0-31.
    static const char* controlName(unsigned char byte);
    // The modes this kind logs (read and write; a bus kind adds its commands) and its line.
    virtual bool logsMode(int mode) const { return mode == LogRead || mode == LogWrite; }
    virtual std::string logLine(std::uint32_t sequence, int mode, unsigned char byte) const {
        return busLogLine(sequence, mode, byte);
    }
    bool clearLogAtPrerun() const { return clearLogAtPrerun_; }
    IODriver* clearLogAtPrerun(bool on) {
        clearLogAtPrerun_ = on;
        return this;
    }
    bool clearLogAtActivate() const { return clearLogAtActivate_; }
    IODriver* clearLogAtActivate(bool on) {
        clearLogAtActivate_ = on;
        return this;
    }
    int numLogDevices() const { return numLogDevices_; }
    IODriver* numLogDevices(int n) {
        numLogDevices_ = n;
        return this;
    }

protected:
    // The instrument I/O library's lock on the session of a driver of one of its units
    // (tarqlocks.cpp): a capture holds it for a run, interface locks nest. interface names
    // the kind in the errors ("GPIO interface "); 814 when another holds the lock.
    void tarqCapture(const char* interface);
    void tarqSurrender();
    void tarqLock(const char* interface);
    // 811 when nothing is locked; else the library's status.
    int tarqUnlock(const char* interface);
    void tarqCleanupLocks();

    // Writes bytes logged in mode to the log (the caller holds the log lock).
    void logLocked(const unsigned char* bytes, int n, int mode);
    void appendToLogFile(const std::string& line);

    std::int32_t session_ = 0;
    std::int32_t channel_ = -1;
    std::string givenName_;
    std::string gatewayName_ = thisHost;
    bool remoteGateway_ = false;
    StrFifo* logStream_ = nullptr;
    std::int32_t logCount_ = 0;
    bool loggingEnabled_ = false;
    bool fileLoggingEnabled_ = false;
    std::string logFilename_ = "myLogFile";
    std::FILE* logFile_ = nullptr;
    bool clearLogAtPrerun_ = true;
    bool clearLogAtActivate_ = true;
    std::int32_t numLogDevices_ = 0;
    std::int32_t lockCount_ = 0;
    bool idStateKnown_ = false;
    std::int32_t busState_ = 0;
    // -2 unknown (nothing given to the library yet), -1 no terminator, else 0-255.
    std::int32_t readTerm_ = -2;
    // Negative: unknown, nothing given to the library yet.
    double timeout_ = -1;
    bool assertEOI_ = false;
    bool captured_ = false;
    std::mutex logLock_;
};

}  // namespace qel
