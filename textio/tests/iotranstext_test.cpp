/*
 * Checks the translation between transaction lines and IOTrans objects in both directions. parse()
 * turns a line into a transaction and line() writes it out again. The round-trip test repeats this
 * over a table of line forms until text and settings must have settled. The other tests change the
 * settings or expressions directly, to see how the writer treats gaps, a default encoding and
 * codes for which it has no words.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr/symbolicexpr.h"
#include "expr/transactionfactory.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotrans.h"
#include "textio/textioinstall.h"
#include "textio/iotranscodes.h"

namespace qel {
namespace {

// Parsing a transaction line depends on the global factory, which is installed before each test
// and cleared after it.
class IOTransTextTest : public ::testing::Test {
protected:
    void SetUp() override { installTextio(); }
    void TearDown() override { setTransactionFactory(nullptr); }

    // A line that does not give a transaction records a failure and returns an empty Owned.
    // Callers have to test the result before using it.
    static Owned<IOTrans> parse(const std::string& line) {
        Object* parsed = SymbolicExpr::parseIsIO(line.c_str(), true);
        auto* t = dynamic_cast<IOTrans*>(parsed);
        EXPECT_NE(t, nullptr) << line;
        // The text may have parsed to some other object, which no Owned holds and which is
        // therefore freed here.
        if (!t && parsed) parsed->free();
        return Owned<IOTrans>(t);
    }
};

struct RoundTrip {
    const char* typed;
    const char* written;  // nil: the same as typed
};

// Every line form: read it, write it, read what was written and write that again. A
// typed line the writer normalises reads back into the settings of its written form.
TEST_F(IOTransTextTest, EveryLineFormReadsBackAsWritten) {
    // The second column shows what the writer normalises. A missing precision becomes FIX:unknown,
    // and a missing encoding is filled in and marked /ERR/, which also replaces /NOP/. COUNT:1
    // means a scalar and disappears. A BINBLOCK read without a count gains ARRAY:*, and READ
    // without a format gains TEXT. With a device named, LOCK DEVICE shortens to LOCK.
    const RoundTrip cases[] = {
        {"WRITE TEXT a", nullptr},
        {"WRITE TEXT a EOL", nullptr},
        {"WRITE TEXT a, b+1 EOL", nullptr},
        {"WRITE TEXT [1.5, -2, 1000], -a EOL", nullptr},
        {"WRITE \"dev\" TEXT a", nullptr},
        {"WRITE \"dev\": 7 TEXT a", nullptr},
        {"WRITE ITEM:\"x\" TEXT a", nullptr},
        {"WRITE TEXT a STR", nullptr},
        {"WRITE TEXT a QSTR:5 FW:10 LJ", nullptr},
        {"WRITE TEXT a INT:3 SIGN:\"+/-\" FW:8 RJ EOL", nullptr},
        {"WRITE TEXT a OCT PREFIX", nullptr},
        {"WRITE TEXT a HEX:4 PREFIX:\"0x\"", nullptr},
        {"WRITE TEXT a REAL FIX:3 FW:10 LJ EOL", nullptr},
        {"WRITE TEXT a REAL FIX", "WRITE TEXT a REAL FIX:unknown"},
        {"WRITE TEXT a REAL STD", nullptr},
        {"WRITE TEXT a REAL SCI:6 SIGN:\" /-\"", nullptr},
        {"WRITE TEXT a COORD STD:4", nullptr},
        {"WRITE TEXT a CPX FIX:2", nullptr},
        {"WRITE TEXT a PCX:DEG STD", nullptr},
        {"WRITE TEXT a DATE:DMY TIME:HMS:H24", nullptr},
        {"WRITE TEXT a TIME:HM:H12 DATE:WDMY", nullptr},
        {"WRITE TEXT a DATE:DMY", nullptr},
        {"WRITE TEXT a TIME:HMS", nullptr},
        {"WRITE TEXT a DELTIME:HM", nullptr},
        {"WRITE TEXT a ARRAY:2 EOL", nullptr},
        {"WRITE BYTE 65, 322", nullptr},
        {"WRITE CASE a OF \"off\", \"on\" EOL", nullptr},
        {"WRITE BINARY a INT16", nullptr},
        {"WRITE BINARY a STR", nullptr},
        {"WRITE BINARY a REAL64 ARRAY:4", nullptr},
        {"WRITE BINARY a PCX:RAD", nullptr},
        {"WRITE BINARY a", "/ERR/ WRITE BINARY a REAL64"},
        {"WRITE BINBLOCK a REAL32 EOL", nullptr},
        {"WRITE BINBLOCK a BYTE", nullptr},
        {"WRITE CONTAINER a", nullptr},
        {"WRITE CONTAINER a REAL STD:6", "WRITE CONTAINER a"},
        {"WRITE REG:\"r1\" a INCR", nullptr},
        // Names are escaped like any text.
        {"WRITE REG:\"r\\\"1\" a INCR", nullptr},
        {"WRITE \"d\\\"v\": 7 ITEM:\"v\" TEXT a", nullptr},
        {"WAIT MEM:\"m\\\\\" MASK:255 EQUAL:7", nullptr},
        {"WRITE MEM:\"m\" a", nullptr},
        {"WRITE STATE", nullptr},
        {"WRITE STATE \"*LRN\"", nullptr},
        {"WRITE IOCONTROL CTL 3", nullptr},
        {"WRITE IOCONTROL DTR 1", nullptr},
        {"READ TEXT x REAL", nullptr},
        {"READ x REAL", "READ TEXT x REAL"},
        {"READ TEXT x, y INT", nullptr},
        {"READ TEXT x CHAR:4", nullptr},
        {"READ TEXT x STR MAXFW:12", nullptr},
        {"READ TEXT x QSTR", nullptr},
        {"READ TEXT x TOKEN", nullptr},
        {"READ TEXT x TOKEN INCLUDE:\"0123\"", nullptr},
        {"READ TEXT x TOKEN EXCLUDE:\",;\"", nullptr},
        {"READ TEXT x OCT", nullptr},
        {"READ TEXT x HEX MAXFW:4", nullptr},
        {"READ TEXT x COORD:3", nullptr},
        {"READ TEXT x CPX", nullptr},
        {"READ TEXT x PCX:GRAD", nullptr},
        {"READ TEXT x DATE TIME", nullptr},
        {"READ TEXT x TIME DATE", nullptr},
        {"READ TEXT x DELTIME", nullptr},
        {"READ TEXT x REAL COUNT:1", "READ TEXT x REAL"},
        {"READ TEXT x REAL ARRAY:10", nullptr},
        {"READ TEXT x REAL ARRAY:2, 3", nullptr},
        {"READ TEXT x REAL ARRAY:*", nullptr},
        {"READ TEXT x REAL ARRAY:*, 2", "READ TEXT x REAL ARRAY:*,2"},
        {"READ TEXT x", "/ERR/ READ TEXT x REAL"},
        {"READ \"dev\" ITEM:\"v\" TEXT x INT", nullptr},
        {"READ BINARY x INT32 ARRAY:8", nullptr},
        {"READ BINARY x COORD:2 ARRAY:3", nullptr},
        {"READ BINBLOCK x REAL64", "READ BINBLOCK x REAL64 ARRAY:*"},
        {"READ BINBLOCK x INT16 ARRAY:* NOEND", nullptr},
        {"READ CONTAINER x", nullptr},
        {"READ REG:\"r\" x INCR ARRAY:4", nullptr},
        {"READ MEM:\"m\" x", nullptr},
        {"READ IOSTATUS DATAREADY x", nullptr},
        {"READ IOSTATUS STS x", nullptr},
        {"EXECUTE CLOSE", nullptr},
        {"EXECUTE REWIND", nullptr},
        {"EXECUTE CLOSEWRITE", nullptr},
        {"EXECUTE DELETE", nullptr},
        {"EXECUTE LOCK DEVICE", nullptr},
        {"EXECUTE UNLOCK DEVICE", nullptr},
        {"EXECUTE \"dev\" CLEAR", nullptr},
        {"EXECUTE \"dev\" LOCK DEVICE", "EXECUTE \"dev\" LOCK"},
        {"EXECUTE CMND:\"go\"", nullptr},
        {"WAIT INTERVAL:0.5", nullptr},
        {"WAIT SPOLL:65 SET", nullptr},
        {"WAIT SPOLL:1 CLEAR", nullptr},
        {"WAIT REG:\"r\" MASK:3 SET", nullptr},
        {"WAIT MEM:\"m\" MASK:255 EQUAL:7", nullptr},
        {"WAIT \"dev\" INTERVAL:1", nullptr},
        {"/NOP/ WRITE TEXT a", nullptr},
        {"/NOP/ WRITE BINARY a", "/ERR/ WRITE BINARY a REAL64"},
    };
    for (const RoundTrip& c : cases) {
        const std::string want = c.written ? c.written : c.typed;
        Owned<IOTrans> first = parse(c.typed);
        // parse() has already recorded the failure, so the case is skipped instead of using an
        // empty pointer, and the remaining lines still run.
        if (!first) continue;
        const std::string written = first->line();
        EXPECT_EQ(written, want) << c.typed;
        Owned<IOTrans> second = parse(written);
        if (!second) continue;
        // The written form has to be stable: reading and writing it once more must change nothing.
        EXPECT_EQ(second->line(), written) << c.typed;
        Owned<IOTrans> third = parse(second->line());
        if (!third) continue;
        // A normalised line may start with other settings than its written form, so for those the
        // second and third transactions are compared, both read from written text. For "/NOP/
        // WRITE BINARY a" both come from "/ERR/ WRITE BINARY a REAL64". Where the typed line is
        // already in written form, the first and second are compared.
        const IOTrans& before = c.written ? *second : *first;
        const IOTrans& after = c.written ? *third : *second;
        EXPECT_TRUE(before.settings() == after.settings()) << c.typed;
    }
}

TEST_F(IOTransTextTest, AbsentOrBlankExpressionsAreWrittenUnknown) {
    Owned<IOTrans> t(IOTrans::new_());
    // A new transaction has the line end on, which would add EOL to the expected text.
    t->settings().eol = 0;
    // The new transaction's expression list is empty, not null, and is still written as unknown.
    EXPECT_EQ(t->line(), "WRITE TEXT unknown");
    t->settings().mode = IO_READ;
    t->settings().encoding = ENCODING_CHAR;
    t->exprText(IOTrans::ExprList, "x");
    // An item of blanks only is treated like an absent one. CHAR needs a count, and as none was
    // given the line ends in CHAR:unknown.
    t->exprText(IOTrans::ItemExpr, "   ");
    EXPECT_EQ(t->line(), "READ ITEM:unknown TEXT x CHAR:unknown");
}

TEST_F(IOTransTextTest, EncodingZeroWritesNoFormatWords) {
    Owned<IOTrans> t = parse("WRITE TEXT a REAL FIX:3 SIGN:\"+/-\" FW:10 LJ");
    // Only the encoding changes. Precision, sign, width and justification stay in the settings,
    // but none of them is written without an encoding.
    t->settings().encoding = ENCODING_DEFAULT;
    EXPECT_EQ(t->line(), "WRITE TEXT a");
}

TEST_F(IOTransTextTest, KindsWithoutWordsRaise) {
    struct Case {
        void (*spoil)(IOTransSettings&);
        const char* message;
    };
    // Each code lies outside those the writer has words for. The status case also has to switch to
    // READ, while the control case relies on the WRITE mode of a new transaction.
    const Case cases[] = {
        {[](IOTransSettings& s) { s.mode = 3; }, "unknown I/O mode"},
        {[](IOTransSettings& s) { s.mode = IO_READ, s.format = FORMAT_IOSTATUS, s.statusKind = 6; },
         "unknown case for IOSTATUS"},
        {[](IOTransSettings& s) { s.format = FORMAT_IOCONTROL, s.controlKind = 4; }, "unknown case for IOCONTROL"},
    };
    for (const Case& c : cases) {
        // A new transaction for each case keeps one spoilt setting from hiding the next.
        Owned<IOTrans> t(IOTrans::new_());
        c.spoil(t->settings());
        const Raised r = raised([&] { t->line(); });
        EXPECT_EQ(r.code, 999) << c.message;
        // The message only has to contain the expected words, so text around them does not matter.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

}  // namespace
}  // namespace qel
