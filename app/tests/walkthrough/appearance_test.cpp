// A panel object's Appearance card, as a user sets it: the AlphaNumeric's menu on Main's
// panel, Properties, Appearance, Raised and a wider Width typed, OK. The panel then shows
// the display at the new width with a raised border: a light top edge and a shadowed right
// edge where the old frame did not reach. Run once without a window manager and once
// under twm.

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* appearanceProgram();

class PanelAppearance : public Walkthrough {
protected:
    // Main's panel holds an AlphaNumeric 124 wide at 60, 40 of the panel, with a flat border.
    static constexpr Point displayTitle{136, 121};
    static constexpr size_t propertiesRow = 3;  // the title, Move, Size, then Properties...
    static constexpr std::uint32_t dialogTitle = 0x000080;
    // Places in the dialog, from the top left of its title bar.
    static constexpr Point appearanceTab{209, 35}, raisedChoice{37, 153}, widthField{186, 131}, propertiesOK{204, 242};
    // The frame 240 wide: its top edge and the right edge past the old width.
    static constexpr Box topEdge{70, 111, 230, 2};
    static constexpr Box rightEdge{304, 120, 2, 45};
    static constexpr std::uint32_t raisedLight = 0xffffff;
    static constexpr std::uint32_t raisedShadow = 0x83939b;

    std::string programSource() const override { return appearanceProgram(); }
};

TEST_P(PanelAppearance, RaisedAndWiderShowOnThePanel) {
    const Picture start = settled();
    ASSERT_LT(start.count(rightEdge, raisedShadow), rightEdge.width * rightEdge.height / 2);
    Picture open;
    chooseFromObjectMenu(start, displayTitle, propertiesRow, "object-menu", open);
    if (HasFailure()) return;
    const Box dialog = titleBarShown(dialogTitle, 75, 200, "properties");
    if (dialog.empty()) return;
    const auto at = [&](Point p) { return Point{dialog.x + p.x, dialog.y + p.y}; };
    click(at(appearanceTab));
    settled();
    click(at(raisedChoice));
    settled();
    click(at(widthField));
    xdotool({"key", "End"});
    for (int i = 0; i < 4; ++i) key("BackSpace");
    xdotool({"type", "240"});
    settled();
    click(at(propertiesOK));
    const Picture applied = settledWhen(
        [&](const Picture& s) { return s.count({dialog.x, dialog.y, dialog.width, 4}, dialogTitle) == 0; }, "closed");
    EXPECT_EQ(applied.count(topEdge, raisedLight), topEdge.width * topEdge.height)
        << "no raised top edge; the screen is in " << keep(applied, "applied");
    EXPECT_EQ(applied.count(rightEdge, raisedShadow), rightEdge.width * rightEdge.height)
        << "no shadowed right edge at the new width; the screen is in " << keep(applied, "applied");
}

INSTANTIATE_TEST_SUITE_P(Screen, PanelAppearance, ::testing::Values(false, true), screenName);

}  // namespace qel
