/*
 * Reads, prints and carries out one interface operation, either an EXECUTE command or a SEND of
 * bus bytes. parse swaps in a grammar whose builder fills an IntfTrans, and str turns the fields
 * back into text. evalWithDriver first checks that the driver's bus takes the operation. It then
 * calls the matching driver method, or collects the bytes of a SEND and passes them on in one
 * call.
 */
#include "kinds/intftrans.h"

#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "expr/transactionfactory.h"
#include "expr/transactiongrammar.h"
#include "instio/gpibdriver.h"
#include "instio/vxidriver.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/iotransbuilder.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(IntfTrans, nullptr);

namespace {

constexpr int intftransGpibBus = 1, serialBus = 3, vxiBus = 4;

// Bus messages by code (20 on): their mnemonics and command bytes.
struct BusMessage {
    const char* mnemonic;
    std::uint8_t byte;
};
// The row is the code less 20, so the order is fixed: 20 is GTL, 23 is GET and 29 is SPD.
constexpr BusMessage busMessages[] = {{"GTL", 0x01}, {"SDC", 0x04}, {"PPC", 0x05}, {"GET", 0x08}, {"TCT", 0x09},
                                      {"LLO", 0x11}, {"DCL", 0x14}, {"PPU", 0x15}, {"SPE", 0x18}, {"SPD", 0x19}};
constexpr int firstBusMessage = 20;

// Null for a code outside 20 to 29; callers must test for it.
const BusMessage* busMessageOf(int code) {
    const int at = code - firstBusMessage;
    return at >= 0 && at < static_cast<int>(std::size(busMessages)) ? &busMessages[at] : nullptr;
}

// The grammar's builder while interface operations are read: SEND, the trigger forms and
// EXECUTE make interface operations; READ and WRITE go on to the transactions' builder.
class IntfTransBuilder : public TransactionBuilder {
public:
    // The kind decides the class of the object, and the setters below then go by that class to
    // tell whose transaction they were given.
    Object* newTransaction(Kind kind) override {
        return kind == Kind::IO ? io().newTransaction(kind) : IntfTrans::new_();
    }
    void setInt(Object* transaction, TransInt setting, int value) override {
        auto* t = dynamic_cast<IntfTrans*>(transaction);
        // Not an interface operation, so the transactions' builder takes the setting.
        if (!t) return io().setInt(transaction, setting, value);
        const auto v = static_cast<std::int16_t>(value);
        switch (setting) {
        case TransInt::Command: t->command(v); break;
        case TransInt::OperationKind: t->mode(v); break;
        case TransInt::BusMessageKind: t->sendOperation(v); break;
        case TransInt::MessageCode: t->busMessage(v); break;
        case TransInt::TriggerLine: t->triggerLine(v); break;
        case TransInt::TriggerAction: t->triggerMode(v); break;
        // Settings that only an instrument's transaction has end in an error instead of being
        // dropped.
        default: refuse(); break;
        }
    }
    void setExpr(Object* transaction, TransExpr setting, ExprNode* tree) override {
        auto* t = dynamic_cast<IntfTrans*>(transaction);
        if (!t) return io().setExpr(transaction, setting, tree);
        // Owns the tree from here, so that it is freed if the setting is refused; release then
        // hands it to the transaction.
        Owned<ExprNode> taken(tree);
        // An expression before or after the command word belongs to an instrument's EXECUTE.
        if (setting != TransExpr::ExprList) refuse();
        t->exprTree(IOTrans::ExprList, taken.release());
    }
    void setText(Object* transaction, TransText setting, const char* text) override {
        // Interface operations have no text settings, and refuse does not return.
        if (dynamic_cast<IntfTrans*>(transaction)) refuse();
        io().setText(transaction, setting, text);
    }
    void setBogus(Object* transaction) override { io().setBogus(transaction); }
    void setDisabled(Object* transaction) override { io().setDisabled(transaction); }

private:
    static TransactionBuilder& io() { return ioTransBuilder(); }
    [[noreturn]] static void refuse() { errNumberWithStrStrStr(641, "EXECUTE", " of an instrument", ""); }
};

// Puts the interface operations' grammar in place while one line is read.
class GrammarInPlace {
public:
    // Remembers the factory in place and restores it in the destructor, so the swap also ends when
    // parsing is left by an exception. Copying is barred because a second destructor would restore
    // it again.
    GrammarInPlace() : was_(transactionFactory()) { setTransactionFactory(&grammar()); }
    ~GrammarInPlace() { setTransactionFactory(was_); }
    GrammarInPlace(const GrammarInPlace&) = delete;
    GrammarInPlace& operator=(const GrammarInPlace&) = delete;

private:
    // Built on first use and kept. The builder must be declared before the grammar, which is
    // constructed from it.
    static TransactionGrammar& grammar() {
        static IntfTransBuilder builder;
        static TransactionGrammar g(builder);
        return g;
    }
    TransactionFactory* was_;
};

[[noreturn]] void refusedOn(int bus) {
    // A bus that is neither VXI nor serial is reported as GPIO, so GPIB must not get here by way
    // of the bus check.
    IntfTrans::classRecord()->errorNumberWithStr(821, bus == vxiBus ? "VXI" : bus == serialBus ? "Serial" : "GPIO");
}

}  // namespace

