/*
 * Runs functions of a small C library through DLLFunc and compares the results as text. The
 * fixture installs the services, imports the library with its header and calls preRun; after that,
 * functions are found by name. Arguments are passed as containers and handed over with the call,
 * and each answer is a string of typed outputs or of the error with its lines. Further tests cover
 * the numbers-only call, load counting, missing files and entries, the limit on argument bytes and
 * the search for library file names.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "extcall/compiledservices.h"
#include "extcall/dllfunc.h"
#include "extcall/dlllib.h"
#include "extcall/tests/callvalues.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

const char* testFuncsLibrary();
const char* testFuncsHeader();

namespace {

// The outputs of a call, or its error: its message and information lines.
std::string raisedBy(DLLFunc* f, std::vector<Container*> args) {
    std::string failure;
    // A raised error leaves executeWithArgs by an escape, so escGuard is needed to come back here.
    // The handler must read errorState before errClear empties it.
    escGuard([&] { f->executeWithArgs(args.data(), static_cast<int>(args.size())); },
             [&](int code) {
                 failure = "error " + std::to_string(code) + ": " + errorState.errorMessageBuffer;
                 for (const std::string& line : errorInfoLines()) failure += " | " + line;
             });
    errClear();
    // Outputs are read only when nothing was raised. An empty string can mark success because a
    // failure starts with "error ".
    return failure.empty() ? outputs(f) : failure;
}

class NativeCall : public ::testing::Test {
protected:
    void SetUp() override {
        installCompiledFunctionServices();
        library_.reset(static_cast<DLLLib*>(DLLLib::new_()));
        // The name becomes the prefix in decoratedString, as in tf.minmax(...).
        library_->name("tf");
        library_->importFromFile(testFuncsLibrary(), testFuncsHeader());
        // Must follow the import: preRun is the step that raises when the library file does not
        // exist.
        library_->preRun();
    }
    std::string call(const char* name, std::vector<Container*> args) {
        DLLFunc* f = library_->functionNamed(name);
        if (f) return raisedBy(f, std::move(args));
        // No function has taken the arguments over, so they are freed here. Null entries are
        // allowed, as a nil input is one of the tested cases.
        for (Container* a : args)
            if (a) a->free();
        return "no function";
    }
    Owned<DLLLib> library_;
};

TEST_F(NativeCall, ValuesCrossTheCallExactly) {
    struct Case {
        const char* function;
        std::vector<Container*> args;
        const char* expected;
    };
    // Expected texts list the outputs in order with "|" between them: a return value first, then
    // the arguments written to. joinedLength answers 2 + 3 + 0 = 5 and then its texts; minmax
    // returns no value, so it starts directly with lo.
    std::vector<Case> cases = {
        {"twice", {real(1.25)}, "Real:2.500000"},
        {"twice", {integer(-3)}, "Real:-6.000000"},
        {"addLongs", {integer(2000000000), integer(-1999999999)}, "Int32:1"},
        {"addInts", {integer(-7), real(3)}, "Int32:-4"},
        {"negate", {integer(1)}, "Int32:-1"},
        {"sum", {reals({1, 2, 3.5}), integer(3)}, "Real:6.500000"},
        {"scale", {reals({1, -2, 4}), integer(3), real(0.5)}, "Real:0.500000,-1.000000,2.000000"},
        {"iota", {integer(0), integer(1)}, "Int32:1000000"},
        {"minmax", {reals({4, -1, 9, 2}), integer(4)}, "Real:-1.000000|Real:9.000000"},
        {"textLength", {text("four")}, "Int32:4"},
        {"greeting", {}, "Text:hello from C"},
        {"upper", {text("mixed Case")}, "Text:MIXED CASE"},
        {"fill", {}, "Text:filled"},
        {"joinedLength", {texts({"ab", "cde", ""}), integer(3)}, "Int32:5|Text:ab,cde,"},
        {"dims", {reals({1, 2})}, "Int32:1|Real:1.000000,2.000000"},
        // An output-only container starts empty, and left so it gives no value.
        {"untouched", {}, "Int32:1|nil"},
    };
    for (Case& c : cases) EXPECT_EQ(call(c.function, c.args), c.expected) << c.function;
}

// Int32 elements are 4 bytes wide, while a C long takes 8 on 64-bit Linux. The array therefore has
// to be widened for the call and narrowed again afterwards, or the second and third elements would
// land in the wrong places.
TEST_F(NativeCall, ArraysOfLongsPassThroughBuffersOfTheirOwnWidth) {
    Container* start = LongInt::new_();
    start->numDims(1);
    start->curNumElements(3);
    EXPECT_EQ(call("iota", {start, integer(3)}), "Int32:1000000,2000000,3000000");
}

// The order of the calls counts. The first two fail before twice has ever run, so their lines do
// not name the function; after the one good call, the same scalar error ends with "in Compiled
// Function 'twice'".
TEST_F(NativeCall, BadCallsRaiseNumberedErrors) {
    EXPECT_EQ(call("twice", {}), "error 640: Mismatch error:  Expected 1, got 0 input arguments");
    EXPECT_EQ(call("twice", {reals({1, 2})}), "error 410: Value must be a scalar x |  | Error on input pin named 'x'");
    // Once its entry is known, errors name the function.
    EXPECT_EQ(call("twice", {real(1)}), "Real:2.000000");
    EXPECT_EQ(call("twice", {nullptr}),
              "error 400: Value x is nil or empty (could be zero-element array)  | Nil input on input pin named: 'x' "
              "| in Compiled Function 'twice'");
    EXPECT_EQ(call("twice", {reals({1, 2})}),
              "error 410: Value must be a scalar x |  | Error on input pin named 'x' | in Compiled Function 'twice'");
    // An error raised inside the C function keeps the number it was given, 1234, and gains the
    // line that names the function.
    EXPECT_EQ(call("failWith", {integer(1234)}),
              "error 1234: raised by a compiled function | in Compiled Function 'failWith'");
}

// A call of numbers only makes no values, and answers what the general call answers:
// the return value and each output in its place, in its own width. A call it cannot
// make as it is (an array, a text, an integer given a real) is left to the general call.
TEST_F(NativeCall, NumbersOnlyCallsAnswerAsTheGeneralCall) {
    struct Case {
        const char* function;
        // Each number is written as real, integer, isInteger, and the flag says which of the first
        // two counts: {0, 17, true} is the integer 17 and {2.5, 0, false} the real 2.5.
        std::vector<CallNumber> in;
        const char* expected;  // the general call's outputs; empty when refused
    };
    // For 17 and 5, divide gives the difference 12, the quotient 3, the remainder 2 and the real
    // quotient 3.4. For -7 and -2 the quotient is cut toward zero to 3, which leaves -1. The last
    // five rows are refused; the final one has too few arguments.
    const Case cases[] = {
        {"divide", {{0, 17, true}, {0, 5, true}}, "Int32:12|Int32:3|Int32:2|Real:3.400000"},
        {"divide", {{0, -7, true}, {0, -2, true}}, "Int32:-5|Int32:3|Int32:-1|Real:3.500000"},
        {"twice", {{0, -3, true}}, "Real:-6.000000"},
        {"negate", {{0, 1, true}}, "Int32:-1"},
        {"addLongs", {{0, 2000000000, true}, {0, -1999999999, true}}, "Int32:1"},
        {"divide", {{0, 7, true}, {2.5, 0, false}}, ""},
        {"addInts", {{0, -7, true}, {3, 0, false}}, ""},
        {"sum", {{1, 0, false}, {0, 1, true}}, ""},
        {"textLength", {{0, 1, true}}, ""},
        {"divide", {{0, 7, true}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        DLLFunc* f = library_->functionNamed(c.function);
        ASSERT_NE(f, nullptr);
        // The caller supplies the room for the results, so it must hold at least numOutputs()
        // entries; eight is enough for the functions in the table.
        CallNumber out[8];
        const int n = static_cast<int>(c.in.size());
        const bool called = f->callOnNumbers(c.in.data(), n, out, f->numOutputs());
        // The pointer is dereferenced to test for an empty text, which marks a case that must be
        // refused.
        EXPECT_EQ(called, *c.expected != 0);
        if (!called) continue;
        std::string numbers;
        for (int i = 0; i < f->numOutputs(); ++i)
            numbers += (i ? "|" : "") + (out[i].isInteger ? "Int32:" + std::to_string(out[i].integer)
                                                          : "Real:" + std::to_string(out[i].real));
        // The same numbers are now put into containers for the general call. Holding both answers
        // against one expected string shows that the two ways agree.
        std::vector<Container*> args;
        for (const CallNumber& x : c.in) args.push_back(x.isInteger ? integer(x.integer) : real(x.real));
        EXPECT_EQ(raisedBy(f, args), c.expected);
        EXPECT_EQ(numbers, c.expected);
    }
}

TEST_F(NativeCall, PinsFollowThePassingModes) {
    const DLLFunc* minmax = library_->functionNamed("minmax");
    EXPECT_EQ(minmax->numInputs(), 2);
    EXPECT_EQ(minmax->numOutputs(), 2);
    // Outputs are counted from 1. minmax returns nothing, so lo is the first; a pointer that is
    // only read, such as a, counts as an input and not as an output.
    EXPECT_EQ(minmax->outputNameAt(1), "lo");
    EXPECT_EQ(minmax->decoratedString(), "tf.minmax(Real a, Int32 n, Real* lo, Real* hi)");
    EXPECT_EQ(library_->functionNamed("greeting")->decoratedString(), "tf.greeting( )");
    DLLFunc* upper = library_->functionNamed("upper");
    // The flag decides whether a returned char* counts as an output. It is the only output of
    // upper, so the count falls to 0 and comes back to 1 when the flag is set again.
    upper->charStarIsValidOutput(false);
    EXPECT_EQ(upper->numOutputs(), 0);
    upper->charStarIsValidOutput(true);
    EXPECT_EQ(upper->numOutputs(), 1);
}

// The library counts its own entry and exit calls. A second DLLLib on the same file adds no entry,
// and dropping it runs no exit, because the fixture's library still holds the file loaded.
TEST_F(NativeCall, EntryAndExitRunOncePerRealLoad) {
    EXPECT_EQ(call("entries", {}), "Int32:1");
    Owned<DLLLib> second(static_cast<DLLLib*>(DLLLib::new_()));
    second->importFromFile(testFuncsLibrary(), testFuncsHeader());
    second->preRun();
    EXPECT_EQ(call("entries", {}), "Int32:1");
    second.reset();
    EXPECT_EQ(call("exits", {}), "Int32:0");
}

TEST_F(NativeCall, MissingFilesAndEntriesAreNamed) {
    Owned<DLLLib> missing(static_cast<DLLLib*>(DLLLib::new_()));
    // Importing a path that does not exist raises nothing here; the error, 700, comes with preRun
    // and leaves no functions.
    missing->importFromFile("/nonexistent/nothing.dll", "");
    int code = 0;
    escGuard([&] { missing->preRun(); }, [&](int c) { code = c; });
    errClear();
    EXPECT_EQ(code, 700);
    EXPECT_EQ(missing->numFunctions(), 0);
}

// A library of the test functions described by a header of the test's own.
Owned<DLLLib> importedWith(const std::string& header) {
    const std::string path = ::testing::TempDir() + "nativecall_test.h";
    std::FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(header.c_str(), file);
    std::fclose(file);
    Owned<DLLLib> library(static_cast<DLLLib*>(DLLLib::new_()));
    library->importFromFile(testFuncsLibrary(), path.c_str());
    library->preRun();
    std::remove(path.c_str());
    return library;
}


// A function that is declared but not exported passes preRun and is listed; error 604 comes only
// when it is called.
TEST(NativeCallLimits, AnEntryTheLibraryLacksIsNotLoadable) {
    Owned<DLLLib> library = importedWith("long absent(long a);");
    EXPECT_EQ(raisedBy(library->functionAt(0), {integer(1)}), "error 604: Function was not loadable: absent");
}

// Each int takes 4 bytes. Counting from 0, a35 brings the total to 144, and a36 brings it to 148,
// beyond the highest accepted value of 147. The error names that parameter as #36.
TEST(NativeCallLimits, ArgumentsPastTheBlockOf148BytesAreRefusedBeforeTheCall) {
    std::string params;
    for (int i = 0; i < 37; ++i) params += (i ? ", int a" : "int a") + std::to_string(i);
    Owned<DLLLib> library = importedWith("long many(" + params + ");");
    std::vector<Container*> args;
    for (int i = 0; i < 37; ++i) args.push_back(integer(i));
    EXPECT_EQ(raisedBy(library->functionAt(0), args),
              "error 401: Value 148 out of bounds (valid range = [0..147]) | You have have overflowed the calling "
              "stack. | with parameter #36 named: 'a36' | Try reducing the number of parameters passed.");
}

TEST(CompiledLibraryPath, WindowsNamesFindTheirSharedLibrary) {
    const std::string library = testFuncsLibrary();
    // The + 1 keeps the slash, so file names can be appended directly.
    const std::string folder = library.substr(0, library.rfind('/') + 1);
    // A Windows name leads to the shared library beside it, whatever the case of its letters. A
    // path that exists already is returned as it is, and one without a match gives an empty
    // string.
    EXPECT_EQ(DLLLib::resolveLibraryPath(folder + "qeltestfuncs.dll"), library);
    EXPECT_EQ(DLLLib::resolveLibraryPath(folder + "QELTESTFUNCS.DLL"), library);
    EXPECT_EQ(DLLLib::resolveLibraryPath(library), library);
    EXPECT_EQ(DLLLib::resolveLibraryPath(folder + "absent.dll"), "");
}

}  // namespace
}  // namespace qel
