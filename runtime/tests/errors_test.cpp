/*
 * Raises errors through objects, class records and the free err functions, catches them, and
 * checks what stays behind in the global errorState: message, information lines and source.
 * Messages come from a catalogue of numbered templates that language texts can replace, and system
 * errno values and math faults are translated into the same numbers. Since that state outlives a
 * single raise, the fixture clears it after its tests, and tests that raise repeatedly clear it in
 * between when they check information lines.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/errortexttable.h"
#include "runtime/escapeframe.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class Errors : public ::testing::Test {
protected:
    // Language texts and the debug level are global too, so a value left behind would change the
    // messages of later tests.
    void TearDown() override {
        errClear();
        errSetLanguageTexts({});
        errorState.debugLevel = 0;
    }
    // A class record is itself an object, which gives the tests a receiver they need not free.
    Object* object() { return Object::classRecord(); }
};

TEST_F(Errors, MessagesAreBuiltFromTemplates) {
    // Arguments fill the template's places in order and are not separated: 7 and 0.5 come out as
    // "70.5". Places without an argument stay empty, as in "[..]", a null text prints as nothing,
    // and surplus arguments are dropped. A number without a template, such as 12345, gets the
    // "System error" text.
    struct Case {
        int code;
        std::function<void()> raise;
        const char* message;
    } cases[] = {
        {401, [&] { object()->errorNumberWithStr(401, "5"); }, "Value 5 out of bounds (valid range = [..])"},
        {403, [&] { object()->errorNumberWithStrWithIntWithReal(403, "Int16", 7, 0.5); }, "Int16 value is out of range 70.5"},
        {999, [&] { object()->errorNumberWithHexWithStr(999, 255, "!"); }, "Internal Error:  0xff!"},
        {700, [&] { errNumberWithStr(700, "a.qel"); }, "File 'a.qel' was not found"},
        {994, [&] { errNumberWithStr(994, nullptr); }, "Internal Error: Invalid selector "},
        {12345, [&] { errNumber(12345); }, "Internal Error: System error 12345"},
        {420, [&] { errNumberWithStrStrStr(420, "surplus", "texts", "ignored"); }, "Value must be a square matrix"},
        {431, [&] { errNumberWithIntIntInt(431, -1, 0, 9); }, "Value -1 for an array index is out of range 0 9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raisedCode(c.raise), c.code);
        EXPECT_STREQ(errorState.errorMessageBuffer, c.message);
        // The code can still be read after the raise has been caught.
        EXPECT_EQ(escGetCode(), c.code);
    }
}

TEST_F(Errors, MessageIsCutTo199Characters) {
    const std::string longText(300, 'x');
    raisedCode([&] { errNumberWithStrStrStr(801, longText.c_str(), longText.c_str(), longText.c_str()); });
    // The fixed text takes 22 characters, leaving 199 - 22 = 177 for the inserted ones.
    EXPECT_EQ(std::string(errorState.errorMessageBuffer), "Configuration error:  " + std::string(199 - 22, 'x'));
    raisedCode([&] { errNumberWithStr(320, longText.c_str()); });
    // One argument is cut to 100 of its 300 characters, so the words after it survive: 14 + 100 +
    // 14 = 128 characters in all.
    EXPECT_EQ(std::string(errorState.errorMessageBuffer), "Child process " + std::string(100, 'x') + " failed to run");
}

TEST_F(Errors, TemplateLookupTranslatesErrnoAndFallsBack) {
    // A negative number is read as a negated errno: -ENOENT finds the text of error 700.
    EXPECT_STREQ(errMessageFor(-ENOENT), "File '%.100s' was not found");
    EXPECT_STREQ(errMessageFor(-99), "Internal Error: System error -99");
    EXPECT_EQ(errErrnoToNumber(ENOTEMPTY), 715);
    // No Linux file error falls through to "System error".
    for (const int e : {ELOOP, EINTR, EDQUOT, ETXTBSY, EOVERFLOW}) EXPECT_GT(errErrnoToNumber(e), 0) << e;
    // An errno without an error number comes back negated, which errMessageFor() then reports as a
    // system error.
    EXPECT_EQ(errErrnoToNumber(200), -200);
    // The second text asks for an integer with %d where the built-in one takes a string;
    // formatting with it would read a text pointer as a number.
    errSetLanguageTexts({{700, "Datei '%.100s' fehlt"}, {701, "bad %d template"}});
    EXPECT_STREQ(errMessageFor(700), "Datei '%.100s' fehlt");
    EXPECT_STREQ(errMessageFor(701), "End of file or no data found %.100s");  // unsafe translation ignored
}

TEST_F(Errors, AddErrorInfoSplitsLines) {
    // "\r\n" and "\n" both end a line. Empty lines in the middle are kept, a newline at the very
    // end adds none, and later calls append to the lines already there.
    object()->addErrorInfo("a\r\n\r\nb");
    object()->addErrorInfo("single\n");
    object()->addErrorInfo("x\n\ny");
    EXPECT_EQ(errorInfoLines(), (std::vector<std::string>{"a", "", "b", "single", "x", "", "y"}));
}

// Running out of memory for an information line drops the line; the guarded block
// around it stays open, so the error raised next still reaches it.
TEST_F(Errors, AnInfoLineWithoutMemoryLeavesTheOpenFrameInPlace) {
    // Moves the failing allocation through four positions while two information lines are being
    // added.
    for (long n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(raisedCode([&] {
                      sc_failallocationafter(n);
                      object()->addErrorInfo("a\nb");
                      // Failures are switched off before the raise, so 401 is the error under test
                      // and not another memory failure. Had the frame been closed, this raise
                      // would find none open and end the process.
                      sc_failallocationafter(-1);
                      errNumber(401);
                  }),
                  401);
        errClear();
    }
}

TEST_F(Errors, ClearErrorResetsTheState) {
    object()->addErrorInfo("info");
    object()->addCautionInfo("caution info");
    raisedCode([&] { errNumber(401); });
    // This clears the error lines but leaves the caution lines, whereas errClear() below drops
    // both and resets code and message.
    object()->clearOnlyErrorInfo();
    EXPECT_NE(errorState.cautionInfo, nullptr);
    errClear();
    EXPECT_EQ(escGetCode(), 0);
    EXPECT_STREQ(object()->errorMessage(), "Unexpected error");
    EXPECT_EQ(errorState.errorInfo, nullptr);
    EXPECT_EQ(errorState.cautionInfo, nullptr);
}

TEST_F(Errors, SystemErrorInfo) {
    errAddSystemInfo(ENOENT);
    // ENOENT is 2, shown in hex and decimal, followed by the system's own text and an empty line.
    EXPECT_EQ(errorInfoLines(),
              (std::vector<std::string>{"System error code: 0x2 (2)", "System error message: No such file or directory", ""}));
}

// The two properties are independent: 976 is fatal but not serious, 999 serious but not fatal.
TEST_F(Errors, SeriousAndFatalNumbers) {
    for (int n : {971, 975, 978, 980, 990, 995, 998, 999}) EXPECT_TRUE(errSeriousError(n)) << n;
    for (int n : {970, 976, 996, 997, 401}) EXPECT_FALSE(errSeriousError(n)) << n;
    for (int n : {913, 974, 976, 911, 979, 982, 921, 922, 973, 950, 951}) EXPECT_TRUE(errIsFatalError(n)) << n;
    for (int n : {952, 972, 999}) EXPECT_FALSE(errIsFatalError(n)) << n;
}

// The catalogue: numbers ascending, each once, the row -1 last; a row is internal exactly
// when its text says so, and an internal error is a serious one.
TEST(ErrorCatalogue, RowsAndKinds) {
    // Starts below -1, so the first row passes the ascending check whatever its number.
    int previous = -2;
    const ErrorText* row = errorTextTable;
    for (; row->number != -1; ++row) {
        EXPECT_GT(row->number, previous) << row->text;
        previous = row->number;
        const bool saysInternal = std::string_view(row->text).starts_with("Internal Error");
        // Compared as two truth values, so both an internal row without the words and the words on
        // another kind of row fail.
        EXPECT_EQ(row->kind == ErrorKind::internal, saysInternal) << row->number;
        EXPECT_EQ(errSeriousError(row->number), saysInternal) << row->number;
        // Compares addresses: the lookup must return the table's own row, which also shows that no
        // earlier row has the same number.
        EXPECT_EQ(errorRowFor(row->number), row);
    }
    // The loop stopped on the row -1, which doubles as the row for unknown errors. errorRowFor()
    // itself returns null for a missing number such as 996.
    EXPECT_EQ(&unknownErrorRow(), row);
    EXPECT_EQ(errorRowFor(996), nullptr);
    EXPECT_EQ(errorRowFor(811)->kind, ErrorKind::device);
    EXPECT_EQ(errorRowFor(401)->kind, ErrorKind::user);
}

TEST_F(Errors, RaiseRecordsTheSource) {
    StrArray* source = StrArray::new_();
    raisedCode([&] { source->errorNumber(923); });
    EXPECT_EQ(errorState.errorSource, source);
    EXPECT_STREQ(errorState.errorSourceClassName, "StrArray");
    // Freeing the source clears the pointer to it, while the class name stays readable for a later
    // report.
    source->free();
    EXPECT_EQ(errorState.errorSource, nullptr);  // a freed source is never looked at again
    EXPECT_STREQ(errorState.errorSourceClassName, "StrArray");
    raisedCode([&] { errNumber(923); });
    EXPECT_STREQ(errorState.errorSourceClassName, "_Object");  // a class raises in its own name
}

TEST_F(Errors, AnInternalFaultIsToldFromAUsersError) {
    StrArray* source = StrArray::new_();
    // The three pieces are joined into one message. The extra information line is what marks an
    // internal fault, since a plain 999 raised further down has the same code without it.
    EXPECT_EQ(raisedCode([&] { source->raiseInternal("lost ", "pin ", "3"); }), 999);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error:  lost pin 3");
    EXPECT_EQ(errorState.errorSource, source);
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{internalFaultInfo});
    source->free();
    errClear();
    EXPECT_EQ(raisedCode([] { errInternal("no code"); }), 999);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error:  no code");
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{internalFaultInfo});
    errClear();
    raisedCode([] { errNumberWithStr(999, "File not open"); });  // a user's error: no such line
    EXPECT_TRUE(errorInfoLines().empty());
}

TEST_F(Errors, UserErrorUsesTheTextAsItIs) {
    // The text is not a template, so its "%s" stays as written; an empty text is replaced by a
    // standard one.
    EXPECT_EQ(raisedCode([] { escRaiseUserError(1234, "custom %s text"); }), 1234);
    EXPECT_STREQ(errorState.errorMessageBuffer, "custom %s text");
    EXPECT_EQ(raisedCode([] { escRaiseUserError(1, ""); }), 1);
    EXPECT_STREQ(errorState.errorMessageBuffer, "User Generated Error");
}

TEST_F(Errors, MathErrorHook) {
    EXPECT_EQ(raisedCode([] { errMathError(MathErrorKind::Domain, "sqrt"); }), 500);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Illegal values for argument(s) in function sqrt");
    EXPECT_EQ(raisedCode([] { errMathError(MathErrorKind::Overflow, "exp"); }), 514);
    // Total loss of precision shares the general range error 403, so an information line says what
    // happened.
    EXPECT_EQ(raisedCode([] { errMathError(MathErrorKind::TotalLoss, "sin"); }), 403);
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{"Total loss of precision in calculation"});
    errorState.mathErrorsSuppressed = true;
    // With errors suppressed the call returns 1 instead of raising. No guard is open here, so a
    // raise would end the process.
    EXPECT_EQ(errMathError(MathErrorKind::Overflow, "exp"), 1);
    errorState.mathErrorsSuppressed = false;
}

TEST_F(Errors, RaiseWithNoOpenFrameEndsTheProcess) {
    // The statement runs in a child process, so the test program survives. An exit status keeps
    // eight bits: 401 & 0xff is 145.
    EXPECT_EXIT(errNumber(401), ::testing::ExitedWithCode(401 & 0xff), "Program aborted with escapecode: 401\\.");
}

}  // namespace
}  // namespace qel
