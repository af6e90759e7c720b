/*
 * Builds small models in a known state, draws the view of each into the screen driver and compares
 * the picture with a golden PNG. Views of device models go through one helper that sets the model,
 * places the view, attaches it, compares and detaches it. The slider, knob and enumeration slider
 * show a plain value instead of a device, so their tests take the same steps themselves. Each view
 * stands at the screen's origin with an extent chosen by the test, and is detached before the next
 * one is drawn.
 */
#include <gtest/gtest.h>

#include "editor/formulaviews.h"
#include "editor/kindvalueviews.h"
#include "editor/pconstant.h"
#include "editor/pformula.h"
#include "editor/precconst.h"
#include "editor/recview.h"
#include "editor/enumslider.h"
#include "editor/realknob.h"
#include "editor/realslider.h"
#include "editor/tests/qt/goldenpicture.h"
#include "expr/symbolicexpr.h"
#include "kinds/constant.h"
#include "kinds/counter.h"
#include "kinds/forcount.h"
#include "kinds/formula.h"
#include "kinds/ifelse.h"
#include "kinds/recconst.h"
#include "model/outputterm.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "values/enum.h"
#include "values/real.h"
#include "values/record.h"
#include "values/tests/mathtesting.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

// The open views of the kinds as they are drawn on the screen, against their goldens.
class OpenViewPictures : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
    }
    // Takes the view through one whole showing. It is attached straight to the driver, without a
    // board, and detached at the end because a test may show a second view at the same place.
    // Model and view remain the caller's. In the tests the model is declared before its view, so
    // the view is destroyed first.
    void expectPicture(NPortDevice* m, View* v, PackedPoint extent, const char* file) {
        v->model(m);
        v->outsideOrigin({0, 0});
        v->outsideExtent(extent);
        v->attachTo(driver);
        expectGoldenPictureOf(driver, v, file);
        v->removeFromSuperView();
    }
    // A constant with one output and the given value as its data. The caller owns the result. The
    // output's name stays "Real" for a scalar and an array alike.
    static Constant* constant(Container* value) {
        auto* m = static_cast<Constant*>(Constant::new_());
        m->addOutput()->name("Real");
        m->dataContainer(value);
        return m;
    }
};

TEST_F(OpenViewPictures, TheFormulaShowsItsText) {
    ASSERT_NE(driver, nullptr);
    Owned<Formula> m(static_cast<Formula*>(Formula::new_()));
    // The text alone is the subject here: the test adds no inputs for A and B and does not execute
    // the formula.
    m->expression()->text("A*2 + sin(B)");
    Owned<PFormula> v(static_cast<PFormula*>(PFormula::new_()));
    expectPicture(m.get(), v.get(), {160, 40}, "formulaview.png");
}

