#pragma once

// One I/O transaction: one line of a transaction list ("WRITE TEXT a EOL", "READ TEXT x
// REAL ARRAY:10"). It holds the mode, format, encoding and options of the line and the
// expressions they name, owns them all, and exchanges them with the transaction editor.
// Codes: iotranscodes.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "expr/transactiongrammar.h"
#include "runtime/depobject.h"

namespace qel {

class CString;
class ExprNode;
class IOPath;
class SymbolicExpr;
class TermSymTab;
struct TransBuffer;

// The numeric settings, by the names the transaction model gives them.
struct IOTransSettings {
    std::int16_t mode = 0;
    std::int16_t format = 0;  // the wait kind for WAIT
    std::int16_t command = 0;
    std::int16_t statusKind = 0;
    std::int16_t controlKind = 0;
    std::int16_t stateHasCommand = 0;
    std::int16_t spollCondition = 0;
    std::int16_t encoding = 0;
    std::int16_t notation = 0;
    std::int16_t digitsGiven = 0;
    std::int16_t widthGiven = 0;
    std::int16_t tokenMode = 0;
    std::int16_t justify = 0;
    std::int16_t prefixMode = 0;
    std::int16_t signMode = 0;
    std::int16_t angleUnits = 0;
    std::int16_t isArray = 0;
    std::int16_t eol = 0;
    std::int16_t readToEnd = 0;
    std::int16_t waitCondition = 0;
    std::int16_t increment = 0;
    std::int32_t regOffset = 0;
    std::int16_t addressType = 0;
    std::int16_t timeStampKind = 0;
    std::int16_t dateFormat = 0;
    std::int16_t timeFormat = 0;
    std::int16_t hourFormat = 0;
    std::int16_t asQStr = 0;
    unsigned char enabled = 0;
    unsigned char bogus = 0;
    std::int16_t endFlag = 0;  // 0: a READ ends with NOEND

    bool operator==(const IOTransSettings&) const = default;
};

class IOTrans : public DepObject {
    QEL_CLASS(IOTrans, DepObject)
public:
    // The expressions, in the order the callee protocol visits them.
    enum ExprSlot {
        CommandExpr,
        IntervalExpr,
        MaskExpr,
        ItemExpr,
        DigitsExpr,
        WidthExpr,
        CharCountExpr,
        ArrayExpr,
        EqualExpr,
        AddressExpr,
        CoordFieldsExpr,
        CaseListExpr,
        ExprList,
        numExprSlots
    };

    // A valid variable name in transaction mode.
    static bool isValidName(const char* text);

    // The defaults of a new transaction: WRITE TEXT with an empty expression list and EOL.
    Object* initialize() override;
    Object* free() override;
    // A twin with its own expressions and texts; copyFrom another transaction copies
    // them too.
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;

    const IOTransSettings& settings() const { return s_; }
    IOTransSettings& settings() { return s_; }

    std::int16_t mode() const { return s_.mode; }
    std::int16_t transactionFormat() const { return s_.format; }
    std::int16_t transactionEncoding() const { return s_.encoding; }
    std::int16_t command() const { return s_.command; }
    // Makes the transaction an EXECUTE of that command.
    IOTrans* command(std::int16_t code);
    const char* deviceName() const { return text(TransText::DeviceName); }
    SymbolicExpr* address() const { return exprs_[AddressExpr]; }
    std::int16_t addressType() const { return s_.addressType; }
    IOTrans* enabled(int flag);
    bool isEnabled() const { return s_.enabled != 0; }
    IOTrans* bogus(int flag);
    bool isBogus() const { return s_.bogus != 0; }

    // Expressions: nil until a clause needs one. exprText creates the expression when
    // missing and parses the text in transaction mode; exprTree takes a parsed tree.
    SymbolicExpr* expr(ExprSlot slot) const { return exprs_[slot]; }
    SymbolicExpr* exprText(ExprSlot slot, const char* text);
    IOTrans* exprTree(ExprSlot slot, ExprNode* tree);
    IOTrans* dropExpr(ExprSlot slot);
    // Fixed texts (token set, prefix, state command) and owned names; nil when absent.
    // Setting nil drops the text.
    const char* text(TransText which) const;
    IOTrans* text(TransText which, const char* value);

