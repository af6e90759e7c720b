/*
 * Builds the choice lists behind an interface operation's dialog and reads or sets the choice each
 * one holds. The constructor makes every list once, and useLists then only aims the four in-use
 * pointers at some of them, or at nil where the interface kind has no such choice. The exchange
 * code goes through those pointers with chosen and choose, which both accept nil, so it need not
 * ask about the interface kind first.
 */
#include "kinds/intftransdialogvalues.h"

#include <initializer_list>

#include "expr/symbolicexpr.h"
#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "runtime/namederrors.h"
#include "values/enum.h"

namespace qel {

namespace {

using T = IntfTrans;

struct Choice {
    const char* label;
    std::int16_t value;
};

// The order of the pairs matters as well as their values: choose falls back to the first entry.
// The caller owns the list.
Enum* intftransList(const char* name, std::initializer_list<Choice> choices) {
    auto* list = static_cast<Enum*>(Enum::new_());
    list->name(name);
    for (const Choice& c : choices) list->addEnumStrValue(c.label, c.value);
    return list;
}

// Serial and GPIO interfaces only lock and unlock.
Enum* intftransLocks() {
    return intftransList("I/O Execute Command",
                         {{"LOCK INTERFACE", T::LockInterface}, {"UNLOCK INTERFACE", T::UnlockInterface}});
}

// PPC and PPU are never offered.
Enum* intftransMessages() {
    auto* list = static_cast<Enum*>(Enum::new_());
    list->name("I/O Send Message");
    // 26 comes first because the first entry is what choose shows for a code the list lacks: 22,
    // for example, shows as 26. Each code must lie in 20 to 29, or busMessageMnemonic answers nil
    // for the label.
    for (std::int16_t code : {26, 21, 23, 20, 25, 28, 29, 24}) list->addEnumStrValue(T::busMessageMnemonic(code), code);
    return list;
}

}  // namespace

IntfTransDialogValues::Lists IntfTransDialogValues::listsFor(int busType) {
    switch (busType) {
    case 1: return Lists::gpib;
    case 2: return Lists::gpio;
    case 3: return Lists::serial;
    case 4: return Lists::vxi;
    // No return follows, so this relies on errNamed not coming back.
    default: errNamed(NamedError::unsupportedInterface);
    }
}

IntfTransDialogValues::IntfTransDialogValues(Lists lists)
    : actionSendExecute(intftransList("I/O Action", {{"SEND", T::Send}, {"EXECUTE", T::Execute}})),
      actionExecuteOnly(intftransList("I/O Action", {{"EXECUTE", T::Execute}})),
      sendOperations(intftransList("I/O Send Command", {{"COMMAND:", T::Cmd},
                                                        {"DATA:", T::Data},
                                                        {"TALK:", T::Talk},
                                                        {"LISTEN:", T::Listen},
                                                        {"SECONDARY:", T::Sec},
                                                        {"UNLISTEN", T::Unl},
                                                        {"UNTALK", T::Unt},
                                                        {"MY LISTEN ADDR", T::Mla},
                                                        {"MY TALK ADDR", T::Mta},
                                                        {"MESSAGE:", T::Msg}})),
      gpibCommands(intftransList("I/O Execute Command", {{"ABORT", T::Abort},
                                                         {"CLEAR", T::Clear},
                                                         {"TRIGGER", T::Trigger},
                                                         {"REMOTE", T::Remote},
                                                         {"LOCAL", T::Local},
                                                         {"LOCAL LOCKOUT", T::LocalLockout},
                                                         {"LOCK INTERFACE", T::LockInterface},
                                                         {"UNLOCK INTERFACE", T::UnlockInterface},
                                                         {"PASS CONTROL", T::PassControl}})),
      vxiCommands(intftransList("I/O Execute Command", {{"CLEAR", T::Clear}, {"TRIGGER", T::Trigger}})),
      serialCommands(intftransLocks()),
      gpioCommands(intftransLocks()),
      busMessages(intftransMessages()),
      triggerLine(intftransList("Trigger Type", {{"TTL Trig", VXIDriver::Ttl},
                                                 {"ECL Trig", VXIDriver::Ecl},
                                                 {"EXT Trig", VXIDriver::Ext},
                                                 {"All Trig", VXIDriver::All}})),
      triggerMode(intftransList("Trigger Mode", {{"PULSE", 2}, {"ON", 3}, {"OFF", 4}})),
      eoi(intftransList("EOI Control", {{"EOI OFF", 0}, {"EOI ON", 1}})),
      argument(static_cast<SymbolicExpr*>(SymbolicExpr::new_())) {
    // Runs in the body because the pointers it sets alias lists that must exist first.
    useLists(lists);
}

IntfTransDialogValues::~IntfTransDialogValues() {
    // Goes through the owning members and not the in-use pointers, which alias the same Enums and
    // would free them twice. A list added to the class must be added here too.
    for (Enum* list : {actionSendExecute, actionExecuteOnly, sendOperations, gpibCommands, vxiCommands, serialCommands,
                       gpioCommands, busMessages, triggerLine, triggerMode, eoi})
        list->free();
    argument->free();
}

// Creates and frees nothing, so a choice made on one interface kind is still there after switching
// to another and back.
void IntfTransDialogValues::useLists(Lists lists) {
    lists_ = lists;
    const bool gpib = lists == Lists::gpib;
    action = gpib ? actionSendExecute : actionExecuteOnly;
    sendOperation = gpib ? sendOperations : nullptr;
    busMessage = gpib ? busMessages : nullptr;
    switch (lists) {
    case Lists::gpib: executeCommand = gpibCommands; break;
    case Lists::vxi: executeCommand = vxiCommands; break;
    case Lists::serial: executeCommand = serialCommands; break;
    case Lists::gpio: executeCommand = gpioCommands; break;
    }
}

std::string IntfTransDialogValues::argumentText() const { return argument->textAt(0); }

void IntfTransDialogValues::argumentText(const char* text) {
    argument->exprNoError(text);
    // Comes after the new text is set, so that whoever reacts to the change reads the new
    // expression.
    argument->changed();
}

void IntfTransDialogValues::owner(Object* object) { argument->owningNPort(object); }

// Apart from EOI OFF, the action, operation, command and message tables hold no 0, so there a 0
// means that no list is in use.
std::int16_t IntfTransDialogValues::chosen(const Enum* list) {
    return list && list->numEnumPairs() > 0 ? static_cast<std::int16_t>(list->enumValue()) : 0;
}

void IntfTransDialogValues::choose(Enum* list, std::int16_t value) {
    if (!list || list->numEnumPairs() == 0) return;
    // On the VXI command list, for example, PassControl (20) has no entry, so CLEAR, the first, is
    // shown.
    const std::int32_t shown = list->containsEnumOrdinal(value) ? value : list->enumOrdinalAt(0);
    // An unchanged choice is not announced, so loading the same line again causes no updates.
    if (list->enumValue() == shown) return;
    list->enumValue(shown);
    list->changed();
}

}  // namespace qel
