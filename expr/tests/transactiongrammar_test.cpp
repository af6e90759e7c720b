/*
 * Checks how transaction lines such as WRITE, READ, WAIT, EXECUTE and SEND are turned into
 * settings. The grammar parses a line and calls a TransactionBuilder for the objects and settings
 * it finds; Recorder is that builder here and appends what it is told to a log. read() parses one
 * line and returns the log, or the message if the parse failed. Expected strings are put together
 * with i(), e() and t() in Recorder's own format, so the order of the calls is checked as well as
 * their values. The grammar must be installed as factory before a line is parsed.
 */
#include "expr/transactiongrammar.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/exprnode.h"
#include "expr/tests/parsecase.h"

namespace qel {
namespace {

// Records every setting as text: "new:IO Mode=1 ExprList(a+1, b) DeviceName'dev' ...".
class Recorder : public TransactionBuilder {
public:
    // Null for Execute makes the grammar refuse the line. The settings below ignore their object,
    // so the log shows when an object was made but not which one a later setting went to.
    Object* newTransaction(Kind kind) override {
        if (kind == Kind::Execute && !executeClass) return nullptr;
        log += std::string("new:") + (kind == Kind::IO ? "IO" : kind == Kind::Interface ? "Intf" : "Exec");
        return Object::new_();
    }
    void setInt(Object*, TransInt s, int v) override { log += " i" + std::to_string(static_cast<int>(s)) + "=" + std::to_string(v); }
    // The builder owns the tree it is given, so it frees it once it is printed. A null tree is
    // logged as empty brackets.
    void setExpr(Object*, TransExpr s, ExprNode* tree) override {
        log += " e" + std::to_string(static_cast<int>(s)) + "(" + (tree ? tree->text() : "") + ")";
        if (tree) tree->free();
    }
    void setText(Object*, TransText s, const char* text) override {
        log += " t" + std::to_string(static_cast<int>(s)) + "'" + text + "'";
    }
    // Expected for a line marked /ERR/, and for READ x, y and WRITE BINARY a, which lack a format
    // or encoding word but still parse.
    void setBogus(Object*) override { log += " bogus"; }
    void setDisabled(Object*) override { log += " disabled"; }

    std::string log;
    // Set to false, it makes the recorder act as a builder without an Execute class.
    bool executeClass = true;
};

// These three must write exactly what setInt, setExpr and setText append, leading blank included,
// or the comparisons fail although the settings are right.
std::string i(TransInt s, int v) { return " i" + std::to_string(static_cast<int>(s)) + "=" + std::to_string(v); }
std::string e(TransExpr s, const char* text) { return " e" + std::to_string(static_cast<int>(s)) + "(" + text + ")"; }
std::string t(TransText s, const char* text) { return " t" + std::to_string(static_cast<int>(s)) + "'" + text + "'"; }

class TransactionGrammarTest : public ::testing::Test {
protected:
    // The factory is given a pointer into the fixture, so TearDown takes it back before the
    // fixture is destroyed.
    void SetUp() override { setTransactionFactory(&grammar); }
    void TearDown() override { setTransactionFactory(nullptr); }

    std::string read(const char* line) {
        // The log grows with each call, so it has to be empty before the next line is read.
        recorder.log.clear();
        // The first flag has the text read as a transaction line; the second would allow
        // assignment.
        ParseOutcome out = parseWith({COMPAT_50, true, false}, line);
        if (out.tree) out.tree->free();
        // A refused line may have logged settings before it failed; the message is returned in
        // their place.
        return out.code ? out.message : recorder.log;
    }

