#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/symbolicexpr.h"
#include "kinds/setvalue.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "values/cstring.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Records : public KindRunTest {
protected:
    // The main program's rec: gain 1.5, name "amp".
    RootContext* loadWithRecord() {
        RootContext* program = load("records.qel");
        if (!program) return nullptr;
        Owned<Container> gain(static_cast<Real*>(Real::new_())->realValue(1.5));
        Owned<Container> name(static_cast<CString*>(CString::new_())->strValue("amp"));
        Container* values[] = {gain.get(), name.get()};
        const char* names[] = {"gain", "name"};
        program->setDeclaredVariableValue("rec", Record::buildRecordScalar(2, values, names));
        return program;
    }
};

// Set Field changes the field in a copy of its input; a Formula reads fields of the
// changed and of the original record; Set Values ("a[1] = b") changes an element of
// its private copy of the array.
TEST_P(Records, SetFieldAndFormulasOverRecordsAndArrays) {
    RootContext* program = loadWithRecord();
    ASSERT_NE(program, nullptr);
    const Log expected{"Show {gain: 6, name: \"amp\"} 7.5 \"amp!\" [1, 3, 3] [1, 2, 3]", "-> stop"};
    EXPECT_EQ(run(program), expected);
    // A second run reuses the output's record and starts again from the input.
    program->uncompile();
    EXPECT_EQ(run(program), expected);
}

// The left formula must begin with the output's name (letter case aside) and name a
// part of that input.
TEST_P(Records, SetFieldLeftFormulas) {
    struct Case {
        const char* left;
        const char* right;
        Log log;
    };
    const Case cases[] = {
        {"rec.gain", "B + 0.5", {"Show {gain: 3.5, name: \"amp\"} 5 \"amp!\" [1, 3, 3] [1, 2, 3]", "-> stop"}},
        {"Rec.name", "B", {"Show {gain: 1.5, name: \"3\"} 3 \"3!\" [1, 3, 3] [1, 2, 3]", "-> stop"}},
        {"Recx.gain", "B", {"-> error 600"}},
        {"Rec.nope", "B", {"-> error 405"}},
        {"Rec[0].gain", "B", {"-> error 432"}},
    };
    for (const Case& c : cases) {
        dropPrograms();
        RootContext* program = loadWithRecord();
        ASSERT_NE(program, nullptr);
        auto* set = static_cast<SetValue*>(program->deviceAt(3));
        set->expr1()->text(c.left);
        set->expr2()->text(c.right);
        EXPECT_EQ(run(program), c.log) << c.left;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Records, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
