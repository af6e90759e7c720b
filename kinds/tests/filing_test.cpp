/*
 * Checks that a program survives being written as text and read back. A program file is loaded,
 * its implementation is saved to a string, that string is read as a new program, and a second save
 * must equal the first. Listed text fragments tie the first save to the settings expected of each
 * kind. A second fixture loads a file of older form with a recorder in place of the global error
 * reporter, so that cautions raised while loading or saving can be compared as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/formula.h"
#include "kinds/tests/kindrun.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/cautionrecorder.h"

namespace qel {
namespace {

// The two helpers are inverses: what saved() returns is the body that reread() expects, without
// the root context around it.
class Filing : public KindTest {
protected:
    // The result is a string of its own, so it stays usable after the stream and the program are
    // gone. A null buffer becomes an empty string, because a std::string must not be built from a
    // null pointer.
    static std::string saved(RootContext* program) {
        Owned<MemStream> out(MemStream::new_());
        program->saveImplementationToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Supplies the enclosing ROOTCONTEXT device and its deviceList, then parses the whole. Callers
    // must check the result for null before using it.
    RootContext* reread(const std::string& implementation) {
        const std::string text = "(device 0 ROOTCONTEXT\n (deviceList\n" + implementation + " )\n)\n";
        Owned<MemStream> in(MemStream::new_());
        // The stream gets a heap copy, not the characters that the local string owns and frees on
        // return.
        in->readFromMemory(sc_strdup(text.c_str()));
        RootContext* program = ProgramFile::getContextFrom(in.get(), false);
        if (program) keep(program);
        return program;
    }
};

// Each kind's block reads back as it was written, its settings among its properties.
TEST_F(Filing, KindsWriteWhatTheyRead) {
    struct Case {
        const char* file;
        // Fragments are looked for one by one anywhere in the saved text, so their order in the
        // list does not matter but their spacing does. A closing parenthesis makes a number exact:
        // "(count 4)" does not match "(count 40)", whereas the open "(cases 1" would also match
        // "(cases 12". "(device 3 NEXT\n )" pins down the object's index and its empty block as
        // well.
        std::vector<const char*> settings;
    };
    const Case cases[] = {
        {"forcount.qel", {"FORCOUNT\n", "(count 4)", "(lock name constraints)"}},
        {"forrange.qel", {"FORRANGE\n", "(from 0)", "(thru 9)", "(step 3)"}},
        {"forlogrange.qel", {"FORLOGRANGE\n", "(from 1)", "(thru 1000)", "(perDecade 2)"}},
        {"untilbreak.qel", {"REPEATUNTILBREAK\n", "(device 3 BREAK\n )"}},
        {"forcountnext.qel", {"(device 3 NEXT\n )"}},
        {"junction.qel", {"JUNCTION\n", "(name \"JCT\")"}},
        {"gate.qel", {"GATE\n", "(tag \"InData\")"}},
        {"stop.qel", {"EXITPROCESS\n", "(code 3)"}},
        {"exitthread.qel", {"EXITTHREAD\n"}},
        {"exitcontext.qel", {"(device 2 EXITCONTEXT\n"}},
        {"raiseerror.qel", {"ESCAPE\n", "(errorCode 42)", "(message \"Too hot\")"}},
        {"start.qel", {"(device 1 START25\n  (properties\n   (name \"Left\")"}},
        {"delay.qel", {"DELAY\n", "(delay 1.5)"}},
        {"oncycle.qel", {"ONCYCLE\n", "(cycle 10)", "(name \"Alarm\")"}},
        {"do.qel", {"(device 2 DO\n"}},
        {"ifthenelse.qel", {"IFTHENELSE\n", "(cases 1", "\"A<2\""}},
        {"formula.qel", {"(device 3 FORMULA\n", "(expr 3\n", "\"Total = sum(A)*B;\"", "(tag \"Result\")"}},
        {"getvalues.qel", {"FROMARRAY\n", "(expr 1\n", "\"Ary[1, 1:2]\"", "(tag \"DimSizes\")"}},
        {"variables.qel",
         {"DECLVAR\n", "(scope glob)", "(globalName \"c\")", "(value Int32\n", "TOGLOBAL\n", "FROMGLOBAL\n"}},
        {"records.qel", {"SETVALUE\n", "(expr1 1 \"Rec.gain\")", "(expr2 1 \"B*2\")", "(fieldName \"gain\""}},
        {"counter.qel", {"COUNTER\n", "(clearAtActivate 0)", "(type control)"}},
        {"accumulator.qel", {"ACCUMULATOR\n", "(tag \"accumData\")"}},
        {"collector.qel", {"COLLECTOR\n", "(output1D 0)", "(type trigger)", "(buffer YES)", "(dimSizes \"2\")"}},
        {"allocarray.qel",
         {"ALLOCATEARRAY\n", "(numDims 1)", "(dimSizes \"10\")", "(type \"Int32\")", "(initEnum \"Lin Ramp\")",
          "(from 1)", "(thru 10)"}},
        {"allocarraytypes.qel",
         {"(dimSizes \"2\" \"3\")", "(type \"Text\")", "(data  \"hi\")", "(type \"Coord\")", "(numCoordDims 3)"}},
        {"concatenator.qel", {"VECTORCONCATENATOR\n", "(initEnum \"Init Value\")", "(initialValue\n\t(data  1)"}},
        {"shiftreg.qel", {"SHIFTREGISTER\n", "(name \"2 Prev\")"}},
        {"comparator.qel", {"COMPARATOR\n", "(relation ==)"}},
        {"timestamp.qel", {"TIMESTAMP\n"}},
        {"funcgen.qel",
         {"VFUNCTIONGENERATOR\n", "(function Square)", "(frequency 3.7)", "(amplitude 2)", "(dcOffset 0.5)",
          "(degRad Deg)", "(phaseShift 30)", "(interval 1)", "(numPoints 101)", "(tag \"Function\")"}},
        {"random.qel",
         {"RANDOMNUMBERSEED\n", "(lowerLimit 5)", "(upperLimit 10)", "VNOISEGENERATOR\n", "(amplitude 2)",
          "(numPoints 8)", "(interval 1)"}},
        {"pulsegen.qel",
         {"VPULSEGENERATOR\n", "(thresholds \"10%-90%\")", "(riseTime 4E-005)", "(pulseWidth 0.0002)",
          "(burstMode \"ON\")", "(burstCount 2)", "(numPoints 1000)", "(interval 0.05)", "(errorOnAlias 1)"}},
        {"arbwave.qel", {"ARBWAVEFORMGENERATOR\n", "(numPoints 8)", "(tag \"InCoords\")"}},
        {"regression.qel", {"REGRESSION\n", "(fit POLY)", "(order 2)", "(tag \"Goodness\")"}},
        {"buildsignals.qel",
         {"TOSPECTRUM\n", "(freqMode \"Start/Stop Freq\")", "(start 100)", "(stop 300)", "(xMapping Linear)",
          "(freqMode \"Center/Span Freq\")", "(name \"Center\")", "(interval 2)", "FROMWAVEFORM\n", "TOPCOMPLEX\n"}},
        {"buildrecords.qel",
         {"TORECORD\n", "(outputType scalar)", "FROMRECORD\n", "SUBRECORD\n", "(fields include)", "MERGEREC\n"}},
        {"setvalues.qel", {"TOARRAY\n", "(numDims 2)", "(tag \"Index 2\")", "(type trigger)"}},
        {"mappings.qel",
         {"TOFUNCTION\n", "(numDims 1)", "(xMappings \"Linear\")", "(mapFroms \"0\")", "(mapTos \"9\")",
          "FROMFUNCTION\n", "(tag \"Dim 1 To\")"}},
        {"slidingcoll.qel", {"SLIDINGWINDOW\n", "(vecSize 4)", "(triggerSize 2)", "(tag \"Data\")"}},
        {"delvar.qel", {"(device 3 DELGLOBAL\n", "(globalName \"g\")"}},
        {"buildnumbers.qel", {"TOCOORDINATE\n", "(tag \"Y\")", "FROMCOORDINATE\n", "TOCOMPLEX\n", "FROMCOMPLEX\n"}},
        {"socketpeer.qel",
         {"TOFROMSOCKET\n", "(attr iopath socket \"connect\" \"127.0.0.1\" 1\n", "(timeout 5)", "(byteOrder 0)",
          "(eol \"\\n\")"}},
        {"namedpipe.qel",
         {"NAMEDPIPE\n", "(attr iopath file read \"fromscript.pipe\"\n", "(attr iopath file write \"toscript.pipe\"\n",
          "(timeout 3)"}},
        {"fromdataset.qel", {"FROMDATASET\n", "(expr 1\n", "\"Rec.a!=1\"", "(tag \"records\")"}},
        {"dde.qel", {"(device 1 DDE\n", "(attr iopath dde \"Excel\" \"Sheet1\"\n", "(timeout 5)", "(fs \" \")"}},
        {"todataset.qel", {"TODATASET\n", "(attr iopath file write \"records.ds\"\n", "(tag \"inRecord\")"}},
    };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        // A failed ASSERT leaves the whole test, so the cases after this one do not run; a missing
        // fragment further down is only recorded and the loop goes on.
        ASSERT_NE(program, nullptr) << c.file;
        // Must be taken before the programs are dropped, since this text is all that the second
        // reading starts from.
        const std::string first = saved(program);
        // Comparing the two saves cannot show a setting that was already lost in the first load,
        // as both texts would lack it. These searches cover that case.
        for (const char* setting : c.settings)
            EXPECT_NE(first.find(setting), std::string::npos) << c.file << " lacks " << setting << "\n" << first;
        // Its declarations go with it, or the copy's would take other names.
        dropPrograms();
        RootContext* again = reread(first);
        ASSERT_NE(again, nullptr) << c.file;
        // Catches whatever the second reading drops, alters or reorders, including properties that
        // no fragment names.
        EXPECT_EQ(saved(again), first) << c.file;
    }
}

// Routes reports to a recorder for the length of one test. The reporter is a global pointer to a
// member of this fixture, so it has to be set back before the fixture is destroyed.
class OldFiles : public Filing {
protected:
    void SetUp() override {
        Filing::SetUp();
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        // Done ahead of the base class's teardown, so that anything reported there no longer
        // reaches the recorder.
        errorState.errorReporter = Object::classRecord();
        Filing::TearDown();
    }
    CautionRecorder recorder;
};

// A 2.0 file's Formula names its first output freely: read, it is the answer's output.
// The obsolete "isLocked" frees the inputs.
TEST_F(OldFiles, AnOldFormulasFirstOutputBecomesResult) {
    RootContext* program = load("oldformula.qel");
    ASSERT_NE(program, nullptr);
    // Devices and expression lines are counted from 0, while the first output sits at index 1.
    auto* old = static_cast<Formula*>(program->deviceAt(0));
    EXPECT_STREQ(old->outputAt(1)->name(), "Result");
    EXPECT_STREQ(old->outputAt(1)->tag(), "Result");
    EXPECT_FALSE(old->inputAt(1)->nameLocked());
    EXPECT_TRUE(old->inputAt(1)->isOptional());
    EXPECT_STREQ(old->exprStrs()->strAt(0), "2*A+3");
}

// Texts that do not parse load as written: Set Field's with a caution as it reads them,
// a Formula's in the report of a re-parse; running raises the syntax error.
TEST_F(OldFiles, TextsThatDoNotParseLoadWithCautions) {
    RootContext* program = load("oldformula.qel");
    ASSERT_NE(program, nullptr);
    // The whole list is compared, so this also proves that the unfinished formula "2*A +" in the
    // same file raised no caution while loading.
    EXPECT_EQ(recorder.cautions, std::vector<std::string>{"Invalid expressions:  \"Rec.\""});
    EXPECT_STREQ(static_cast<Formula*>(program->deviceAt(1))->exprStrs()->strAt(0), "2*A +");
    // True means that something failed to parse. The findings are left in errorState.cautionInfo,
    // not in the recorder, and the first line names the object and its context.
    EXPECT_TRUE(program->reparseAllExpressionsIntoCautionInfo());
    ASSERT_NE(errorState.cautionInfo, nullptr);
    EXPECT_STREQ(errorState.cautionInfo->strAt(0), "In Object Bad in context Main");
    // The Set Field's text is written as read, after a caution.
    recorder.cautions.clear();
    // Saving is what raises the caution checked next, so this has to come first. With the recorder
    // just emptied, the list then holds one entry; otherwise the caution from loading would still
    // stand before it.
    EXPECT_NE(saved(program).find("(expr1 1 \"Rec.\")"), std::string::npos);
    EXPECT_EQ(recorder.cautions, std::vector<std::string>{"Attempting to save an invalid expression: Rec. "});
}

}  // namespace
}  // namespace qel
