/*
 * Checks that program text loads into a tree of contexts and devices and is written back to
 * equivalent text. Most tests feed a fixture or a literal through load, inspect the program and
 * the recorded cautions, and often save it and load it again, expecting the second writing to
 * equal the first. The tests also cover failure: a bad object inside a program turns into a
 * placeholder with a caution, while a main program that fails gives null or raises. Session
 * settings, the compatibility mode and the error source are global, so several tests plant a value
 * first and check what a load leaves there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/locuflib.h"
#include "model/nulldevice.h"
#include "model/outbuffer.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/compressedstreamfile.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"
#include "textio/iopath.h"
#include "values/compatmode.h"
#include "values/notemodel.h"

namespace qel {
namespace {

// Reads the whole file into a string. A file that cannot be opened gives an empty string, so the
// failure appears in the test that loads it.
std::string fixture(const char* name) {
    std::ifstream in(std::string(testDataDir()) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lets program text be loaded and saved in memory. While a test runs, kind keywords resolve to
// classes through the bound lookup, and cautions go to the recorder.
class ProgramFiles : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The lookup from kind keywords to classes has to be bound before a test loads anything;
        // TearDown unbinds it after the base class has cleaned up.
        IPFiler::bindClasses(programKindClassNamed);
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        // The recorder is a member of the test and goes away with it, so the global pointer must
        // leave it first.
        errorState.errorReporter = Object::classRecord();
        ModelTest::TearDown();
        IPFiler::unbindClasses();
    }
    // Returns null when the text gives no program. One that did load is entered in the fixture's
    // list of made objects. With ignoreHeader the settings ahead of the program block are not
    // applied, as when merging.
    RootContext* load(const std::string& text, bool ignoreHeader = false) {
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        RootContext* program = ProgramFile::getContextFrom(in.get(), ignoreHeader);
        if (program) made.push_back(program);
        return program;
    }
    // Writes the contents of the context without the block around them. To load the result as a
    // program, a test must wrap it in a main program block again.
    static std::string saved(Context* c, bool compact = false) {
        Owned<MemStream> out(MemStream::new_());
        out->compactFormat(compact);
        c->saveImplementationToLevel(out.get(), 0);
        // A stream that was never written to may have no buffer, and a std::string cannot be built
        // from a null pointer.
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Also keeps the information lines that come with the cautions.
    struct Recorder : CautionRecorder {
        void reportCautionIn(const char* text, Object* source) override {
            // The information list may be null, so the pointer is tested before its size. The
            // lines are copied as strings because the list belongs to the error state.
            for (int i = 0; errorState.cautionInfo && i < errorState.cautionInfo->size(); ++i)
                info.emplace_back(errorState.cautionInfo->strAt(i));
            CautionRecorder::reportCautionIn(text, source);
        }
        std::vector<std::string> info;
    };
    // Copies the lines of the note in which a placeholder describes the object it stands for.
    static std::vector<std::string> noteLines(const NullDevice* d) {
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < d->textModel()->size(); ++i) lines.emplace_back(d->textModel()->textAt(i));
        return lines;
    }
    Recorder recorder;
};

TEST_F(ProgramFiles, AProgramLoadsWithItsObjectsLinesAndUserFunctions) {
    RootContext* program = load(fixture("program.qel"));
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(program->name(), "Main");
    EXPECT_EQ(program->revNumber(), 22000);
    EXPECT_EQ(program->wantCompatMode(), COMPAT_4X);
    // The program answers the file's mode; the one in force is the caller's to change.
    EXPECT_EQ(currentCompatMode(), COMPAT_50);
    EXPECT_TRUE(IOPath::filterNAN());
    EXPECT_EQ(modelSession().stackingOrderList, (std::vector<std::string>{"M", "M.1"}));

    ASSERT_EQ(program->numDevices(), 3);
    NPortDevice* a = program->deviceAt(0);
    auto* inner = dynamic_cast<Context*>(program->deviceAt(1));
    NPortDevice* c = program->deviceAt(2);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(a->IDNumber(), 5);
    EXPECT_EQ(inner->IDNumber(), 9);
    EXPECT_EQ(c->IDNumber(), 2);
    // The identifiers come in the order 5, 9, 2, so the counter has to follow the highest one,
    // giving 10, and not the last one read.
    EXPECT_EQ(program->nextIDNumber(), 10);
    EXPECT_EQ(inner->inputAt(1)->sourceDevice(), a);
    EXPECT_EQ(c->inputAt(1)->sourceDevice(), inner);
    EXPECT_EQ(c->inputAt(0)->sourceDevice(), a);
    EXPECT_EQ(c->inputAt(0)->sourcePin(), 0);

    // Inside the user object: context input 1 -> object -> context output 1.
    ASSERT_EQ(inner->numDevices(), 1);
    NPortDevice* f = inner->deviceAt(0);
    EXPECT_EQ(f->inputAt(1)->sourceDevice(), inner->inputBufferAt(1));
    EXPECT_EQ(inner->outputBufferAt(1)->inputAt(1)->sourceDevice(), f);
    // The walk inside first reaches the user object read from the file.
    EXPECT_EQ(program->findAContextNeedingInferring(), inner);

    ASSERT_EQ(program->numLocalFunctions(), 1);
    EXPECT_STREQ(program->localFunctions()->at(0)->name(), "Scale");
    EXPECT_EQ(program->localFunctions()->at(0)->IDNumber(), 1);
    // The counter is 3 although the one function has number 1, so it is not simply the highest
    // number plus one.
    EXPECT_EQ(program->nextFuncIDNumber(), 3);
    // The message after the stream operator is evaluated when the check fails, so front is not
    // called on an empty list.
    EXPECT_TRUE(recorder.cautions.empty()) << recorder.cautions.front();
}

TEST_F(ProgramFiles, LinesAreWrittenByPositionFromTheDestinationAndReadBack) {
    RootContext* program = load(fixture("program.qel"));
    ASSERT_NE(program, nullptr);
    const std::string written = saved(program);
    EXPECT_NE(written.find("(connect D0:1 D1:1)"), std::string::npos) << written;
    EXPECT_NE(written.find("(connect D0:0 D2:0)"), std::string::npos) << written;
    EXPECT_NE(written.find("(connect I1:1 D0:1)"), std::string::npos) << written;
    EXPECT_NE(written.find("(connect D0:1 O1:1)"), std::string::npos) << written;
    EXPECT_NE(written.find("(device 9 CONTEXT"), std::string::npos) << written;

    auto* copy = make<RootContext>();
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(written.c_str()));
    copy->getImplementationFrom(in.get());
    // The copy was built from the written text alone, so equal text means that positions, pins and
    // identifiers survived the trip.
    EXPECT_EQ(saved(copy), written);
    EXPECT_EQ(copy->nextIDNumber(), 10);
}

// Blanks between the parts are skipped, a missing pin reads as 0, and empty text gives a zero
// letter. Numbers too large for their type stop at its maximum: 99999999999 becomes 2147483647,
// the 32-bit limit, and pin 99999 becomes 32767, the 16-bit limit.
TEST_F(ProgramFiles, ConnectEndsAcceptBlanksAndSaturate) {
    struct Case {
        const char* text;
        char letter;
        std::int32_t number;
        std::int16_t pin;
    } cases[] = {
        {"D12:3", 'D', 12, 3},
        {" I 1 : 1", 'I', 1, 1},
        {"O4", 'O', 4, 0},
        {"", 0, 0, 0},
        {"D99999999999:99999", 'D', 2147483647, 32767},
    };
    for (const Case& c : cases) {
        const Context::ConnectEnd end = Context::parseConnectEnd(c.text);
        EXPECT_EQ(end.letter, c.letter) << c.text;
        EXPECT_EQ(end.number, c.number) << c.text;
        EXPECT_EQ(end.pin, c.pin) << c.text;
    }
}

TEST_F(ProgramFiles, BadLinesRaiseAndLeaveNoHalfMadeLine) {
    // Objects 0 and 2 have one output each and object 1 has one input. The context itself has no
    // pins.
    const std::string head = "(device 0 FORMULA (interface (output 1 (name \"X\"))))"
                             "(device 1 FORMULA (interface (input 1 (name \"A\"))))"
                             "(device 2 FORMULA (interface (output 1 (name \"X\"))))";
    // An end that names no existing object raises 401, a missing input 301 and a missing output
    // 310. The last case raises 304, because input 1 of object 1 already has a line from object 0
    // when the second one arrives.
    struct Case {
        const char* lines;
        int error;
    } cases[] = {
        {"(configuration (connect D0:1 D7:1))", 401},
        {"(configuration (connect I3:1 D1:1))", 401},
        {"(configuration (connect D0:1 D1:4))", 301},
        {"(configuration (connect D0:5 D1:1))", 310},
        {"(configuration (connect D0:1 D1:1) (connect D2:1 D1:1))", 304},
    };
    for (const Case& c : cases) {
        auto* ctx = make<Context>();
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup((head + c.lines).c_str()));
        EXPECT_EQ(raisedCode([&] { ctx->getImplementationFrom(in.get()); }), c.error) << c.lines;
        // The error is cleared so that the next case does not start with the state of this one.
        errorState.errorSource = nullptr;
        errClear();
        if (ctx->numDevices() == 3) {
            // In the last case object 2 is the source of the refused line, so a half-made line
            // would show as one connection here.
            EXPECT_EQ(ctx->deviceAt(2)->outputAt(1)->numConnections(), 0) << c.lines;
        }
    }
}

TEST_F(ProgramFiles, UnknownEntriesGiveOneCautionEachAndReadingGoesOn) {
    auto* ctx = make<Context>();
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup("(device 0 FORMULA (interface (output 1 (name \"X\"))))"
                                 "(device 1 FORMULA (interface (input 1 (name \"A\"))(input 2 (name \"B\"))))"
                                 "(configuration (connect D0:1 D1:1)\n(wire D0:1 D1:2)\n(connect D0:0 D1:0))"
                                 "(popupBorder off)(retainGlobals no)"));
    ctx->getImplementationFrom(in.get());
    ASSERT_EQ(recorder.cautions.size(), 1U);
    EXPECT_EQ(recorder.cautions[0], "line 2: ignoring unknown keyword 'wire'");
    EXPECT_EQ(ctx->deviceAt(1)->inputAt(1)->sourceDevice(), ctx->deviceAt(0));
    EXPECT_EQ(ctx->deviceAt(1)->inputAt(0)->sourceDevice(), ctx->deviceAt(0));
    EXPECT_EQ(ctx->deviceAt(1)->inputAt(2)->sourceDevice(), nullptr);
    EXPECT_FALSE(ctx->showPopupBorder());
    // This keyword has the opposite sense of the setting: not retaining globals means deleting
    // them before a run.
    EXPECT_TRUE(modelSession().deleteGlobalsAtPrerun);
}

TEST_F(ProgramFiles, LegacySpellingsReadLikeTheCurrentOnes) {
    // Starts from the opposite value, so the false expected at the end must come from the file.
    modelSession().deleteGlobalsAtPrerun = true;
    RootContext* program = load(fixture("legacy.qel"));
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(program->name(), "Main");
    EXPECT_EQ(program->revNumber(), 12000);
    EXPECT_EQ(program->wantCompatMode(), COMPAT_3X);
    EXPECT_EQ(currentCompatMode(), COMPAT_50);
    ASSERT_EQ(program->numDevices(), 2);
    EXPECT_EQ(program->deviceAt(1)->inputAt(1)->sourceDevice(), program->deviceAt(0));
    EXPECT_FALSE(program->showPopupTitle());
    EXPECT_FALSE(modelSession().deleteGlobalsAtPrerun);
}

TEST_F(ProgramFiles, AnUnreadableFormatFailsWithBothInformationLines) {
    int code = 0;
    std::vector<std::string> info;
    escGuard([&] { load(fixture("newerformat.qel")); },
             [&](int raised) {
                 code = raised;
                 // The information lines are copied inside the handler, together with the code,
                 // before anything else can touch the error state.
                 info = errorInfoLines();
             });
    EXPECT_EQ(code, 905);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Incorrect revision '9.9'  (Expected '2.3')");
    EXPECT_EQ(info, (std::vector<std::string>{"This version of Qel cannot read this program.",
                                                      "Please update to a newer version of Xo Qel."}));
    // The flag must be down after a failed load too, or the session would still count as loading.
    EXPECT_FALSE(modelSession().loadingProgram);
}

// The header's mode holds only while the file is read, whether the read ends well or not.
TEST_F(ProgramFiles, ReadingLeavesTheModeInForce) {
    // The header asks for the 4X mode, which is neither of the two in force, so a mode left behind
    // by the read would show in both rounds.
    for (const std::int16_t inForce : {COMPAT_3X, COMPAT_50}) {
        setCompatMode(inForce);
        int code = 0;
        // The mode entry stands before the unreadable format, so the read fails after it has
        // passed the mode.
        escGuard([&] { load("(execMode fast)(saveFormat \"9.9\")(device 0 ROOTCONTEXT)"); },
                 [&](int raised) { code = raised; });
        EXPECT_EQ(code, 905) << inForce;
        EXPECT_EQ(currentCompatMode(), inForce);
        RootContext* program = load("(execMode fast)(device 0 ROOTCONTEXT)");
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->wantCompatMode(), COMPAT_4X);
        EXPECT_EQ(currentCompatMode(), inForce);
    }
}

// A file is read in a session of its own: an error that ends the read leaves in its own
// name, and one the reader gets over leaves the source of the run it interrupted alone.
TEST_F(ProgramFiles, AReadKeepsItsErrorsSourceAndGivesBackTheOneBefore) {
    // The unknown data direction fails the inner object but not the program, so the load itself
    // ends with code 0.
    const std::string failingBlock = "(device 0 ROOTCONTEXT (deviceList"
                                     "(device 0 FORMULA (interface (input 1 (name \"A\")) (data sideways 1)))))";
    Owned<StrArray> before(StrArray::new_());
    struct Case {
        std::string text;
        int code;
        const Object* source;
        const char* className;
    } cases[] = {
        {failingBlock, 0, before.get(), "StrArray"},
        {fixture("newerformat.qel"), 905, Object::classRecord(), "_Object"},
    };
    for (const Case& c : cases) {
        // Raising from this array makes it the current error source, standing for a run that the
        // load interrupts.
        raisedCode([&] { before->errorNumber(923); });
        EXPECT_EQ(raisedCode([&] { load(c.text); }), c.code) << c.text;
        EXPECT_EQ(errorState.errorSource, c.source) << c.text;
        EXPECT_STREQ(errorState.errorSourceClassName, c.className) << c.text;
    }
    errClear();
}

TEST_F(ProgramFiles, RevisionNamesAndNumbers) {
    EXPECT_STREQ(ProgramFile::revNameFromRevNum(10000), "A.00.00");
    EXPECT_STREQ(ProgramFile::revNameFromRevNum(23000), "2.3");
    // An unknown number gives null and an unknown name gives -1, so callers have to check for
    // both.
    EXPECT_EQ(ProgramFile::revNameFromRevNum(5), nullptr);
    EXPECT_EQ(ProgramFile::revisionOf("Pre.0001"), 1);
    EXPECT_EQ(ProgramFile::revisionOf("2.4"), -1);
    RootContext* unversioned = load("(device 0 ROOTCONTEXT)");
    ASSERT_NE(unversioned, nullptr);
    // A program without a format entry gets revision 1, the same number that Pre.0001 stands for.
    EXPECT_EQ(unversioned->revNumber(), 1);
}

TEST_F(ProgramFiles, ForcedModesAndMergingOverrideTheFileMode) {
    // The header asks for mode 3, which the first case confirms with no flag set. Forcing 4X gives
    // 2 and forcing 3X gives 1. With both 50 and 4X forced the result is 3, so 50 wins over 4X.
    const std::string ole = "(execMode ole)(SaveCF yes)(filterNAN 1)(device 0 ROOTCONTEXT)";
    struct Case {
        bool force50, force4x, force3x, ignoreHeader;
        std::int16_t wanted;
    } cases[] = {
        {false, false, false, false, 3},
        {false, true, false, false, 2},
        {true, true, false, false, 3},
        {false, false, true, false, 1},
    };
    for (const Case& c : cases) {
        modelSession().force50 = c.force50;
        modelSession().force4x = c.force4x;
        modelSession().force3x = c.force3x;
        RootContext* program = load(ole);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->wantCompatMode(), c.wanted);
        EXPECT_EQ(currentCompatMode(), COMPAT_50);
    }
    // The last case left force3x set, and the merge below must run without a forced mode.
    resetSessionState();
    setCompatMode(COMPAT_4X);
    // With the header ignored, the program takes the mode in force, 4X, instead of the 3 its
    // header asks for. The color and NAN entries must leave the session settings alone as well.
    RootContext* merged = load(ole, true);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->wantCompatMode(), COMPAT_4X);
    EXPECT_EQ(currentCompatMode(), COMPAT_4X);
    EXPECT_FALSE(modelSession().saveColorsAndFonts);
    EXPECT_FALSE(IOPath::filterNAN());
}

TEST_F(ProgramFiles, AnUnknownKindBecomesAPlaceholderThatKeepsItsPins) {
    RootContext* program = load(fixture("unknownkind.qel"));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->numDevices(), 3);
    auto* placeholder = dynamic_cast<NullDevice*>(program->deviceAt(1));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_STREQ(placeholder->name(), "Parse Error");
    EXPECT_TRUE(modelSession().seriousErrorHappened);
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"Unable to find device WIDGETFROMTHEFUTURE"}));
    // The file name is empty because the text came from memory; a program read from a file on disk
    // has its path here.
    EXPECT_EQ(noteLines(placeholder), (std::vector<std::string>{"Device type:  WIDGETFROMTHEFUTURE", "Name:  Gizmo",
                                                                 "Filename:  ", "Line number:  23"}));
    EXPECT_EQ(placeholder->inputAt(1)->sourceDevice(), program->deviceAt(0));
    EXPECT_EQ(program->deviceAt(2)->inputAt(1)->sourceDevice(), placeholder);
    // Entries the placeholder cannot interpret are kept as text, nested parentheses included, so
    // that saving can write them back.
    EXPECT_NE(placeholder->unreadText().find("(futureData 1 2 3 (deep (deeper)))"), std::string::npos);

    // Loading tolerates the unknown object but running does not: both preRun and execute raise
    // 904, with the placeholder as the source.
    EXPECT_EQ(raisedCode([&] { placeholder->preRun(); }), 904);
    EXPECT_EQ(errorState.errorSource, placeholder);
    errorState.errorSource = nullptr;
    EXPECT_EQ(raisedCode([&] { placeholder->execute(); }), 904);
    errorState.errorSource = nullptr;
    // Saving keeps the kind keyword and the pins, with one caution.
    std::string written;
    // Saving gives a caution for the placeholder but must not raise, so the code stays 0 and the
    // text is complete.
    const Raised r = raised([&] { written = saved(program); });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_NE(written.find("(device 1 WIDGETFROMTHEFUTURE"), std::string::npos) << written;
    EXPECT_EQ(recorder.cautions.back(), "Attempting to save parse error object");
}

// The table names the kind, but this build has no class for it: the load goes on.
TEST_F(ProgramFiles, AKindNotBuiltBecomesAPlaceholder) {
    RootContext* program = load(fixture("unbuiltkind.qel"));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->numDevices(), 2);
    auto* placeholder = dynamic_cast<NullDevice*>(program->deviceAt(1));
    ASSERT_NE(placeholder, nullptr);
    // The placeholder answers the keyword from the file, not a kind of its own.
    EXPECT_STREQ(placeholder->kind(), "XOBASIC");
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"Unable to find device XOBASIC"}));
    EXPECT_EQ(placeholder->inputAt(1)->sourceDevice(), program->deviceAt(0));
}

TEST_F(ProgramFiles, ABlockThatFailsIsReplacedByAPlaceholderWithCautions) {
    // A data block with a direction other than in or out fails the object.
    RootContext* program = load("(device 0 ROOTCONTEXT (deviceList"
                            "(device 0 FORMULA (name \"Bad\")\n(interface (input 1 (name \"A\")) (data sideways 1)))"
                            "(device 1 FORMULA)))");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->numDevices(), 2);
    auto* placeholder = dynamic_cast<NullDevice*>(program->deviceAt(0));
    ASSERT_NE(placeholder, nullptr);
    // The input was declared ahead of the failing data entry and is kept, so lines to it can still
    // be connected.
    EXPECT_EQ(placeholder->numInputs(), 1);
    ASSERT_FALSE(recorder.cautions.empty());
    EXPECT_EQ(recorder.cautions.back(), "Error occurred during load of device Formula");
}

TEST_F(ProgramFiles, CompressedFilesAreInflatedAndNamedInThePlaceholderNote) {
    const std::string text = fixture("unknownkind.qel");
    // Both rounds write the same text under a name without a suffix, so the reader has to
    // recognize compression from the contents.
    for (const bool compressed : {false, true}) {
        char path[] = "/tmp/progfileXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        if (compressed) {
            auto writer = CompressedStreamFile::forWriting(fd);
            writer->write(text.data(), static_cast<unsigned>(text.size()));
            // The writer works through the descriptor, so it must finish its stream before close
            // is called below.
            ASSERT_EQ(writer->finish(), 0);
        } else {
            ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        }
        close(fd);
        Owned<ProgramText> in(ProgramText::readFile(path));
        RootContext* program = ProgramFile::getContextFrom(in.get(), false);
        std::remove(path);
        ASSERT_NE(program, nullptr);
        // This program did not come through load, so it has to be entered in the list of made
        // objects by hand.
        made.push_back(program);
        auto* placeholder = dynamic_cast<NullDevice*>(program->deviceAt(1));
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(noteLines(placeholder)[2], std::string("Filename:  ") + path) << compressed;
        EXPECT_EQ(program->wantCompatMode(), 3);
    }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

TEST_F(ProgramFiles, AContextOutputBlockIsReadAndWrittenByItsBuffer) {
    // Output 1 spells its locks as a list, which locks both the name and the constraints. Output 2
    // uses the form with a yes, which must lock the constraints. It has no type entry and becomes
    // a data pin.
    const std::string block =
        "(device 0 ROOTCONTEXT (deviceList (device 1 CONTEXT (name \"U\")\n"
        " (interface (output 1 (type exception) (name \"Err\") (tag \"t\") (lock name constraints) (optional yes))\n"
        "  (output 2 (name \"Y\") (locked yes) (optional no)))\n"
        " (deviceList))))";
    RootContext* program = load(block);
    ASSERT_NE(program, nullptr);
    auto* u = dynamic_cast<Context*>(program->deviceAt(0));
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->numOutputs(), 2);
    const OutputTerm* err = u->outputAt(1);
    // The buffer inside the context and the output outside it refer to the same pin, so what the
    // buffer reads shows on the context.
    EXPECT_EQ(u->outputBufferAt(1)->contextOutput(), err);
    EXPECT_TRUE(err->isExceptionPin());
    EXPECT_STREQ(err->name(), "Err");
    EXPECT_STREQ(err->tag(), "t");
    EXPECT_TRUE(err->nameLocked() && err->constraintsLocked());
    EXPECT_TRUE(err->isOptional());
    EXPECT_TRUE(u->outputAt(2)->isDataPin());
    EXPECT_TRUE(u->outputAt(2)->constraintsLocked());
    EXPECT_TRUE(recorder.cautions.empty()) << recorder.cautions.front();

    // A hand-written program with a context input wired straight to an output.
    RootContext* checked = load(fixture("contextoutputs.qel"));
    ASSERT_NE(checked, nullptr);
    auto* inner = dynamic_cast<Context*>(checked->deviceAt(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->outputAt(1)->tag(), "x");
    EXPECT_TRUE(inner->outputAt(2)->isExceptionPin());
    EXPECT_EQ(inner->outputBufferAt(1)->inputAt(1)->sourceDevice(), inner->inputBufferAt(1));

    // Written the way it was read, and read back to the same text.
    const std::string written = saved(program);
    EXPECT_NE(written.find("(type exception)"), std::string::npos) << written;
    // The saved text is only the contents, so the block of a main program is put around it again.
    RootContext* again = load("(device 0 ROOTCONTEXT (deviceList\n" + written + "))");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(saved(again), written);
}

TEST_F(ProgramFiles, AContextOutputOfAnUnknownTypeFailsItsContext) {
    RootContext* program =
        load("(device 0 ROOTCONTEXT (deviceList (device 1 CONTEXT (interface (output 1 (type sideways))))))");
    ASSERT_NE(program, nullptr);
    // The unknown pin type costs the whole user object and not just the pin, but the main program
    // still loads around the placeholder.
    ASSERT_NE(dynamic_cast<NullDevice*>(program->deviceAt(0)), nullptr);
    ASSERT_FALSE(recorder.cautions.empty());
    EXPECT_NE(recorder.cautions.front().find("sideways"), std::string::npos) << recorder.cautions.front();
}

TEST_F(ProgramFiles, FunctionsBelongToTheMainProgramAndNowhereElse) {
    RootContext* program = load(fixture("program.qel"));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isRootContext());
    EXPECT_EQ(program->rootContext(), program);
    // The name read is the pop-up title, also the main program's, whose name stays.
    EXPECT_STREQ(program->popupTitle(), "Not the name");
    EXPECT_STREQ(static_cast<Context*>(program->deviceAt(1))->popupTitle(), "Inner");
    NPortDevice* function = program->localFunctions()->at(0);
    // A user function is found through the program's function list, apart from its devices, but
    // its context and root context are that program.
    EXPECT_TRUE(function->isKindOf(UserFunc::classRecord()));
    EXPECT_TRUE(function->isUserFunction());
    EXPECT_FALSE(function->isUserObject());
    EXPECT_EQ(function->context(), program);
    EXPECT_EQ(function->rootContext(), program);

    // A user object read on its own has no main program to take its functions.
    auto* ctx = make<Context>();
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup("(UserFunctions (nextID 4) (context 2 (name \"Lost\") (deviceList)))"));
    ctx->getImplementationFrom(in.get());
    // The function is dropped with a caution naming it, and the read ends without raising.
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"ignoring user function 'Lost' outside a main program"}));
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// The main program's whole block, as a program file holds it.
std::string programText(RootContext* program) {
    Owned<MemStream> out(MemStream::new_());
    // The last argument is a constant, so two writings of the same program can be compared as
    // text.
    ProgramFile::saveContext(program, out.get(), "now");
    return out->readBuffer() ? out->readBuffer() : "";
}

TEST_F(ProgramFiles, ThePropertiesOfContextsAndTheMainProgramAreReadAndWrittenBack) {
    RootContext* program = load(fixture("properties.qel"));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(recorder.cautions.empty()) << recorder.cautions.front();
    EXPECT_EQ(program->trigMode(), 1);
    EXPECT_EQ(program->nextIDNumber(), 7);
    EXPECT_STREQ(program->popupTitle(), "Bench");
    EXPECT_FALSE(program->popupMoveable());
    EXPECT_TRUE(program->popupLocked());
    EXPECT_FALSE(modelSession().deleteGlobalsAtPrerun);
    ASSERT_EQ(program->numDevices(), 2);
    auto* inner = dynamic_cast<Context*>(program->deviceAt(0));
    auto* plain = dynamic_cast<Context*>(program->deviceAt(1));
    ASSERT_TRUE(inner && plain);
    EXPECT_TRUE(inner->isSecured());
    EXPECT_EQ(inner->trigMode(), 3);
    EXPECT_EQ(inner->nextIDNumber(), 3);
    EXPECT_STREQ(inner->popupTitle(), "Inner panel");
    EXPECT_FALSE(inner->showPopupTitle());
    EXPECT_FALSE(inner->showPopupBorder());
    EXPECT_TRUE(inner->popupMoveable());
    EXPECT_FALSE(inner->popupLocked());
    // Made after the main program took radians.
    EXPECT_EQ(plain->trigMode(), 1);
    EXPECT_STREQ(plain->popupTitle(), "Plain");

    const std::string written = programText(program);
    EXPECT_NE(written.find("(trigMode rad)"), std::string::npos) << written;
    EXPECT_NE(written.find("(deleteGlobals 0)"), std::string::npos) << written;
    // Without a title of its own, a context answers its name, and that fallback is not written out
    // as if it had been set.
    EXPECT_EQ(written.find("(popupTitleText \"Plain\")"), std::string::npos) << written;
    // The setting is turned round before reading back, so the false expected below can only come
    // from the written text.
    modelSession().deleteGlobalsAtPrerun = true;
    RootContext* again = load(written);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(recorder.cautions.empty()) << recorder.cautions.front();
    EXPECT_EQ(programText(again), written);
    EXPECT_FALSE(modelSession().deleteGlobalsAtPrerun);
    EXPECT_FALSE(again->popupMoveable());

    // A counter read after the objects stays past their identifiers.
    RootContext* late = load("(device 0 ROOTCONTEXT (deviceList (device 5 FORMULA)) (properties (nextID 2)))");
    ASSERT_NE(late, nullptr);
    // The file gives 2 as the next number, but object 5 already exists, so the counter becomes 6.
    EXPECT_EQ(late->nextIDNumber(), 6);
    // So does the functions' counter: the next function gets a number of its own.
    RootContext* functions =
        load("(device 0 ROOTCONTEXT (deviceList (UserFunctions (context 4 (deviceList)) (nextID 2))))");
    ASSERT_NE(functions, nullptr);
    // Here too the counter read is 2, but function 4 was read before it, so the next number is 5.
    EXPECT_EQ(functions->nextFuncIDNumber(), 5);
}

TEST_F(ProgramFiles, AMainProgramAtItsDefaultsWritesThemAndReadsBackTheSame) {
    auto* program = make<RootContext>();
    EXPECT_TRUE(program->popupMoveable());
    EXPECT_STREQ(program->popupTitle(), "Untitled");
    // Clearing the title removes the default Untitled. After reading back, the title is Main.
    program->popupTitle(nullptr);
    const std::string written = programText(program);
    RootContext* again = load(written);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->popupMoveable());
    EXPECT_STREQ(again->popupTitle(), "Main");
    EXPECT_EQ(programText(again), written);
}

TEST_F(ProgramFiles, APopupTitleIsTheContextsNameUntilOneIsSet) {
    auto* ctx = make<Context>();
    ctx->name("Filter");
    EXPECT_STREQ(ctx->popupTitle(), "Filter");
    ctx->popupTitle("Filter panel");
    EXPECT_STREQ(ctx->popupTitle(), "Filter panel");
    ctx->popupTitle(nullptr);
    EXPECT_STREQ(ctx->popupTitle(), "Filter");
    // Moveable and locked are two views of one setting, so changing the first turns the second
    // round.
    ctx->popupMoveable(true);
    EXPECT_FALSE(ctx->popupLocked());
    ctx->popupMoveable(false);
    EXPECT_TRUE(ctx->popupLocked());
}

TEST_F(ProgramFiles, ACautionNamesTheLineOfTheKeyThatFailed) {
    // The failing key ends its line: the line feed after it is already read.
    RootContext* program = load("(device 0 ROOTCONTEXT (deviceList\n"
                                "(device 0 FORMULA\n"
                                "(interface\n"
                                "(data sideways 1)))))");
    ASSERT_NE(program, nullptr);
    // Counting from one, the interface key stands on the third line and the data entry that fails
    // inside it on the fourth. The number reported is that of the key.
    EXPECT_THAT(recorder.info, ::testing::Contains("near line: 3"));

    recorder.cautions.clear();
    load("(device 0 ROOTCONTEXT (properties\n(colour\n red)))");
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"line 2: ignoring unknown keyword 'colour'"}));
}

TEST_F(ProgramFiles, AMainProgramThatFailsLoadsAsNothing) {
    // In both texts a name entry without a value fails a main program block. The result must be
    // null, not the inner context or the earlier program.
    for (const char* text : {
             // Reading on inside the failed block would find the inner one.
             "(device 0 ROOTCONTEXT (name)\n (device 7 CONTEXT (name \"Inner\")))",
             // A good program block does not stand for a later one that failed.
             "(device 0 ROOTCONTEXT)(device 0 ROOTCONTEXT (name))",
         }) {
        recorder.cautions.clear();
        EXPECT_EQ(load(text), nullptr) << text;
        ASSERT_FALSE(recorder.cautions.empty()) << text;
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // last caution begins.
        EXPECT_EQ(recorder.cautions.back().rfind("Error occurred during load of device", 0), 0U) << text;
        EXPECT_FALSE(modelSession().loadingProgram);
    }
}

TEST_F(ProgramFiles, ABlockThatCouldNotBeReadIsWrittenBackAsItWas) {
    // Each text holds one object that ends up as a placeholder, and kept is a piece that must
    // appear when the program is saved. Kind keywords come back in upper case, so (odd kind) is
    // written as (ODD KIND). In the case with the older component spelling, the identifier F is no
    // number and is written as 0.
    struct Case {
        std::string text;
        const char* kept;
    } cases[] = {
        // A context whose line names an object it does not have.
        {fixture("badcontext.qel"), "(name \"Inside\")"},
        {"(device 0 R(deviceList(device 0 CONTEXT(deviceList(config(conn))))))", "(deviceList(config(conn)))"},
        // Kind keywords that are no word are written quoted.
        {"(component 0 S(impl(component F \"\")))", "(device 0 \"\"\n"},
        {"(device 0 S (deviceList (device 1 \"(odd kind)\" (name \"x\"))))", "\"(ODD KIND)\""},
        {"(device 0 S (deviceList (device 1 \"#2 kind\")))", "\"#2 KIND\""},
        // A block that starts with a word keeps it apart from the kind.
        {"(device 0 S (deviceList (device 1 ODD word(deviceList))))", "word(deviceList)"},
    };
    for (const Case& c : cases)
        for (const bool compact : {false, true}) {
            RootContext* program = load(c.text);
            ASSERT_NE(program, nullptr) << c.text;
            ASSERT_NE(dynamic_cast<NullDevice*>(program->deviceAt(0)), nullptr) << c.text;
            const std::string written = saved(program, compact);
            if (!compact) {
                EXPECT_NE(written.find(c.kept), std::string::npos) << written;
            }
            RootContext* again = load("(device 0 ROOTCONTEXT (deviceList\n" + written + "))");
            ASSERT_NE(again, nullptr) << written;
            ASSERT_NE(dynamic_cast<NullDevice*>(again->deviceAt(0)), nullptr) << written;
            // The second writing must equal the first, so repeated loading and saving does not
            // wear the unread block away or quote it twice.
            EXPECT_EQ(saved(again, compact), written);
        }
    // The placeholder keeps the pins its block declares, so lines to it survive too.
    RootContext* program = load(fixture("badcontext.qel"));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->deviceAt(0)->numInputs(), 1);
}

}  // namespace
}  // namespace qel
