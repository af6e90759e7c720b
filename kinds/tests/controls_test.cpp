#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kinds/enumconst.h"
#include "kinds/recconst.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/toggle.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class ControlRun : public KindRunTest {
protected:
    // The probes' lines, in a fixed order: the constants head threads of their own.
    Log sortedRun(RootContext* program) {
        Log log = run(program);
        std::sort(log.begin(), log.end());
        return log;
    }
};

// A selection control's initial value read as a text selects that entry before the run;
// one saved before the Ordinal output existed gains it.
TEST_P(ControlRun, SelectionControlsPutOutTheEntryAndItsOrdinal) {
    RootContext* program = load("controls.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(deviceNamed(program, "Menu")->numOutputs(), 2);
    EXPECT_EQ(run(program).back(), "-> stop");
    struct Fed {
        const char* probe;
        const char* entry;
        const char* ordinal;
    };
    const Fed fed[] = {{"Got Pick", "\"Item 2\"", "5"}, {"Got Menu", "\"Item 1\"", "0"}};
    for (const Fed& f : fed) {
        NPortDevice* probe = deviceNamed(program, f.probe);
        EXPECT_EQ(dataText(probe->inputAt(1)->signal()), f.entry) << f.probe;
        EXPECT_EQ(dataText(probe->inputAt(2)->signal()), f.ordinal) << f.probe;
    }
}

// A click sets the value the next run puts out; a toggle reset at each pre-run puts out
// its initial state whatever was clicked.
TEST_P(ControlRun, TogglesPutOutTheirTwoStates) {
    RootContext* program = load("controls.qel");
    ASSERT_NE(program, nullptr);
    auto* toggle = static_cast<Toggle*>(deviceNamed(program, "Switch"));
    auto* reset = static_cast<Toggle*>(deviceNamed(program, "Old Switch"));
    struct Step {
        bool click;
        const char* line;
    };
    const Step steps[] = {{true, "Got Switch 1"}, {false, "Got Switch 0"}, {true, "Got Switch 1"}};
    for (const Step& s : steps) {
        toggle->switchTo(s.click);
        reset->switchTo(!s.click);
        EXPECT_EQ(toggle->isOn(), s.click);
        const Log log = sortedRun(program);
        EXPECT_NE(std::find(log.begin(), log.end(), s.line), log.end()) << ::testing::PrintToString(log);
        EXPECT_NE(std::find(log.begin(), log.end(), "Got Old Switch 1"), log.end()) << ::testing::PrintToString(log);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ControlRun, ::testing::Values(COMPAT_4X, COMPAT_50, COMPAT_3X), modeName);

class Controls : public KindTest {};

// New entries keep the current one when they still hold its text, else select the
// first; an entry list that gives nothing is refused and the entries stay.
TEST_F(Controls, EnumValuesReplaceTheEntries) {
    RootContext* program = load("controls.qel");
    ASSERT_NE(program, nullptr);
    auto* pick = static_cast<EnumConst*>(deviceNamed(program, "Pick"));
    auto* value = static_cast<Enum*>(pick->dataContainer());
    struct Case {
        std::vector<const char*> entries;
        const char* current;
        std::int32_t ordinal;
        const char* initial;
    };
    const Case cases[] = {
        {{"Item 0", "Item 3"}, "Item 3", 1, "Item 0"},
        {{"Off", "On"}, "Off", 0, "Off"},
        {{"On"}, "On", 0, "On"},
    };
    for (const Case& c : cases) {
        Owned<CString> texts(static_cast<CString*>(CString::new_()));
        if (c.entries.size() == 1) {
            texts->strValue(c.entries[0]);
        } else {
            texts->numDims(1);
            for (const char* e : c.entries) texts->appendStr(e);
        }
        pick->enumValues(texts.get());
        EXPECT_EQ(value->numEnumPairs(), static_cast<std::int16_t>(c.entries.size()));
        EXPECT_STREQ(value->str(), c.current);
        const std::int32_t origin = 0;
        EXPECT_EQ(value->ordinalValueAt(&origin), c.ordinal);
        EXPECT_STREQ(pick->initialValue()->str(), c.initial);
    }
    Owned<CString> none(static_cast<CString*>(CString::new_()));
    none->numDims(1);
    EXPECT_EQ(raisedCode([&] { pick->enumValues(none.get()); }), 412);
    EXPECT_EQ(raisedCode([&] { pick->enumValues(nullptr); }), 400);
    EXPECT_STREQ(value->str(), "On");
    EXPECT_EQ(value->numEnumPairs(), 1);
}

// The controls' blocks read back as they are written: the initial entry as a text, the
// Ordinal output an older program lacked, the old Toggle row as the current one.
TEST_F(Controls, ControlsWriteWhatTheyRead) {
    RootContext* program = load("controls.qel");
    ASSERT_NE(program, nullptr);
    const std::string first = savedDeviceList(program);
    for (const char* block : {"(initValue Text\n\t (data  \"Item 1\")", "(name \"Ordinal\")", "(device 5 TOGGLE25\n",
                              "(device 7 TOGGLE25\n"})
        EXPECT_NE(first.find(block), std::string::npos) << block << "\n" << first;
    Owned<RootContext> again(readDeviceList(first));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), first);
}

