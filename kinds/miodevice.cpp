/*
 * Runs a transaction list against one named instrument and lets control pins retarget that
 * instrument. The name is the only link kept: ioDevice looks it up and yields nil when it is
 * absent, while needDevice raises 801 instead. A run flushes the device in preRun, then execute
 * holds it active across the lines, or zeroes the outputs when it is not live. The pin handlers
 * change the shared device or the name and then have the configuration manager propagate the
 * change, which comes back through updateBecauseChangedAt to refresh the title. The learned state
 * is owned here, filled by an upload or a load, and passed to the lines as they run.
 */
#include "kinds/miodevice.h"

#include <cstring>
#include <string>

#include "instio/busdevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/ppdevice.h"
#include "instio/rsdevice.h"
#include "kinds/devicetransoptions.h"
#include "kinds/livemodetitle.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/kindcast.h"
#include "runtime/memory.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "textio/iotrans.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

// The names registered here must match the message strings in the controlInputs table, because a
// pin finds its handler by that selector.
QEL_DEFINE_CLASS(MIODevice, nullptr,
                 QEL_METHOD("addressPinPing", &MIODevice::addressPinPing),
                 QEL_METHOD("timeoutPinPing", &MIODevice::timeoutPinPing),
                 QEL_METHOD("hostnamePinPing", &MIODevice::hostnamePinPing),
                 QEL_METHOD("devicenamePinPing", &MIODevice::devicenamePinPing));

namespace {

constexpr const char* miodeviceTimeoutLabel = "Timeout";
constexpr const char* devicenameLabel = "Devicename";
constexpr const char* addressLabel = "Address";
constexpr const char* hostnameLabel = "Hostname";
// 16,777,216 bytes; a saved state of exactly this size is still accepted.
constexpr std::int32_t miodeviceMaxStateBytes = 1 << 24;
constexpr int miodeviceGpioBus = 2;

// The control inputs in the order they are offered: the message each sends and the type
// it takes.
struct ControlInput {
    const char* label;
    const char* message;
    int type;
};
constexpr ControlInput controlInputs[] = {{devicenameLabel, "devicenamePinPing", EVAL_TEXT},
                                          {addressLabel, "addressPinPing", EVAL_INT32},
                                          {miodeviceTimeoutLabel, "timeoutPinPing", EVAL_REAL},
                                          {hostnameLabel, "hostnamePinPing", EVAL_TEXT}};

}  // namespace

Object* MIODevice::initialize() {
    super::initialize();
    // Registration is what brings the manager's change notices to updateBecauseChangedAt; free has
    // to undo it.
    IODevCreat::manager()->addDependent(this);
    return this;
}

Object* MIODevice::free() {
    if (learnState_) learnState_->free();
    learnState_ = nullptr;
    // Removed before the base frees the object, so the manager is not left holding a dead
    // dependent.
    IODevCreat::manager()->removeDependent(this);
    return super::free();
}

MIODevice* MIODevice::ioDeviceName(const char* name) {
    // Null clears the name, which makes ioDevice return nil and keeps the name out of the saved
    // form.
    deviceName_ = name ? name : "";
    return this;
}

IODevice* MIODevice::ioDevice() const {
    if (deviceName_.empty()) return nullptr;
    // The name may belong to a path that is not an IODevice; the cast turns that into nil as well.
    return dynamic_cast<IODevice*>(IOPath::atName(deviceName_.c_str()));
}

MIODevice* MIODevice::ioDevice(IODevice* device) { return ioDeviceName(device ? device->name() : nullptr); }

IODevice* MIODevice::needDevice(const char* name) const {
    if (auto* found = kindCast<IODevice>(IOPath::atName(name))) return found;
    errAddInfo("Use the Instrument menu choice to add an instrument");
    errorNumberWithStrWithStrWithStr(801, "Device '", name, "' not configured");
}

NPortDevice* MIODevice::name(const char* title) {
    std::string shown;
    // When the title needs no live-mode change the base takes it as given. Otherwise the adjusted
    // text is stored and the title change is announced here.
    if (!titleForLiveMode(ioDevice(), title, shown)) return super::name(title);
    super::name(shown.c_str());
    changed(Change::title);
    return this;
}

