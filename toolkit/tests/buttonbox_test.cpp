/*
 * Checks the geometry of pop-ups and button boxes and then runs boxes as modal dialogs. The
 * geometry tests set a position or size, lay the box out and compare the rectangles of its buttons
 * and fields. The run tests queue input steps on the pump and call edit(), which works through
 * them and answers the box if it was accepted and null if it was cancelled; a script therefore has
 * to end with input that closes the box. Objects from make() are freed by TearDown, while fields
 * created directly and given to a box are not on that list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/buttonbox.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// A pop-up whose contents grow by ten pixels each time it refills itself.
class GrowingPopUp : public PopUpView {
    QEL_CLASS(GrowingPopUp, PopUpView)
public:
    // rows goes up by 10 for each call, so it also tells a test how often the contents were
    // refilled.
    void updateContents() override { rows += 10; }
    PackedPoint defaultExtent() override { return PopUpView::defaultExtent() + PackedPoint(40, rows); }
    int rows = 0;
};

// A field that takes the focus and leaves every key to its box.
class BoxField : public View {
    QEL_CLASS(BoxField, View)
public:
    // With both answers true the box gives the field the focus and includes it in the Tab ring.
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return true; }
};

QEL_DEFINE_CLASS(GrowingPopUp, nullptr);
QEL_DEFINE_CLASS(BoxField, nullptr);

namespace {

class ButtonBoxTest : public WidgetTest {
protected:
    void TearDown() override {
        driver->setFocus(nullptr);
        for (Object* o : owned) o->free();
        WidgetTest::TearDown();
    }
    template <class T>
    T* make() {
        auto* o = static_cast<T*>(T::new_());
        owned.push_back(o);
        return o;
    }
    static PackedPoint centre(View* v) { return v->outsideOrigin() + v->outsideExtent().half(); }
    // The outside width of the pop-up the box is, shadow and bevel included.
    static int outerWidth(ButtonBox* b) { return b->PopUpView::extent().x(); }

    std::vector<Object*> owned;
};

TEST_F(ButtonBoxTest, TheShadowIsTwoStripsInsideTheOutsideRectangle) {
    auto* p = make<PopUpView>();
    p->popUpShadowOffset(4);
    p->outsideOrigin({10, 10});
    p->outsideExtent({100, 60});
    EXPECT_EQ(p->outsideExtent(), PackedPoint(100, 60));
    EXPECT_EQ(p->extent() + PackedPoint(4, 4) + PackedPoint(2 * p->borderWidth(), 2 * p->borderWidth()),
              PackedPoint(100, 60));
    p->attachTo(driver);
    driver->takeLog();
    p->display();
    const std::string shadow = "c" + std::to_string(PopUpView::popUpShadowIndex()) + " ";
    std::vector<std::string> strips;
    for (const std::string& line : driver->takeLog())
        if (line.rfind("fill " + shadow, 0) == 0) strips.push_back(line.substr(5 + shadow.size()));
    // The outside rectangle ends at 110,70. The right strip starts at 110 - 4 = 106 and the bottom
    // one at 70 - 4 = 66; each leaves out the first 4 pixels of its side, starting at 14, and the
    // two overlap in the bottom right corner.
    EXPECT_EQ(strips, (std::vector<std::string>{"106,14+4,56 r3", "14,66+96,4 r3"}));
    p->removeFromSuperView();
}

TEST_F(ButtonBoxTest, AHiddenPopUpIsOnlyLaidOutAndAShownOneMovesOntoTheScreen) {
    auto* p = make<GrowingPopUp>();
    p->outsideOrigin({600, 10});
    p->setErased(true);
    p->layoutAndShow();
    EXPECT_EQ(p->rows, 10);
    EXPECT_TRUE(p->isErased());
    p->attachTo(driver);
    p->setErased(false);
    p->layoutAndShow();
    EXPECT_EQ(p->rows, 20);
    EXPECT_FALSE(p->isErased());
    EXPECT_LE(p->outsideOrigin().x() + p->outsideWidth(), driver->extent().x());
    p->removeFromSuperView();
}

// Buttons keep their width and spacing while the box has room; a narrow box squeezes
// them, and their centres stay where they were.
TEST_F(ButtonBoxTest, TheButtonRowIsCentredAndSqueezedOnlyWhenTheBoxIsTooNarrow) {
    for (int n : {1, 3, 8}) {
        SCOPED_TRACE(n);
        auto* box = make<ButtonBox>();
        for (int i = 0; i < n; ++i) box->addButton(("B" + std::to_string(i)).c_str());
        box->outsideOrigin({20, 20});
        // inset is the difference between the outside width and the width the row is laid out in,
        // so asking for 300 + inset leaves 300 for the buttons whatever the bevel and shadow take.
        const int inset = box->outsideWidth() - outerWidth(box);
        box->outsideExtent({300 + inset, 200});
        const int bw = box->buttonSize().x(), w = outerWidth(box);
        ASSERT_EQ(w, 300);
        // The squeezed width sets aside 5 pixels for each of n + 1 gaps. For n = 8 that is 45,
        // which leaves (300 - 45) / 8 = 31 a button, rounded down.
        const int width = w - n * bw < 5 * n + 5 ? (w - 5 * n - 5) / n : bw;
        EXPECT_EQ(width < bw, n == 8) << "button width " << bw;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(box->buttonAt(i)->outsideWidth(), width);
            if (i > 0) {
                // The distance uses bw, not width, since squeezing narrows each button about its
                // own centre.
                EXPECT_EQ(centre(box->buttonAt(i)).x() - centre(box->buttonAt(i - 1)).x(), bw + 10);
            }
        }
        const int rowMiddle = (centre(box->buttonAt(0)).x() + centre(box->buttonAt(n - 1)).x()) / 2;
        EXPECT_LE(std::abs(rowMiddle - (box->origin().x() + box->extent().x() / 2)), 1);
        const int bottom = box->buttonAt(0)->outsideOrigin().y() + box->buttonAt(0)->outsideHeight();
        EXPECT_LE(bottom, box->outsideOrigin().y() + box->outsideHeight());
    }
}

TEST_F(ButtonBoxTest, FieldsPlacedAtTheLeftEdgeEndUpCentredAndSizeTheDefault) {
    auto* box = make<ButtonBox>();
    box->addOKButton();
    box->fieldBorder(6);
    View* fields[2] = {BoxField::new_(), BoxField::new_()};
    fields[0]->outsideExtent({80, 20});
    fields[1]->outsideExtent({40, 20});
    fields[1]->outsideOrigin({0, 30});
    for (View* f : fields) box->addField(f);
    const PackedPoint inside = box->insideDefaultExtent();
    // The fields together cover 80 x 50, as the second ends at 30 + 20; the border of 6 counts on
    // both sides.
    EXPECT_EQ(inside, PackedPoint(80 + 12, 50 + 12));
    box->outsideOrigin({100, 100});
    box->setDefaultExtent();
    EXPECT_GE(box->outsideWidth(), 92);
    const int left = fields[0]->outsideOrigin().x(), right = left + 80;
    const PackedPoint o = box->origin(), e = box->extent();
    EXPECT_LE(std::abs((left + right) / 2 - (o.x() + e.x() / 2)), 1);
    // The fields move as one block: the narrow one keeps its place under the wide one's left edge
    // and is not centred by itself.
    EXPECT_EQ(fields[1]->outsideOrigin() - fields[0]->outsideOrigin(), PackedPoint(0, 30));
    EXPECT_EQ(box->fieldOffsetOf(fields[1]), 1);
}

TEST_F(ButtonBoxTest, HelpButtonsAreOneABoxAndMissingHelpIsSaid) {
    auto* box = make<ButtonBox>();
    box->addHelpButtonFileTitle("Help", "qel.hlp", "Qel");
    const Raised second = raised([&] { box->addHelpButtonFileTitle("Help", "other.hlp", "Other"); });
    EXPECT_EQ(second.code, 999);
    EXPECT_NE(second.message.find("Only one help button allowed"), std::string::npos) << second.message;
    EXPECT_EQ(box->buttonCount(), 1);
    EXPECT_NE(raised([&] { box->showHelpInfo(); }).message.find("No Help Available"), std::string::npos);
    // An unknown selector is refused when the button is added, not when it is pressed.
    EXPECT_EQ(raisedCode([&] { box->addButtonMessage("Bad", "noSuchSelectorAnywhere"); }), 999);
    box->removeAllButtons();
    box->addHelpButtonFileTitle("Help", "qel.hlp", "Qel");
    EXPECT_EQ(box->buttonCount(), 1);
}

// Removing a button measures the row again over the buttons that stay.
TEST_F(ButtonBoxTest, RemovingAButtonForgetsItsSizeAndItsRoles) {
    auto* box = make<ButtonBox>();
    box->addOKButton();
    const PackedPoint small = box->buttonSize();
    box->addCancelButton("A much longer label for Cancel");
    EXPECT_GT(box->buttonSize().x(), small.x());
    // The label is matched without regard to case.
    box->removeButton("a MUCH longer label for cancel");
    EXPECT_EQ(box->buttonSize(), small);
    EXPECT_EQ(box->cancelButtonIndex(), -1);
    EXPECT_EQ(box->defaultButtonIndex(), 0);
}

class ButtonBoxRunTest : public ButtonBoxTest {
protected:
    void SetUp() override {
        ButtonBoxTest::SetUp();
        box = make<ButtonBox>();
        ok = box->addOKButton();
        cancel = box->addCancelButton();
        box->outsideOrigin({100, 100});
        // Comes after the buttons are added, because the default size has to make room for them.
        box->setDefaultExtent();
    }
    void script(const std::vector<std::function<void()>>& inputs) {
        // The steps run one at a time, each after the input of the one before has been handled, so
        // a step can look at the result of the last.
        for (const auto& input : inputs) pump.steps.push_back(input);
    }
    ButtonBox* box = nullptr;
    Button* ok = nullptr;
    Button* cancel = nullptr;
};

TEST_F(ButtonBoxRunTest, EachEndingAnswersTheBoxOnlyWhenItWasAccepted) {
    struct Case {
        const char* name;
        std::function<void()> input;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"Enter", [this] { type("\r"); }, true},
        {"click on OK", [this] { click(centre(ok)); }, true},
        {"Escape", [this] { type("\x1b"); }, false},
        {"click on Cancel", [this] { click(centre(cancel)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({c.input});
        EXPECT_EQ(box->edit(), c.accepted ? box : nullptr);
        // After each run the box is off the driver and no longer modal, so the same box can be run
        // again for the next case.
        EXPECT_EQ(box->superView(), nullptr);
        EXPECT_EQ(DispDriver::topModalView(), nullptr);
    }
}

TEST_F(ButtonBoxRunTest, WithoutFieldsTheDefaultButtonTakesTheFocus) {
    View* focus = nullptr;
    // The focus is wanted as it stands while edit() is running, so the step notes it before Escape
    // closes the box.
    script({[&] { focus = driver->getFocus(), type("\x1b"); }});
    box->edit();
    EXPECT_EQ(focus, ok);
}

// Presses, right releases and double clicks outside the box beep; a right press there
// does not.
TEST_F(ButtonBoxRunTest, ALeftPressOutsideBeepsAndARightPressGoesToTheDriver) {
    std::vector<int> beeps;
    script({[&] { send(InputMessage::leftButtonDown, {.point = {5, 400}}); },
            [&] {
                beeps.push_back(driver->beeps);
                send(InputMessage::leftButtonUp, {.point = {5, 400}});
                send(InputMessage::rightButtonDown, {.point = {5, 400}});
            },
            [&] {
                beeps.push_back(driver->beeps);
                send(InputMessage::rightButtonUp, {.point = {5, 400}});
            },
            [&] {
                beeps.push_back(driver->beeps);
                type("\x1b");
            }});
    EXPECT_EQ(box->edit(), nullptr);
    // The count is cumulative and read before each next input: the left press makes it 1, the left
    // release and right press leave it, and the right release makes it 2.
    EXPECT_EQ(beeps, (std::vector<int>{1, 1, 2}));
}

TEST_F(ButtonBoxRunTest, TabRingsThroughTheFieldsThenTheButtons) {
    auto* field = BoxField::new_();
    field->outsideExtent({80, 20});
    box->addField(field);
    box->setDefaultExtent();
    std::vector<View*> seen;
    const auto note = [&] { seen.push_back(driver->getFocus()); };
    // Each step notes the focus before its key moves it: field, OK, Cancel, back round to the
    // field, then Shift+Tab from there to Cancel.
    script({[&] { note(), type("\t"); }, [&] { note(), type("\t"); }, [&] { note(), type("\t"); },
            [&] { note(), type("\t", modifierShift); }, [&] { note(), type("\x1b"); }});
    box->edit();
    EXPECT_EQ(seen, (std::vector<View*>{field, ok, cancel, field, cancel}));
}


// A copy is a box of its own: its buttons and field are copies attached to it, its
// buttons end its own run, and it keeps the roles.
TEST_F(ButtonBoxRunTest, ACopyRunsOnItsOwnButtonsAndFields) {
    box->addHelpButtonFileTitle("Help", "qel.hlp", "Qel");
    auto* field = static_cast<BoxField*>(BoxField::new_());
    box->addField(field);
    // The copy has to translate this into its own field; its first run below checks that the focus
    // starts there.
    box->initialFocusField(field);
    auto* twin = static_cast<ButtonBox*>(box->copy());
    owned.push_back(twin);
    ASSERT_EQ(twin->buttonCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Button* b = twin->buttonAt(i);
        EXPECT_NE(b, box->buttonAt(i));
        EXPECT_STREQ(b->label(), box->buttonAt(i)->label());
        EXPECT_EQ(b->superView(), twin);
        // Had the copy kept the old receiver, its buttons would act on the original box instead of
        // ending its own run.
        ASSERT_EQ(static_cast<Block*>(b->pressAction())->receiver(), twin) << b->label();
    }
    EXPECT_EQ(twin->defaultButtonIndex(), 0);
    EXPECT_EQ(twin->cancelButtonIndex(), 1);
    EXPECT_EQ(twin->defaultButton(), twin->buttonAt(0));
    ASSERT_EQ(twin->fieldCount(), 1);
    EXPECT_NE(twin->fieldAt(0), field);
    EXPECT_EQ(twin->fieldAt(0)->superView(), twin);
    EXPECT_EQ(box->buttonAt(0)->superView(), box) << "the original keeps its own";

    twin->outsideOrigin({100, 100});
    twin->setDefaultExtent();
    View* focus = nullptr;
    script({[&] { focus = driver->getFocus(), click(centre(twin->buttonAt(1))); }});
    EXPECT_EQ(twin->edit(), nullptr);
    EXPECT_EQ(focus, twin->fieldAt(0)) << "the field asked for first is the copy's";
    script({[&] { type("\r"); }});
    EXPECT_EQ(twin->edit(), twin);
}

}  // namespace
}  // namespace qel
