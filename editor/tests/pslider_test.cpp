#include <gtest/gtest.h>

#include <string>

#include "editor/cxfield.h"
#include "editor/pknob.h"
#include "editor/propdlg.h"
#include "editor/propgroups.h"
#include "editor/pslider.h"
#include "editor/realknob.h"
#include "editor/realslider.h"
#include "editor/spinfield.h"
#include "toolkit/ticmarks.h"
#include "editor/tests/fieldfixture.h"
#include "editor/tests/numberpage.h"
#include "kinds/slider.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "toolkit/stringview.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/recordingdriver.h"
#include "values/container.h"
#include "values/formatter.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

// An Int32 slider from 0 to 100 in steps of 1, its open view 60 by 220 on the driver.
class PSliderTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        m.reset(static_cast<Slider*>(Slider::new_()));
        m->addOutput()->name("Int32");
        m->dataContainer(longScalar(40));
        const double lo = 0, hi = 100, step = 1;
        m->setRange(&lo, &hi);
        m->detentSize(&step);
        v = static_cast<PSlider*>(PSlider::new_());
        v->model(m.get());
        place(v, {0, 0}, {60, 220});
        driver->setFocus(nullptr);
    }
    void TearDown() override {
        v->free();
        placed = nullptr;
        m.reset();
        FieldTest::TearDown();
    }
    Owned<Slider> m;
    PSlider* v = nullptr;
};

// A press at the top of the track sets the object's upper limit as its Int32 value and
// marks it modified; a typed value is rounded to the whole step.
TEST_F(PSliderTest, ADragOrAnEntrySetsTheObjectsValue) {
    RealSlider* w = v->sliderWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->upperLimit(), 100);
    EXPECT_EQ(w->realValue(), 40);
    m->clearModified();
    const PackedPoint top(w->thumbOffset().x() + 10, RealSlider::inset + w->digitalView()->outsideExtent().y());
    send(InputMessage::leftButtonDown, {.point = top});
    dispatchNext();
    send(InputMessage::leftButtonUp, {.point = top});
    dispatchNext();
    EXPECT_EQ(m->dataContainer()->longValue(), 100);
    EXPECT_STREQ(m->dataContainer()->typeStr(), "Int32");
    EXPECT_TRUE(m->isModified());
    driver->setFocus(w->digitalView());
    w->digitalView()->killBuffer();
    feed({{"33.4\r"}});
    EXPECT_EQ(m->dataContainer()->longValue(), 33);
}

// A limit edited on the widget becomes the object's; one an input feeds cannot be
// edited, and a limit that arrives there reaches the widget.
TEST_F(PSliderTest, LimitsFollowTheWidgetAndTheInputs) {
    RealSlider* w = v->sliderWidget();
    driver->setFocus(w->maxText());
    w->maxText()->killBuffer();
    feed({{"50\r"}});
    driver->setFocus(nullptr);
    EXPECT_EQ(m->upperLimit(), 50);
    InputTerm* pin = m->addInput();
    pin->name("MaxValue");
    m->configControlInputNamedAt("MaxValue", m->numInputs());
    EXPECT_FALSE(w->maxText()->editEnabled());
    Owned<Container> eighty(realScalar(80));
    pin->signal(eighty.get());
    m->setMaxValue();
    pin->signal(nullptr);
    EXPECT_EQ(w->upperLimit(), 80);
}

// The orientation and the tick marks are kept in the view's block and read back.
TEST_F(PSliderTest, TheOrientationIsSavedAndRead) {
    v->makeHorizontal();
    Owned<MemStream> out(MemStream::new_());
    v->saveToLevel(out.get(), 1);
    ASSERT_NE(out->readBuffer(), nullptr);
    EXPECT_NE(std::string(out->readBuffer()).find("(layout horizontal)"), std::string::npos) << out->readBuffer();
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(layout vertical)(extratics)\n")));
    v->getFrom(in.get());
    EXPECT_TRUE(v->isVertical());
    EXPECT_TRUE(v->sliderWidget()->isVertical());
    EXPECT_TRUE(v->sliderWidget()->doSliderTics());
    Owned<MemStream> again(MemStream::new_());
    v->saveToLevel(again.get(), 1);
    EXPECT_NE(std::string(again->readBuffer()).find("(extratics)"), std::string::npos) << again->readBuffer();
}

