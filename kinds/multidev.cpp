/*
 * Runs a list of I/O transactions in which each looks up its own instrument by name and occupies
 * that instrument's interface only while it is evaluated. awake() creates default entries for
 * names the configuration lacks, preRun() refuses to start if one is still missing, and execute()
 * walks the list under an escape guard that reports failures by transaction number. For the
 * editor, transTargets() puts the instrument's name in the record and transOptions() reads it from
 * there, so the name has to be set first.
 */
#include "kinds/multidev.h"

#include <strings.h>

#include "expr/symbolicexpr.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/ppdevice.h"
#include "kinds/devicetransoptions.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/nvlist.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(MultiDev, nullptr);

std::vector<std::string> MultiDev::deviceNames() {
    std::vector<std::string> names;
    // Without a configuration the result is empty. Plug-and-play entries are left out because
    // execute() refuses them.
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i)
            if (!dynamic_cast<PPDevice*>(list->valueAt(i)) && list->nameAt(i)) names.emplace_back(list->nameAt(i));
    return names;
}

void MultiDev::transTargets(TransBuffer& record, int index) const {
    record.target.offered = deviceNames();
    // An index equal to the number of transactions stands for a new one, which has no name yet and
    // gets the first instrument offered.
    const char* named = index < numTransactions() ? transAt(index)->deviceName() : nullptr;
    if (named) record.target.name = named;
    else if (record.hasTarget()) record.target.name = record.target.offered.front();
}

void MultiDev::transOptions(TransBuffer& record) const {
    MIOPath::transOptions(record);
    record.mode.list = TransListId::AllActions;
    record.arrayModes = TransListId::SizeOrBlock;
    if (!record.hasTarget()) return;
    const std::string& name = record.target.name;
    // A name that is unknown and an entry that is not an IODevice both end up nil here and raise
    // 801.
    auto* device = dynamic_cast<IODevice*>(IOPath::atName(name.c_str()));
    if (!device) {
        errAddInfo("Use the Instrument menu choice to add an instrument");
        errorNumberWithStrWithStrWithStr(801, "Device '", name.c_str(), "' not configured");
    }
    // The comparison ignores case, so going from "dmm" to "DMM" keeps a typed address. Another
    // instrument, or an empty address, brings in the configured one, for example 722 as "722".
    if (record.address.empty() || strcasecmp(name.c_str(), lastDeviceName_.c_str()) != 0)
        record.address = std::to_string(device->fullAddress());
    lastDeviceName_ = name;
    offerDeviceChoices(*this, *device, record, false);
}

Object* MultiDev::awake() {
    super::awake();
    // Only names without an entry are created, so existing settings are not replaced, and
    // transactions without a name are passed over.
    for (int i = 0; i < numTransactions(); ++i)
        if (const char* name = transAt(i)->deviceName(); name && !IOPath::atName(name))
            IODevCreat::createDefaultDriverDefaultIdFileBusType(name, nullptr, -1);
    return this;
}

NPortDevice* MultiDev::preRun() {
    super::preRun();
    // All instruments are checked and flushed before the first transaction runs. A transaction
    // without a name counts as missing too.
    for (int i = 0; i < numTransactions(); ++i) {
        const char* name = transAt(i)->deviceName();
        IOPath* device = name ? IOPath::atName(name) : nullptr;
        if (!device) {
            errAddInfo("Use the Instrument menu choice to add instrument.");
            errorNumberWithStrWithStrWithStr(801, "Device/Instrument '", name ? name : "", "' is missing");
        }
        device->flushBuffers();
    }
    return this;
}

void MultiDev::execute() {
    // Address expressions and transactions are evaluated against these symbols, so they must be
    // current before the loop starts.
    refreshInputSymbols();
    TermSymTab* symbols = symbolTable();
    // Declared outside the guard because both the normal end and the error handler need to know
    // it.
    bool addressChanged = false;
    escGuard(
        [&] {
            for (currentTransNum_ = 0; currentTransNum_ < numTransactions(); ++currentTransNum_) {
                IOTrans* t = transAt(currentTransNum_);
                const char* name = t->deviceName();
                IOPath* path = name ? IOPath::atName(name) : nullptr;
                if (dynamic_cast<PPDevice*>(path)) {
                    errAddInfo("Device is configured for VXIplug&play and cannot be used in a Multi-Device I/O device.");
                    errAddInfo("Remove device from the VXIplug&play configuration and try to load again");
                    errorNumberWithStrWithStrWithStr(801, "Device '", name, "' not configured for Multi-Device I/O");
                }
                currentDevice_ = dynamic_cast<IODevice*>(path);
                if (!currentDevice_) continue;
                if (t->addressType() == 2 && t->address()) {
                    // A serial instrument's address is its port's select code.
                    Container* value = t->address()->evalWith(symbols);
                    const int address = value ? static_cast<int>(value->longValue()) : 0;
                    // The address is set only when it differs, so a computed 722 on an instrument
                    // already at 722 causes no propagation. An expression without a value counts
                    // as address 0.
                    if (address != currentDevice_->fullAddress()) {
                        currentDevice_->channel(address);
                        addressChanged = true;
                    }
                }
                showRunning(currentTransNum_);
                if (currentDevice_->isLive()) {
                    currentDevice_->idStateKnown(false);
                    // The interface is held from here to deactivate(). If the evaluation raises,
                    // deactivate() is skipped and the error handler passes the instrument to
                    // deviceTransactionFailed().
                    currentDevice_->activate();
                    t->evalWithDeviceState(symbols, currentDevice_, nullptr);
                    currentDevice_->deactivate();
                }
                showRunning(-1);
            }
            currentDevice_ = nullptr;
            // Told once after the whole list, however many addresses changed.
            if (addressChanged) IODevCreat::manager()->propagateChanges(true);
        },
        [&](int code) {
            IODevice* failed = currentDevice_;
            // Cleared before the error is reported, so that currentDevice() is nil again even if
            // the calls below do not return.
            currentDevice_ = nullptr;
            // Addresses changed before the failure stay changed, so they are propagated on this
            // path as well.
            if (addressChanged) IODevCreat::manager()->propagateChanges(true);
            if (failed) deviceTransactionFailed(currentTransNum_, code, failed);
            transactionFailed(currentTransNum_, code);
        });
}

}  // namespace qel
