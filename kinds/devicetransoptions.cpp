#include "kinds/devicetransoptions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "instio/busdevice.h"
#include "instio/iodevice.h"
#include "instio/vxidevice.h"
#include "runtime/object.h"
#include "runtime/owned.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

namespace {

using Codes = std::vector<std::int16_t>;

// One bus's offers, by the bus type its instruments answer.
struct BusChoices {
    int busType;
    Codes actions, writes, reads, status, control, commands, waits;
};

constexpr int offeredGpibBus = 1, offeredGpioBus = 2, offeredSerialBus = 3, offeredVxiBus = 4, offeredTcpBus = 6;

const BusChoices& choicesFor(const Object& who, const IODevice& device) {
    static const Codes allActions{IO_READ, IO_WRITE, IO_EXECUTE, IO_WAIT};
    static const Codes streamWrites{FORMAT_TEXT,   FORMAT_BYTE,     FORMAT_CASE,
                                    FORMAT_BINARY, FORMAT_BINBLOCK, FORMAT_CONTAINER};
    static const Codes streamReads{FORMAT_TEXT, FORMAT_BINARY, FORMAT_BINBLOCK, FORMAT_CONTAINER};
    auto plus = [](Codes head, const Codes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    static const BusChoices table[] = {
        {offeredGpibBus,
         allActions,
         plus(streamWrites, {FORMAT_STATE}),
         streamReads,
         {},
         {},
         {COMMAND_CLEAR, COMMAND_LOCAL, COMMAND_REMOTE, COMMAND_TRIGGER},
         {WAIT_INTERVAL, WAIT_SPOLL}},
        {offeredVxiBus,
         allActions,
         plus(streamWrites, {FORMAT_STATE, FORMAT_REG, FORMAT_MEM}),
         plus(streamReads, {FORMAT_REG, FORMAT_MEM}),
         {},
         {},
         {COMMAND_CLEAR, COMMAND_LOCAL, COMMAND_REMOTE, COMMAND_TRIGGER, COMMAND_LOCK_DEVICE, COMMAND_UNLOCK_DEVICE},
         {WAIT_INTERVAL, WAIT_SPOLL, WAIT_REG, WAIT_MEM}},
        {offeredGpioBus,
         allActions,
         {FORMAT_BINARY, FORMAT_IOCONTROL},
         {FORMAT_BINARY, FORMAT_IOSTATUS},
         {STATUS_STS},
         {CONTROL_CTL, CONTROL_PCTL},
         {COMMAND_RESET},
         {WAIT_INTERVAL}},
        {offeredSerialBus,
         allActions,
         plus(streamWrites, {FORMAT_IOCONTROL}),
         plus(streamReads, {FORMAT_IOSTATUS}),
         {STATUS_RTS, STATUS_DTR, STATUS_DSR, STATUS_CTS},
         {CONTROL_RTS, CONTROL_DTR},
         {COMMAND_BREAK, COMMAND_CLOSE, COMMAND_RESET},
         {WAIT_INTERVAL}},
        // A socket instrument is a plain byte stream that takes no commands and has no lines.
        {offeredTcpBus, {IO_READ, IO_WRITE, IO_WAIT}, streamWrites, streamReads, {}, {}, {}, {WAIT_INTERVAL}},
    };
    for (const BusChoices& row : table)
        if (row.busType == device.busType()) return row;
    who.errorNumberWithStrWithStrWithStr(313, "I/O path type", "", "");
}

// The names a VXI instrument has configured; what the editor showed stays when it is
// still one of them.
void offerNames(TransNameChoice& choice, Enum* names) {
    Owned<Enum> held(names);
    choice.offered.clear();
    for (std::int32_t i = 0; names && i < names->numEnumPairs(); ++i)
        choice.offered.emplace_back(names->enumStrAt(i));
    if (!choice.holds(choice.name)) choice.name = choice.offered.empty() ? "" : choice.offered.front();
}

// STATE's command prefix: the instrument's own download command shown as the default,
// the user's when it needs one and has none, nothing when it needs none.
void offerLearnPrefix(const IODevice& device, TransBuffer& record) {
    const auto* bus = dynamic_cast<const BusDevice*>(&device);
    if (!bus) return;
    if (!bus->downloadStateCmndRequired()) {
        record.stateCommandFlag = false;
        record.stateCommand.clear();
    } else if (bus->downloadStateCmndDefined()) {
        record.stateCommandFlag = false;
        record.stateCommand = CString::convertToQStr(bus->downloadStateCmndStr());
    }
}

}  // namespace

void offerDeviceChoices(const Object& who, IODevice& device, TransBuffer& record, bool withLearnString) {
    const BusChoices& row = choicesFor(who, device);
    record.mode.offered = row.actions;
    record.writeFormat.offered = row.writes;
    if (!withLearnString) std::erase(record.writeFormat.offered, std::int16_t(FORMAT_STATE));
    record.readFormat.offered = row.reads;
    record.readTextQuoted = false;
    record.ioStatus.offered = row.status;
    record.ioControl.offered = row.control;
    record.command.offered = row.commands;
    record.waitKind.offered = row.waits;
    record.stateCommandFlag = true;
    if (row.busType == offeredGpibBus || row.busType == offeredVxiBus) offerLearnPrefix(device, record);
    auto* vxi = row.busType == offeredVxiBus ? dynamic_cast<VXIDevice*>(&device) : nullptr;
    const VxiRegisterList::Kind kinds[] = {VxiRegisterList::ReadRegisters, VxiRegisterList::WriteRegisters,
                                           VxiRegisterList::ReadMemory, VxiRegisterList::WriteMemory};
    TransNameChoice* lists[] = {&record.readReg, &record.writeReg, &record.readMem, &record.writeMem};
    for (int k = 0; k < 4; ++k) offerNames(*lists[k], vxi ? vxi->downLoadNames(kinds[k]) : nullptr);
}

}  // namespace qel