TEST_F(OpenViewPictures, TheConstantsShowAScalarAndAnArrayWithIndices) {
    ASSERT_NE(driver, nullptr);
    Owned<Constant> scalar(constant(realScalar(2.5)));
    Owned<PConstant> scalarView(static_cast<PConstant*>(PConstant::new_()));
    expectPicture(scalar.get(), scalarView.get(), {100, 24}, "constantscalar.png");
    Owned<Constant> array(constant(realVector({1, 2.5, -3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
    Owned<PConstant> arrayView(static_cast<PConstant*>(PConstant::new_()));
    // The model is set here although expectPicture sets it too: the arguments of that call are
    // evaluated before its body runs, so defaultExtent() would otherwise be asked of a view that
    // has no array yet.
    arrayView->model(array.get());
    expectPicture(array.get(), arrayView.get(), arrayView->defaultExtent() + PackedPoint(40, 0), "constantarray.png");
}

TEST_F(OpenViewPictures, TheCounterShowsItsCount) {
    ASSERT_NE(driver, nullptr);
    Owned<Counter> m(static_cast<Counter*>(Counter::new_()));
    m->addOutput()->name("Count");
    // The count is reached by running the model, not by setting it, so the picture also depends on
    // what execute() does to the counter.
    for (int i = 0; i < 12; ++i) m->execute();
    Owned<ICounter> v(static_cast<ICounter*>(ICounter::new_()));
    expectPicture(m.get(), v.get(), {80, 24}, "counterview.png");
}

TEST_F(OpenViewPictures, ForCountShowsItsCountToEdit) {
    ASSERT_NE(driver, nullptr);
    Owned<ForCount> m(static_cast<ForCount*>(ForCount::new_()));
    m->countValue(10);
    Owned<PForCount> v(static_cast<PForCount*>(PForCount::new_()));
    expectPicture(m.get(), v.get(), {80, 24}, "forcountview.png");
}

TEST_F(OpenViewPictures, IfThenElseShowsEachConditionOverElse) {
    ASSERT_NE(driver, nullptr);
    Owned<IfElse> m(static_cast<IfElse*>(IfElse::new_()));
    // The second argument is the condition's place, counted from 0, so "A<2" comes before "A==B".
    m->addExprAt("A<2", 0);
    m->addExprAt("A==B", 1);
    Owned<PIfElse> v(static_cast<PIfElse*>(PIfElse::new_()));
    expectPicture(m.get(), v.get(), {120, 70}, "ifelseview.png");
}

// Three records of a Real, a Text and an Int32 array field, the second on view: the
// index row, the field table and the steps, all four enabled.
TEST_F(OpenViewPictures, TheRecordConstantShowsOneRecordWithItsSteps) {
    ASSERT_NE(driver, nullptr);
    const char* names[] = {"gain", "name", "codes"};
    const double gains[] = {0.5, 1.5, 2.5};
    const char* texts[] = {"low", "mid", "high"};
    Owned<Container> gain(wrap(qdcCreateDouble1DArray(3, gains)));
    Owned<Container> name(wrap(qdcCreateString1DArray(3, texts)));
    Owned<Container> codes(longArray({1, 2, 3, 4, 5, 6}));
    // The six codes become three rows of two. The first dimension has to be 3, the number of
    // records, to agree with the three gains and three texts; each record then holds an array of
    // two codes.
    codes->numDims(2)->curNumElements(3, 2);
    // Values and names go by position: values[1] is the text array and names[1] its field name,
    // "name". An added field needs an entry in both, and the count passed to buildRecordArray
    // raised.
    Container* values[] = {gain.get(), name.get(), codes.get()};
    Owned<RecConst> m(static_cast<RecConst*>(RecConst::new_()));
    m->addOutput()->name("Record");
    m->dataContainer(Record::buildRecordArray(3, values, names));
    Owned<PRecConst> v(static_cast<PRecConst*>(PRecConst::new_()));
    v->model(m.get());
    // The index counts from 0, so 1 shows the gain 1.5 and the name "mid". It is the only one of
    // the three records with a neighbour on both sides. The view needs its model before this call,
    // and before its default extent is asked for below.
    v->recordView()->indexFieldValue(1)->updateContents();
    expectPicture(m.get(), v.get(), v->defaultExtent() + PackedPoint(20, 0), "recconstarray.png");
}

// Range -1 to 1 at 0.5: the zero label and its mark between the limit labels, or a scale
// of tick marks and labels beside the track and a narrower thumb.
TEST_F(OpenViewPictures, TheSliderDrawsItsTrackAndThumbInBothOrientations) {
    ASSERT_NE(driver, nullptr);
    struct Case {
        bool vertical;
        bool tics;
        PackedPoint extent;
        const char* file;
    };
    for (const Case& c : {Case{true, false, {90, 220}, "slidervertical.png"},
                          Case{false, false, {240, 90}, "sliderhorizontal.png"},
                          Case{true, true, {90, 220}, "sliderverticaltics.png"},
                          Case{false, true, {240, 90}, "sliderhorizontaltics.png"}}) {
        // Value and slider are made anew for each case, so neither orientation nor tick marks
        // carry over from the case before.
        Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(0));
        Owned<RealSlider> slider(RealSlider::new_());
        slider->backgroundColorIndex(driver->allocColorByName("Object"));
        slider->foregroundColorIndex(driver->allocColorByName("Black"));
        slider->model(value.get());
        // The limits are set before the value, so that 0.5 is given to a slider that already has
        // its range. On -1 to 1 it lies at (0.5 + 1) / 2 = 0.75 of the scale.
        slider->lowerLimit(-1)->upperLimit(1);
        // Only the horizontal cases make a call: the vertical ones rely on a new slider being
        // vertical. The extents in the table are turned to match.
        if (!c.vertical) slider->makeHorizontal();
        slider->doSliderTics(c.tics);
        slider->realValue(0.5);
        slider->outsideOrigin({0, 0});
        slider->outsideExtent(c.extent);
        slider->attachTo(driver);
        expectGoldenPictureOf(driver, slider.get(), c.file);
        // Detached before the Owned slider goes at the end of the pass, and before the next case
        // is drawn at the same origin.
        slider->removeFromSuperView();
    }
}

// Range -1 to 1 at 0.5: the lit ring, the scale round it with the limits at its ends,
// the pointer two thirds of the way from the lower limit.
TEST_F(OpenViewPictures, TheKnobDrawsItsFaceAndPointerInBothOrientations) {
    ASSERT_NE(driver, nullptr);
    for (const bool vertical : {false, true}) {
        Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(0));
        Owned<RealKnob> knob(RealKnob::new_());
        knob->backgroundColorIndex(driver->allocColorByName("Object"));
        knob->foregroundColorIndex(driver->allocColorByName("Black"));
        knob->model(value.get());
        knob->lowerLimit(-1)->upperLimit(1);
        // The other way round from the slider: a new knob is taken to be horizontal, and only the
        // vertical case makes a call.
        if (vertical) knob->makeVertical();
        knob->realValue(0.5);
        knob->outsideOrigin({0, 0});
        // Both orientations get the same extent, so their two goldens differ only by what the
        // orientation changes in the drawing.
        knob->outsideExtent({200, 220});
        knob->attachTo(driver);
        expectGoldenPictureOf(driver, knob.get(), vertical ? "knobvertical.png" : "knobhorizontal.png");
        knob->removeFromSuperView();
    }
}

// Three choices, the middle one chosen: the labels and ticks beside the sunken track.
TEST_F(OpenViewPictures, TheEnumerationSliderDrawsItsTrackKnobAndLabels) {
    ASSERT_NE(driver, nullptr);
    Owned<Enum> choices(Enum::new_());
    for (const char* s : {"Low", "Medium", "High"}) choices->addEnumStr(s);
    // Chosen by its text, so the strings have to be added first. "Medium" is the second of three,
    // which leaves a label on either side of the chosen one.
    choices->strValue("Medium");
    Owned<EnumSlider> slider(EnumSlider::new_());
    slider->backgroundColorIndex(driver->allocColorByName("Object"));
    slider->foregroundColorIndex(driver->allocColorByName("Black"));
    slider->model(choices.get());
    slider->outsideOrigin({0, 0});
    slider->outsideExtent({120, 100});
    slider->attachTo(driver);
    expectGoldenPictureOf(driver, slider.get(), "enumslider.png");
    slider->removeFromSuperView();
}

}  // namespace
}  // namespace qel
