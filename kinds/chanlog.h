#pragma once

// Bus I/O Monitor: watches the traffic log of one interface driver. The settings live in
// the driver (every monitor of an interface shares them); the object holds only the
// select code and gateway, and counts itself among the driver's monitors while bound, so
// that the last one to go switches the interface's logging off.

#include <string>

#include "model/nportdev.h"

namespace qel {

class IODriver;

class ChanLog : public NPortDevice {
    QEL_CLASS(ChanLog, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    bool exceptionHandlerAllowed() const override { return false; }
    bool wantContextEntryMessage() const override { return true; }

    int channel() const { return channel_; }
    const char* gateway() const { return gateway_.c_str(); }
    // The watched driver, looked up each time; nil while no select code is set.
    IODriver* ioDriver() const;
    // Binds to the interface at selectCode on gateway (nil: this host). Below 0 unbinds.
    // No driver there: the user chooses another or configures an instrument for one;
    // with nobody to ask that is 801.
    ChanLog* channelAtGateway(int selectCode, const char* gateway);

    // The driver's settings; without a driver they do nothing and answer false.
    bool loggingEnabled() const;
    ChanLog* enableLogging();
    ChanLog* disableLogging();
    bool fileLoggingEnabled() const;
    ChanLog* enableFileLogging();
    ChanLog* disableFileLogging();
    const char* logFilename() const;
    ChanLog* logFilename(const char* name);
    bool clearAtPrerun() const;
    ChanLog* clearAtPrerun(bool on);
    bool clearAtActivate() const;
    ChanLog* clearAtActivate(bool on);
    ChanLog* clear();
    ChanLog* clearLogFile();
    // The "Log File Name" input's text becomes the log file name.
    ChanLog* setLogFilename();
    InputTerm* logFilenameInput() const;

    NPortDevice* preRun() override;
    bool contextEntry() override;
    void execute() override {}

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* key, Stream* reader) override;

private:
    void countMonitor(int by) const;

    int channel_ = -1;
    std::string gateway_;
    bool readFromFile_ = false;
};

}  // namespace qel
