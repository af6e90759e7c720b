#pragma once

// The transaction lines of transaction lists (READ, WRITE, WAIT, EXECUTE and the
// interface operations of SEND), read into transaction objects. The grammar lives here;
// the I/O layer supplies the objects and their settings through a TransactionBuilder
// and installs a TransactionGrammar over it as the parser's transaction factory.

#include "expr/transactionfactory.h"

namespace qel {

class ExprNode;

// Settings a line sets, by the names of the transaction model.
enum class TransInt {
    Mode, Format, Encoding, Eol, IsArray, EndFlag, Increment, AddressType, AsQStr, DigitsGiven, WidthGiven,
    Justify, Notation, SignMode, PrefixMode, AngleUnits, TimeStampKind, DateFormat, TimeFormat, HourFormat,
    TokenMode, StatusKind, ControlKind, StateHasCommand, SpollCondition, WaitCondition, Command,
    OperationKind, BusMessageKind, MessageCode, TriggerLine, TriggerAction,
};
enum class TransExpr {
    ExprList, ItemExpr, AddressExpr, DigitsExpr, WidthExpr, CharCountExpr, CoordFieldsExpr, CaseListExpr,
    IntervalExpr, MaskExpr, EqualExpr, CommandExpr, CountValue, OldCountValue,
};
enum class TransText {
    DeviceName, TokenChars, PrefixText, StateCommand, ReadRegName, WriteRegName, ReadMemName, WriteMemName,
};

class TransactionBuilder {
public:
    // I/O: READ, WRITE and WAIT; Interface: SEND and the trigger forms; Execute: the
    // class that EXECUTE lines make now (nil when there is none: a syntax error).
    enum class Kind { IO, Interface, Execute };
    virtual ~TransactionBuilder() = default;
    virtual Object* newTransaction(Kind kind) = 0;
    virtual void setInt(Object* transaction, TransInt setting, int value) = 0;
    // Takes the tree (the count settings take a dimension list).
    virtual void setExpr(Object* transaction, TransExpr setting, ExprNode* tree) = 0;
    virtual void setText(Object* transaction, TransText setting, const char* text) = 0;
    virtual void setBogus(Object* transaction) = 0;
    virtual void setDisabled(Object* transaction) = 0;
};

class TransactionGrammar : public TransactionFactory {
public:
    explicit TransactionGrammar(TransactionBuilder& builder) : builder_(builder) {}
    Object* parseTransaction(ExprParser& parser) override;
    void markBogus(Object* transaction) override { builder_.setBogus(transaction); }
    void disable(Object* transaction) override { builder_.setDisabled(transaction); }

private:
    TransactionBuilder& builder_;
};

}  // namespace qel
