#include <gtest/gtest.h>

#include <vector>

#include "editor/appearancevg.h"
#include "editor/cxfield.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/longint.h"

namespace qel {
namespace {

using P = PackedPoint;

class AppearanceTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        page = AppearanceVG::new_();
        page->registerProperties(&record)->initializeFields();
    }
    void TearDown() override {
        page->free();
        WidgetTest::TearDown();
    }
    static int number(CXField* f) { return static_cast<LongInt*>(f->model())->longValue(); }
    static void number(CXField* f, int v) { static_cast<LongInt*>(f->model())->longValue(v); }

    // A frame 20 by 30 at (50, 40) of a panel 400 by 200 whose inside starts at (10, 5).
    FrameAppearance record{{10, 5}, {400, 200}, {60, 45}, {20, 30}, 2};
    AppearanceVG* page = nullptr;
};

TEST_F(AppearanceTest, TheFieldsShowThePlaceInsideThePanelAndTheBorder) {
    EXPECT_EQ(number(page->xField()), 50);
    EXPECT_EQ(number(page->yField()), 40);
    EXPECT_EQ(number(page->widthField()), 20);
    EXPECT_EQ(number(page->heightField()), 30);
    EXPECT_EQ(page->border(), 2);
    for (int i = 0; i < AppearanceVG::borderStyles; ++i) EXPECT_EQ(page->borderBox(i)->isActive(), i == 2) << i;
}

// What the user types in one field, the others as the record has them (x 50, y 40,
// 20 by 30 in 400 by 200), is brought back inside the panel.
TEST_F(AppearanceTest, ThePlaceAndSizeStayInsideThePanel) {
    struct Case {
        const char* what;
        int field;  // 0 x, 1 y, 2 width, 3 height
        int typed, shown;
    };
    const std::vector<Case> cases = {
        {"x past the right edge", 0, 390, 380}, {"x negative", 0, -5, 0},
        {"y past the bottom", 1, 190, 170},     {"y kept", 1, 170, 170},
        {"width of 2", 2, 2, 3},                {"width of 4", 2, 4, 3},
        {"width of 5 kept", 2, 5, 5},           {"width past the right edge", 2, 360, 350},
        {"height of 0", 3, 0, 3},               {"height past the bottom", 3, 170, 160},
    };
    for (const Case& c : cases) {
        page->initializeFields();
        CXField* fields[] = {page->xField(), page->yField(), page->widthField(), page->heightField()};
        number(fields[c.field], c.typed);
        c.field < 2 ? page->positionChanged() : page->sizeChanged();
        EXPECT_EQ(number(fields[c.field]), c.shown) << c.what;
    }
}

// Only accept writes the record: the panel's origin is added back.
TEST_F(AppearanceTest, AcceptWritesTheRecord) {
    number(page->xField(), 100);
    number(page->heightField(), 60);
    page->borderBox(3)->selectEdit();
    EXPECT_EQ(page->border(), 3);
    EXPECT_FALSE(page->borderBox(2)->isActive());
    EXPECT_EQ(record.origin, P(60, 45));
    page->accept();
    EXPECT_EQ(record.origin, P(110, 45));
    EXPECT_EQ(record.extent, P(20, 60));
    EXPECT_EQ(record.border, 3);
}

// The border styles are one choice: one stop of the dialog's Tab, whose arrows move the
// choice, and accept writes the style chosen so.
TEST_F(AppearanceTest, TheBorderIsOneStopAndTheArrowsChooseIt) {
    page->attachTo(driver);
    Owned<Collection> fields(Collection::new_());
    page->addFieldsToList(fields.get());
    View* set = page->borderBox(0)->superView();
    int borderStops = 0;
    for (int i = 0; i < fields->size(); ++i) {
        auto* v = static_cast<View*>(fields->at(i));
        if (v == set || dynamic_cast<DiamondBox*>(v)) ++borderStops;
    }
    EXPECT_EQ(borderStops, 1);
    EXPECT_GE(fields->findIndexOf(set), 0);
    driver->setFocus(page->borderBox(2));
    press(vkDown);
    dispatchNext();
    EXPECT_EQ(page->border(), 3);
    page->accept();
    EXPECT_EQ(record.border, 3);
    driver->setFocus(nullptr);
    page->removeFromSuperView();
}

}  // namespace
}  // namespace qel