// A device whose configuration changed (the Instrument Manager) tells it as a new value.
// The title follows the device; a title that stays as it was is no change to the program
// (the manager tells this after every use, a re-read configuration included).
void MIODevice::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (change == Change::value) {
        // Passing the current title back through name() works out its live-mode form again. This
        // also happens when the device has gone from the configuration.
        const IODevice* device = ioDevice();
        if (!device || device->updateLiveModeName(name()) != name()) name(name());
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// Running.

bool MIODevice::uploadStateSupported() const { return dynamic_cast<BusDevice*>(ioDevice()) != nullptr; }

// The second lookup needs no null test, because uploadStateSupported has just found a device of
// that name.
bool MIODevice::uploadStateAllowed() const { return uploadStateSupported() && ioDevice()->isLive(); }

MIODevice* MIODevice::uploadState(const char* query) {
    // A missing instrument raises 801, but one that is present and not message-based is passed
    // over quietly.
    auto* device = dynamic_cast<BusDevice*>(needDevice(deviceName_.c_str()));
    if (!device) return this;
    // The buffer is created on the first upload and used again by later ones.
    if (!learnState_) learnState_ = Memory::new_();
    device->uploadStateIntoCmnd(learnState_, query);
    return this;
}

IOTrans* MIODevice::defaultTransaction() {
    IODevice* device = ioDevice();
    if (device && device->busType() == miodeviceGpioBus) return parse("WRITE BINARY a INT16");
    return super::defaultTransaction();
}

void MIODevice::transOptions(TransBuffer& record) const {
    // Looked up first, so a missing device raises 801 before the record is touched.
    IODevice* device = needDevice(deviceName_.c_str());
    super::transOptions(record);
    offerDeviceChoices(*this, *device, record, true);
}

NPortDevice* MIODevice::preRun() {
    super::preRun();
    IODevice* device = ioDevice();
    if (!device) {
        errAddInfo("Use the Instrument menu choice to add instrument.");
        errorNumberWithStrWithStrWithStr(801, "Device/Instrument '", deviceName_.c_str(), "' is missing");
    }
    // Flushed once at the start of the run, not on each execute, so data may carry over between
    // executions within one run.
    device->flushBuffers();
    return this;
}

void MIODevice::zeroOutputs() {
    // Pins are numbered from 1.
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* pin = outputAt(n);
        if (!pin->isDataPin()) continue;
        if (pin->signal()) {
            pin->zeroSignal();
            continue;
        }
        // A pin that never held a value gets one of the type the object gives it.
        std::int16_t type = EVAL_ANY, shape = SHAPE_ANY;
        // Without an inferred type the pin keeps EVAL_ANY and so gets an INT32 scalar. An inferred
        // enum becomes text, and a definite non-scalar shape is used as the number of dimensions.
        if (const InferredType* inferred = pin->inferredType()) inferred->queryUnionShape(type, shape);
        if (type == EVAL_ENUM) type = EVAL_TEXT;
        if (type == EVAL_ANY || type == 999) type = EVAL_INT32;
        // Owned frees the container if setting its dimensions raises; release then hands it to the
        // pin.
        Owned<Container> zero(Container::ofType(type));
        if (shape != SHAPE_ANY && shape != SHAPE_SCALAR) zero->numDims(shape);
        pin->replaceSignal(zero.release());
    }
}

void MIODevice::execute() {
    IODevice* device = needDevice(deviceName_.c_str());
    // Decided before activate, so a device that is not live has no transaction sent to it. The
    // symbols are updated afterwards so that they follow the new output values.
    if (!device->isLive()) {
        zeroOutputs();
        updateSymbols();
        return;
    }
    refreshInputSymbols();
    TermSymTab* symbols = symbolTable();
    escGuard(
        [&] {
            // Set before activate, so a failure there is reported against index 0.
            currentTransNum_ = 0;
            device->activate();
            // The lines talk to the instrument directly and may alter its settings, so what was
            // known of its state no longer holds.
            device->idStateKnown(false);
            for (; currentTransNum_ < numTransactions(); ++currentTransNum_) {
                showRunning(currentTransNum_);
                transAt(currentTransNum_)->evalWithDeviceState(symbols, device, learnState_);
            }
            showRunning(-1);
            device->deactivate();
        },
        [&](int code) { deviceTransactionFailed(currentTransNum_, code, device); });
}

// Control inputs.

StrArray* MIODevice::controlInputNames() const {
    // Owned frees the list if adding a label raises.
    Owned<StrArray> names(super::controlInputNames());
    for (const ControlInput& input : controlInputs) names->addStr(input.label);
    return names.release();
}

void MIODevice::configControlInputNamedAt(const char* name, std::int16_t n) {
    const ControlInput* input = nullptr;
    // A null name matches no label and goes on to the base class.
    for (const ControlInput& each : controlInputs)
        if (name && sc_strieq(name, each.label)) input = &each;
    if (!input) return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->message(msgInternSelector(input->message)->id);
    // The pin is unlocked just long enough to set its type and shape, then locked again to hold
    // them.
    pin->unlock();
    pin->requireType(input->type);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
    changed(Change::value);
}

MIODevice* MIODevice::addressPinPing() {
    InputTerm* pin = controlInputNamed(addressLabel);
    if (!pin) raiseNamed(this, NamedError::addressInputMissing);
    // With no device named there is nothing to retarget, so the value is ignored without an error;
    // the other three handlers do the same.
    if (deviceName_.empty()) return this;
    IODevice* device = needDevice(deviceName_.c_str());
    const auto address = static_cast<int>(pin->signal()->longValue());
    // An address of 0 is stored like any other and then makes the device not live; 722 is stored
    // if it is new and makes it live.
    if (address != device->fullAddress()) device->fullAddress(address);
    // Address 0 takes the instrument out of the run.
    device->isLive(address > 0);
    // Called even when the address is unchanged, since the live flag may have changed.
    IODevCreat::manager()->propagateChanges(true);
    return this;
}

