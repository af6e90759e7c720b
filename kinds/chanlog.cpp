/*
 * Monitors the I/O log of one interface driver. The object keeps a channel number and a gateway
 * name and looks the driver up by them at each use, so the log settings live in the driver, and
 * without a driver the setters do nothing. The driver also counts its monitors: binding raises the
 * count, rebinding or freeing lowers it, and logging is switched off when a freed monitor leaves
 * none. Control inputs reach the same methods through selectors. In the saved form the gateway and
 * channel must come before the settings, which need a bound driver to land in.
 */
#include "kinds/chanlog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "instio/interfacechoice.h"
#include "instio/iodriver.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "values/container.h"

namespace qel {

// These selector strings must stay the same as those configControlInputNamedAt gives to its pins,
// or a control input would send a message that has no method here.
QEL_DEFINE_CLASS(ChanLog, nullptr, QEL_METHOD("clear", &ChanLog::clear),
                 QEL_METHOD("enableLogging", &ChanLog::enableLogging),
                 QEL_METHOD("disableLogging", &ChanLog::disableLogging),
                 QEL_METHOD("clearLogFile", &ChanLog::clearLogFile),
                 QEL_METHOD("setLogFilename", &ChanLog::setLogFilename));

namespace {

constexpr const char* clearPin = "Clear";
constexpr const char* enablePin = "Log Enable";
constexpr const char* disablePin = "Log Disable";
constexpr const char* clearFilePin = "Clear Log File";
// Also the tag by which logFilenameInput finds the pin again.
constexpr const char* logFileNamePin = "Log File Name";

}  // namespace

Object* ChanLog::initialize() {
    super::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    // Any negative channel means unbound: ioDriver() then answers null without a look-up.
    channel_ = -1;
    readFromFile_ = false;
    return this;
}

// Lowers the count before testing it, so with two monitors the first to go leaves 1 and logging
// stays on, and the second leaves 0 and turns it off. This has to come before super::free(), as it
// needs the channel and gateway.
Object* ChanLog::free() {
    if (IODriver* d = ioDriver()) {
        countMonitor(-1);
        if (d->numLogDevices() <= 0) d->disableLogging();
    }
    return super::free();
}

// Null both when unbound and when no driver is found for the channel; preRun tells the two apart.
IODriver* ChanLog::ioDriver() const {
    return channel_ < 0 ? nullptr : IODriver::atChannelAtGateway(channel_, gateway_.c_str());
}

// Works on the driver that channel_ and gateway_ name at that moment, so the count must be lowered
// before either is changed.
void ChanLog::countMonitor(int by) const {
    if (IODriver* d = ioDriver()) d->numLogDevices(d->numLogDevices() + by);
}

// Leaves the old driver, then binds to the one chosen for the select code. A negative code only
// unbinds, and when no driver is chosen the object stays unbound with the new gateway name.
ChanLog* ChanLog::channelAtGateway(int selectCode, const char* gateway) {
    if (channel_ >= 0) countMonitor(-1);
    // Unbound until a driver is chosen: a raise must not leave the count to be lowered again.
    channel_ = -1;
    gateway_ = gateway ? gateway : IODriver::thisHost;
    if (selectCode < 0) {
        channel_ = selectCode;
        // A monitor being read from a saved program keeps the title it has.
        if (!readFromFile_) {
            name("Bus I/O Monitor (channel ?? )");
            changed(Change::title);
        }
        return this;
    }
    static const InterfaceNeed anyInterface{{}, "", "Press 'OK' to add an instrumen t"};
    IODriver* d = chooseInterfaceAt(this, selectCode, gateway_.c_str(), anyInterface);
    if (!d) return this;
    // Raised on d directly, because channel_ is still -1 here and countMonitor would find no
    // driver.
    d->numLogDevices(d->numLogDevices() + 1);
    // Taken from the driver rather than from the request, so that later look-ups lead to the
    // driver whose count was raised.
    channel_ = d->channel();
    gateway_ = d->gatewayName();
    char title[200];
    std::snprintf(title, sizeof title, "Bus I/O Monitor ( %s @ %d )", d->name(), channel_);
    name(title);
    changed(Change::title);
    return this;
}

// Settings, forwarded to the driver.

bool ChanLog::loggingEnabled() const {
    IODriver* d = ioDriver();
    return d && d->loggingEnabled();
}

ChanLog* ChanLog::enableLogging() {
    if (IODriver* d = ioDriver()) d->enableLogging();
    return this;
}

ChanLog* ChanLog::disableLogging() {
    if (IODriver* d = ioDriver()) d->disableLogging();
    return this;
}

bool ChanLog::fileLoggingEnabled() const {
    IODriver* d = ioDriver();
    return d && d->fileLoggingEnabled();
}

ChanLog* ChanLog::enableFileLogging() {
    if (IODriver* d = ioDriver()) d->enableFileLogging();
    return this;
}

ChanLog* ChanLog::disableFileLogging() {
    if (IODriver* d = ioDriver()) d->disableFileLogging();
    return this;
}

// Null without a driver, so callers must test it; the saved form writes an empty string instead.
const char* ChanLog::logFilename() const {
    IODriver* d = ioDriver();
    return d ? d->logFilename() : nullptr;
}

ChanLog* ChanLog::logFilename(const char* name) {
    if (IODriver* d = ioDriver()) d->logFilename(name);
    return this;
}

bool ChanLog::clearAtPrerun() const {
    IODriver* d = ioDriver();
    return d && d->clearLogAtPrerun();
}

ChanLog* ChanLog::clearAtPrerun(bool on) {
    if (IODriver* d = ioDriver()) d->clearLogAtPrerun(on);
    return this;
}

bool ChanLog::clearAtActivate() const {
    IODriver* d = ioDriver();
    return d && d->clearLogAtActivate();
}

ChanLog* ChanLog::clearAtActivate(bool on) {
    if (IODriver* d = ioDriver()) d->clearLogAtActivate(on);
    return this;
}

ChanLog* ChanLog::clear() {
    if (IODriver* d = ioDriver()) d->resetLog();
    return this;
}

ChanLog* ChanLog::clearLogFile() {
    if (IODriver* d = ioDriver()) d->clearLogFile();
    return this;
}

InputTerm* ChanLog::logFilenameInput() const { return inputTagged(logFileNamePin); }

// A missing pin or a pin without a value leaves the driver's file name as it was.
ChanLog* ChanLog::setLogFilename() {
    const InputTerm* pin = logFilenameInput();
    const Container* value = pin ? pin->signal() : nullptr;
    if (value) logFilename(value->str());
    return this;
}

// Running.

NPortDevice* ChanLog::preRun() {
    super::preRun();
    // Tested ahead of the driver look-up, which fails for an unbound monitor too and would report
    // channel #-1 as not configured.
    if (channel_ < 0) raiseNamed(this, NamedError::busMonitorChannelUnspecified);
    if (!ioDriver()) {
        char text[64];
        std::snprintf(text, sizeof text, "Required channel #%d not currently configured", channel_);
        errorNumberWithStr(801, text);
    }
    if (clearAtPrerun()) clear();
    return this;
}

bool ChanLog::contextEntry() {
    const bool answer = super::contextEntry();
    // Clears whatever the inherited entry answered, and passes that answer on unchanged.
    if (clearAtActivate()) clear();
    return answer;
}

// Control inputs.

StrArray* ChanLog::controlInputNames() const {
    // Owned holds the list while names are added; release() then hands it to the caller.
    Owned<StrArray> names(super::controlInputNames());
    names->addStr(clearPin);
    names->addStr(enablePin);
    names->addStr(disablePin);
    // The two file pins are offered only while the driver logs to a file, though
    // configControlInputNamedAt accepts their names at other times as well.
    if (fileLoggingEnabled()) {
        names->addStr(clearFilePin);
        names->addStr(logFileNamePin);
    }
    return names.release();
}

void ChanLog::configControlInputNamedAt(const char* name, std::int16_t n) {
    // A null name matches nothing and so goes to the inherited method.
    const auto is = [name](const char* pin) { return name && std::strcmp(name, pin) == 0; };
    const char* selector = is(clearPin)       ? "clear"
                           : is(enablePin)    ? "enableLogging"
                           : is(disablePin)   ? "disableLogging"
                           : is(clearFilePin) ? "clearLogFile"
                           : is(logFileNamePin)  ? "setLogFilename"
                                              : nullptr;
    if (!selector) return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    if (!is(logFileNamePin)) {
        pin->message(msgInternSelector(selector)->id);
        return;
    }
    // Unlike the others, this pin carries a value: setLogFilename finds it by its tag and reads
    // one text from it. The pin is unlocked for the changes and locked after them.
    pin->unlock();
    pin->tag(logFileNamePin);
    pin->message(msgInternSelector(selector)->id);
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

// Saved form.

void ChanLog::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    // If the driver cannot be found, the stored gateway and channel are written, so the binding is
    // kept, but the settings go out as false and an empty file name.
    IODriver* d = ioDriver();
    // A monitor that watches nothing writes no channel: it reads back watching nothing.
    writer->atPutName(at, "gateway")->putStr(d ? d->gatewayName() : gateway_.c_str())->closeBlock();
    if (channel_ >= 0) writer->atPutName(at, "channel")->putLong(d ? d->channel() : channel_)->closeBlock();
    writer->atPutName(at, "enabled")->putBool(loggingEnabled())->closeBlock();
    writer->atPutName(at, "clearAtPrerun")->putBool(clearAtPrerun())->closeBlock();
    writer->atPutName(at, "clearAtActivate")->putBool(clearAtActivate())->closeBlock();
    writer->atPutName(at, "fileLoggingEnabled")->putBool(fileLoggingEnabled())->closeBlock();
    const char* file = logFilename();
    writer->atPutName(at, "logFilename")->putStr(file ? file : "")->closeBlock();
}

void ChanLog::getComponentFrom(const char* key, Stream* reader) {
    const auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("gateway")) {
        // Marks the object as read from a file, which keeps channelAtGateway from retitling it for
        // a negative code. The gateway name is only stored here; the channel key uses it to bind.
        readFromFile_ = true;
        const char* word = reader->nextArg();
        gateway_ = word ? word : "";
    } else if (is("channel")) {
        readFromFile_ = true;
        // "gpib7" reads as 7: the number starts at the first digit.
        const char* word = reader->nextArg();
        const char* digits = word ? std::strpbrk(word, "0123456789") : nullptr;
        if (!digits) raiseNamed(this, NamedError::busMonitorChannelArgMissing);
        channelAtGateway(static_cast<int>(std::strtol(digits, nullptr, 10)), gateway_.c_str());
    } else if (is("enabled")) {
        readFromFile_ = true;
        // Goes straight to the driver, so it has an effect only once the channel key has bound
        // one; the same holds for the settings below.
        if (reader->nextBool())
            enableLogging();
        else
            disableLogging();
    } else if (is("clearAtPrerun")) {
        readFromFile_ = true;
        clearAtPrerun(reader->nextBool());
    } else if (is("clearAtActivate")) {
        readFromFile_ = true;
        clearAtActivate(reader->nextBool());
    } else if (is("fileLoggingEnabled")) {
        readFromFile_ = true;
        if (reader->nextBool())
            enableFileLogging();
        else
            disableFileLogging();
    } else if (is("logFilename")) {
        readFromFile_ = true;
        const char* word = reader->nextArg();
        logFilename(word ? word : "");
    } else {
        super::getComponentFrom(key, reader);
    }
}

}  // namespace qel
