#include "editor/enumcycfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/listdlg.h"
#include "editor/listview.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "values/enum.h"

namespace qel {

// Keeps the strings a field sends.
class ChoiceListener : public DepObject {
    QEL_CLASS(ChoiceListener, DepObject)
public:
    void chosen(const char* text) { texts.emplace_back(text ? text : "(nil)"); }
    std::vector<std::string> texts;
};

QEL_DEFINE_CLASS(ChoiceListener, nullptr, QEL_METHOD("chosen:", &ChoiceListener::chosen));

namespace {

class EnumCycFieldTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        listener = ChoiceListener::new_();
        value = Enum::new_();
        field = static_cast<EnumCycField*>(EnumCycField::new_());
        field->model(value);
        field->dependentMessage(listener, Selector("chosen:"));
        place(field, {40, 40}, {80, 20});
    }
    void TearDown() override {
        FieldTest::TearDown();
        value->free();
        listener->free();
    }
    // A press and release on the button, as the mouse gives them.
    void click() {
        const PackedPoint at = field->screenOrigin() + PackedPoint(10, 8);
        pressDragRelease(at, {at});
        feed({});
    }
    void fill(std::vector<const char*> texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) value->addEnumStrValue(texts[i], static_cast<std::int32_t>(10 * i));
        value->enumValue(0);
        value->changed();
    }
    ChoiceListener* listener = nullptr;
    Enum* value = nullptr;
    EnumCycField* field = nullptr;
};

// Each click steps to the next string and tells the dependent; after the last comes the
// first, and a single string stays.
TEST_F(EnumCycFieldTest, EachClickStepsToTheNextStringAndWrapsAround) {
    struct Case {
        std::vector<const char*> texts;
        int clicks;
        const char* shown;
        std::int32_t ordinal;
    };
    const Case cases[] = {
        {{"Sine", "Cosine", "Square"}, 1, "Cosine", 10},
        {{"Sine", "Cosine", "Square"}, 2, "Square", 20},
        {{"Sine", "Cosine", "Square"}, 3, "Sine", 0},
        {{"OFF", "ON"}, 2, "OFF", 0},
        {{"Only"}, 2, "Only", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        field->model(nullptr);
        value->free();
        value = Enum::new_();
        field->model(value);
        listener->texts.clear();
        fill(c.texts);
        EXPECT_STREQ(field->str(), c.texts[0]);
        for (int i = 0; i < c.clicks; ++i) click();
        EXPECT_STREQ(field->str(), c.shown);
        EXPECT_EQ(value->enumValue(), c.ordinal);
        ASSERT_EQ(listener->texts.size(), std::size_t(c.clicks));
        EXPECT_EQ(listener->texts.back(), c.shown);
    }
}

// A label that names none of the strings steps to the first.
TEST_F(EnumCycFieldTest, ALabelNamingNoStringStepsToTheFirst) {
    fill({"Lin", "Log"});
    value->enumValue(10);
    field->label("Gone");
    field->myEditSession();
    EXPECT_EQ(value->enumValue(), 0);
    EXPECT_STREQ(field->str(), "Lin");
}

// A change of the value from elsewhere shows on the button.
TEST_F(EnumCycFieldTest, TheLabelFollowsTheValue) {
    fill({"Start/Stop", "Center/Span"});
    value->strValue("Center/Span");
    value->changed(Change::lineChanged);
    EXPECT_STREQ(field->str(), "Center/Span");
}

// Pop-up mode asks in a "Make Selection" list below the button: OK takes the line,
// Cancel keeps the value and tells nobody.
TEST_F(EnumCycFieldTest, PopUpModeChoosesFromAListBelowTheButton) {
    fill({"Deg", "Rad", "Grad"});
    field->asPopUp();
    std::string title;
    PackedPoint origin;
    pump.steps.push_back([&] {
        auto* dialog = dynamic_cast<ListDlg*>(DispDriver::topModalView());
        ASSERT_NE(dialog, nullptr);
        title = dialog->titleBar() && dialog->titleBar()->str() ? dialog->titleBar()->str() : "";
        origin = dialog->outsideOrigin();
        press(vkDown);
        press(vkDown);
        type("\r");
    });
    click();
    EXPECT_EQ(title, "Make Selection");
    EXPECT_EQ(origin, field->screenOrigin() + PackedPoint(40, 20));
    EXPECT_STREQ(field->str(), "Grad");
    EXPECT_EQ(value->enumValue(), 20);
    EXPECT_EQ(listener->texts, std::vector<std::string>{"Grad"});

    pump.steps.push_back([&] { type("\x1b"); });
    click();
    EXPECT_STREQ(field->str(), "Grad");
    EXPECT_EQ(listener->texts.size(), 1u);
}

// A copy has a click of its own and tells no dependent.
TEST_F(EnumCycFieldTest, ACopyStepsItsOwnValueAndTellsNoOne) {
    fill({"a", "b"});
    Owned<EnumCycField> twin(static_cast<EnumCycField*>(field->copy()));
    Owned<Enum> other(static_cast<Enum*>(value->copy()));
    twin->model(other.get());
    twin->myEditSession();
    EXPECT_STREQ(twin->str(), "b");
    EXPECT_STREQ(field->str(), "a");
    EXPECT_TRUE(listener->texts.empty());
    twin->model(nullptr);
}

}  // namespace
}  // namespace qel
