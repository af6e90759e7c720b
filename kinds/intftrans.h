#pragma once

// One interface operation: a line that acts on a whole bus rather than one instrument.
// SEND puts bytes on a GPIB bus (command bytes with ATN, data bytes, addresses, single
// bus messages); EXECUTE runs a bus-wide action (clear, trigger, remote, local, abort,
// local lockout, lock and unlock, pass control). Its argument is the line's expression
// list, kept where every transaction keeps it, so the callee and reparse protocols hold.
//
// Lines are read by the transaction grammar with this layer's builder (parse), which
// makes EXECUTE lines interface operations too and hands READ and WRITE lines on.

#include <cstdint>

#include "textio/iotrans.h"

namespace qel {

class IODriver;
class TermSymTab;
struct IntfTransDialogValues;

class IntfTrans : public IOTrans {
    QEL_CLASS(IntfTrans, IOTrans)
public:
    enum Mode : std::int16_t { Execute = 2, Send = 3 };
    enum Command : std::int16_t {
        Clear = 1, Trigger = 10, Local = 11, Remote = 12, Abort = 13, LocalLockout = 14, LockInterface = 18,
        UnlockInterface = 19, PassControl = 20
    };
    enum SendOperation : std::int16_t {
        Cmd = 1, Data = 2, DataEoi = 3, Msg = 4, Talk = 10, Listen = 11, Sec = 12, Unl = 13, Unt = 14, Mla = 15,
        Mta = 16
    };

    // A twin keeps the operation, not only what every transaction has.
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;

    // One line of text; 600 naming it when it is not an interface operation.
    static IntfTrans* parse(const char* text);

    std::int16_t mode() const { return mode_; }
    std::int16_t command() const { return command_; }
    std::int16_t sendOperation() const { return sendOperation_; }
    std::int16_t busMessage() const { return busMessage_; }
    std::int16_t triggerLine() const { return triggerLine_; }
    std::int16_t triggerMode() const { return triggerMode_; }
    IntfTrans* mode(std::int16_t m) { mode_ = m; return this; }
    // An EXECUTE of the command.
    IntfTrans* command(std::int16_t code);
    IntfTrans* sendOperation(std::int16_t op) { sendOperation_ = op; return this; }
    IntfTrans* busMessage(std::int16_t code) { busMessage_ = code; return this; }
    IntfTrans* triggerLine(std::int16_t line) { triggerLine_ = line; return this; }
    IntfTrans* triggerMode(std::int16_t m) { triggerMode_ = m; return this; }

    // "SEND CMD 63, 95", "EXECUTE TRIGGER ALL ON": the grammar reads it back to the same
    // line; 999 for a mode, operation or bus message that has no word.
    const char* str() const override;

    // The bus message's mnemonic ("DCL" for 26); nil outside 20 to 29.
    static const char* busMessageMnemonic(int code);

    // The exchange with the line's dialog. init resets the record to the defaults of the
    // interface kind its lists are for and fills this line's empty fields with them;
    // load shows the line, unload takes the dialog's choices and argument text.
    void initTransBuffer(IntfTransDialogValues& record);
    void loadTransBuffer(IntfTransDialogValues& record);
    void unloadTransBuffer(const IntfTransDialogValues& record);

    // Runs the line on the interface, its expressions evaluated over the symbol table.
    // An interface that is not GPIB takes only its own operations (821 naming its kind).
    IntfTrans* evalWithDriver(TermSymTab* symTab, IODriver* driver);

private:
    std::int16_t mode_ = 0;
    std::int16_t command_ = 0;
    std::int16_t sendOperation_ = 0;
    std::int16_t busMessage_ = 0;
    std::int16_t triggerLine_ = 0;
    std::int16_t triggerMode_ = 0;
};

}  // namespace qel
