// An interface operation in its dialog: the record shown from the line, and taken back.

#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "kinds/intftransdialogvalues.h"
#include "expr/symbolicexpr.h"

namespace qel {

namespace {

constexpr std::int16_t dclMessage = 26, pulseMode = 2, eoiOn = 1;

// The operations whose argument the dialog shows and edits.
bool sendTakesArgument(std::int16_t op) {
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

void IntfTrans::initTransBuffer(IntfTransDialogValues& record) {
    using Lists = IntfTransDialogValues::Lists;
    const Lists lists = record.lists;
    record = IntfTransDialogValues();
    record.lists = lists;
    record.sendOperation = Cmd;
    record.busMessage = dclMessage;
    record.argument = "0";
    record.eoi = 0;
    switch (lists) {
    case Lists::gpib:
        record.action = Send;
        record.executeCommand = Clear;
        if (mode_ == 0) mode_ = Send;
        if (sendOperation_ == 0) sendOperation_ = Cmd;
        break;
    case Lists::vxi:
        record.action = Execute;
        record.executeCommand = Clear;
        record.triggerLine = VXIDriver::All;
        record.triggerMode = pulseMode;
        if (mode_ == 0) mode_ = Execute;
        if (command_ == 0) command_ = Clear;
        if (triggerLine_ == 0) triggerLine_ = VXIDriver::All;
        if (triggerMode_ == 0) triggerMode_ = pulseMode;
        break;
    case Lists::serial:
    case Lists::gpio:
        record.action = Execute;
        record.executeCommand = LockInterface;
        if (mode_ == 0) mode_ = Execute;
        if (command_ == 0) command_ = LockInterface;
        break;
    }
}

void IntfTrans::loadTransBuffer(IntfTransDialogValues& record) {
    initTransBuffer(record);
    record.action = mode_;
    const char* argument = expr(ExprList) ? expr(ExprList)->str() : nullptr;
    const auto showArgument = [&] {
        if (argument && *argument) record.argument = argument;
    };
    using Lists = IntfTransDialogValues::Lists;
    if (mode_ == Execute) {
        record.executeCommand = command_;
        if (record.lists == Lists::vxi && command_ == Trigger) {
            record.triggerLine = triggerLine_;
            record.triggerMode = triggerMode_;
            if (triggerLine_ != VXIDriver::All) showArgument();
        } else if (record.lists == Lists::gpib && command_ == PassControl) {
            showArgument();
        }
    } else if (mode_ == Send) {
        record.sendOperation = sendOperation_ == DataEoi ? std::int16_t(Data) : sendOperation_;
        if (sendOperation_ == DataEoi) record.eoi = eoiOn;
        if (sendTakesArgument(sendOperation_)) showArgument();
        if (sendOperation_ == Msg) record.busMessage = busMessage_;
    }
}

void IntfTrans::unloadTransBuffer(const IntfTransDialogValues& record) {
    using Lists = IntfTransDialogValues::Lists;
    mode_ = record.action;
    const auto takeArgument = [&] { exprText(ExprList, record.argument.c_str()); };
    if (mode_ == Execute) {
        command_ = record.executeCommand;
        if (record.lists == Lists::vxi && command_ == Trigger) {
            triggerLine_ = record.triggerLine;
            triggerMode_ = record.triggerMode;
            if (triggerLine_ != VXIDriver::All) takeArgument();
        } else if (record.lists == Lists::gpib && command_ == PassControl) {
            takeArgument();
        }
    } else if (mode_ == Send) {
        sendOperation_ = record.sendOperation == Data && record.eoi == eoiOn ? std::int16_t(DataEoi) : record.sendOperation;
        if (sendTakesArgument(sendOperation_)) takeArgument();
        if (sendOperation_ == Msg) busMessage_ = record.busMessage;
    }
}

}  // namespace qel