MIODevice* MIODevice::hostnamePinPing() {
    InputTerm* pin = controlInputNamed(hostnameLabel);
    if (!pin) raiseNamed(this, NamedError::hostnameInputMissing);
    if (deviceName_.empty()) return this;
    IODevice* device = needDevice(deviceName_.c_str());
    const std::string host = pin->signal()->str();
    // The gateway is set and the interface bound again only for a different host, so a repeated
    // value does not disturb the binding.
    if (host != device->gatewayName()) {
        device->gatewayName(host.c_str());
        // The interface is bound again on the new host.
        if (device->selectCode() > 0) device->channel(device->selectCode());
    }
    IODevCreat::manager()->propagateChanges(true);
    return this;
}

MIODevice* MIODevice::timeoutPinPing() {
    InputTerm* pin = controlInputNamed(miodeviceTimeoutLabel);
    if (!pin) raiseNamed(this, NamedError::timeoutInputMissing);
    if (deviceName_.empty()) return this;
    IODevice* device = needDevice(deviceName_.c_str());
    const double seconds = pin->signal()->realValue();
    // An equal time-out returns before the manager is called, so a pin fed the same value on every
    // pass causes no notices.
    if (seconds == device->timeout()) return this;
    // A serial port takes its time-out when it is next programmed.
    if (auto* serial = dynamic_cast<RSDevice*>(device))
        serial->timeout(seconds);
    else
        device->timeout(seconds);
    IODevCreat::manager()->propagateChanges(true);
    return this;
}

MIODevice* MIODevice::devicenamePinPing() {
    InputTerm* pin = controlInputNamed(devicenameLabel);
    if (!pin) raiseNamed(this, NamedError::deviceNameInputMissing);
    if (deviceName_.empty()) return this;
    const std::string wanted = pin->signal()->str();
    // The new name is resolved before anything is changed, so an unknown one raises 801 and leaves
    // the present device in place.
    IODevice* device = needDevice(wanted.c_str());
    if (wanted == deviceName_) return this;
    ioDevice(device);
    // The base version is called because the device's full name is to be taken as it stands,
    // replacing whatever title was there.
    super::name(device->fullName().c_str());
    changed(Change::title);
    // The device name is part of the saved form, so the program now differs from its file.
    setModified();
    IODevCreat::manager()->propagateChanges(true);
    return this;
}

// Saved form.

void MIODevice::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    if (!deviceName_.empty()) writer->atPutName(at, "iopath")->putStr(deviceName_.c_str())->closeBlock();
    if (learnState_) {
        // The byte count goes first because loading checks it and sizes the buffer before it reads
        // the bytes.
        writer->atPutName(at, "state")->putLong(learnState_->size());
        writer->putBytesCountEncoding(learnState_->rawBits(), learnState_->size(), 13)->closeBlock();
    }
}

void MIODevice::getComponentFrom(const char* key, Stream* reader) {
    if (std::strcmp(key, "iopath") == 0) {
        const char* word = reader->nextArg();
        if (!word) errorNumberWithStrWithStrWithStr(642, "iopath", "", "");
        ioDeviceName(word);
        IOPath* path = IOPath::atName(deviceName_.c_str());
        // A name the configuration lacks gets a default driver, so the program can still be
        // loaded.
        if (!path) path = IODevCreat::createDefaultDriverDefaultIdFileBusType(deviceName_.c_str(), nullptr, -1);
        if (dynamic_cast<PPDevice*>(path)) {
            errAddInfo("Device is configured for VXIplug&play and cannot be used in a Direct I/O device.");
            errAddInfo("Remove device from the VXIplug&play configuration and try to load again");
            errorNumberWithStrWithStrWithStr(801, "Device '", deviceName_.c_str(), "' not configured for Direct I/O");
        }
        // Now that the device is known, the title is passed through name() again to take its
        // live-mode form.
        name(name());
    } else if (std::strcmp(key, "state") == 0) {
        const std::int32_t count = reader->nextInt32();
        // No instrument's learn string comes near the bound: a count past it is damage.
        if (count < 0 || count > miodeviceMaxStateBytes) errorNumberWithStrWithStrWithStr(642, "state", "", "");
        if (!learnState_) learnState_ = Memory::new_();
        learnState_->capacity(count)->size(count);
        // A count of 0 leaves an empty but non-null state, and there are no bytes to copy.
        if (count > 0) std::memcpy(learnState_->rawBits(), reader->getBytes(count), static_cast<std::size_t>(count));
    } else {
        super::getComponentFrom(key, reader);
    }
}

}  // namespace qel
