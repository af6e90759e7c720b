#include "kinds/devicetransoptions.h"

#include <cstdint>
#include <string>

#include "instio/busdevice.h"
#include "instio/iodevice.h"
#include "instio/vxidevice.h"
#include "runtime/object.h"
#include "runtime/owned.h"
#include "textio/transbuffer.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

namespace {

// One bus's lists, by the bus type its instruments answer; the write encodings with and
// without WRITE STATE.
struct BusChoices {
    int busType;
    TransListId actions, learnWrites, writes, reads, status, control, commands, waits;
};

constexpr int offeredGpibBus = 1, offeredGpioBus = 2, offeredSerialBus = 3, offeredVxiBus = 4, offeredTcpBus = 6;

const BusChoices& choicesFor(const Object& who, const IODevice& device) {
    using L = TransListId;
    static const BusChoices table[] = {
        {offeredGpibBus, L::AllActions, L::LearnStringWrites, L::StreamWrites, L::StreamReads, L::NoStatus, L::NoControl,
         L::GpibCommands, L::SpollWait},
        {offeredVxiBus, L::AllActions, L::InstrumentWrites, L::RegisterWrites, L::RegisterReads, L::NoStatus,
         L::NoControl, L::VxiCommands, L::AllWaits},
        {offeredGpioBus, L::AllActions, L::BinaryControlWrites, L::BinaryControlWrites, L::BinaryStatusReads,
         L::GpioStatus, L::GpioControl, L::GpioCommands, L::IntervalWait},
        {offeredSerialBus, L::AllActions, L::ControlWrites, L::ControlWrites, L::StatusReads, L::SerialStatus,
         L::SerialControl, L::SerialCommands, L::IntervalWait},
        // A socket instrument is a plain byte stream without lines; it has no EXECUTE, so its
        // command list never shows.
        {offeredTcpBus, L::ActionsWithoutExecute, L::StreamWrites, L::StreamWrites, L::StreamReads, L::NoStatus,
         L::NoControl, L::PipeCommands, L::IntervalWait},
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
    record.mode.list = row.actions;
    record.writeFormat.list = withLearnString ? row.learnWrites : row.writes;
    record.readFormat.list = row.reads;
    record.readTextFormats = TransListId::ReadFormats;
    record.arrayModes = TransListId::SizeOrBlock;
    record.ioStatus.list = row.status;
    record.ioControl.list = row.control;
    record.command.list = row.commands;
    record.waitKind.list = row.waits;
    record.stateCommandFlag = true;
    if (row.busType == offeredGpibBus || row.busType == offeredVxiBus) offerLearnPrefix(device, record);
    auto* vxi = row.busType == offeredVxiBus ? dynamic_cast<VXIDevice*>(&device) : nullptr;
    const VxiRegisterList::Kind kinds[] = {VxiRegisterList::ReadRegisters, VxiRegisterList::WriteRegisters,
                                           VxiRegisterList::ReadMemory, VxiRegisterList::WriteMemory};
    TransNameChoice* lists[] = {&record.readReg, &record.writeReg, &record.readMem, &record.writeMem};
    for (int k = 0; k < 4; ++k) offerNames(*lists[k], vxi ? vxi->downLoadNames(kinds[k]) : nullptr);
}

}  // namespace qel
