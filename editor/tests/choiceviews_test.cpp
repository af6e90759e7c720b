#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/buildviews.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/pdelglob.h"
#include "editor/ptofunc.h"
#include "editor/tests/valueviewfixture.h"
#include "kinds/delglob.h"
#include "kinds/mappings.h"
#include "kinds/recordbuild.h"
#include "kinds/signalbuild.h"
#include "model/inputterm.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {
namespace {

class ChoiceViewsTest : public ValueViewsTest {};

// The mode renames the range's rows and keeps their numbers; the sampling steps
// between Linear and Log; a range value fed by an input is not edited.
TEST_F(ChoiceViewsTest, BuildSpectrumsRowsFollowItsRangeMode) {
    auto* m = object<ToSpec>();
    auto* v = view<PToSpec>(m);
    EXPECT_EQ(v->labelAt(0), "Freq mode");
    EXPECT_EQ(v->labelAt(1), "Start");
    EXPECT_EQ(v->labelAt(2), "Stop");
    EXPECT_EQ(v->labelAt(3), "Freq. Sampling");
    auto* mode = dynamic_cast<EnumCycField*>(v->rowField(0));
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ(mode->str(), "Start/Stop Freq");
    m->clearModified();
    mode->myEditSession();
    EXPECT_EQ(m->freqMode(), centerSpanFreq);
    EXPECT_TRUE(m->isModified());
    EXPECT_EQ(v->rowField(0), mode);
    EXPECT_EQ(v->labelAt(1), "Center");
    EXPECT_EQ(v->labelAt(2), "Span");
    EXPECT_EQ(v->fieldAt(2)->model(), static_cast<Object*>(m->stopComponent()));
    EXPECT_STREQ(v->fieldAt(2)->str(), "1000");
    type(v->fieldAt(1), "500");
    EXPECT_EQ(m->startComponent()->realValue(), 500);

    auto* sampling = dynamic_cast<EnumCycField*>(v->rowField(3));
    ASSERT_NE(sampling, nullptr);
    sampling->myEditSession();
    EXPECT_EQ(m->xMapping(), 2);

    m->addDataInputAt("Span", 1);
    m->changed(Change::inputAdded);
    EXPECT_FALSE(v->fieldAt(2)->canTakeFocus());
    EXPECT_TRUE(v->fieldAt(1)->canTakeFocus());
}

// Each view of one choice steps it in the object, which counts as changed.
TEST_F(ChoiceViewsTest, AViewOfOneChoiceStepsItInTheObject) {
    struct Case {
        const char* why;
        std::function<NPortDevice*()> make;
        std::function<PTabVG*(NPortDevice*)> open;
        std::function<int(NPortDevice*)> setting;
        const char* before;
        const char* after;
        int stepped;
    };
    const Case cases[] = {
        {"UnBuild Spectrum's mode", [&] { return object<FromSpec>(); }, [&](NPortDevice* m) { return view<PFromSpec>(m); },
         [](NPortDevice* m) { return int(static_cast<FromSpec*>(m)->freqMode()); }, "Start/Stop Freq",
         "Center/Span Freq", centerSpanFreq},
        {"Build Record's shape", [&] { return object<ToRecord>(); }, [&](NPortDevice* m) { return view<PToRecord>(m); },
         [](NPortDevice* m) { return static_cast<ToRecord*>(m)->outputShape(); }, "Scalar", "Array 1D",
         ToRecord::arrayShape},
        {"Sub Record's fields", [&] { return object<SubRecord>(); }, [&](NPortDevice* m) { return view<PSubRecord>(m); },
         [](NPortDevice* m) { return int(static_cast<SubRecord*>(m)->excludeFields()); }, "Include fields",
         "Exclude fields", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NPortDevice* m = c.make();
        auto* v = static_cast<LabeledFieldsView*>(c.open(m));
        auto* field = dynamic_cast<EnumCycField*>(v->rowField(0));
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->str(), c.before);
        m->clearModified();
        field->myEditSession();
        EXPECT_STREQ(field->str(), c.after);
        EXPECT_EQ(c.setting(m), c.stepped);
        EXPECT_TRUE(m->isModified());
    }
}

// UnBuild Spectrum's outputs take the names of the mode chosen in its view.
TEST_F(ChoiceViewsTest, UnBuildSpectrumsOutputsFollowTheModeChosen) {
    auto* m = object<FromSpec>();
    m->addDataOutputAt("Start", 1);
    m->addDataOutputAt("Stop", 2);
    auto* v = view<PFromSpec>(m);
    static_cast<EnumCycField*>(v->rowField(0))->myEditSession();
    EXPECT_NE(m->outputNamed("Center"), nullptr);
    EXPECT_NE(m->outputNamed("Span"), nullptr);
    EXPECT_EQ(m->outputNamed("Start"), nullptr);
}

// The name is edited only while one variable is named and no input gives it.
TEST_F(ChoiceViewsTest, DeleteVariablesNameIsEditedOnlyByName) {
    auto* m = object<DelGlob>();
    auto* v = view<PDelGlob>(m);
    ButtonSet* set = v->buttons();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->size(), 2);
    EXPECT_STREQ(set->buttonAt(0)->label(), "All Variables");
    EXPECT_STREQ(set->buttonAt(1)->label(), "By Name:");
    EXPECT_EQ(set->activeButton(), 1);
    ASSERT_NE(v->nameField(), nullptr);
    EXPECT_STREQ(v->nameField()->str(), "globalA");
    EXPECT_TRUE(v->nameField()->canTakeFocus());
    type(v->nameField(), "rate");
    EXPECT_STREQ(m->globalNameStr(), "rate");
    EXPECT_STREQ(m->name(), "Delete rate");

