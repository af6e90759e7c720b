/*
 * Turns the settings that the transaction grammar reports into changes on an IOTrans. The grammar
 * is built over a single builder, and both live as long as the program and are shared by all
 * callers. Each setter casts its Object* to IOTrans without a check, so it must be given an object
 * that newTransaction made. Numbers go straight into the settings, while expressions and texts
 * pass through IOTrans methods that take care of ownership.
 */
#include "textio/iotransbuilder.h"

#include "expr/exprnode.h"
#include "expr/transactiongrammar.h"
#include "runtime/owned.h"
#include "textio/iotrans.h"

namespace qel {

namespace {

class IOTransBuilder : public TransactionBuilder {
public:
    // An interface operation has no IOTrans form and gets null; every other kind gets the same
    // class and is told apart by its mode setting.
    Object* newTransaction(Kind kind) override { return kind == Kind::Interface ? nullptr : IOTrans::new_(); }

    void setInt(Object* transaction, TransInt setting, int value) override {
        auto* t = static_cast<IOTrans*>(transaction);
        // A command goes through the method because that also sets the mode to IO_EXECUTE; a new
        // transaction would otherwise stay a WRITE.
        if (setting == TransInt::Command) {
            t->command(static_cast<std::int16_t>(value));
            return;
        }
        // A setting without a field is ignored, and the value is narrowed to 16 bits.
        if (std::int16_t* field = fieldOf(t->settings(), setting)) *field = static_cast<std::int16_t>(value);
    }

    void setExpr(Object* transaction, TransExpr setting, ExprNode* tree) override {
        // Owns the tree until one of the calls below takes it over. Counts have their own calls
        // because a splat must be split off into readToEnd; the other settings store the tree as
        // it is.
        Owned<ExprNode> taken(tree);
        auto* t = static_cast<IOTrans*>(transaction);
        switch (setting) {
        case TransExpr::CountValue: t->countValue(taken.release()); return;
        case TransExpr::OldCountValue: t->oldCountValue(taken.release()); return;
        default: t->exprTree(slotOf(setting), taken.release()); return;
        }
    }

    void setText(Object* transaction, TransText setting, const char* text) override {
        // A null text removes the setting, as IOTrans::text does.
        static_cast<IOTrans*>(transaction)->text(setting, text);
    }
    void setBogus(Object* transaction) override { static_cast<IOTrans*>(transaction)->bogus(1); }
    void setDisabled(Object* transaction) override { static_cast<IOTrans*>(transaction)->enabled(0); }

private:
    // The pointer leads into s and is good as long as s is. readToEnd has no case because it is
    // worked out from the dimension list, and Command has none because setInt deals with it
    // earlier.
    static std::int16_t* fieldOf(IOTransSettings& s, TransInt setting) {
        switch (setting) {
        case TransInt::Mode: return &s.mode;
        case TransInt::Format: return &s.format;
        case TransInt::Encoding: return &s.encoding;
        case TransInt::Eol: return &s.eol;
        case TransInt::IsArray: return &s.isArray;
        case TransInt::EndFlag: return &s.endFlag;
        case TransInt::Increment: return &s.increment;
        case TransInt::AddressType: return &s.addressType;
        case TransInt::AsQStr: return &s.asQStr;
        case TransInt::DigitsGiven: return &s.digitsGiven;
        case TransInt::WidthGiven: return &s.widthGiven;
        case TransInt::Justify: return &s.justify;
        case TransInt::Notation: return &s.notation;
        case TransInt::SignMode: return &s.signMode;
        case TransInt::PrefixMode: return &s.prefixMode;
        case TransInt::AngleUnits: return &s.angleUnits;
        case TransInt::TimeStampKind: return &s.timeStampKind;
        case TransInt::DateFormat: return &s.dateFormat;
        case TransInt::TimeFormat: return &s.timeFormat;
        case TransInt::HourFormat: return &s.hourFormat;
        case TransInt::TokenMode: return &s.tokenMode;
        case TransInt::StatusKind: return &s.statusKind;
        case TransInt::ControlKind: return &s.controlKind;
        case TransInt::StateHasCommand: return &s.stateHasCommand;
        case TransInt::SpollCondition: return &s.spollCondition;
        case TransInt::WaitCondition: return &s.waitCondition;
        default: return nullptr;  // settings of interface operations
        }
    }

    // ArrayExpr has no case, since dimensions arrive as count values. A setting not listed goes to
    // the main expression list, so a new TransExpr needs its own case here.
    static IOTrans::ExprSlot slotOf(TransExpr setting) {
        switch (setting) {
        case TransExpr::ItemExpr: return IOTrans::ItemExpr;
        case TransExpr::AddressExpr: return IOTrans::AddressExpr;
        case TransExpr::DigitsExpr: return IOTrans::DigitsExpr;
        case TransExpr::WidthExpr: return IOTrans::WidthExpr;
        case TransExpr::CharCountExpr: return IOTrans::CharCountExpr;
        case TransExpr::CoordFieldsExpr: return IOTrans::CoordFieldsExpr;
        case TransExpr::CaseListExpr: return IOTrans::CaseListExpr;
        case TransExpr::IntervalExpr: return IOTrans::IntervalExpr;
        case TransExpr::MaskExpr: return IOTrans::MaskExpr;
        case TransExpr::EqualExpr: return IOTrans::EqualExpr;
        case TransExpr::CommandExpr: return IOTrans::CommandExpr;
        default: return IOTrans::ExprList;
        }
    }
};

// Must stay above the grammar, whose constructor takes it: objects in one source file are
// initialized in the order they are defined.
IOTransBuilder builder;
TransactionGrammar grammar(builder);

}  // namespace

// Points to the shared object above, so the caller must not delete it.
TransactionFactory* transactionGrammar() { return &grammar; }
TransactionBuilder& ioTransBuilder() { return builder; }

}  // namespace qel