IntfTrans* IntfTrans::parse(const char* text) {
    Object* parsed = nullptr;
    {
        // The inner block ends the swap before the result is examined, so the usual grammar is
        // back when an error is raised below.
        GrammarInPlace grammar;
        parsed = SymbolicExpr::parseIsIO(text, true);
    }
    if (auto* t = dynamic_cast<IntfTrans*>(parsed)) return t;
    // A READ or WRITE line parses well but yields another class; it is freed here and reported as
    // error 600 with the line as added information.
    if (parsed) parsed->free();
    errAddInfo(text);
    errNumber(600);
}

Object* IntfTrans::copy() const {
    // Held by Owned until the copy is complete, so a failing copyFrom does not leak the twin.
    Owned<IntfTrans> twin(IntfTrans::new_());
    twin->copyFrom(this);
    return twin.release();
}

Object* IntfTrans::copyFrom(const Object* other) {
    super::copyFrom(other);
    // The operation's own settings are taken over only from another IntfTrans; for a different
    // source just the base class's part is copied.
    if (const auto* from = dynamic_cast<const IntfTrans*>(other)) {
        mode_ = from->mode_;
        command_ = from->command_;
        sendOperation_ = from->sendOperation_;
        busMessage_ = from->busMessage_;
        triggerLine_ = from->triggerLine_;
        triggerMode_ = from->triggerMode_;
    }
    return this;
}

const char* IntfTrans::busMessageMnemonic(int code) {
    const BusMessage* m = busMessageOf(code);
    return m ? m->mnemonic : nullptr;
}

IntfTrans* IntfTrans::command(std::int16_t code) {
    command_ = code;
    // Choosing a command also makes this an EXECUTE, whatever the mode was before.
    mode_ = Execute;
    return this;
}

const char* IntfTrans::str() const {
    const std::string argument = expr(ExprList) ? expr(ExprList)->str() : "";
    std::string line;
    if (mode_ == Execute) {
        line = "EXECUTE";
        switch (command_) {
        case Clear: line += " CLEAR"; break;
        case Local: line += " LOCAL"; break;
        case Remote: line += " REMOTE"; break;
        case Abort: line += " ABORT"; break;
        case LocalLockout: line += " LOCALLOCKOUT"; break;
        case LockInterface: line += " LOCK INTERFACE"; break;
        case UnlockInterface: line += " UNLOCK INTERFACE"; break;
        case PassControl: line += " PASS_CONTROL " + argument; break;
        case Trigger: {
            line += " TRIGGER";
            if (triggerLine_ == 0) break;
            static const char* const lines[] = {" TTL:", " ECL:", " EXT:", " ALL"};
            if (triggerLine_ >= 60 && triggerLine_ <= 63) line += lines[triggerLine_ - 60];
            if (triggerLine_ != 63) line += " " + argument;
            static const char* const modes[] = {" PULSE", " ON", " OFF"};
            if (triggerMode_ >= 2 && triggerMode_ <= 4) line += modes[triggerMode_ - 2];
            break;
        }
        default: break;
        }
    } else if (mode_ == Send) {
        line = "SEND";
        switch (sendOperation_) {
        case Cmd: line += " CMD " + argument; break;
        case Data: line += " DATA " + argument; break;
        case DataEoi: line += " DATA " + argument + " EOI"; break;
        case Talk: line += " TALK " + argument; break;
        case Listen: line += " LISTEN " + argument; break;
        case Sec: line += " SEC " + argument; break;
        case Unl: line += " UNL"; break;
        case Unt: line += " UNT"; break;
        case Mla: line += " MLA"; break;
        case Mta: line += " MTA"; break;
        case Msg: {
            const BusMessage* m = busMessageOf(busMessage_);
            // An unknown code has no mnemonic to print, so it is raised before m is used.
            if (!m) raiseNamed(this, NamedError::unknownBusMessage);
            line += std::string(" MSG ") + m->mnemonic;
            break;
        }
        default: raiseNamed(this, NamedError::unknownBusMessage, sendOperation_);
        }
    } else {
        raiseNamed(this, NamedError::unknownTransactionMode, mode_);
    }
    // One text for all interface operations, valid until the next str.
    static std::string text;
    text = line;
    return text.c_str();
}