    m->clearModified();
    set->buttonAt(0)->setState(true);
    set->buttonPushed();
    EXPECT_TRUE(m->delAllGlobals());
    EXPECT_TRUE(m->isModified());
    EXPECT_FALSE(v->nameField()->canTakeFocus());

    m->delAllGlobals(false);
    EXPECT_EQ(set->activeButton(), 1);
    EXPECT_TRUE(v->nameField()->canTakeFocus());
    m->addControlInputNamedAt("Name", 1);
    m->changed(Change::inputAdded);
    EXPECT_FALSE(v->nameField()->canTakeFocus());
}

// A row per dimension, in the Tab order after the number; the rows follow the number
// chosen, and only the number is held while a compiled run holds the settings.
TEST_F(ChoiceViewsTest, SetMappingsShowsARowPerDimension) {
    auto* m = object<ToFunc>();
    auto* v = view<PToFunc>(m);
    ASSERT_EQ(v->rowCount(), 1);
    EnumField* count = v->numDimsField();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->enumValue(), 1);
    EXPECT_STREQ(v->mappingFieldAt(0)->str(), "Linear");
    EXPECT_STREQ(v->fromFieldAt(0)->str(), "0");
    EXPECT_STREQ(v->toFieldAt(0)->str(), "9");

    m->clearModified();
    driver->setFocus(count);
    feed({{nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {" "}});
    driver->setFocus(nullptr);
    EXPECT_EQ(m->numDims(), 3);
    EXPECT_TRUE(m->isModified());
    ASSERT_EQ(v->rowCount(), 3);
    EXPECT_EQ(v->toFieldAt(2)->model(), static_cast<Object*>(m->mapTosAt(2)));
    ASSERT_EQ(v->fields()->size(), 10);
    EXPECT_EQ(v->fields()->at(0), static_cast<Object*>(count));
    EXPECT_EQ(v->fields()->at(7), static_cast<Object*>(v->mappingFieldAt(2)));

    v->mappingFieldAt(1)->myEditSession();
    EXPECT_EQ(m->xMappingsAt(1), 2);
    type(v->fromFieldAt(2), "2+3");
    EXPECT_EQ(m->mapFromsAt(2)->realValue(), 5);

    m->changed(Change::editingOff);
    EXPECT_FALSE(count->canTakeFocus());
    EXPECT_TRUE(v->toFieldAt(0)->canTakeFocus());
    m->changed(Change::editingOn);
    m->numDims(1);
    EXPECT_EQ(v->rowCount(), 1);
    EXPECT_EQ(v->fields()->size(), 4);
    EXPECT_EQ(count->enumValue(), 1);
}

}  // namespace
}  // namespace qel
