// Driver panels: which widget a point picks, which views enter the Panel Driver view's
// list of panel objects, and the panel's colours.

#include <gtest/gtest.h>

#include <vector>

#include "editor/idpanel.h"
#include "editor/idtextfld.h"
#include "runtime/collection.h"

namespace qel {
namespace {

class IDPanelTest : public ::testing::Test {
protected:
    void TearDown() override { main->free(); }
    // A view at (x, y), w x h, attached to the panel.
    template <class V>
    V* add(IDPanel* panel, int x, int y, int w, int h, int ord = 0) {
        V* v = V::new_();
        v->widgetOrd(static_cast<std::int16_t>(ord));
        v->outsideOrigin({x, y});
        v->outsideExtent({w, h});
        panel->addDisplayField(v);
        return v;
    }

    IDPanel* main = [] {
        IDPanel* p = IDPanel::new_();
        p->outsideOrigin({0, 0});
        p->outsideExtent({200, 100});
        p->widgetOrd(-3);
        p->setVisible();
        // Shown, as the Panel Driver view shows it.
        p->clearErasedFlag();
        return p;
    }();
};

TEST_F(IDPanelTest, APointPicksTheWidgetAttachedLastAndOnlyOnShownPanels) {
    IdTextFld* under = add<IdTextFld>(main, 10, 10, 60, 20, -4);
    IdTextFld* over = add<IdTextFld>(main, 40, 10, 60, 20, -6);
    IDPanel* sub = add<IDPanel>(main, 100, 50, 80, 40, -7);
    IdTextFld* hidden = add<IdTextFld>(sub, 110, 55, 40, 20, -8);
    IdTextFld* beneath = add<IdTextFld>(main, 105, 52, 30, 30, -9);
    struct Row {
        PackedPoint at;
        View* found;
    };
    const Row rows[] = {
        {{15, 15}, under},
        {{50, 15}, over},     // both hold it: the later one
        {{120, 60}, beneath}, // the sub-panel is not shown
        {{150, 90}, nullptr}, // on the panel, on no widget
        {{250, 50}, nullptr}, // off the panel
    };
    for (const Row& row : rows) EXPECT_EQ(main->findWidgetAt(row.at), row.found) << row.at.x() << "," << row.at.y();
    // Shown, as the driver's SHOW shows it.
    sub->setVisible();
    sub->clearErasedFlag();
    EXPECT_EQ(main->findWidgetAt({120, 60}), hidden);
    main->setInvisible();
    EXPECT_EQ(main->findWidgetAt({15, 15}), nullptr);
}

TEST_F(IDPanelTest, PanelsTextsAndFieldsEnterTheListByOrdinalLabelsStayOut) {
    IdTextFld* text = add<IdTextFld>(main, 10, 10, 40, 15, -5);
    add<IdTextFld>(main, 10, 40, 40, 15);  // a label
    std::vector<View*> list(8, nullptr);
    main->addWidgetsTo(list);
    const std::vector<View*> expected{nullptr, nullptr, nullptr, main, nullptr, text, nullptr, nullptr};
    EXPECT_EQ(list, expected);
}

TEST_F(IDPanelTest, APanelsForegroundColoursOnlyItsBorder) {
    main->backgroundOnlyColorIndex(4);
    main->foregroundColorIndex(7);
    EXPECT_EQ(main->borderColorIndex(), 7);
    EXPECT_EQ(main->backgroundColorIndex(), 4);
}

TEST_F(IDPanelTest, APanelTheDriverHasNotShownStaysErasedWhenItsParentIsShown) {
    IDPanel* sub = add<IDPanel>(main, 100, 50, 80, 40, -7);
    IdTextFld* text = add<IdTextFld>(sub, 110, 55, 40, 20, -8);
    main->clearErasedFlag();
    EXPECT_FALSE(main->isErased());
    EXPECT_TRUE(sub->isErased());
    EXPECT_TRUE(text->isErased());
    sub->setVisible();
    main->clearErasedFlag();
    EXPECT_FALSE(text->isErased());
}

}  // namespace
}  // namespace qel