IntfTrans* IntfTrans::evalWithDriver(TermSymTab* symTab, IODriver* driver) {
    const int bus = driver->busType();
    // GPIB takes every operation past this check. VXI takes only CLEAR and TRIGGER, and the other
    // buses only LOCK and UNLOCK INTERFACE. A SEND therefore gets beyond this point on GPIB alone,
    // which the gpib calls further down rely on.
    if (bus != intftransGpibBus) {
        const bool vxiOwn = bus == vxiBus && mode_ == Execute && (command_ == Clear || command_ == Trigger);
        const bool lockOwn = bus != vxiBus && mode_ == Execute &&
                             (command_ == LockInterface || command_ == UnlockInterface);
        if (!vxiOwn && !lockOwn) refusedOn(bus);
    }
    auto* gpib = dynamic_cast<GpibDriver*>(driver);
    if (mode_ == Execute) {
        // These three go through the common driver interface and are finished before the split by
        // driver class.
        switch (command_) {
        case LockInterface: driver->lockInterface(); return this;
        case UnlockInterface: driver->unlockInterface(); return this;
        case PassControl: {
            const std::int32_t address = expr(ExprList)->evalWith(symTab)->longValue();
            // Bus addresses run from 0 to 30; 31 is reserved, as it forms the unlisten and untalk
            // commands.
            if (address < 0 || address > 30) errorNumberWithInt(800, address);
            driver->passControl(address);
            return this;
        }
        default: break;
        }
        if (auto* vxi = dynamic_cast<VXIDriver*>(driver)) {
            if (command_ == Clear) {
                // The bus check let only CLEAR and TRIGGER through for VXI, so whatever is not
                // CLEAR is TRIGGER.
                vxi->clear();
            } else {
                // ALL takes no lines; a group's lines are the argument's value.
                Container* lines =
                    triggerLine_ != VXIDriver::All && expr(ExprList) ? expr(ExprList)->evalWith(symTab) : nullptr;
                vxi->triggerWhichWithMode(triggerLine_, lines, triggerMode_);
            }
            return this;
        }
        if (!gpib) refusedOn(bus);
        switch (command_) {
        case Clear: gpib->clear(); break;
        case Trigger: gpib->trigger(); break;
        case Local: gpib->local(); break;
        case Remote: gpib->remote(); break;
        case Abort: gpib->abort(); break;
        case LocalLockout: gpib->localLockout(); break;
        default: raiseNamed(this, NamedError::unknownBusCommand);
        }
        return this;
    }
    if (mode_ != Send) raiseNamed(this, NamedError::unknownMode);
    // Bytes are gathered first and sent together at the end, so an error while evaluating an
    // argument leaves none of them on the bus. The atn flag marks command bytes as opposed to
    // data.
    std::vector<GpibDriver::BusByte> bytes;
    const auto add = [&](int byte, bool atn) { bytes.push_back({static_cast<std::uint8_t>(byte), atn, false}); };
    // Each item of the list: a number gives its low 8 bits, a text each of its characters.
    const auto items = [&](bool atn, int mask, int base) {
        if (!expr(ExprList)) return;
        Collection* values = expr(ExprList)->evalListExprWith(symTab);
        for (int i = 0; values && i < values->size(); ++i) {
            auto* value = static_cast<Container*>(values->at(i));
            if (value->isNumeric()) {
                add(((value->longValue() & 0xFF) & mask) | base, atn);
                continue;
            }
            const char* text = value->str();
            // An empty text among data adds no byte but drops the ATN line at once, ahead of the
            // bytes still being gathered.
            if (!atn && !*text) gpib->dropATN();
            for (; *text; ++text) add(((static_cast<unsigned char>(*text)) & mask) | base, atn);
        }
    };
    switch (sendOperation_) {
    case Cmd: items(true, 0xFF, 0); break;
    case Data:
    case DataEoi:
        items(false, 0xFF, 0);
        // EOI travels with the last data byte, so an empty list has nothing to carry it.
        if (sendOperation_ == DataEoi && !bytes.empty()) bytes.back().eoi = true;
        break;
    case Msg:
        // A code without a table row adds no byte, so nothing is sent.
        if (const BusMessage* m = busMessageOf(busMessage_)) add(m->byte, true);
        break;
    // A single address, unlike the lists of LISTEN and SEC: talker 5 gives 0x45.
    case Talk: add((expr(ExprList)->evalWith(symTab)->longValue() & 0x1F) | 0x40, true); break;
    case Listen: items(true, 0x1F, 0x20); break;
    // Secondary addresses use base 0x60, so 3 gives 0x63.
    case Sec: items(true, 0x1F, 0x60); break;
    // Address 31 in the listen group, 0x20 | 0x1F, tells all listeners to stop; UNT is the same
    // address in the talk group, 0x40 | 0x1F.
    case Unl: add(0x3F, true); break;
    case Unt: add(0x5F, true); break;
    // The interface's own addresses come from the driver, not from the argument.
    case Mla: add(gpib->myListenAddress(), true); break;
    case Mta: add(gpib->myTalkAddress(), true); break;
    default: raiseNamed(this, NamedError::unknownBusMessage, sendOperation_);
    }
    // With no bytes gathered, the driver is not asked to send.
    if (!bytes.empty()) gpib->sendCount(bytes.data(), static_cast<int>(bytes.size()));
    return this;
}

}  // namespace qel
