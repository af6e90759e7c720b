#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/enumslider.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/classrecord.h"
#include "toolkit/tests/recordingdriver.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/stringview.h"
#include "values/enum.h"

namespace qel {

// Hears what the slider tells after the user chose.
class PickWatcher : public Object {
    QEL_CLASS(PickWatcher, Object)
public:
    void picked(Object* model) { told.push_back(model); }
    std::vector<Object*> told;
};

QEL_DEFINE_CLASS(PickWatcher, nullptr, QEL_METHOD("picked:", &PickWatcher::picked));

namespace {

// A vertical slider over "low", "mid", "high" with "mid" chosen, 120 by 200.
class EnumSliderTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        choices.reset(Enum::new_());
        for (const char* s : {"low", "mid", "high"}) choices->addEnumStr(s);
        choices->strValue("mid");
        watcher.reset(PickWatcher::new_());
        slider = EnumSlider::new_();
        slider->model(choices.get());
        slider->dependentMessage(watcher.get(), Selector("picked:"));
        place(slider, {0, 0}, {120, 200});
        choices->addDependent(fieldOwner);
    }
    void TearDown() override {
        choices->removeDependent(fieldOwner);
        FieldTest::TearDown();
    }
    void mouse(InputMessage m, PackedPoint p) {
        send(m, {.point = p});
        dispatchNext();
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (int i = 0; i < slider->numLabels(); ++i) out.emplace_back(slider->labelAt(i)->str());
        return out;
    }

    Owned<Enum> choices;
    Owned<PickWatcher> watcher;
    EnumSlider* slider = nullptr;
};

// Labels right of nothing but left of the track, one step apart; the knob at the choice.
TEST_F(EnumSliderTest, LabelsAndKnobStandAtTheirStepsOnTheTrack) {
    EXPECT_EQ(labels(), (std::vector<std::string>{"low", "mid", "high"}));
    const EnumSlider::Track t = slider->rectOfTrack();
    EXPECT_EQ(t.x, 119 - 14);
    EXPECT_EQ(t.w, 8);
    const int s = (t.h - 4) / 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slider->labelAt(i)->centerRight(), PackedPoint(t.x - 16, t.y + i * s)) << i;
    EXPECT_EQ(slider->knobOrigin(), PackedPoint(t.x, t.y + (t.h - 9) / 2));
    EXPECT_EQ(slider->pnpTrackOrigin(), PackedPoint(t.x - 2, t.y - 2));
}

// Down from the middle chooses the last, and again keeps it; keys of the other
// direction are left to the dialog.
TEST_F(EnumSliderTest, ArrowsStepThroughTheChoicesAndStopAtTheEnds) {
    driver->setFocus(slider);
    EXPECT_TRUE(keyTo(slider, {nullptr, vkDown}));
    EXPECT_STREQ(choices->strValue(), "high");
    EXPECT_EQ(slider->currentIndex(), 2);
    EXPECT_TRUE(keyTo(slider, {nullptr, vkDown}));
    EXPECT_STREQ(choices->strValue(), "high");
    EXPECT_EQ(watcher->told, (std::vector<Object*>{choices.get(), choices.get()}));
    EXPECT_EQ(fieldOwner->aspects, (std::vector<int>{15, 15}));
    EXPECT_FALSE(keyTo(slider, {nullptr, vkRight}));
    EXPECT_TRUE(keyTo(slider, {nullptr, vkUp}));
    EXPECT_STREQ(choices->strValue(), "mid");
    slider->makeHorizontal();
    EXPECT_FALSE(keyTo(slider, {nullptr, vkUp}));
    EXPECT_TRUE(keyTo(slider, {nullptr, vkLeft}));
    EXPECT_STREQ(choices->strValue(), "low");
}

