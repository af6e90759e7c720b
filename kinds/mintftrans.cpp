/*
 * Runs a list of bus-level operations on one interface driver, and loads, edits and saves that
 * list. The select code and gateway are the lasting identity of the interface. Before a run preRun
 * turns them into driver_, which execute and postRun then use, while the title and the bus type
 * look the driver up afresh. Dialog edits copy one line at a time to or from a record, and storing
 * a line discards the compiled form.
 */
#include "kinds/mintftrans.h"

#include <cstdio>
#include <cstring>

#include "instio/interfacechoice.h"
#include "instio/iodriver.h"
#include "kinds/eventwait.h"
#include "kinds/intftrans.h"
#include "kinds/intftransdialogvalues.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"

namespace qel {

QEL_DEFINE_CLASS(MIntfTrans, nullptr, QEL_METHOD("timeoutPinPing", &MIntfTrans::timeoutPinPing));

namespace {

constexpr int mintftransVxiBus = 4;

const InterfaceNeed& operatedInterfaces() {
    static const InterfaceNeed need{{1, 2, 3, 4}, "Instrument must be VXI, Xo-IB, Serial, or GPIO",
                                    "Press 'OK' to add an instrumen t"};
    return need;
}

}  // namespace

Object* MIntfTrans::initialize() {
    super::initialize();
    maxNumOutputs(0);
    gateway_ = IODriver::thisHost;
    timeout_ = IODriver::defaultTimeout();
    return this;
}

MIntfTrans* MIntfTrans::channelAtGateway(int selectCode, const char* gateway) {
    channel_ = selectCode;
    // The argument may point into gateway_ itself, as it does when a saved channel is loaded;
    // string assignment copes with that overlap.
    gateway_ = gateway && *gateway ? gateway : IODriver::thisHost;
    // The chooser may settle on another interface than the one asked for, so channel and gateway
    // are read back from the driver it returns. Without a driver the requested pair stays as it
    // was given.
    if (IODriver* d = chooseInterfaceAt(this, selectCode, gateway_.c_str(), operatedInterfaces())) {
        channel_ = d->channel();
        gateway_ = d->gatewayName();
    }
    reNameDevice();
    return this;
}

int MIntfTrans::busType() const {
    IODriver* d = IODriver::atChannelAtGateway(channel_, gateway_.c_str());
    return d ? d->busType() : -1;
}

std::vector<EventChoice> MIntfTrans::interfaceChoices() {
    std::vector<EventChoice> rows;
    // The stored number is the place among the drivers, not the row: if drivers 0 and 2 are usable
    // and 1 is not, the two rows carry 0 and 2.
    for (int i = 0; i < IODriver::driverCount(); ++i)
        if (IODriver* d = IODriver::getDriverAt(i); operatedInterfaces().usable(d->busType())) rows.push_back({d->name(), i});
    return rows;
}

MIntfTrans* MIntfTrans::timeout(double seconds) {
    // NaN also ends as 0, because the comparison with it is false.
    timeout_ = seconds > 0 ? seconds : 0;
    return this;
}

void MIntfTrans::reNameDevice() {
    IODriver* d = IODriver::atChannelAtGateway(channel_, gateway_.c_str());
    // Without a driver there is no name to show, so the title stays as it is.
    if (!d) return;
    EventWait::retitle(this, lastDefaultName_,
                       std::string("Interface Op's: ") + d->name() + " @ " + std::to_string(channel_));
}

IOTrans* MIntfTrans::parse(const char* text) { return IntfTrans::parse(text); }

// Empty: the dialog fills it with its interface's defaults.
IOTrans* MIntfTrans::defaultTransaction() { return IntfTrans::new_(); }
ClassRecord* MIntfTrans::transactionClass() const { return IntfTrans::classRecord(); }

// The dialog exchange.

MIntfTrans* MIntfTrans::getTransAt(IntfTransDialogValues& record, int index) {
    if (index < 0 || index > numTransactions()) errorNumber(431);
    if (index == numTransactions()) insertTransactionAt(IntfTrans::new_(), index);
    // The cast relies on the list holding IntfTrans lines only, which is what parse,
    // defaultTransaction and the append above create.
    static_cast<IntfTrans*>(transAt(index))->loadTransBuffer(record);
    return this;
}

MIntfTrans* MIntfTrans::putTransAt(const IntfTransDialogValues& record, int index) {
    if (index < 0 || index > numTransactions()) errorNumber(431);
    if (index == numTransactions()) insertTransactionAt(IntfTrans::new_(), index);
    static_cast<IntfTrans*>(transAt(index))->unloadTransBuffer(record);
    updateTextAt(index);
    uncompile();
    return this;
}

// Running.

NPortDevice* MIntfTrans::preRun() {
    super::preRun();
    // Tested before the lookup, so an object whose channel is still -1 gets its own error instead
    // of a report of a missing channel #-1.
    if (channel_ < 0) raiseNamed(this, NamedError::ioChannelUnspecified);
    driver_ = IODriver::atChannelAtGateway(channel_, gateway_.c_str());
    if (!driver_) {
        // The fixed text is 30 characters and an int needs at most 11, so 64 leaves room.
        char text[64];
        std::snprintf(text, sizeof text, "Missing required I/O channel #%d", channel_);
        errorNumberWithStr(801, text);
    }
    return this;
}

void MIntfTrans::execute() {
    if (!driver_) {
        errAddInfo("Use the Instrument menu choice to add a device");
        errorNumberWithStr(801, "Device/channel not configured");
    }
    // Done before the empty-list return, so the symbol table is brought up to date even when there
    // is nothing to run.
    if (symbolsDirty()) updateSymbols();
    if (numTransactions() == 0) return;
    refreshInputSymbols();
    escGuard(
        [&] {
            // Reset before the capture, so a capture that fails is reported against index 0 and
            // not against a line left from the last run.
            currentTransNum_ = 0;
            driver_->capture(timeout_);
            // The lines may change any instrument on the interface behind its panel driver's back.
            driver_->idStateKnown(false);
            // The counter is a member so that the error handler below can still see which line was
            // running.
            for (; currentTransNum_ < numTransactions(); ++currentTransNum_) {
                showRunning(currentTransNum_);
                static_cast<IntfTrans*>(transAt(currentTransNum_))->evalWithDriver(symbolTable(), driver_);
            }
            showRunning(-1);
            driver_->release();
        },
        [&](int code) {
            // A bus is left clean for the next run; a VXI interface keeps its state.
            escCleanUpKeepingError([&] {
                if (driver_->busType() != mintftransVxiBus) driver_->reset();
                driver_->release();
            });
            transactionFailed(currentTransNum_, code);
        });
}

NPortDevice* MIntfTrans::postRun(bool endedInError) {
    // driver_ is null when preRun found no interface, so it is tested here too.
    if (driver_ && driver_->busType() != mintftransVxiBus) driver_->cleanupLocks();
    return super::postRun(endedInError);
}

// The time-out input.

MIntfTrans* MIntfTrans::timeoutPinPing() { return timeout(EventWait::timeoutValue(this)); }

// Saved form.

void MIntfTrans::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    // The gateway must be written before the channel: loading the channel binds the interface at
    // once, using the gateway read so far.
    writer->atPutName(at, "gateway")->putStr(gateway_.c_str())->closeBlock();
    writer->atPutName(at, "channel")->putLong(channel_)->closeBlock();
    char number[40];
    // Sixteen significant digits keep the text short: 5.0 is saved as 5 and 0.1 as 0.1.
    std::snprintf(number, sizeof number, "%.16G", timeout_);
    writer->atPutName(at, "timeout")->putValue(number)->closeBlock();
}

void MIntfTrans::getComponentFrom(const char* key, Stream* reader) {
    if (std::strcmp(key, "gateway") == 0) {
        const char* word = reader->nextArg();
        gateway_ = word && *word ? word : IODriver::thisHost;
    } else if (std::strcmp(key, "channel") == 0) {
        channelAtGateway(reader->nextInt32(), gateway_.c_str());
    } else if (std::strcmp(key, "timeout") == 0) {
        timeout(reader->nextReal());
    } else if (std::strcmp(key, "iopath") == 0) {
        // The older form: the interface's attributes in one block.
        while (const char* attribute = reader->nextKey()) {
            if (std::strcmp(attribute, "gateway") == 0) {
                const char* word = reader->nextArg();
                gateway_ = word && *word ? word : IODriver::thisHost;
            } else if (std::strcmp(attribute, "channel") == 0) {
                channelAtGateway(reader->nextInt32(), gateway_.c_str());
            } else if (std::strcmp(attribute, "type") != 0) {
                // A saved type is skipped without a caution, since busType asks the driver.
                cautionWithStr("Unknown I/O driver attribute \"%s\"", attribute);
            }
            reader->findClosure();
        }
    } else {
        super::getComponentFrom(key, reader);
    }
}

}  // namespace qel