// The knob's view turns a knob, horizontal with its scale by default, and writes only
// a scale switched off; a drag on it sets the object's value.
TEST_F(PSliderTest, TheKnobsViewShowsAKnobAndSavesWhatDiffers) {
    v->free();
    v = PKnob::new_();
    v->model(m.get());
    place(v, {0, 0}, {200, 220});
    driver->setFocus(nullptr);
    auto* knob = dynamic_cast<RealKnob*>(v->sliderWidget());
    ASSERT_NE(knob, nullptr);
    EXPECT_FALSE(knob->isVertical());
    EXPECT_TRUE(knob->doSliderTics());
    auto saved = [&] {
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        return std::string(out->readBuffer() ? out->readBuffer() : "");
    };
    EXPECT_EQ(saved().find("Tics"), std::string::npos) << saved();
    EXPECT_NE(saved().find("(layout horizontal)"), std::string::npos) << saved();
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(noTics)\n")));
    v->getFrom(in.get());
    EXPECT_FALSE(knob->doSliderTics());
    EXPECT_NE(saved().find("(noTics)"), std::string::npos) << saved();
    m->clearModified();
    const PackedPoint top = knob->origin() + knob->center() - PackedPoint(0, knob->radius());
    send(InputMessage::leftButtonDown, {.point = top});
    dispatchNext();
    send(InputMessage::leftButtonUp, {.point = top});
    dispatchNext();
    EXPECT_EQ(m->dataContainer()->longValue(), 50);
    EXPECT_TRUE(m->isModified());
}