    // Dimensions of an ARRAY or COUNT clause (a list node from the parser; taken).
    IOTrans* countValue(ExprNode* tree) { return countValueOneIsScalar(tree, false); }
    IOTrans* oldCountValue(ExprNode* tree) { return countValueOneIsScalar(tree, true); }
    IOTrans* countValueOneIsScalar(ExprNode* tree, bool oneIsScalar);
    int numDimsInReadEntry() const;
    // A READ writes the variables it names; nothing else references one.
    bool referencesVariable(const char* name) const;

    // The callee protocol, forwarded to every expression in slot order.
    int numCallees() const;
    IOTrans* allCalleesInto(Object* collector);
    IOTrans* findAndBindToSymFunc(Object* symTab);
    IOTrans* owningNPort(Object* owner);
    // Each expression parses its own text again in transaction mode.
    IOTrans* reparse();

    // Device operations a transaction does not have (995).
    Word spoll();
    Word downloadStateFromNumBytes(Object* state, int count);
    Word downloadStateFromNumBytesCmnd(Object* state, int count, const char* command);

    // The line of the transaction, which the transaction grammar reads back into the
    // same settings; 999 for a mode, status or control kind that has no word.
    std::string line() const;
    // The line in one text shared by all transactions, valid until the next str.
    const char* str() const override;
    const char* saveStr() const { return str(); }

    // Runs the transaction against the path. Expressions are evaluated over the symbol
    // table, and READ stores what it reads there; state is the learned state that WRITE
    // STATE downloads (nil when none was uploaded).
    IOTrans* evalWithDeviceState(TermSymTab* symTab, IOPath* path, Object* state);
    IOTrans* writeWithDevice(TermSymTab* symTab, IOPath* path);
    IOTrans* readWithDevice(TermSymTab* symTab, IOPath* path);

    // The transaction editor.
    void initTransBuffer(TransBuffer& buffer) const;
    IOTrans* loadTransBuffer(TransBuffer& buffer);
    IOTrans* unloadTransBuffer(const TransBuffer& buffer);

private:
    void writeTransaction(TermSymTab* symTab, IOPath* path, Object* state);
    IOTrans* waitWithDevice(TermSymTab* symTab, IOPath* path);
    // WAIT REG and WAIT MEM: reads the named place until its value under the mask meets
    // the condition.
    IOTrans* waitForPlace(TermSymTab* symTab, IOPath* path);
    CString*& fixedText(TransText which);
    std::optional<std::string>& name(TransText which);
    const std::optional<std::string>& name(TransText which) const;
    std::string exprTextOf(ExprSlot slot) const;
    void loadWrite(TransBuffer& buffer);
    void loadRead(TransBuffer& buffer);
    void loadWait(TransBuffer& buffer);
    void unloadWrite(const TransBuffer& buffer);
    void unloadRead(const TransBuffer& buffer);
    void unloadWait(const TransBuffer& buffer);

    IOTransSettings s_;
    SymbolicExpr* exprs_[numExprSlots] = {};
    CString* stateCommand_ = nullptr;
    CString* tokenChars_ = nullptr;
    CString* prefixText_ = nullptr;
    std::optional<std::string> readRegName_, writeRegName_, readMemName_, writeMemName_, deviceName_;
    // A READ's variable names with the text they were read from: a run in a loop reads
    // them once, and a changed text is read again.
    // Where the names were found in the symbol table (-1 not there), good while the
    // table keeps the layout they were found in.
    struct ReadNames {
        std::string text;
        std::vector<std::string> names;
        bool known = false;
        std::vector<int> places;
        std::uint64_t placedIn = 0;
        bool placed = false;
    };
    ReadNames readNames_;
    const std::vector<std::string>& readNames();
    int readNamePlace(const TermSymTab* symTab, std::size_t i);
};

}  // namespace qel
