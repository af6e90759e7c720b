#include "kinds/intftransdialogvalues.h"

#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

using T = IntfTrans;

const IntfTransChoices& none() {
    static const IntfTransChoices empty;
    return empty;
}

}  // namespace

IntfTransDialogValues::Lists IntfTransDialogValues::listsFor(int busType) {
    switch (busType) {
    case 1: return Lists::gpib;
    case 2: return Lists::gpio;
    case 3: return Lists::serial;
    case 4: return Lists::vxi;
    default: errNamed(NamedError::unsupportedInterface);
    }
}

const IntfTransChoices& IntfTransDialogValues::actions() const {
    static const IntfTransChoices sendExecute{{"SEND", T::Send}, {"EXECUTE", T::Execute}};
    static const IntfTransChoices executeOnly{{"EXECUTE", T::Execute}};
    return lists == Lists::gpib ? sendExecute : executeOnly;
}

const IntfTransChoices& IntfTransDialogValues::sendOperations() const {
    static const IntfTransChoices operations{
        {"COMMAND:", T::Cmd},          {"DATA:", T::Data},          {"TALK:", T::Talk},      {"LISTEN:", T::Listen},
        {"SECONDARY:", T::Sec},        {"UNLISTEN", T::Unl},        {"UNTALK", T::Unt},      {"MY LISTEN ADDR", T::Mla},
        {"MY TALK ADDR", T::Mta},      {"MESSAGE:", T::Msg}};
    return lists == Lists::gpib ? operations : none();
}

const IntfTransChoices& IntfTransDialogValues::executeCommands() const {
    static const IntfTransChoices gpib{{"ABORT", T::Abort},
                                       {"CLEAR", T::Clear},
                                       {"TRIGGER", T::Trigger},
                                       {"REMOTE", T::Remote},
                                       {"LOCAL", T::Local},
                                       {"LOCAL LOCKOUT", T::LocalLockout},
                                       {"LOCK INTERFACE", T::LockInterface},
                                       {"UNLOCK INTERFACE", T::UnlockInterface},
                                       {"PASS CONTROL", T::PassControl}};
    static const IntfTransChoices vxi{{"CLEAR", T::Clear}, {"TRIGGER", T::Trigger}};
    // Serial and GPIO interfaces only lock and unlock.
    static const IntfTransChoices locks{{"LOCK INTERFACE", T::LockInterface}, {"UNLOCK INTERFACE", T::UnlockInterface}};
    switch (lists) {
    case Lists::gpib: return gpib;
    case Lists::vxi: return vxi;
    default: return locks;
    }
}

const IntfTransChoices& IntfTransDialogValues::busMessages() const {
    static const IntfTransChoices messages = [] {
        IntfTransChoices offered;
        for (std::int16_t code : {26, 21, 23, 20, 25, 28, 29, 24})
            offered.push_back({T::busMessageMnemonic(code), code});
        return offered;
    }();
    return lists == Lists::gpib ? messages : none();
}

const IntfTransChoices& IntfTransDialogValues::triggerLines() {
    static const IntfTransChoices lines{
        {"TTL Trig", VXIDriver::Ttl}, {"ECL Trig", VXIDriver::Ecl}, {"EXT Trig", VXIDriver::Ext}, {"All Trig", VXIDriver::All}};
    return lines;
}

const IntfTransChoices& IntfTransDialogValues::triggerModes() {
    static const IntfTransChoices modes{{"PULSE", 2}, {"ON", 3}, {"OFF", 4}};
    return modes;
}

const IntfTransChoices& IntfTransDialogValues::eoiChoices() {
    static const IntfTransChoices eoi{{"EOI OFF", 0}, {"EOI ON", 1}};
    return eoi;
}

}  // namespace qel
