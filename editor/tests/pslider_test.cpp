#include <gtest/gtest.h>

#include <string>

#include "editor/cxfield.h"
#include "editor/pknob.h"
#include "editor/pslider.h"
#include "editor/realknob.h"
#include "editor/realslider.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/slider.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/recordingdriver.h"
#include "values/container.h"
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