// "Default Value" refuses what the kind cannot hold and leaves the value as it was: more
// than one dimension for any constant, any array for a toggle. A selection control
// takes the arriving text as its entry.
TEST_F(Controls, DefaultValueRefusesShapesTheKindCannotHold) {
    RootContext* program = load("controls.qel");
    ASSERT_NE(program, nullptr);
    auto* toggle = static_cast<Toggle*>(deviceNamed(program, "Switch"));
    auto* pick = static_cast<EnumConst*>(deviceNamed(program, "Pick"));
    InputTerm* toToggle = toggle->addControlInputNamedAt("Default Value", 1);
    InputTerm* toPick = pick->addControlInputNamedAt("Default Value", 1);
    Owned<LongInt> row(static_cast<LongInt*>(LongInt::new_()));
    row->numDims(1);
    row->curNumElements(2);
    Owned<LongInt> grid(static_cast<LongInt*>(LongInt::new_()));
    grid->numDims(2);
    struct Case {
        Container* value;
        int code;
    };
    const Case cases[] = {{row.get(), 410}, {grid.get(), 412}};
    for (const Case& c : cases) {
        toToggle->signal(c.value);
        EXPECT_EQ(raisedCode([&] { toggle->setDefaultValue(); }), c.code);
        EXPECT_EQ(toggle->numDims(), 0);
    }
    toToggle->signal(nullptr);
    Owned<CString> entry(static_cast<CString*>(CString::new_())->strValue("Item 1"));
    toPick->signal(entry.get());
    pick->setDefaultValue();
    EXPECT_STREQ(pick->dataContainer()->str(), "Item 1");
    toPick->signal(nullptr);
}

// A scalar record made an array repeats itself in every element; the schema lock is
// saved only when on.
TEST_F(Controls, RecordConstantsGrowByRepeatingTheirLastRecord) {
    RootContext* program = load("constants.qel");
    ASSERT_NE(program, nullptr);
    auto* record = static_cast<RecConst*>(deviceNamed(program, "Record"));
    const std::string one = dataText(record->dataContainer());
    record->changeNumDimsToNewSize(1, 3);
    ASSERT_EQ(record->dataContainer()->curNumElements(), 3);
    EXPECT_EQ(dataText(record->dataContainer()), one + " " + one + " " + one);
    EXPECT_EQ(savedDeviceList(program).find("schemaFixed"), std::string::npos);
    record->isSchemaFixed(1);
    EXPECT_NE(savedDeviceList(program).find("(schemaFixed yes)"), std::string::npos);
    record->isSchemaFixed(2);
    EXPECT_FALSE(record->isSchemaFixed());
}

}  // namespace
}  // namespace qel
