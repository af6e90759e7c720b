/*
 * Tests the editor views that show an object's choices and a few of its settings. The usual path
 * is to make a model with object<>(), open its view with view<>(), act on a field as a user would
 * and read the result from the model; several tests also go the other way, changing the model and
 * reading the view. Placement is checked by comparing edges and centres after a new extent and
 * reLayout(), so no absolute position is fixed. clearModified() comes before an edit wherever
 * isModified() has to prove that this edit marked the object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/buildviews.h"
#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/pallocary.h"
#include "editor/pcollector.h"
#include "editor/pcomparator.h"
#include "editor/pdelglob.h"
#include "editor/ptofunc.h"
#include "editor/ptoglob.h"
#include "editor/tests/valueviewfixture.h"
#include "kinds/allocary.h"
#include "kinds/collector.h"
#include "kinds/comparator.h"
#include "kinds/delglob.h"
#include "kinds/fromglob.h"
#include "kinds/mappings.h"
#include "kinds/recordbuild.h"
#include "kinds/signalbuild.h"
#include "kinds/toglob.h"
#include "model/inputterm.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/stringview.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

// Adds nothing to ValueViewsTest; it only gives these tests a suite name of their own over the
// shared helpers.
class ChoiceViewsTest : public ValueViewsTest {};

// Centred in its width, within a pixel of rounding.
void expectCentredIn(const View* v, const View* within) {
    // Centres are compared, so the two widths may differ. A field 95 wide in a view 240 wide
    // leaves 145 pixels, which whole numbers can only split as 72 and 73, hence the tolerance of
    // 1.
    EXPECT_NEAR(v->outsideCenter().x(), within->outsideCenter().x(), 1);
}

// Down the middle: the mode, the range values side by side below it, then the
// sampling beside its label.
TEST_F(ChoiceViewsTest, BuildSpectrumsViewRunsDownTheMiddle) {
    auto* v = view<PToSpec>(object<ToSpec>());
    // The width is set and the height stays the view's own default. The positions are read only
    // after reLayout(), so that they belong to this extent.
    v->outsideExtent({300, v->defaultExtent().y()});
    v->reLayout();
    View* mode = v->freqModeField();
    CXField* start = v->startField();
    CXField* stop = v->stopField();
    View* label = v->mappingLabel();
    View* mapping = v->mappingField();
    // Stops the test here if a part is absent, because the lines below use each pointer without a
    // further check.
    ASSERT_TRUE(mode && start && stop && label && mapping);
    // y grows downwards, so one thing stands above another when its bottom is not greater than the
    // other's top; touching edges pass.
    EXPECT_LE(mode->outsideBottom(), start->outsideTop());
    EXPECT_EQ(start->outsideTop(), stop->outsideTop());
    EXPECT_LE(start->outsideRight(), stop->outsideLeft());
    // The two range fields may differ in height, so the sampling has to clear the lower of their
    // bottoms.
    EXPECT_LE(std::max(start->outsideBottom(), stop->outsideBottom()), mapping->outsideTop());
    EXPECT_LE(label->outsideRight(), mapping->outsideLeft());
    expectCentredIn(mode, v);
    // The pair is centred as a whole, not each field: in a view from 0 to 300, a pair reaching
    // from 40 to 260 has its middle at 150.
    EXPECT_NEAR((start->outsideLeft() + stop->outsideRight()) / 2, v->outsideCenter().x(), 1);
    EXPECT_NEAR((label->outsideLeft() + mapping->outsideRight()) / 2, v->outsideCenter().x(), 1);
    EXPECT_STREQ(v->mappingLabel()->str(), "Freq. Sampling");
}

// The mode renames the range and keeps its numbers; the sampling steps between
// Linear and Log; a range value fed by an input is not edited; a range field is
// found by either name of its value, any other by its own name.
TEST_F(ChoiceViewsTest, BuildSpectrumsFieldsFollowItsRangeMode) {
    auto* m = object<ToSpec>();
    auto* v = view<PToSpec>(m);
    EnumCycField* mode = v->freqModeField();
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ(mode->str(), "Start/Stop Freq");
    EXPECT_EQ(v->startField()->model(), static_cast<Object*>(m->startComponent()));
    EXPECT_EQ(v->stopField()->model(), static_cast<Object*>(m->stopComponent()));
    m->clearModified();
    // One edit session of this kind of field moves the choice on by one, here from Start/Stop to
    // Center/Span.
    mode->myEditSession();
    EXPECT_EQ(m->freqMode(), centerSpanFreq);
    EXPECT_TRUE(m->isModified());
    EXPECT_STREQ(mode->str(), "Center/Span Freq");
    EXPECT_STREQ(v->stopField()->str(), "1000");
    // The fields stay bound to the same two components in either mode, so typing in the start
    // field now sets the centre through startComponent().
    type(v->startField(), "500");
    EXPECT_EQ(m->startComponent()->realValue(), 500);

    // The mode is Center/Span by now, yet "Start" and "Stop" still find their fields: the lookup
    // does not depend on the mode in force.
    for (const char* name : {"Start", "Center"}) EXPECT_EQ(v->fieldNamed(name), v->startField()) << name;
    for (const char* name : {"Stop", "Span"}) EXPECT_EQ(v->fieldNamed(name), v->stopField()) << name;
    EXPECT_EQ(v->fieldNamed("Freq mode"), v->freqModeField());
    // Only the value's own name counts. The longer "Stop Freq" matches nothing, and a failed
    // lookup gives null.
    EXPECT_EQ(v->fieldNamed("Stop Freq"), nullptr);

    v->mappingField()->myEditSession();
    EXPECT_EQ(m->xMapping(), 2);
    EXPECT_STREQ(v->mappingField()->str(), "Log");

    // The input is called "Span" to suit the mode chosen above. It holds the field of the stop
    // component and must leave the start field open.
    m->addDataInputAt("Span", 1);
    m->changed(Change::inputAdded);
    EXPECT_FALSE(v->stopField()->canTakeFocus());
    EXPECT_TRUE(v->startField()->canTakeFocus());
}

// Each view of one choice steps it in the object, which counts as changed; the
// button stands in the middle, under the label of the view that has one.
TEST_F(ChoiceViewsTest, AViewOfOneChoiceStepsItInTheObject) {
    // One row per kind of object. The functions hide the concrete types behind NPortDevice and
    // OneChoiceView, so one loop can serve them all; setting reads the choice back from the object
    // as an int, and a null label means that the view has none.
    struct Case {
        const char* why;
        std::function<NPortDevice*()> make;
        std::function<OneChoiceView*(NPortDevice*)> open;
        std::function<int(NPortDevice*)> setting;
        const char* label;
        const char* before;
        const char* after;
        int stepped;
    };
    // Within a row, make and setting must name the same kind, since setting casts the pointer down
    // unchecked. The Collector's row expects 0 after the step because oneDArrayOut() is false once
    // "n+1 Dim Array" is shown.
    const Case cases[] = {
        {"UnBuild Spectrum's mode", [&] { return object<FromSpec>(); }, [&](NPortDevice* m) { return view<PFromSpec>(m); },
         [](NPortDevice* m) { return int(static_cast<FromSpec*>(m)->freqMode()); }, nullptr, "Start/Stop Freq",
         "Center/Span Freq", centerSpanFreq},
        {"Build Record's shape", [&] { return object<ToRecord>(); }, [&](NPortDevice* m) { return view<PToRecord>(m); },
         [](NPortDevice* m) { return static_cast<ToRecord*>(m)->outputShape(); }, "Output Shape:", "Scalar", "Array 1D",
         ToRecord::arrayShape},
        {"Sub Record's fields", [&] { return object<SubRecord>(); }, [&](NPortDevice* m) { return view<PSubRecord>(m); },
         [](NPortDevice* m) { return int(static_cast<SubRecord*>(m)->excludeFields()); }, nullptr, "Include fields",
         "Exclude fields", 1},
        {"Collector's shape", [&] { return object<Collector>(); }, [&](NPortDevice* m) { return view<PCollector>(m); },
         [](NPortDevice* m) { return int(static_cast<Collector*>(m)->oneDArrayOut()); }, "Output Shape", "1 Dim Array",
         "n+1 Dim Array", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NPortDevice* m = c.make();
        OneChoiceView* v = c.open(m);
        v->outsideExtent({240, v->defaultExtent().y()});
        v->reLayout();
        EnumCycField* field = v->choiceField();
        ASSERT_NE(field, nullptr);
        expectCentredIn(field, v);
        if (c.label) {
            ASSERT_NE(v->choiceLabel(), nullptr);
            EXPECT_STREQ(v->choiceLabel()->str(), c.label);
            EXPECT_LE(v->choiceLabel()->outsideBottom(), field->outsideTop());
            expectCentredIn(v->choiceLabel(), v);
        } else {
            EXPECT_EQ(v->choiceLabel(), nullptr);
        }
        EXPECT_STREQ(field->str(), c.before);
        // The text and the object's setting are both read after the step, so a field that changed
        // only what it shows would fail.
        m->clearModified();
        field->myEditSession();
        EXPECT_STREQ(field->str(), c.after);
        EXPECT_EQ(c.setting(m), c.stepped);
        EXPECT_TRUE(m->isModified());
    }
}

// The Comparator's view reads as its test, left to right: the test input, the relation
// chosen from a list, the reference input; the labels follow the inputs' names.
TEST_F(ChoiceViewsTest, TheComparatorsViewReadsAsItsTest) {
    auto* m = object<Comparator>();
    // Tag and name differ on purpose: the view finds its inputs by tag, while the labels show the
    // names. The reference is added first, yet must stand on the right, so the layout follows the
    // roles and not the order of the inputs.
    m->addDataInputAt("Ref Value", 1)->tag("RefValue");
    m->addDataInputAt("Test Value", 2)->tag("TestValue");
    auto* v = view<PComparator>(m);
    v->outsideExtent({240, v->defaultExtent().y()});
    v->reLayout();
    StringView* test = v->testLabel();
    EnumField* relation = v->relationField();
    StringView* ref = v->refLabel();
    ASSERT_TRUE(test && relation && ref);
    EXPECT_STREQ(test->str(), "Test Value");
    EXPECT_STREQ(relation->str(), "==");
    EXPECT_STREQ(ref->str(), "Ref Value");
    EXPECT_LE(test->outsideRight(), relation->outsideLeft());
    EXPECT_LE(relation->outsideRight(), ref->outsideLeft());
    EXPECT_NEAR((test->outsideLeft() + ref->outsideRight()) / 2, v->outsideCenter().x(), 1);

    m->clearModified();
    // The keys go to the field in focus, so focus is set first and taken away before the results
    // are read. The first Down does not move the choice, as the counts in the later tests show;
    // the other two move it two entries, and the space accepts it.
    driver->setFocus(relation);
    feed({{nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {" "}});
    driver->setFocus(nullptr);
    EXPECT_EQ(m->relation(), 15);
    EXPECT_STREQ(relation->str(), ">=");
    EXPECT_TRUE(m->isModified());
    // The other direction: a relation set on the object must show in the field without any further
    // call.
    m->relation(12);
    EXPECT_STREQ(relation->str(), "<");

    // Renaming leaves the tag alone, so the view can still find the input; changed() then has it
    // read the new name.
    m->inputTagged("TestValue")->name("Measured");
    m->changed(Change::inputAdded);
    EXPECT_STREQ(test->str(), "Measured");
}

// Opened on a Comparator without one of its inputs, the view says which is missing.
TEST_F(ChoiceViewsTest, AComparatorWithoutAnInputIsRefusedByName) {
    for (const char* kept : {"RefValue", "TestValue"}) {
        SCOPED_TRACE(kept);
        auto* m = object<Comparator>();
        m->addDataInputAt(kept, 1)->tag(kept);
        // The view is made by hand because attaching the model is expected to raise; Owned frees
        // it at the end of each pass.
        Owned<PComparator> v(static_cast<PComparator*>(PComparator::new_()));
        const Raised r = raised([&] { v->model(m); });
        // The code and message are already held in r, so the error state can be cleared before
        // they are checked and does not carry over into the next pass.
        errClear();
        EXPECT_EQ(r.code, 999);
        const std::string missing = std::string(kept) == "RefValue" ? "TestValue" : "RefValue";
        EXPECT_NE(r.message.find("required input pin (" + missing + ") not found"), std::string::npos) << r.message;
        // A refused model is not kept, so the failed attachment leaves the view without one.
        EXPECT_EQ(v->model(), nullptr);
    }
}

// UnBuild Spectrum's outputs take the names of the mode chosen in its view.
TEST_F(ChoiceViewsTest, UnBuildSpectrumsOutputsFollowTheModeChosen) {
    auto* m = object<FromSpec>();
    m->addDataOutputAt("Start", 1);
    m->addDataOutputAt("Stop", 2);
    auto* v = view<PFromSpec>(m);
    v->choiceField()->myEditSession();
    EXPECT_NE(m->outputNamed("Center"), nullptr);
    EXPECT_NE(m->outputNamed("Span"), nullptr);
    // The old name must be gone as well: the existing outputs are renamed, not joined by new ones.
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
    // The two calls together play a click: the button takes its state first, then the set acts on
    // it.
    set->buttonAt(0)->setState(true);
    set->buttonPushed();
    EXPECT_TRUE(m->delAllGlobals());
    EXPECT_TRUE(m->isModified());
    EXPECT_FALSE(v->nameField()->canTakeFocus());

    // Set from the object this time, which moves the active button back to 1 and opens the name.
    // The "Name" input added next closes it again although By Name is still chosen, so both
    // conditions count.
    m->delAllGlobals(false);
    EXPECT_EQ(set->activeButton(), 1);
    EXPECT_TRUE(v->nameField()->canTakeFocus());
    m->addControlInputNamedAt("Name", 1);
    m->changed(Change::inputAdded);
    EXPECT_FALSE(v->nameField()->canTakeFocus());
}

// Set and Get Variable: the name under its label, typed in place; held while a "Name"
// input gives it and while a compiled run holds the object.
TEST_F(ChoiceViewsTest, SetAndGetVariableEditTheNameUnderItsLabel) {
    // One view class serves both kinds, and the cast to Globals further down requires each model
    // in this table to derive from it.
    const std::vector<std::pair<NPortDevice*, const char*>> cases = {{object<ToGlob>(), "Set rate"},
                                                                      {object<FromGlob>(), "Get rate"}};
    for (const auto& [m, title] : cases) {
        auto* v = view<PToGlob>(m);
        ASSERT_NE(v->label(), nullptr);
        ASSERT_NE(v->nameField(), nullptr);
        EXPECT_STREQ(v->label()->str(), "Name");
        v->outsideExtent({200, v->defaultExtent().y()});
        v->reLayout();
        EXPECT_LE(v->label()->outsideBottom(), v->nameField()->outsideTop());
        expectCentredIn(v->label(), v);
        expectCentredIn(v->nameField(), v);
        EXPECT_STREQ(v->nameField()->str(), "globalA");
        type(v->nameField(), "rate");
        EXPECT_STREQ(static_cast<Globals*>(m)->globalNameStr(), "rate");
        EXPECT_STREQ(m->name(), title);
        EXPECT_TRUE(m->isModified());

        // The run is checked before the input is added, because the input holds the field from
        // then on and would hide the release after postRun.
        m->changed(Change::preRun);
        EXPECT_FALSE(v->nameField()->canTakeFocus()) << title;
        m->changed(Change::postRun);
        EXPECT_TRUE(v->nameField()->canTakeFocus()) << title;
        m->addControlInputNamedAt("Name", 1);
        m->changed(Change::inputAdded);
        EXPECT_FALSE(v->nameField()->canTakeFocus()) << title;
    }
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
    // Starting from 1, the first Down leaves the choice alone and the next two take it to 3.
    feed({{nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {" "}});
    driver->setFocus(nullptr);
    EXPECT_EQ(m->numDims(), 3);
    EXPECT_TRUE(m->isModified());
    ASSERT_EQ(v->rowCount(), 3);
    EXPECT_EQ(v->toFieldAt(2)->model(), static_cast<Object*>(m->mapTosAt(2)));
    // The number field comes first and each row adds three, so three rows make 1 + 3 * 3 = 10. Row
    // r begins at 1 + 3 * r, which puts the mapping of row 2 at index 7.
    ASSERT_EQ(v->fields()->size(), 10);
    EXPECT_EQ(v->fields()->at(0), static_cast<Object*>(count));
    EXPECT_EQ(v->fields()->at(7), static_cast<Object*>(v->mappingFieldAt(2)));

    v->mappingFieldAt(1)->myEditSession();
    EXPECT_EQ(m->xMappingsAt(1), 2);
    // What is typed is evaluated as an expression, so "2+3" stores 5.
    type(v->fromFieldAt(2), "2+3");
    EXPECT_EQ(m->mapFromsAt(2)->realValue(), 5);

    m->changed(Change::editingOff);
    EXPECT_FALSE(count->canTakeFocus());
    EXPECT_TRUE(v->toFieldAt(0)->canTakeFocus());
    m->changed(Change::editingOn);
    // Set on the object, the number drops the extra rows from the view and from the Tab order,
    // leaving 1 + 3 = 4 fields.
    m->numDims(1);
    EXPECT_EQ(v->rowCount(), 1);
    EXPECT_EQ(v->fields()->size(), 4);
    EXPECT_EQ(count->enumValue(), 1);
}

// Allocate Array's view: a ramp's two ends beside the fill while the array has one
// dimension; a second dimension adds a size row and turns the fill back to the initial
// value; each field edits its part of the object.
TEST_F(ChoiceViewsTest, AllocateArrayShowsItsFillAndARowPerDimension) {
    auto* m = object<AllocAry>();
    m->addOutput()->name("Array");
    // Type and fill are set before the view opens, so it starts out with the ramp's fields.
    m->type(EVAL_INT32);
    m->initEnum(AllocAry::linRamp);
    auto* v = view<PAllocAry>(m);
    EnumField* count = v->numDimsField();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->enumValue(), 1);
    EXPECT_STREQ(v->fillField()->str(), "Lin Ramp");
    EXPECT_TRUE(v->fillField()->canTakeFocus());
    // Fields for the fill not in use are null, not merely held, so callers must test them;
    // fromField() turns null in the same way once the ramp is gone.
    EXPECT_EQ(v->initValueField(), nullptr);
    ASSERT_NE(v->fromField(), nullptr);
    EXPECT_EQ(v->fromField()->model(), static_cast<Object*>(m->from()));
    EXPECT_EQ(v->thruField()->model(), static_cast<Object*>(m->thru()));
    EXPECT_EQ(v->numCoordDimsField(), nullptr);
    ASSERT_EQ(v->rowCount(), 1);
    EXPECT_EQ(v->sizeFieldAt(0)->model(), static_cast<Object*>(m->dimSizesAt(0)));
    type(v->thruField(), "20");
    EXPECT_EQ(m->thru()->longValue(), 20);

    m->clearModified();
    driver->setFocus(count);
    feed({{nullptr, vkDown}, {nullptr, vkDown}, {" "}});
    driver->setFocus(nullptr);
    EXPECT_EQ(m->numDimsValue(), 2);
    // Read from the object, not the field: a ramp needs a single dimension, so choosing two
    // changes the fill itself.
    EXPECT_EQ(m->initEnum(), AllocAry::initValueFill);
    EXPECT_TRUE(m->isModified());
    ASSERT_EQ(v->rowCount(), 2);
    EXPECT_EQ(v->sizeFieldAt(1)->model(), static_cast<Object*>(m->dimSizesAt(1)));
    EXPECT_STREQ(v->fillField()->str(), "Init Value");
    EXPECT_FALSE(v->fillField()->canTakeFocus());
    ASSERT_NE(v->initValueField(), nullptr);
    EXPECT_EQ(v->initValueField()->model(), static_cast<Object*>(m->initValue()));
    EXPECT_EQ(v->fromField(), nullptr);
    type(v->sizeFieldAt(1), "3");
    EXPECT_EQ(m->dimSizesAt(1)->longValue(), 3);

    // The input's tag counts dimensions from 1 and the rows count from 0, so "Dim Size 2" feeds
    // sizeFieldAt(1).
    m->addDataInputAt("Dim Size 2", 1)->tag("Dim Size 2");
    m->changed(Change::inputAdded);
    EXPECT_FALSE(v->sizeFieldAt(1)->canTakeFocus()) << "a size an input feeds";
    m->numDimsValue(1);
    m->changed(Change::value);
    EXPECT_EQ(v->rowCount(), 1);
    EXPECT_EQ(count->enumValue(), 1);
}

// A Coord array's coordinate count has its own field and its dimensions stay one; a Text
// array's initial value is typed as text.
TEST_F(ChoiceViewsTest, AllocateArrayOffersWhatItsTypeTakes) {
    auto* coords = object<AllocAry>();
    coords->type(EVAL_COORD);
    auto* v = view<PAllocAry>(coords);
    ASSERT_NE(v->numCoordDimsField(), nullptr);
    EXPECT_EQ(v->numCoordDimsField()->model(), static_cast<Object*>(coords->numCoordDims()));
    EXPECT_FALSE(v->numDimsField()->canTakeFocus());
    EXPECT_FALSE(v->fillField()->canTakeFocus());
    type(v->numCoordDimsField(), "3");
    EXPECT_EQ(coords->numCoordDims()->longValue(), 3);

    auto* texts = object<AllocAry>();
    texts->type(EVAL_TEXT);
    auto* t = view<PAllocAry>(texts);
    // The cast checks the kind of field as well as its presence: it gives null if the initial
    // value of a Text array is not edited by a GenField.
    auto* initial = dynamic_cast<GenField*>(t->initValueField());
    ASSERT_NE(initial, nullptr);
    type(initial, "ready");
    EXPECT_STREQ(texts->initValue()->str(), "ready");
    EXPECT_FALSE(t->fillField()->canTakeFocus());
}

}  // namespace
}  // namespace qel
