#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

class Filing : public KindTest {
protected:
    static std::string saved(RootContext* program) {
        Owned<MemStream> out(MemStream::new_());
        program->saveImplementationToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    RootContext* reread(const std::string& implementation) {
        const std::string text = "(device 0 ROOTCONTEXT\n (deviceList\n" + implementation + " )\n)\n";
        Owned<MemStream> in(MemStream::new_());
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
        {"raiseerror.qel", {"ESCAPE\n", "(errorCode 42)", "(message \"Too hot\")"}},
        {"start.qel", {"(device 1 START25\n  (properties\n   (name \"Left\")"}},
        {"delay.qel", {"DELAY\n", "(delay 1.5)"}},
        {"do.qel", {"(device 2 DO\n"}},
        {"ifthenelse.qel", {"IFTHENELSE\n", "(cases 1", "\"A<2\""}},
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
    };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr) << c.file;
        const std::string first = saved(program);
        for (const char* setting : c.settings)
            EXPECT_NE(first.find(setting), std::string::npos) << c.file << " lacks " << setting << "\n" << first;
        RootContext* again = reread(first);
        ASSERT_NE(again, nullptr) << c.file;
        EXPECT_EQ(saved(again), first) << c.file;
    }
}

}  // namespace
}  // namespace qel
