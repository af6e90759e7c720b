/*
 * Checks the reading of a function panel file from bytes into nodes, panels, controls and type
 * codes, and the errors that damaged bytes raise. One good example file feeds both sides: it is
 * read whole and compared field by field, then copies of it are altered in one word or cut short
 * and the error text is compared. The reader gets its naming rules through a context of callbacks,
 * which every read here shares. The last two tests call the type and label conversions on plain
 * strings, without a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expr/symbolicexpr.h"
#include "instio/fpfile.h"
#include "instio/vxitypes.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {

// Declared ahead of the unnamed namespace, since inside it the function would have internal
// linkage and could not be defined in another source.
const char* qsdvmFpPath();

namespace {

// The stream buffer iterators take the bytes as they are, where formatted reading would skip white
// space; the empty braces make the end iterator.
std::vector<std::uint8_t> exampleFile() {
    std::ifstream in(qsdvmFpPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

FpReadContext context() {
    FpReadContext c;
    c.path = "qsdvm.fp";
    // A missing instrument prefix falls back to qsdvm, so the suffix "_x" alone gives qsdvm_x.
    c.functionName = [](const std::string& instr, const char* suffix) { return (instr.empty() ? "qsdvm" : instr) + suffix; };
    c.isValidName = [](const char* text) { return SymbolicExpr::isValidNameIsIO(text, false); };
    c.cautions = false;
    return c;
}

// The error of reading the bytes, "" when they read: the number, the message and the
// information lines.
std::string fileRefusal(const std::vector<std::uint8_t>& bytes) {
    // Stays empty unless the guard's second function runs. That function copies the message and
    // the information lines out before errClear resets the error state for the next read.
    std::string failure;
    escGuard([&] { readFpFile(bytes, context()); },
             [&](int code) {
                 failure = std::to_string(code) + " " + errorState.errorMessageBuffer;
                 for (const std::string& line : errorInfoLines()) failure += " | " + line;
             });
    errClear();
    return failure;
}

// Writes the high byte first, as the file stores its words: 5 becomes 00 00 00 05. The caller must
// leave four bytes from at on, since the indexing is not range-checked.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST(FpFile, TheExampleDriverReadsWhole) {
    const FpFile fp = readFpFile(exampleFile(), context());
    EXPECT_EQ(fp.header.instrPrefix, "qsdvm");
    EXPECT_EQ(fp.header.instrName, "Simulated DVM");
    // Ends the test on a wrong count, because nodes[0] is read next.
    ASSERT_EQ(fp.nodes.size(), 10u);
    EXPECT_EQ(fp.nodes[0].help, "Simulated DVM driver.");
    ASSERT_TRUE(fp.initPanel.found());
    EXPECT_EQ(fp.panelAt(fp.initPanel)->name, "qsdvm_init");
    EXPECT_EQ(fp.panelAt(fp.closePanel)->name, "qsdvm_close");
    EXPECT_EQ(fp.userDataTypeForId(1009), vxi_ViAReal64);
    EXPECT_EQ(fp.userDataTypeForId(1010), vxi_ViAChar);

    const FpPanel* init = fp.panelNamed("qsdvm_init");
    ASSERT_NE(init, nullptr);
    EXPECT_FALSE(init->returnsSessionFlag);
    // Parameters count from 0: here 0 is the text control, whose quotes are part of its value, and
    // 1 is the query. Labels and values run in parallel, so Yes goes with VI_TRUE.
    const FpControl* query = init->controlForParm(1);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->parmName, "ID_Query");
    EXPECT_EQ(query->labels, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(query->values, (std::vector<std::string>{"VI_TRUE", "VI_FALSE"}));
    EXPECT_EQ(init->controlForParm(0)->text, "\"COM1\"");

    const FpPanel* configure = fp.panelNamed("qsdvm_configure");
    ASSERT_NE(configure, nullptr);
    EXPECT_TRUE(configure->returnsSessionFlag);
    EXPECT_EQ(configure->help, "Sets the range and the trigger source.");
    const FpControl* trigger = configure->controlForParm(2);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->parmName, "Trigger_Source");
    // A ring value's one trailing blank goes.
    EXPECT_EQ(trigger->values, (std::vector<std::string>{"QSDVM_TRIG_IMMEDIATE", "QSDVM_TRIG_BUS"}));
    EXPECT_EQ(trigger->help, "Where the trigger comes from.");

    // Numeric rings: an integer ring's words and a real ring's doubles, each with its format.
    const FpControl* count = fp.panelNamed("qsdvm_readMany")->controlForParm(1);
    const FpControl* aperture = fp.panelNamed("qsdvm_setAperture")->controlForParm(1);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(aperture, nullptr);
    // Gathered into one vector, the seven fields are compared exactly and printed together when
    // one differs. The two controls share control type 3; ring type 2 marks the integer ring and 3
    // the real one.
    EXPECT_EQ(std::vector<double>({double(count->ctrlType), double(count->ringType), count->incr, count->max, count->min,
                                   count->dflt, double(count->dispFormat)}),
              (std::vector<double>{3, 2, 1, 100, 1, 5, 0}));
    EXPECT_EQ(std::vector<double>({double(aperture->ctrlType), double(aperture->ringType), aperture->incr, aperture->max,
                                   aperture->min, aperture->dflt, double(aperture->dispFormat)}),
              (std::vector<double>{3, 3, 0.001, 1, 0.001, 0.02, 4}));
    EXPECT_EQ(aperture->help, "The integration time in seconds.");
}

TEST(FpFile, DamagedFilesAreRefused) {
    const std::vector<std::uint8_t> good = exampleFile();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        const char* expected;
    };
    // Each case overwrites one 32-bit word of the header. 0xffffffff is read as a signed count of
    // -1, and the 3000 nodes are a plausible number that the file is too short to hold.
    const Case cases[] = {
        {"magic little-endian", 0, 0xBA01FE73,
         "801 Configuration error:  Bad file qsdvm.fp | File given is not a valid Function Panel File | First bytes of "
         "file do not conform to FP_FILE_MAGIC_NUM | as specified in the VXIplug&play standard."},
        {"revision 5", 4, 5,
         "801 Configuration error:  Bad file qsdvm.fp | File given is not a valid Function Panel File | "
         "CURR_FUNTREE_MAJOR_REV is not understood by this version of Xo Qel | Value for CURR_FUNTREE_MAJOR_REV should "
         "be 4 for this version of Xo Qel. | You may need to get an updated version of Xo Qel"},
        {"tree beyond the file", 12, 0x7fffffff,
         "729 File format qsdvm.fp is invalid | File is corrupt.  Function Panel (.fp) files are | binary and copying "
         "as ascii will corrupt them."},
        {"negative node count", 16, 0xffffffff, "729 File format qsdvm.fp is invalid"},
        {"too many nodes for the file", 16, 3000, "729 File format qsdvm.fp is invalid"},
        {"type records past the end", 32, 2000, "729 File format qsdvm.fp is invalid"},
        {"AutoLoadList beyond the file", 36, 0x10000000, "729 File format qsdvm.fp is invalid"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one damaged word is tested at a time.
        std::vector<std::uint8_t> bytes = good;
        put32(bytes, c.at, c.value);
        // Just the start of the text is compared, so the cases that give the bare 729 message also
        // pass when information lines follow it.
        EXPECT_EQ(fileRefusal(bytes).substr(0, std::string(c.expected).size()), c.expected) << c.what;
    }
}

TEST(FpFile, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> good = exampleFile();
    // Runs from no bytes at all to one byte short of the whole. Even a file cut inside its first
    // word must give 729, not the 801 of a wrong magic number. The full length is left out because
    // it reads.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::string failure = fileRefusal(std::vector<std::uint8_t>(good.begin(), good.begin() + n));
        EXPECT_EQ(failure.substr(0, 3), "729") << n << " bytes: " << failure;
    }
}

TEST(FpFile, UserDataTypeTexts) {
    struct Case {
        const char* text;
        int dimLenPos;
        int code;
        const char* rewritten;
        bool caution;
    };
    // An array needs a dimension position of 0 or more: ViInt32[] at -1 is not recognised and
    // raises the caution. Unsigned types fold into signed ones whatever their case, and so does
    // the spelling ViPUnit32. A trailing star, with or without a blank before it, turns into the P
    // form.
    const Case cases[] = {
        {"ViInt32[]", 0, vxi_ViAInt32, "ViInt32[]", false},
        {"ViInt32[]", -1, vxiUnrecognised, "ViInt32[]", true},
        {"ViChar[256]", 0, vxi_ViAChar, "ViChar[256]", false},
        {"ViInt32*[]", 0, vxiUnrecognised, "ViInt32*[]", true},
        {"ViChar", -1, vxiUnrecognised, "ViChar", false},
        {"ViPChar", -1, vxi_ViPString, "ViPChar", false},
        {"ViUInt32", -1, vxi_ViInt32, "ViInt32", false},
        {"viuint32", -1, vxi_ViInt32, "ViInt32", false},
        {"ViPUnit32", -1, vxi_ViPInt32, "ViPInt32", false},
        {"ViReal64 *", -1, vxi_ViPReal64, "ViPReal64", false},
        {"ViInt32*", -1, vxi_ViPInt32, "ViPInt32", false},
        {"time_t", -1, vxi_ViInt32, "ViInt32", false},
        {"ViSession", -1, vxi_ViSession, "ViSession", false},
        {"float", -1, vxiUnrecognised, "float", true},
    };
    for (const Case& c : cases) {
        // The conversion rewrites the text in place, so it works on a copy, and the flag starts
        // false again for every case.
        std::string text = c.text;
        bool caution = false;
        EXPECT_EQ(vxiTypeCode(text, c.dimLenPos, caution), c.code) << c.text;
        EXPECT_EQ(text, c.rewritten) << c.text;
        EXPECT_EQ(caution, c.caution) << c.text;
    }
}

// Leading characters that cannot start a name are dropped and blanks become underscores: 2nd Value
// loses its 2 and gives nd_Value. When nothing is left, as with 123, the name is A.
TEST(FpFile, LabelsBecomeParameterNames) {
    const auto valid = [](const char* text) { return SymbolicExpr::isValidNameIsIO(text, false); };
    const std::pair<const char*, const char*> cases[] = {
        {"Range", "Range"}, {"Trigger Source", "Trigger_Source"}, {"2nd Value", "nd_Value"},
        {"123", "A"},       {"", "A"},
    };
    for (const auto& [label, name] : cases) EXPECT_EQ(convertLabelToParm(label, valid), name) << label;
}

}  // namespace
}  // namespace qel