    Recorder recorder;
    // grammar is built on recorder, so recorder is declared first: members are constructed in this
    // order and destroyed in reverse.
    TransactionGrammar grammar{recorder};
};

using I = TransInt;
using E = TransExpr;
using T = TransText;

TEST_F(TransactionGrammarTest, Lines) {
    // Settings are logged as they are met, so a default can come before the value that replaces
    // it: a WRITE starts with Eol 0, and a closing EOL logs Eol 1. In the same way "dev":7 logs
    // AddressType 1 with the device name and then 2 with the address. A READ has no Eol default.
    const std::string writeHead = "new:IO" + i(I::Mode, 1) + i(I::Encoding, 0) + i(I::Eol, 0);
    const std::string readHead = "new:IO" + i(I::Mode, 0) + i(I::Encoding, 0);
    // EXECUTE TRIGGER ECL: 3 OFF logs Command 10 twice, because an Execute object has been made
    // and set before the trigger line calls for an Interface object. In SEND, DATA with a list
    // logs kind 4 and the list, while a bare DATA logs kind 2.
    const struct {
        const char* line;
        std::string settings;
    } cases[] = {
        {"WRITE TEXT a+1, b", writeHead + i(I::Format, 0) + e(E::ExprList, "a+1, b")},
        {"/ERR/ WRITE \"dev\":7 ITEM:k TEXT x REAL FIX:4 SIGN:\"+/-\" FW:10 LJ EOL",
         writeHead + t(T::DeviceName, "dev") + i(I::AddressType, 1) + i(I::AddressType, 2) + e(E::AddressExpr, "7") +
             e(E::ItemExpr, "k") + i(I::Format, 0) + e(E::ExprList, "x") + i(I::Encoding, 20) + i(I::Notation, 1) +
             i(I::DigitsGiven, 0) + i(I::DigitsGiven, 1) + e(E::DigitsExpr, "4") + i(I::SignMode, 2) +
             i(I::WidthGiven, 1) + e(E::WidthExpr, "10") + i(I::Justify, 1) + i(I::Eol, 1) + " bogus"},
        {"WRITE TEXT d DATE:DMY TIME:HM:H24",
         writeHead + i(I::Format, 0) + e(E::ExprList, "d") + i(I::Encoding, 40) + i(I::DateFormat, 3) +
             i(I::TimeFormat, 14) + i(I::HourFormat, 2) + i(I::TimeStampKind, 0)},
        {"WRITE TEXT n HEX PREFIX:\"0x\"",
         writeHead + i(I::Format, 0) + e(E::ExprList, "n") + i(I::Encoding, 13) + i(I::PrefixMode, 1) +
             i(I::PrefixMode, 2) + t(T::PrefixText, "0x")},
        {"WRITE BINARY a", writeHead + i(I::Format, 3) + i(I::Encoding, 0) + e(E::ExprList, "a") + i(I::Encoding, 20) + " bogus"},
        {"WRITE BINBLOCK a PCX:DEG ARRAY:10",
         writeHead + i(I::Format, 4) + i(I::Encoding, 0) + e(E::ExprList, "a") + i(I::Encoding, 23) +
             i(I::AngleUnits, 2) + i(I::IsArray, 1) + e(E::CountValue, "10")},
        {"WRITE CASE k OF \"a\", \"b\"", writeHead + i(I::Format, 2) + e(E::ExprList, "k") + e(E::CaseListExpr, "\"a\", \"b\"")},
        {"WRITE REG:\"r1\" v INCR", writeHead + i(I::Format, 6) + t(T::WriteRegName, "r1") + e(E::ExprList, "v") + i(I::Increment, 1)},
        {"/NOP/ WRITE STATE \"*RST\"", writeHead + i(I::Format, 10) + i(I::StateHasCommand, 1) + t(T::StateCommand, "*RST") + " disabled"},
        {"WRITE IOCONTROL DTR 1", writeHead + i(I::Format, 12) + i(I::ControlKind, 3) + e(E::ExprList, "1")},
        {"READ x, y", readHead + i(I::Format, 0) + i(I::IsArray, 1) + e(E::ExprList, "x, y") + i(I::Encoding, 20) + " bogus"},
        {"READ TEXT x TOKEN EXCLUDE:\",\" ARRAY:*, 3",
         readHead + i(I::Format, 0) + i(I::IsArray, 1) + e(E::ExprList, "x") + i(I::Encoding, 4) + i(I::WidthGiven, 0) +
             i(I::TokenMode, 3) + t(T::TokenChars, ",") + i(I::IsArray, 1) + e(E::CountValue, "*, 3")},
        {"READ TEXT s QSTR MAXFW:20", readHead + i(I::Format, 0) + i(I::IsArray, 1) + e(E::ExprList, "s") +
                                          i(I::Encoding, 3) + i(I::AsQStr, 1) + i(I::WidthGiven, 1) + e(E::WidthExpr, "20")},
        {"READ BINBLOCK w REAL64 ARRAY:* NOEND",
         readHead + i(I::Format, 4) + i(I::IsArray, 1) + e(E::ExprList, "w") + i(I::Encoding, 20) + e(E::CountValue, "*") +
             i(I::IsArray, 1) + e(E::CountValue, "*") + i(I::EndFlag, 0)},
        {"READ BINARY c COORD:3 COUNT:1", readHead + i(I::Format, 3) + i(I::IsArray, 1) + e(E::ExprList, "c") +
                                             i(I::Encoding, 21) + e(E::CoordFieldsExpr, "3") + i(I::IsArray, 1) + e(E::OldCountValue, "1")},
        {"READ IOSTATUS DATAREADY r", readHead + i(I::Format, 11) + i(I::StatusKind, 1) + e(E::ExprList, "r")},
        {"WAIT INTERVAL:0.5", "new:IO" + i(I::Mode, 4) + i(I::Format, 0) + e(E::IntervalExpr, "0.5")},
        {"WAIT SPOLL:64 SET", "new:IO" + i(I::Mode, 4) + i(I::Format, 1) + e(E::MaskExpr, "64") + i(I::SpollCondition, 1)},
        {"WAIT dev MEM:\"m\" MASK:#hF EQUAL:3",
         "new:IO" + i(I::Mode, 4) + t(T::DeviceName, "dev") + i(I::AddressType, 1) + i(I::Format, 3) +
             t(T::ReadMemName, "m") + e(E::MaskExpr, "#hF") + i(I::WaitCondition, 15) + e(E::EqualExpr, "3")},
        {"EXECUTE LOCK DEVICE", "new:Exec" + i(I::Command, 18)},
        {"EXECUTE \"scope\" CMND:\"x\"", "new:Exec" + t(T::DeviceName, "scope") + i(I::AddressType, 1) + i(I::Command, 16) +
                                               e(E::CommandExpr, "\"x\"")},
        {"EXECUTE PASS_CONTROL 5", "new:Exec" + i(I::OperationKind, 2) + i(I::Command, 20) + e(E::ExprList, "5")},
        {"EXECUTE TTL:1, 2 PULSE", "new:Execnew:Intf" + i(I::OperationKind, 2) + i(I::Command, 10) + i(I::TriggerLine, 60) +
                                       i(I::TriggerAction, 2) + e(E::ExprList, "1, 2")},
        {"EXECUTE TRIGGER ECL: 3 OFF", "new:Exec" + i(I::Command, 10) + "new:Intf" + i(I::OperationKind, 2) +
                                           i(I::Command, 10) + i(I::TriggerLine, 61) + i(I::TriggerAction, 4) +
                                           e(E::ExprList, "3")},
        {"EXECUTE TRIGGER ALL ON", "new:Exec" + i(I::Command, 10) + "new:Intf" + i(I::OperationKind, 2) +
                                       i(I::Command, 10) + i(I::TriggerLine, 63) + i(I::TriggerAction, 3)},
        {"SEND UNL MSG SDC DATA a, b EOI",
         "new:Intf" + i(I::OperationKind, 3) + i(I::BusMessageKind, 13) + i(I::MessageCode, 21) + i(I::BusMessageKind, 4) +
             e(E::ExprList, "a, b") + i(I::BusMessageKind, 3)},
        {"SEND DATA", "new:Intf" + i(I::OperationKind, 3) + i(I::BusMessageKind, 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.line), c.settings) << c.line;
}

TEST_F(TransactionGrammarTest, RefusedLines) {
    // In the syntax errors the column is that of the last character of the word that was refused.
    // In READ TEXT x+1 the + is column 12, as a READ takes variables and not sums. NOEND ends in
    // column 22; after BINBLOCK the same word is accepted.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"WRITE TEXT x INT SIGN:\"?\"", "Unknown parameter: SIGN:?"},
        {"WAIT SPOLL:64 RESET", "Unknown parameter: WAIT SPOLL:64 ??"},
        {"WAIT REG:\"r\" MASK:1 LOCK", "Unknown parameter: WAIT REG:"},
        {"READ TEXT x+1", "Invalid expression: Syntax error on or before line 1, col 12"},
        {"WRITE x", "Invalid expression: Syntax error on or before line 1, col 7"},
        {"READ TEXT x REAL NOEND", "Invalid expression: Syntax error on or before line 1, col 22"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.line), c.message) << c.line;
    recorder.executeClass = false;
    // The parse ends at EXECUTE itself, whose last letter is column 7, so CLEAR plays no part in
    // the error.
    EXPECT_EQ(read("EXECUTE CLEAR"), "Invalid expression: Syntax error on or before line 1, col 7");
}

}  // namespace
}  // namespace qel
