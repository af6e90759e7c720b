// An interface operation in its dialog: the record shown from the line, and taken back.

#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "kinds/intftransdialogvalues.h"
#include "expr/symbolicexpr.h"

namespace qel {

namespace {

// These must match the entries in the dialog record's tables: 2 is PULSE in triggerMode and 1 is
// EOI ON in eoi.
constexpr std::int16_t dclMessage = 26, pulseMode = 2, eoiOn = 1;

// The operations whose argument the dialog shows and edits.
bool sendTakesArgument(std::int16_t op) {
    // Loading and unloading both ask this, so an argument is taken back only where it was shown.
    // For the other operations, such as Unl or Msg, the line's expression stays as it was.
    switch (op) {
    case IntfTrans::Cmd:
    case IntfTrans::Data:
    case IntfTrans::DataEoi:
    case IntfTrans::Talk:
    case IntfTrans::Listen:
    case IntfTrans::Sec: return true;
    default: return false;
    }
}

}  // namespace

// The record is overwritten completely, but the line only where a field is 0. A new line on VXI
// thus becomes EXECUTE CLEAR with trigger line All and mode 2, while one that already has a
// command keeps it. The record's lists must be set for the interface kind beforehand, since the
// defaults follow lists().
void IntfTrans::initTransBuffer(IntfTransDialogValues& record) {
    using R = IntfTransDialogValues;
    using Lists = R::Lists;
    R::choose(record.sendOperation, Cmd);
    R::choose(record.busMessage, dclMessage);
    // Without this, a message kept for a previously loaded line could be written into this one.
    record.keptMessage = record.keptMessageShown = 0;
    record.argumentText("0");
    R::choose(record.eoi, 0);
    switch (record.lists()) {
    case Lists::gpib:
        R::choose(record.action, Send);
        R::choose(record.executeCommand, Clear);
        if (mode_ == 0) mode_ = Send;
        if (sendOperation_ == 0) sendOperation_ = Cmd;
        break;
    case Lists::vxi:
        R::choose(record.action, Execute);
        R::choose(record.executeCommand, Clear);
        R::choose(record.triggerLine, VXIDriver::All);
        R::choose(record.triggerMode, pulseMode);
        if (mode_ == 0) mode_ = Execute;
        if (command_ == 0) command_ = Clear;
        if (triggerLine_ == 0) triggerLine_ = VXIDriver::All;
        if (triggerMode_ == 0) triggerMode_ = pulseMode;
        break;
    case Lists::serial:
    case Lists::gpio:
        R::choose(record.action, Execute);
        R::choose(record.executeCommand, LockInterface);
        if (mode_ == 0) mode_ = Execute;
        if (command_ == 0) command_ = LockInterface;
        break;
    }
}

void IntfTrans::loadTransBuffer(IntfTransDialogValues& record) {
    using R = IntfTransDialogValues;
    // Must come first: it resets what the last line left in the record and fills the fields read
    // below.
    initTransBuffer(record);
    // Off GPIB the action list has no SEND, so a SEND line shows EXECUTE there, although the
    // branches below go by mode_.
    R::choose(record.action, mode_);
    const char* argument = expr(ExprList) ? expr(ExprList)->str() : nullptr;
    const auto showArgument = [&] {
        // An empty argument leaves the "0" that initTransBuffer put in.
        if (argument && *argument) record.argumentText(argument);
    };
    using Lists = R::Lists;
    if (mode_ == Execute) {
        R::choose(record.executeCommand, command_);
        if (record.lists() == Lists::vxi && command_ == Trigger) {
            R::choose(record.triggerLine, triggerLine_);
            R::choose(record.triggerMode, triggerMode_);
            if (triggerLine_ != VXIDriver::All) showArgument();
        } else if (record.lists() == Lists::gpib && command_ == PassControl) {
            showArgument();
        }
    } else if (mode_ == Send) {
        // The list has no entry for DataEoi, so it is shown as DATA with EOI ON; unloading joins
        // the two again.
        R::choose(record.sendOperation, sendOperation_ == DataEoi ? std::int16_t(Data) : sendOperation_);
        if (sendOperation_ == DataEoi) R::choose(record.eoi, eoiOn);
        if (sendTakesArgument(sendOperation_)) showArgument();
        if (sendOperation_ == Msg) {
            R::choose(record.busMessage, busMessage_);
            // A different choice means the list lacks the message. Message 22 shows 26, so 22 is
            // kept along with the 26 that stands in for it.
            if (R::chosen(record.busMessage) != busMessage_) {
                record.keptMessage = busMessage_;
                record.keptMessageShown = R::chosen(record.busMessage);
            }
        }
    }
}

// Writes only the fields that belong to the chosen action, so going from SEND to EXECUTE leaves
// the old send operation in the line.
void IntfTrans::unloadTransBuffer(const IntfTransDialogValues& record) {
    using R = IntfTransDialogValues;
    using Lists = R::Lists;
    mode_ = R::chosen(record.action);
    const auto takeArgument = [&] { exprText(ExprList, record.argumentText().c_str()); };
    if (mode_ == Execute) {
        command_ = R::chosen(record.executeCommand);
        if (record.lists() == Lists::vxi && command_ == Trigger) {
            triggerLine_ = R::chosen(record.triggerLine);
            triggerMode_ = R::chosen(record.triggerMode);
            if (triggerLine_ != VXIDriver::All) takeArgument();
        } else if (record.lists() == Lists::gpib && command_ == PassControl) {
            takeArgument();
        }
    } else if (mode_ == Send) {
        const std::int16_t op = R::chosen(record.sendOperation);
        sendOperation_ = op == Data && R::chosen(record.eoi) == eoiOn ? std::int16_t(DataEoi) : op;
        if (sendTakesArgument(sendOperation_)) takeArgument();
        if (sendOperation_ == Msg) {
            const std::int16_t message = R::chosen(record.busMessage);
            // With 22 kept and 26 shown, an untouched list gives 22 back, while picking 21 gives
            // 21. Picking another entry and then 26 again also gives 22.
            busMessage_ = record.keptMessage && message == record.keptMessageShown ? record.keptMessage : message;
        }
    }
}

}  // namespace qel