// The properties page shows the view's settings; OK applies the layout, brief mode, tic
// marks, logarithmic scale (whose detent counts whole steps per decade, at least one),
// label spacing and initial value, and the view saves them.
TEST_F(PSliderTest, ThePropertiesPageAppliesTheViewsSettings) {
    m->dataContainer(realScalar(0.5));
    const double lo = 0.01, hi = 10, step = 0.25;
    m->setRange(&lo, &hi);
    m->detentSize(&step);
    m->initialValue(realScalar(0.5));
    Owned<PropDlg> dialog(PropDlg::new_());
    dialog->addMainTab();
    v->addPropertiesTo(dialog.get());
    ASSERT_NE(v->layoutButtons(), nullptr);
    EXPECT_EQ(v->layoutButtons()->activeButton(), 1);
    EXPECT_TRUE(v->digitalBox()->isActive());
    EXPECT_FALSE(v->ticsBox()->isActive());
    ASSERT_NE(v->logBox(), nullptr);
    EXPECT_EQ(v->spacingField()->enumValue(), 2);
    EXPECT_STREQ(v->detentLabel()->str(), "Detents:            ");
    EXPECT_EQ(v->detentField()->container()->realValue(), 0.25);
    EXPECT_EQ(v->initialValueField()->container()->realValue(), 0.5);
    ASSERT_NE(v->initGroup(), nullptr);
    EXPECT_EQ(v->executionGroup()->superView()->superView(), v->layoutButtons()->superView()->superView());
    v->layoutButtons()->activateButton(0);
    v->digitalBox()->setState(false);
    v->ticsBox()->setState(true);
    v->logBox()->selectEdit();
    EXPECT_STREQ(v->detentLabel()->str(), "Steps/Decade:   ");
    v->spacingField()->enumValue(3);
    static_cast<Real*>(v->detentField()->container())->realValue(2.5);
    static_cast<Real*>(v->initialValueField()->container())->realValue(2);
    m->clearModified();
    v->setPropertiesFrom(dialog.get());
    RealSlider* w = v->sliderWidget();
    EXPECT_FALSE(w->isVertical());
    EXPECT_GT(v->width(), v->height());
    EXPECT_TRUE(w->isBriefModeOn());
    EXPECT_TRUE(v->isBrief());
    EXPECT_TRUE(w->doSliderTics());
    EXPECT_TRUE(w->isLogarithmic());
    EXPECT_TRUE(m->isLogarithmic());
    EXPECT_EQ(w->userSpacing(), 3);
    double detent = 0;
    static_cast<const Slider*>(m.get())->detentSize(&detent);
    EXPECT_EQ(detent, 3);
    EXPECT_EQ(w->detentSize(), 3);
    EXPECT_EQ(m->initialValue()->realValue(), 2);
    EXPECT_TRUE(m->isModified());
    EXPECT_EQ(v->layoutButtons(), nullptr);
    Owned<MemStream> out(MemStream::new_());
    v->saveToLevel(out.get(), 1);
    const std::string saved = out->readBuffer() ? out->readBuffer() : "";
    for (const char* key : {"(layout horizontal)", "(fastmode on)", "(extratics)", "(logDevice)", "(labelSpacing 3)"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << "\n" << saved;
}

// An Int32 slider's detent is cut toward zero; one beyond the Int32 range is refused
// with the detent kept. A Real slider on a linear scale takes it as typed.
TEST_F(PSliderTest, TheDetentEnteredIsTakenAsTheValuesTypeAllows) {
    struct Case {
        bool integer;
        double entered;
        double stored;  // negative: refused
    };
    const Case cases[] = {{true, 3.9, 3}, {true, -0.5, 0}, {true, 3e10, -1}, {false, 0.4, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        m->dataContainer(c.integer ? longScalar(40) : realScalar(0.5));
        const double one = 1;
        m->detentSize(&one);
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        v->addPropertiesTo(dialog.get());
        EXPECT_EQ(v->logBox() == nullptr, c.integer);
        static_cast<Real*>(v->detentField()->container())->realValue(c.entered);
        const int code = raisedCode([&] { v->setPropertiesFrom(dialog.get()); });
        double detent = 0;
        static_cast<const Slider*>(m.get())->detentSize(&detent);
        EXPECT_EQ(code, c.stored < 0 ? 401 : 0);
        EXPECT_EQ(detent, c.stored < 0 ? 1 : c.stored);
        v->cancelledPropertiesFrom(dialog.get());
    }
}

// The page applies its settings in order: the start flags before the detent, the
// execution settings after it, so a refused detent leaves those as they were.
TEST_F(PSliderTest, ARefusedDetentLeavesTheExecutionSettingsAsTheyWere) {
    for (const double entered : {3.0, 3e10}) {
        SCOPED_TRACE(entered);
        const bool refused = entered > 2147483647.0;
        m->waitForEvent(false);
        m->initializeAtPrerun(false);
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        v->addPropertiesTo(dialog.get());
        ASSERT_NE(v->executionGroup(), nullptr);
        v->executionGroup()->setStateWaitForEventCB(true);
        v->initGroup()->setStateInitPrerunCB(true);
        static_cast<Real*>(v->detentField()->container())->realValue(entered);
        EXPECT_EQ(raisedCode([&] { v->setPropertiesFrom(dialog.get()); }), refused ? 401 : 0);
        EXPECT_TRUE(m->initializeAtPrerun());
        EXPECT_EQ(m->waitForEvent(), !refused);
        v->cancelledPropertiesFrom(dialog.get());
    }
}

// In brief mode the read-out leaves the view and its keys, and the track or the knob
// takes its room; a copy of the view keeps its orientation, scale and brief mode.
TEST_F(PSliderTest, BriefModeHidesTheReadOutAndACopyKeepsTheLooks) {
    const auto isField = [&](View* f) {
        for (int i = 0; i < v->fields()->size(); ++i)
            if (v->fields()->at(i) == f) return true;
        return false;
    };
    RealSlider* w = v->sliderWidget();
    m->dataContainer(longScalar(100));
    const int atTop = w->thumbOffset().y();
    v->fastModeOn();
    EXPECT_NE(w->digitalView()->superView(), w);
    EXPECT_FALSE(isField(w->digitalView()));
    EXPECT_TRUE(isField(w->maxText()));
    EXPECT_EQ(w->thumbOffset().y(), atTop - w->digitalView()->outsideHeight());
    v->makeHorizontal();
    const std::string keys = "(extratics)\n(labelSpacing 4)\n";
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(keys.c_str())));
    v->getFrom(in.get());
    Owned<PSlider> twin(static_cast<PSlider*>(v->copy()));
    RealSlider* t = twin->sliderWidget();
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, w);
    EXPECT_FALSE(t->isVertical());
    EXPECT_TRUE(t->doSliderTics());
    EXPECT_EQ(t->userSpacing(), 4);
    EXPECT_TRUE(t->isBriefModeOn());
    v->fastModeOff();
    EXPECT_EQ(w->digitalView()->superView(), w);
    EXPECT_TRUE(isField(w->digitalView()));
    v->free();
    v = PKnob::new_();
    v->model(m.get());
    place(v, {0, 0}, {220, 200});
    auto* knob = static_cast<RealKnob*>(v->sliderWidget());
    const int radius = knob->radius();
    v->fastModeOn();
    knob->extent(knob->extent());
    EXPECT_GT(knob->radius(), radius);
}

