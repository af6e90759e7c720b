/*
 * Checks a transaction object without running it: its starting state, the dimensions and
 * expressions it keeps, its copying and reparsing, and its exchange with the editor's TransBuffer.
 * The fixture gives each test a new transaction, which the tests change through settings(),
 * exprText() and text(). In the editor tests unloadTransBuffer carries data from a buffer into a
 * transaction and loadTransBuffer carries it back, while initTransBuffer fills a buffer with
 * defaults that depend on the lists it offers. The lists therefore have to be chosen before the
 * buffer is initialised. Loading can also change the transaction itself, so it is not a plain
 * read.
 */
#include "textio/iotrans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {
namespace {

// A missing expression gives "<nil>" and an empty one gives "", so an expectation can tell the two
// apart.
std::string textOf(const SymbolicExpr* e) { return e ? e->textAt(0) : "<nil>"; }

// A dimension list as the transaction parser hands it over: "*" stands for the splat.
ExprNode* dimensions(const std::vector<const char*>& items) {
    // The items form a chain under the sequence node: the first becomes its child and each later
    // one the sibling of the item before it. {"*", "5"} gives a splat node followed by the node
    // for 5.
    ExprNode* list = ExprNode::new_()->op(ExprOp::OP_SEQUENCE);
    ExprNode* last = nullptr;
    for (const char* item : items) {
        // The cast is unchecked, so an item other than "*" has to be text that parses to an
        // ExprNode.
        ExprNode* node = std::string(item) == "*" ? ExprNode::new_()->op(ExprOp::ARRAY_SPLAT)
                                                  : static_cast<ExprNode*>(SymbolicExpr::parseIsIO(item, true));
        // last is null only for the first item, the one that hangs from the list itself.
        if (last) last->sibling(node);
        else list->child(node);
        last = node;
    }
    return list;
}

// Owns the transaction under test: it is created with the fixture and freed in TearDown, so a test
// must not free t. Transactions a test gets from copy() or new_() are its own to free.
class IOTransTest : public ::testing::Test {
protected:
    void TearDown() override { t->free(); }
    IOTrans* t = IOTrans::new_();
};

TEST_F(IOTransTest, ANewTransactionWritesTextWithEndOfLine) {
    EXPECT_EQ(t->mode(), IO_WRITE);
    EXPECT_EQ(t->transactionFormat(), FORMAT_TEXT);
    EXPECT_EQ(t->transactionEncoding(), ENCODING_DEFAULT);
    EXPECT_TRUE(t->isEnabled());
    EXPECT_FALSE(t->isBogus());
    EXPECT_EQ(t->addressType(), 1);
    EXPECT_EQ(t->settings().eol, 1);
    EXPECT_EQ(t->settings().endFlag, 1);
    ASSERT_NE(t->expr(IOTrans::ExprList), nullptr);
    // The list slot holds an expression with empty text, which differs from the null of the other
    // slots checked here.
    EXPECT_EQ(textOf(t->expr(IOTrans::ExprList)), "");
    // ExprList serves as the upper bound, so the check covers the slots numbered below it.
    for (int slot = 0; slot < IOTrans::ExprList; ++slot)
        EXPECT_EQ(t->expr(static_cast<IOTrans::ExprSlot>(slot)), nullptr) << slot;
    EXPECT_EQ(t->deviceName(), nullptr);
}

TEST_F(IOTransTest, ACommandMakesAnExecuteTransaction) {
    // Starting from READ shows that the EXECUTE found afterwards was set by command() and was not
    // there before.
    t->settings().mode = IO_READ;
    t->command(COMMAND_CMND);
    EXPECT_EQ(t->mode(), IO_EXECUTE);
    EXPECT_EQ(t->command(), COMMAND_CMND);
}

// Both setters look at the low byte alone: 0x100 and 0x200 are nonzero but have a low byte of 0
// and so count as off, while 0x101 has 1 there. The value 2 shows that bogus accepts a nonzero
// byte other than 1.
TEST_F(IOTransTest, FlagsTakeTheLowByte) {
    t->enabled(0x100);
    EXPECT_FALSE(t->isEnabled());
    t->enabled(0x101);
    EXPECT_TRUE(t->isEnabled());
    t->bogus(0x200);
    EXPECT_FALSE(t->isBogus());
    t->bogus(2);
    EXPECT_TRUE(t->isBogus());
}

TEST_F(IOTransTest, DimensionLists) {
    struct Case {
        std::vector<const char*> items;
        bool oneIsScalar;
        const char* arrayExpr;  // <nil> when none is kept
        int readToEnd, numDims;
    };
    // A leading "*" sets readToEnd and counts as a dimension, but is left out of the kept
    // expression: {"*", "2", "3"} keeps "2, 3" and counts 3. A lone "*" keeps no expression and
    // counts 1. With oneIsScalar a single "1" means no array at all, so nothing is kept and the
    // count is 0, while a single "2" stays a one-dimensional array.
    const Case cases[] = {
        {{"1"}, true, "<nil>", 0, 0},
        {{"1"}, false, "1", 0, 1},
        {{"*"}, false, "<nil>", 1, 1},
        {{"*", "5"}, false, "5", 1, 2},
        {{"*", "2", "3"}, true, "2, 3", 1, 3},
        {{"4", "n+1"}, false, "4, n+1", 0, 2},
        {{"2"}, true, "2", 0, 1},
    };
    for (const Case& c : cases) {
        std::string label = c.oneIsScalar ? "scalar-one" : "array";
        for (const char* item : c.items) label += std::string(" ") + item;
        t->settings().isArray = 1;
        // One transaction serves all the cases, so readToEnd is preset to the opposite of the
        // expected value. The call has to write it in both directions; a value left from the case
        // before cannot pass.
        t->settings().readToEnd = 1 - c.readToEnd;
        t->countValueOneIsScalar(dimensions(c.items), c.oneIsScalar);
        EXPECT_EQ(textOf(t->expr(IOTrans::ArrayExpr)), c.arrayExpr) << label;
        EXPECT_EQ(t->settings().readToEnd, c.readToEnd) << label;
        EXPECT_EQ(t->numDimsInReadEntry(), c.numDims) << label;
        // isArray falls to 0 just in the case that ends with no dimensions, although it was preset
        // to 1.
        EXPECT_EQ(t->settings().isArray, c.numDims == 0 ? 0 : 1) << label;
    }
}

// A bare expression that is not wrapped in a sequence counts as one dimension.
TEST_F(IOTransTest, ASingleDimensionExpressionCountsOne) {
    t->countValue(static_cast<ExprNode*>(SymbolicExpr::parseIsIO("n", true)));
    EXPECT_EQ(textOf(t->expr(IOTrans::ArrayExpr)), "n");
    EXPECT_EQ(t->numDimsInReadEntry(), 1);
    // Null removes the expression kept by the call before and brings the count back to 0.
    t->countValue(nullptr);
    EXPECT_EQ(t->expr(IOTrans::ArrayExpr), nullptr);
    EXPECT_EQ(t->numDimsInReadEntry(), 0);
}

// The lookup ignores case in both directions: the list "x, Y" matches "X" and "y". In WRITE mode
// the same list gives false even for a name it contains.
TEST_F(IOTransTest, OnlyAReadReferencesTheVariablesItNames) {
    t->exprText(IOTrans::ExprList, "x, Y");
    t->settings().mode = IO_WRITE;
    EXPECT_FALSE(t->referencesVariable("x"));
    t->settings().mode = IO_READ;
    EXPECT_TRUE(t->referencesVariable("X"));
    EXPECT_TRUE(t->referencesVariable("y"));
    EXPECT_FALSE(t->referencesVariable("z"));
}

// The arguments are null because the refusal, error 995, comes without a device.
TEST_F(IOTransTest, DeviceOperationsAreNotRecognised) {
    EXPECT_EQ(raisedCode([&] { t->spoll(); }), 995);
    EXPECT_EQ(raisedCode([&] { t->downloadStateFromNumBytes(nullptr, 4); }), 995);
    EXPECT_EQ(raisedCode([&] { t->downloadStateFromNumBytesCmnd(nullptr, 4, "LRN"); }), 995);
}

// The original is changed after the copy is taken. If the two shared an expression or a text, the
// twin would show "b", "dmm" or a null prefix instead of the earlier values.
TEST_F(IOTransTest, ACopyOwnsItsOwnExpressionsAndTexts) {
    t->exprText(IOTrans::ExprList, "a+1");
    t->exprText(IOTrans::WidthExpr, "10");
    t->text(TransText::DeviceName, "scope");
    t->text(TransText::PrefixText, "#H");
    t->settings().encoding = ENCODING_HEX;
    auto* twin = static_cast<IOTrans*>(t->copy());
    t->exprText(IOTrans::ExprList, "b");
    // Null clears the text in the original, which must not take the twin's "#H" with it.
    t->text(TransText::PrefixText, nullptr);
    t->text(TransText::DeviceName, "dmm");
    EXPECT_EQ(textOf(twin->expr(IOTrans::ExprList)), "a+1");
    EXPECT_EQ(textOf(twin->expr(IOTrans::WidthExpr)), "10");
    EXPECT_STREQ(twin->text(TransText::PrefixText), "#H");
    EXPECT_STREQ(twin->deviceName(), "scope");
    EXPECT_EQ(twin->transactionEncoding(), ENCODING_HEX);
    // The fixture frees only t, so the copy is freed here.
    twin->free();
}

// The spaces in "a +   1" vanish because the expression is parsed again and printed as "a+1". The
// encoding is not part of that text and has to survive the rebuild.
TEST_F(IOTransTest, ReparseKeepsTheSettings) {
    t->exprText(IOTrans::ExprList, "a +   1");
    t->settings().encoding = ENCODING_REAL;
    t->reparse();
    EXPECT_EQ(textOf(t->expr(IOTrans::ExprList)), "a+1");
    EXPECT_EQ(t->transactionEncoding(), ENCODING_REAL);
}

// The editor exchange.

TransBuffer offeringEverything() {
    // Sets only what each list offers and leaves the codes alone, so initTransBuffer or
    // loadTransBuffer still has to choose them. A test that needs a narrower choice replaces a
    // list before it makes that call.
    TransBuffer b;
    b.mode.list = TransListId::AllActions;
    b.command.list = TransListId::SerialCommands;
    b.ioStatus.list = TransListId::GpioStatus;
    b.ioControl.list = TransListId::GpioControl;
    b.writeFormat.list = TransListId::StreamWrites;
    b.readFormat.list = TransListId::StreamReads;
    b.writeReg.offered = b.readReg.offered = {"ctrl", "status"};
    return b;
}

TEST_F(IOTransTest, EditorDefaultsFollowWhatTheListsOffer) {
    // The session is shared by the whole process. The unit is set to 2 only around the call and
    // then to 1, so the 2 expected in the buffer must have been taken during initialisation.
    runSession().angleUnit = 2;
    TransBuffer b = offeringEverything();
    t->initTransBuffer(b);
    runSession().angleUnit = 1;
    EXPECT_EQ(b.mode.code, IO_WRITE);
    EXPECT_EQ(b.main, "a");
    EXPECT_EQ(b.writeFormat.code, FORMAT_TEXT);
    EXPECT_EQ(b.writeTextEncoding, ENCODING_REAL);
    EXPECT_EQ(b.angleUnits, 2);
    // The editor holds texts as quoted literals, so the quotes are part of the value.
    EXPECT_EQ(b.tokenChars, "\"123xyz ,*...\"");
    EXPECT_EQ(b.caseList, "\"F1\",\"F2\",\"F3\"");
    EXPECT_EQ(b.waitCondition, WAIT_EQUAL);
    EXPECT_EQ(b.hourFormat, HOUR_24);

    // The defaults move with the lists: with reading and waiting on offer the mode becomes READ,
    // and the main text becomes "x" instead of the "a" used for writing.
    TransBuffer readOnly;
    readOnly.mode.list = TransListId::ReadAndWait;
    readOnly.writeFormat.list = TransListId::BinaryControlWrites;
    // Set before the call, to show that a command code already in the buffer can outlast
    // initialisation.
    readOnly.command.code = COMMAND_CLEAR;
    t->initTransBuffer(readOnly);
    EXPECT_EQ(readOnly.mode.code, IO_READ);
    EXPECT_EQ(readOnly.main, "x");
    EXPECT_EQ(readOnly.readFormat.code, FORMAT_BINARY);
    EXPECT_EQ(readOnly.command.code, COMMAND_CLEAR);  // RESET is not offered
}

TEST_F(IOTransTest, AnEmptyMainTextIsStoredAsUnknown) {
    TransBuffer b = offeringEverything();
    t->initTransBuffer(b);
    // Clearing comes after initialisation, which would otherwise fill in the default "a".
    b.main.clear();
    t->unloadTransBuffer(b);
    EXPECT_EQ(textOf(t->expr(IOTrans::ExprList)), "unknown");
}

// Each edit is unloaded into a new transaction, loaded into a fresh editor and unloaded
// again: both transactions and both editors must agree.
TEST_F(IOTransTest, EditorSettingsRoundTrip) {
    // edit is a plain function pointer, so the lambdas in the table cannot capture anything. Each
    // one works on a buffer that already holds the defaults and sets only the fields its case is
    // about.
    struct Case {
        const char* label;
        void (*edit)(TransBuffer&);
    };
    const Case cases[] = {
        {"write real",
         [](TransBuffer& b) {
             b.writeTextEncoding = ENCODING_REAL;
             b.sign = SIGN_PLUS;
             b.notation = NOTATION_SCIENTIFIC;
             b.digits = "3";
             b.widthFlag = true;
             b.width = "12";
             b.justify = JUSTIFY_LEFT;
             b.arrayFlag = true;
             b.array = "10";
             b.eolFlag = false;
             b.main = "a, b*2";
         }},
        {"write hex with prefix",
         [](TransBuffer& b) {
             b.writeTextEncoding = ENCODING_HEX;
             b.prefixMode = PREFIX_TEXT;
             // The buffer holds the characters "#H\"" with their outer quotes, which stand for the
             // stored text #H". The inner quote must be unescaped on the way in and escaped again
             // on the way out.
             b.prefix = "\"#H\\\"\"";
             b.digitsFlag = true;
             b.digits = "4";
         }},
        {"write time",
         [](TransBuffer& b) {
             b.writeTextEncoding = ENCODING_TIMESTAMP;
             b.writeTimeStamp = STAMP_TIME;
             b.timeFormat = TIME_HM;
             b.hourFormat = HOUR_12;
         }},
        {"write pcx binblock",
         [](TransBuffer& b) {
             b.writeFormat.code = FORMAT_BINBLOCK;
             b.writeBinBlockEncoding = ENCODING_PCX;
             b.angleUnits = ANGLE_GRAD;
         }},
        {"write register",
         [](TransBuffer& b) {
             b.writeFormat.code = FORMAT_REG;
             b.writeReg.name = "ctrl";
             b.increment = 1;
         }},
        {"read token",
         [](TransBuffer& b) {
             b.mode.code = IO_READ;
             b.readTextEncoding = ENCODING_TOKEN;
             b.tokenMode = TOKEN_EXCLUDE;
             b.tokenChars = "\",;\"";
             b.main = "x";
         }},
        {"read qstr to end",
         [](TransBuffer& b) {
             b.mode.code = IO_READ;
             b.readTextEncoding = ENCODING_QSTR;
             // Reading to the end and a further dimension are set together, so neither may
             // displace the other on the round trip.
             b.readToEnd = true;
             b.array = "4";
             b.main = "s";
         }},
        {"read binblock noend",
         [](TransBuffer& b) {
             b.mode.code = IO_READ;
             b.readFormat.code = FORMAT_BINBLOCK;
             b.readBinBlockEncoding = ENCODING_COORD;
             b.coordFields = "3";
             // A new transaction has this flag on, so only the off state shows that it is carried
             // over.
             b.endFlag = false;
             b.main = "c";
         }},
        {"wait register equal",
         [](TransBuffer& b) {
             b.mode.code = IO_WAIT;
             b.waitKind.code = WAIT_REG;
             b.mask = "0x80";
             // The wait condition needs no edit, because initialisation already chose WAIT_EQUAL.
             b.equal = "0x10";
             b.readReg.name = "status";
         }},
        {"write case",
         [](TransBuffer& b) {
             b.writeFormat.code = FORMAT_CASE;
             // The default case list has no space after its commas and would come back spelled
             // differently from what was entered.
             b.caseList = "\"off\", \"on\"";  // as the parsed list prints
         }},
        {"write state with its command",
         [](TransBuffer& b) {
             b.writeFormat.code = FORMAT_STATE;
             b.stateCommandFlag = true;
             // Like the prefix above, this literal has quotes inside it: the stored command is
             // SYST:SET "x".
             b.stateCommand = "\"SYST:SET \\\"x\\\"\"";
         }},
        {"write container with digits",
         [](TransBuffer& b) {
             b.writeFormat.code = FORMAT_CONTAINER;
             b.containerEncoding = ENCODING_SPEC;
             b.digitsFlag = true;
             b.digits = "9";
         }},
        {"write control line",
         [](TransBuffer& b) {
             b.writeFormat.code = FORMAT_IOCONTROL;
             b.ioControl.code = CONTROL_PCTL;
         }},
        {"read status",
         [](TransBuffer& b) {
             b.mode.code = IO_READ;
             b.readFormat.code = FORMAT_IOSTATUS;
             b.ioStatus.code = STATUS_DATAREADY;
             b.main = "ready";
         }},
        {"wait spoll clear",
         [](TransBuffer& b) {
             b.mode.code = IO_WAIT;
             b.waitKind.code = WAIT_SPOLL;
             b.mask = "64";
             // Clearing is chosen explicitly so that the condition compared afterwards comes from
             // this edit.
             b.spollCondition = WAIT_CLEAR;
         }},
        {"wait interval",
         [](TransBuffer& b) {
             b.mode.code = IO_WAIT;
             b.waitKind.code = WAIT_INTERVAL;
             b.interval = "0.5";
         }},
        {"execute command",
         [](TransBuffer& b) {
             b.mode.code = IO_EXECUTE;
             b.command.code = COMMAND_CMND;
             b.cmnd = "\"*RST\"";
         }},
    };
    for (const Case& c : cases) {
        TransBuffer edited = offeringEverything();
        // Here t only supplies the defaults; the edited values go into first and second.
        t->initTransBuffer(edited);
        c.edit(edited);
        IOTrans* first = IOTrans::new_();
        first->unloadTransBuffer(edited);
        // This buffer is not initialised, so loadTransBuffer has to supply the default for
        // whatever the transaction does not hold.
        TransBuffer shown = offeringEverything();
        first->loadTransBuffer(shown);
        IOTrans* second = IOTrans::new_();
        second->unloadTransBuffer(shown);

        EXPECT_EQ(shown.mode.code, edited.mode.code) << c.label;
        // WAIT and EXECUTE transactions do not carry the main text through, so their editor shows
        // the default "a".
        EXPECT_EQ(shown.main, edited.mode.code == IO_READ || edited.mode.code == IO_WRITE ? edited.main : "a")
            << c.label;
        EXPECT_EQ(shown.prefix, edited.prefix) << c.label;
        EXPECT_EQ(shown.tokenChars, edited.tokenChars) << c.label;
        EXPECT_EQ(shown.cmnd, edited.cmnd) << c.label;
        EXPECT_EQ(shown.writeReg.name, edited.writeReg.name) << c.label;
        EXPECT_EQ(shown.readReg.name, edited.readReg.name) << c.label;
        EXPECT_EQ(shown.endFlag, edited.endFlag) << c.label;
        EXPECT_EQ(shown.readToEnd, edited.readToEnd) << c.label;
        EXPECT_EQ(shown.array, edited.array) << c.label;
        EXPECT_EQ(shown.caseList, edited.caseList) << c.label;
        EXPECT_EQ(shown.stateCommand, edited.stateCommand) << c.label;
        EXPECT_EQ(shown.ioStatus.code, edited.ioStatus.code) << c.label;
        EXPECT_EQ(shown.ioControl.code, edited.ioControl.code) << c.label;
        EXPECT_EQ(shown.spollCondition, edited.spollCondition) << c.label;
        EXPECT_EQ(shown.interval, edited.interval) << c.label;
        EXPECT_EQ(shown.digitsFlag, edited.digitsFlag) << c.label;
        // Comparing the two transactions finds what loading loses. A field that unloading dropped
        // both times would still agree here, which is why the two buffers are compared as well.
        const IOTransSettings& a = first->settings();
        const IOTransSettings& z = second->settings();
        EXPECT_EQ(a.mode, z.mode) << c.label;
        EXPECT_EQ(a.format, z.format) << c.label;
        EXPECT_EQ(a.encoding, z.encoding) << c.label;
        EXPECT_EQ(a.signMode, z.signMode) << c.label;
        EXPECT_EQ(a.notation, z.notation) << c.label;
        EXPECT_EQ(a.digitsGiven, z.digitsGiven) << c.label;
        EXPECT_EQ(a.widthGiven, z.widthGiven) << c.label;
        EXPECT_EQ(a.justify, z.justify) << c.label;
        EXPECT_EQ(a.prefixMode, z.prefixMode) << c.label;
        EXPECT_EQ(a.angleUnits, z.angleUnits) << c.label;
        EXPECT_EQ(a.isArray, z.isArray) << c.label;
        EXPECT_EQ(a.eol, z.eol) << c.label;
        EXPECT_EQ(a.readToEnd, z.readToEnd) << c.label;
        EXPECT_EQ(a.endFlag, z.endFlag) << c.label;
        EXPECT_EQ(a.timeStampKind, z.timeStampKind) << c.label;
        EXPECT_EQ(a.timeFormat, z.timeFormat) << c.label;
        EXPECT_EQ(a.hourFormat, z.hourFormat) << c.label;
        EXPECT_EQ(a.tokenMode, z.tokenMode) << c.label;
        EXPECT_EQ(a.waitCondition, z.waitCondition) << c.label;
        EXPECT_EQ(a.increment, z.increment) << c.label;
        EXPECT_EQ(a.command, z.command) << c.label;
        EXPECT_EQ(a.statusKind, z.statusKind) << c.label;
        EXPECT_EQ(a.controlKind, z.controlKind) << c.label;
        EXPECT_EQ(a.stateHasCommand, z.stateHasCommand) << c.label;
        EXPECT_EQ(a.spollCondition, z.spollCondition) << c.label;
        // Slots are compared by their text, and one that is null on both sides matches as "<nil>".
        for (int slot = 0; slot < IOTrans::numExprSlots; ++slot)
            EXPECT_EQ(textOf(first->expr(IOTrans::ExprSlot(slot))), textOf(second->expr(IOTrans::ExprSlot(slot))))
                << c.label << " slot " << slot;
        for (TransText text : {TransText::PrefixText, TransText::TokenChars, TransText::StateCommand,
                               TransText::WriteRegName, TransText::ReadRegName}) {
            const char* one = first->text(text);
            const char* two = second->text(text);
            // A text may be null, and a std::string must not be built from a null pointer. The
            // substitute also keeps an unset text distinct from an empty one.
            EXPECT_EQ(std::string(one ? one : "<nil>"), std::string(two ? two : "<nil>")) << c.label;
        }
        // The checks above are EXPECT and not ASSERT, so a failed one does not return early and
        // skip these calls.
        first->free();
        second->free();
    }
}

TEST_F(IOTransTest, TextSettingsArriveUnquoted) {
    TransBuffer b = offeringEverything();
    t->initTransBuffer(b);
    b.writeTextEncoding = ENCODING_OCT;
    b.prefixMode = PREFIX_TEXT;
    // The editor text spells the line end as a backslash and an n; the stored prefix has a real
    // newline. The percent sign passes through as an ordinary character.
    b.prefix = "\"%s\\n\"";
    t->unloadTransBuffer(b);
    EXPECT_STREQ(t->text(TransText::PrefixText), "%s\n");
}

TEST_F(IOTransTest, LoadingRefusesUnknownFormatsAndStampKinds) {
    TransBuffer b = offeringEverything();
    t->settings().format = 9;
    EXPECT_NE(raised([&] { t->loadTransBuffer(b); }).message.find("unknown I/O format"), std::string::npos);
    // The format has to be valid again, or the next load would stop at the format and never reach
    // the stamp kind.
    t->settings().format = FORMAT_TEXT;
    t->settings().encoding = ENCODING_TIMESTAMP;
    t->settings().timeStampKind = 5;
    EXPECT_NE(raised([&] { t->loadTransBuffer(b); }).message.find("unknown time stamp encoding"), std::string::npos);
    // Unloading takes its codes from the buffer, which was never initialised here, so each code on
    // the way to the stamp kind is set by hand.
    b.mode.code = IO_WRITE;
    b.writeFormat.code = FORMAT_TEXT;
    b.writeTextEncoding = ENCODING_TIMESTAMP;
    b.writeTimeStamp = 7;
    EXPECT_EQ(raisedCode([&] { t->unloadTransBuffer(b); }), 999);
}

TEST_F(IOTransTest, TargetEntries) {
    TransBuffer b = offeringEverything();
    b.target.offered = {"dvm", "other"};
    b.target.name = "dvm";
    t->loadTransBuffer(b);
    EXPECT_STREQ(t->deviceName(), "dvm");  // a transaction without a target takes the editor's

    // From here on the transaction has its own target "dvm", and it wins: the next load overwrites
    // the "other" put into the buffer.
    t->exprText(IOTrans::AddressExpr, "addr+1");
    t->settings().addressType = 2;
    b.target.name = "other";
    t->loadTransBuffer(b);
    EXPECT_EQ(b.target.name, "dvm");
    EXPECT_EQ(b.address, "addr+1");
    EXPECT_EQ(b.addressType, 2);

    // This buffer offers no targets, and loading it removes the device name from the transaction.
    TransBuffer noTarget = offeringEverything();
    t->loadTransBuffer(noTarget);
    EXPECT_EQ(t->deviceName(), nullptr);
}

TEST_F(IOTransTest, ItemIsKeptOnlyWhereTheModeListOffersIt) {
    TransBuffer b = offeringEverything();
    // The list is replaced before initialisation because it decides whether an item is kept.
    b.mode.list = TransListId::DdeActions;
    t->initTransBuffer(b);
    b.item = "topic";
    t->unloadTransBuffer(b);
    EXPECT_EQ(textOf(t->expr(IOTrans::ItemExpr)), "topic");
    TransBuffer plain = offeringEverything();
    // Loading into an editor whose mode list has no item drops the expression from the transaction
    // too.
    t->loadTransBuffer(plain);
    EXPECT_EQ(t->expr(IOTrans::ItemExpr), nullptr);
}

}  // namespace
}  // namespace qel
