/*
 * Checks how cautions and errors are formatted and what reporting does to the global error state.
 * A recording reporter stands in for the console one and keeps each text it is given, then passes
 * cautions on so that the flags and stored information are handled as usual. Tests of the console
 * output put the class record back as reporter and capture standard error. The fixture resets the
 * reporter, debug level and cancel flags, which all tests share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

// Reports what it is given instead of printing it.
class RecordingReporter : public ClassRecord {
public:
    void reportError() override { errors.emplace_back(errorState.errorMessageBuffer); }
    void reportCautionIn(const char* text, Object* source) override {
        cautions.emplace_back(text);
        // Must be read before the base call below, which sets the flag back.
        cancel.push_back(errorState.cautionCancel);
        ::testing::internal::CaptureStderr();
        ClassRecord::reportCautionIn(text, source);  // the console's flag and state handling
        ::testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> errors, cautions;
    std::vector<bool> cancel;
};

class Cautions : public ::testing::Test {
protected:
    // The reporter is a global pointer to a member of this fixture, so TearDown has to replace it
    // before the fixture is gone.
    void SetUp() override { errorState.errorReporter = &recorder; }
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        errClear();
        errorState.debugLevel = 0;
        errorState.cautionCancel = errorState.resetCautionCancel = true;
    }
    Object* object() { return Object::classRecord(); }
    RecordingReporter recorder;
};

TEST_F(Cautions, TemplatesAndTextsAreCut) {
    // The template is cut to 100 characters, which removes the %s, so 100 letters T remain. A
    // single text argument is cut to 99 characters, and each of two is cut to 60.
    const std::string tmpl = std::string(140, 'T') + "%s";
    object()->cautionWithStr(tmpl.c_str(), "x");
    object()->cautionWithStr("<%s>", std::string(120, 'a').c_str());
    object()->cautionWithStrWithStr("%s|%s", std::string(70, 'b').c_str(), "c");
    object()->cautionWithIntWithReal("%d and %g", 3, 2.5);
    object()->caution("100% literal");
    ASSERT_EQ(recorder.cautions.size(), 5u);
    EXPECT_EQ(recorder.cautions[0], std::string(100, 'T'));
    EXPECT_EQ(recorder.cautions[1], "<" + std::string(99, 'a') + ">");
    EXPECT_EQ(recorder.cautions[2], std::string(60, 'b') + "|c");
    EXPECT_EQ(recorder.cautions[3], "3 and 2.5");
    EXPECT_EQ(recorder.cautions[4], "100% literal");
}

// A template that does not take the arguments it comes with, or that the cut has split,
// is shown as it is rather than handed to the formatter.
TEST_F(Cautions, TemplatesThatDoNotTakeTheirArgumentsAreShownAsTheyAre) {
    // The cut at 100 leaves 98 letters and "%.", an unfinished conversion, so the text appears
    // unformatted.
    const std::string split = std::string(98, 'T') + "%.50s";
    object()->cautionWithInt("%s", 5);
    object()->cautionWithStr("%d items", "many");
    object()->cautionWithReal("%n%f", 1.5);
    object()->cautionWithStrWithInt("%d %s", "x", 1);
    object()->cautionWithStr(split.c_str(), "x");
    // %ld is accepted for an int argument, and a template may also use fewer arguments than it
    // gets, as the next call shows.
    object()->cautionWithIntWithStr("line %ld: ignoring unknown keyword '%s'", 12, "zoom");
    object()->cautionWithStrWithStr("%s only", "first", "second");
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"%s", "%d items", "%n%f", "%d %s", std::string(98, 'T') + "%.",
                                                           "line 12: ignoring unknown keyword 'zoom'", "first only"}));
}

TEST_F(Cautions, ConsoleCautionClearsThePendingError) {
    // Leaves error 401 pending, so that the checks below can see the caution clear it.
    escGuard([] { errNumber(401); }, [](int) {});
    errorState.errorReporter = Object::classRecord();
    object()->addCautionInfo("first line");
    ::testing::internal::CaptureStderr();
    object()->cautionWithStr("ignoring unknown keyword '%s'", "zoom");
    // The added information is printed after the caution although it was stored first, indented by
    // ten spaces, the width of "Caution:  ".
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Caution:  ignoring unknown keyword 'zoom'\n          first line\n");
    EXPECT_STREQ(object()->errorMessage(), "Unexpected error");
    EXPECT_EQ(escGetCode(), 0);
    EXPECT_EQ(errorState.cautionInfo, nullptr);
}

TEST_F(Cautions, ConsoleErrorReportInDebugMode) {
    errorState.errorReporter = Object::classRecord();
    escGuard(
        [] {
            errAddInfo("extra");
            errNumberWithStr(700, "x.qel");
        },
        [](int) {});
    errorState.debugLevel = 2;
    ::testing::internal::CaptureStderr();
    errorState.errorReporter->reportError();
    const std::string out = ::testing::internal::GetCapturedStderr();
    // The object's address differs between runs, so the comparison stops just before its digits.
    EXPECT_EQ(out.rfind("Error:  File 'x.qel' was not found\nClass _Object (Obj=0x", 0), 0u) << out;
    EXPECT_NE(out.find(")\nextra\n"), std::string::npos);
    EXPECT_EQ(errorState.errorInfo, nullptr);
}

TEST_F(Cautions, ResetCautionCancelLastsForOneCaution) {
    // Holds for the next caution alone: the first one sees false and the second sees true again.
    object()->disableCautionCancel();
    object()->caution("one");
    object()->caution("two");
    EXPECT_EQ(recorder.cancel, (std::vector<bool>{false, true}));
}

TEST_F(Cautions, NilReporterDropsReportsAndKeepsInfo) {
    errorState.errorReporter = nullptr;
    object()->addCautionInfo("kept");
    object()->caution("dropped");
    // With no reporter nothing uses up the stored information, so it is still there after the
    // caution.
    EXPECT_NE(errorState.cautionInfo, nullptr);
}

TEST_F(Cautions, TestErrorReportsWithoutUnwinding) {
    bool after = false;
    // Called outside any escGuard: the error reaches the reporter, control comes back to the next
    // line and no code stays pending.
    object()->testError("This is a Test Error");
    after = true;
    EXPECT_TRUE(after);
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"This is a Test Error"});
    EXPECT_EQ(escGetCode(), 0);
}

}  // namespace
}  // namespace qel