// A press on a label drags the knob to the nearest choice; the model hears of it once,
// at the release, and far off the track the release restores the choice at the press.
TEST_F(EnumSliderTest, ADragCommitsItsChoiceAtTheRelease) {
    const EnumSlider::Track t = slider->rectOfTrack();
    mouse(InputMessage::leftButtonDown, slider->labelAt(0)->centerRight() - PackedPoint(3, 0));
    EXPECT_EQ(slider->currentIndex(), 0);
    EXPECT_STREQ(choices->strValue(), "mid") << "not written while dragging";
    mouse(InputMessage::mouseMove, {t.x, t.y + t.h - 1});
    EXPECT_EQ(slider->currentIndex(), 2);
    mouse(InputMessage::leftButtonUp, {t.x, t.y + t.h - 1});
    EXPECT_STREQ(choices->strValue(), "high");
    EXPECT_EQ(watcher->told.size(), 1u);
    // Out of the hot band: back to the choice at the press, still written and told.
    mouse(InputMessage::leftButtonDown, slider->knobOrigin() + PackedPoint(2, 0));
    mouse(InputMessage::mouseMove, {t.x + 4, t.y});
    EXPECT_EQ(slider->currentIndex(), 0);
    mouse(InputMessage::mouseMove, {t.x + 4 + 101, t.y});
    EXPECT_EQ(slider->currentIndex(), 2);
    mouse(InputMessage::leftButtonUp, {t.x + 4 + 101, t.y});
    EXPECT_STREQ(choices->strValue(), "high");
    EXPECT_EQ(fieldOwner->aspects.back(), 15);
    EXPECT_EQ(watcher->told.size(), 2u);
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    // Beside the knob's column and off every label the press is not the slider's.
    slider->disableEditing();
    mouse(InputMessage::leftButtonDown, slider->labelAt(0)->centerRight() - PackedPoint(3, 0));
    EXPECT_EQ(slider->currentIndex(), 2);
}

// A move that comes with the button already up (its release went to another window) ends
// the drag: the mouse is free again and no choice is written, then or at a later release.
TEST_F(EnumSliderTest, AMoveWithTheButtonUpEndsTheDragUnwritten) {
    const EnumSlider::Track t = slider->rectOfTrack();
    mouse(InputMessage::leftButtonDown, slider->labelAt(0)->centerRight() - PackedPoint(3, 0));
    ASSERT_EQ(driver->getMouseFocus(), slider);
    currentEvent.position = {t.x, t.y + t.h - 1};
    currentEvent.leftDown = 0;
    EXPECT_TRUE(slider->cursorMove());
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    EXPECT_FALSE(slider->cursorMove()) << "no longer dragging";
    EXPECT_TRUE(slider->leftButtonUp());
    EXPECT_STREQ(choices->strValue(), "mid");
    EXPECT_TRUE(watcher->told.empty());
}

// A renamed text relabels in place; one more text makes the labels anew with the first
// label's font and colour.
TEST_F(EnumSliderTest, TheLabelsFollowTheModelsTexts) {
    StringView* first = slider->labelAt(0);
    const ColorIndex red = color("Red");
    first->foregroundColorIndex(red);
    choices->replaceEnumStrAt("least", 0);
    choices->changed(Change::value);
    EXPECT_EQ(slider->labelAt(0), first);
    EXPECT_EQ(labels(), (std::vector<std::string>{"least", "mid", "high"}));
    choices->addEnumStr("top");
    choices->changed(Change::value);
    EXPECT_EQ(labels(), (std::vector<std::string>{"least", "mid", "high", "top"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slider->labelAt(i)->foregroundColorIndex(), red) << i;
    // Other notices leave the labels alone.
    choices->addEnumStr("more");
    choices->changed(Change::title);
    EXPECT_EQ(slider->numLabels(), 4);
}

// With one text there is one label and its tick, and the knob stays where it was.
TEST_F(EnumSliderTest, OneChoiceKeepsTheKnobInPlace) {
    slider->makeHorizontal();
    slider->extent(slider->extent());
    const PackedPoint before = slider->knobOrigin();
    Owned<Enum> one(Enum::new_());
    one->addEnumStr("only");
    slider->model(one.get());
    EXPECT_EQ(slider->numLabels(), 1);
    EXPECT_EQ(slider->knobOrigin(), before);
    driver->log.clear();
    slider->displayView(*driver, nullptr);
    // A tick runs from 6 to 12 pixels above the track.
    const EnumSlider::Track t = slider->rectOfTrack();
    const std::string from = "," + std::to_string(t.y - 6) + " ", to = "," + std::to_string(t.y - 12) + " ";
    int ticks = 0;
    for (const std::string& call : driver->log)
        ticks += call.starts_with("line") && call.find(from) != std::string::npos && call.find(to) != std::string::npos;
    EXPECT_EQ(ticks, 1);
    slider->model(nullptr);
}

// Repairing part of the slider draws its track and knob only there.
TEST_F(EnumSliderTest, RepaintingPartOfTheSliderDrawsOnlyThere) {
    const PackedPoint o(0, 60), s(120, 50);
    driver->takeLog();
    slider->displayAtSize(o, s);
    EXPECT_EQ(RecordingDriver::filledOutside(driver->takeLog(), o, s), std::vector<std::string>{});
}

}  // namespace
}  // namespace qel
