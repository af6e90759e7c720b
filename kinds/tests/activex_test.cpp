/*
 * Checks how programs behave when they hold an ActiveX control that cannot be created, and how
 * such controls are loaded and saved. The ActiveX fixture runs activex.qel in each compatibility
 * mode and compares errors, advice and cautions; ActiveXFiles reads programs from that file or
 * from text built in memory. Both put a recorder in the global error reporter's place for the
 * length of a test, and the tests read the cautions from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/comcontrol.h"
#include "kinds/declvar.h"
#include "kinds/tests/kindrun.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "values/comobject.h"

namespace qel {
namespace {

// Binary mode keeps line endings as they are on disk, which a byte for byte comparison needs. A
// file that does not open gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The info lines expected with error 565. They are compared whole, so the commas at line ends and
// the blank that closes the third line count.
const std::vector<std::string> advice = {
    "The ActiveX Control was not properly created because this ActiveX Control is not installed on this system,",
    "or this ActiveX Control Reference had been deleted.",
    "If this Control is installed, you must delete the ActiveX Control, then in Device->ActiveX Control References, ",
    "add back the ActiveX Control Reference for this type of ActiveX Control, and re-create the Control.",
};

class ActiveX : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        // The recorder is a member of the fixture and dies with it, so the global pointer has to
        // go back to Object's class record first; the cleared error keeps this test's failure out
        // of the next one.
        errorState.errorReporter = Object::classRecord();
        errClear();
        KindRunTest::TearDown();
    }
    CautionLineRecorder recorder;
};

// The control is never created: a run says so once, and the first use of its variable
// stops the run. Objects are the Standard mode's: there every use names the member and
// gives the advice to re-create the control; the compatibility modes refuse what they
// never had (the 4.x mode's compiled code reads and sets properties as the Standard
// mode's does).
TEST_P(ActiveX, TheFirstUseStopsTheRun) {
    // A row applies just to the modes it lists: the 3.x mode runs the last two, the 4.x mode the
    // first two and the Standard mode the first three.
    struct Case {
        const char* formula;
        std::vector<CompatMode> modes;
        int code;
        std::string message;
    };
    const std::string notCreated = "Cannot access ActiveX Object to execute 'Object1.";
    // The object is named Object1 here, not by its variable Dial, and an assignment shows "xx" in
    // place of the value: setting 3 is reported as "Value = xx".
    const Case cases[] = {
        {"Dial.Value", {COMPAT_4X, COMPAT_50}, 565, notCreated + "Value', ActiveX Control not properly created."},
        {"Dial.Value = 3", {COMPAT_4X, COMPAT_50}, 565,
         notCreated + "Value = xx', ActiveX Control not properly created."},
        {"Dial.Reset()", {COMPAT_50}, 565, notCreated + "Reset()', ActiveX Control not properly created."},
        {"Dial.Value", {COMPAT_3X}, 440, "Invalid operation for data type Object, a Record is required for Rec.Value"},
        {"Dial.Reset()", {COMPAT_3X}, 602, "Function was not found: no Library named Dial"},
    };
    const std::string notLoaded = "Could not load the following ActiveX control:|Dial||Type Information not found";
    for (const Case& c : cases) {
        if (std::find(c.modes.begin(), c.modes.end(), GetParam()) == c.modes.end()) continue;
        RootContext* program = load("activex.qel");
        ASSERT_NE(program, nullptr) << errorState.errorMessageBuffer;
        setFormulaText(program, 2, c.formula);
        // Cleared after the load and the formula change, so the list compared below holds what the
        // two runs reported and nothing earlier.
        recorder.cautions.clear();
        // The second pass shows that the error comes back on a repeated run, while the caution,
        // compared after both passes, must still be there just once.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(run(program), (std::vector<std::string>{"-> error " + std::to_string(c.code)})) << c.formula;
            EXPECT_EQ(errorState.errorMessageBuffer, c.message) << c.formula;
            EXPECT_EQ(errorInfoLines(), c.code == 565 ? advice : std::vector<std::string>{}) << c.formula;
            // Without this the second pass could match the message and info lines left by the
            // first.
            errClear();
        }
        EXPECT_EQ(recorder.cautions, std::vector<std::string>{notLoaded}) << c.formula;
        dropPrograms();
    }
}

// The same exchange of reporters for tests that do not depend on the mode, with helpers that write
// a program as text and load it.
class ActiveXFiles : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        errClear();
        KindTest::TearDown();
    }
    CautionLineRecorder recorder;
    // Wraps the device texts in a root context and loads the result from memory. A program that
    // was read is handed to keep; a failed load returns null, which the callers assert on before
    // they use it.
    RootContext* program(const std::string& objects) {
        const std::string text = "(device 0 ROOTCONTEXT\n (deviceList\n" + objects + " )\n)\n";
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        RootContext* read = ProgramFile::getContextFrom(in.get(), false);
        if (read) keep(read);
        return read;
    }
    static std::string control(int id, const char* type, const char* variable) {
        return "(device " + std::to_string(id) + " ACTIVEXCONTROL (properties (objectType \"" + type +
               "\") (variableName \"" + variable + "\")))\n";
    }
};

// The program keeps its control, references, declared object and handler as written:
// saved again, it is the same file.
TEST_F(ActiveXFiles, AProgramHoldingActiveXObjectsSavesBackByteForByte) {
    // Checks the loaded objects one by one before saving, so a difference in the saved file can be
    // told from a fault in loading.
    RootContext* program = load("activex.qel");
    ASSERT_NE(program, nullptr) << errorState.errorMessageBuffer;
    auto* control = dynamic_cast<ComControl*>(program->deviceAt(0));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->objectType(), "Dials.Dial");
    EXPECT_STREQ(control->variableName(), "Dial");
    EXPECT_EQ(control->stateBytes(), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    auto* variable = dynamic_cast<ComObject*>(control->variableContainer());
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(variable->isDeclared());
    EXPECT_EQ(variable->declaredObjectKind(), 2);
    EXPECT_STREQ(variable->declaredObjectType(), "Dials.Dial");
    auto* declared = dynamic_cast<DeclVar*>(program->deviceAt(1));
    ASSERT_NE(declared, nullptr);
    auto* sheet = dynamic_cast<ComObject*>(declared->dataContainer());
    ASSERT_NE(sheet, nullptr);
    EXPECT_STREQ(sheet->declaredObjectType(), "BenchSheet.Application");
    EXPECT_TRUE(sheet->eventsEnabled());
    EXPECT_EQ(program->automationRefs().size(), 1U);
    EXPECT_EQ(program->controlRefs().size(), 1U);
    EXPECT_EQ(program->numLocalFunctions(), 1);

    TempFolder folder;
    const std::string saved = folder.path() + "/saved.qel";
    ProgramFile::SaveOptions options;
    // A fixed date keeps the saved text independent of when the test runs.
    options.date = "15-Dec-2026 15:00:00";
    ProgramFile::saveToFile(program, saved.c_str(), options);
    EXPECT_EQ(fileText(saved), fileText(std::string(testDataDir()) + "/activex.qel"));
    // Runs after the comparison and just when H90DUMP is set. The target folder must exist
    // already: copy_file creates none and throws when it cannot copy.
    if (getenv("H90DUMP")) std::filesystem::copy_file(saved, "/tmp/h90/saved.qel", std::filesystem::copy_options::overwrite_existing);
}

// A control without a variable name is named after its class, or its whole type when the
// type names no library; a name its context holds already takes the next free one.
TEST_F(ActiveXFiles, AControlWithoutAVariableNameTakesItsClassName) {
    // "Dials.Dial" gives "Dial" and "Gauge", having no library part, stays whole; the third
    // control finds "Dial" taken by the first and becomes "Dial1".
    RootContext* read = program(control(1, "Dials.Dial", "") + control(2, "Gauge", "") + control(3, "Dials.Dial", ""));
    ASSERT_NE(read, nullptr) << errorState.errorMessageBuffer;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.emplace_back(static_cast<ComControl*>(read->deviceAt(i))->variableNameText());
    EXPECT_EQ(names, (std::vector<std::string>{"Dial", "Gauge", "Dial1"}));
}

// The state is written as its count and hexadecimal digits, 40 bytes to a line, from a
// line of their own past 32 bytes, and read back as written.
TEST_F(ActiveXFiles, TheSavedStateReadsBackAsWritten) {
    // Byte i is written as the digits i mod 16 and 7i mod 16, so the text starts 00 17 2E.
    // Neighbouring bytes differ, and a lost or swapped byte shows in the comparison.
    const auto digits = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "0123456789ABCDEF"[i % 16], text += "0123456789ABCDEF"[(i * 7) % 16];
        return text;
    };
    struct Case {
        int count;
        std::string written;
    };
    // The counts sit at the edges of the layout: no digits at all, the longest state that stays on
    // the first line, the shortest that moves to its own line, and one byte more than a 40-byte
    // line holds. In the last, substr(80) skips the 80 digits of the first line and leaves the
    // 41st byte, 88.
    const Case cases[] = {
        {0, "(state 0 #H)\n"},
        {32, "(state 32 #H" + digits(32) + "\n)\n"},
        {33, "(state 33 #H\n" + digits(33) + "\n)\n"},
        {41, "(state 41 #H\n" + digits(40) + "\n" + digits(41).substr(80) + "\n)\n"},
    };
    for (const Case& c : cases) {
        // The closing newline is cut off so that the state sits directly inside the
        // implementation's parentheses.
        const std::string objects = "(device 1 ACTIVEXCONTROL (properties (objectType \"Dials.Dial\")) (implementation " +
                                    c.written.substr(0, c.written.size() - 1) + "))\n";
        RootContext* read = program(objects);
        ASSERT_NE(read, nullptr) << c.count << ": " << errorState.errorMessageBuffer;
        auto* control = static_cast<ComControl*>(read->deviceAt(0));
        // The size alone is checked here; the byte values are proved by writing them out again
        // below.
        EXPECT_EQ(control->stateBytes().size(), static_cast<std::size_t>(c.count));
        Owned<MemStream> out(MemStream::new_());
        control->saveImplementationToLevel(out.get(), 0);
        EXPECT_EQ(std::string(out->readBuffer()), c.written) << c.count;
        dropPrograms();
    }
}

// A count no state comes near is damage: the load refuses it rather than reserve it.
TEST_F(ActiveXFiles, AStateCountPastTheBoundIsRefused) {
    // One count below zero and one just above 2^24 (16777216 + 1). Neither agrees with the single
    // byte that follows, but the caution expected is about the parameter itself.
    for (const char* count : {"-1", "16777217"}) {
        const std::string objects =
            std::string("(device 1 ACTIVEXCONTROL (properties (objectType \"D.D\")) (implementation (state ") + count +
            " #H00)))\n";
        // Refusing the state does not fail the whole load: the program is still returned and still
        // counts one device, though that device is no ComControl.
        RootContext* read = program(objects);
        ASSERT_NE(read, nullptr) << count;
        EXPECT_EQ(read->numDevices(), 1);
        EXPECT_EQ(dynamic_cast<ComControl*>(read->deviceAt(0)), nullptr) << count << ": a placeholder stands for it";
        ASSERT_FALSE(recorder.cautions.empty());
        EXPECT_EQ(recorder.cautions.front(), "Undefined parameter: state") << count;
        // Emptied for the next count, whose own caution must then be the first in the list.
        recorder.cautions.clear();
        errClear();
        dropPrograms();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ActiveX, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