// The "Number" page formats the widget: integer formats for an Int32 value, real ones
// otherwise. A format of its own shows on the read-out, the limit labels and the scale,
// is saved as the view's "formatter" block, read back and kept by a copy; a view on the
// shared format writes no block.
TEST_F(PSliderTest, TheNumberPageFormatsTheReadOutsAndTheScale) {
    const auto saved = [](PSlider* view) {
        Owned<MemStream> out(MemStream::new_());
        view->saveToLevel(out.get(), 1);
        return std::string(out->readBuffer() ? out->readBuffer() : "");
    };
    EXPECT_EQ(saved(v).find("formatter"), std::string::npos) << saved(v);
    struct Case {
        bool integer;
        const char* label200;  // the scale's label of 200
    };
    for (const Case c : {Case{true, "#Hc8"}, Case{false, "2.0000E+002"}}) {
        SCOPED_TRACE(c.integer);
        const double lo = 0, hi = 300;
        m->setRange(&lo, &hi);
        m->dataContainer(c.integer ? longScalar(200) : realScalar(200));
        Owned<PropDlg> dialog(PropDlg::new_());
        ASSERT_NE(numberpage::chooseOwnFormat(v, dialog.get(), c.integer), nullptr);
        v->setPropertiesFrom(dialog.get());
        RealSlider* w = v->sliderWidget();
        EXPECT_EQ(w->ticMarks()->formatValue(200), c.label200);
        EXPECT_EQ(w->digitalView()->formatter(), w->formatter());
        EXPECT_NE(w->maxText()->formatter(), w->formatter()) << "each label has its own copy";
        EXPECT_NE(w->maxText()->formatter(), GenField::defaultFormatter());
        const std::string keys = saved(v);
        ASSERT_NE(keys.find("(formatter"), std::string::npos) << keys;

        Owned<PSlider> read(static_cast<PSlider*>(PSlider::new_()));
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(keys.c_str())));
        read->getFrom(in.get());
        read->model(m.get());
        EXPECT_EQ(read->sliderWidget()->ticMarks()->formatValue(200), c.label200);
        EXPECT_EQ(saved(read.get()), keys);
        Owned<PSlider> twin(static_cast<PSlider*>(v->copy()));
        EXPECT_EQ(twin->sliderWidget()->ticMarks()->formatValue(200), c.label200);
        EXPECT_NE(twin->sliderWidget()->formatter(), w->formatter());
        v->ownNumberFormat(nullptr);
    }
    EXPECT_EQ(saved(v).find("formatter"), std::string::npos) << "back on the shared format";
}

// Repairing part of the view, as when a window edge or the work area's border cuts it,
// draws the track and the thumb only there.
TEST_F(PSliderTest, RepaintingPartOfTheViewDrawsOnlyThere) {
    for (const PackedPoint o : {PackedPoint(0, 150), PackedPoint(30, 0)}) {
        const PackedPoint s(60, 40);
        driver->takeLog();
        v->displayAtSize(o, s);
        const std::vector<std::string> log = driver->takeLog();
        EXPECT_EQ(RecordingDriver::filledOutside(log, o, s), std::vector<std::string>{}) << RecordingDriver::text(o);
    }
}

}  // namespace
}  // namespace qel
