// A driver panel's colour alarm and bitmap: the view opens with them, the lamp takes the
// zone of its component between its limits and is drawn as the Color Alarm draws its
// lamp, and the bitmap shows the picture its component names at the picture's size.

#include <gtest/gtest.h>

#include <string>

#include "editor/idbitmap.h"
#include "editor/idcoloralarm.h"
#include "editor/idstatevw.h"
#include "editor/tests/panelviewfixture.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/testsupport/raised.h"

namespace qel {

namespace {

// The lamp's limits: LIMIT above, 0.2 below; GONE starts invalid; the picture, an 8 x 4
// XBM, in the test's folder.
class IdPanelWidgetsTest : public PanelViewTest {
protected:
    IdPanelWidgetsTest() {
        folder_.write("lamp.xbm",
                      "#define lamp_width 8\n#define lamp_height 4\n"
                      "static unsigned char lamp_bits[] = {\n   0xff, 0x81, 0x81, 0xff };\n");
        source_ = "REVISION 2.0;\n"
                  "COMPONENT LEVEL; TYPE CONTINUOUS; INITIAL 0.5; END COMPONENT;\n"
                  "COMPONENT LIMIT; TYPE CONTINUOUS; INITIAL 0.8; END COMPONENT;\n"
                  "COMPONENT GONE NOTSAVED; TYPE CONTINUOUS; INITIAL 0.5 INVALID; END COMPONENT;\n"
                  "COMPONENT PICTURE; TYPE STRING 200; END COMPONENT;\n"
                  "PANEL MAIN;\n"
                  "  SIZE 300 200;\n"
                  "  COLOR_ALARM LEVEL; POSITION 10 10; SIZE 40 40; HIGH_LIMIT LIMIT; LOW_LIMIT 0.2; END COLOR_ALARM;\n"
                  "  BITMAP PICTURE; POSITION 100 10; END BITMAP;\n"
                  "  COLOR_ALARM GONE; POSITION 10 60; SIZE 20 20; END COLOR_ALARM;\n"
                  "END PANEL;\n";
    }
    const char* driverText() const override { return source_.c_str(); }
    void SetUp() override {
        PanelViewTest::SetUp();
        v_ = view();
        ASSERT_NE(v_, nullptr);
        o_ = v_->object();
    }
    // The widget that shows the component.
    template <class W>
    W* widget(const char* component) const {
        const CidImage& image = o_->driver()->image();
        for (int ord = -1; ord >= -image.negativeCount(); --ord)
            if (image.isControl(ord) && cidI16(image.record(ord).data() + cid::control::kComponent) == ordOf(o_, component))
                return dynamic_cast<W*>(v_->objectAtOrd(ord));
        return nullptr;
    }

    std::string source_;
    IdStateVw* v_ = nullptr;
    StateVec* o_ = nullptr;
};

TEST_F(IdPanelWidgetsTest, TheLampTakesTheZoneOfItsValueBetweenItsLimits) {
    auto* lamp = widget<IdColorAlarm>("LEVEL");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->outsideOrigin(), PackedPoint(110, 50 + 200 - 10 - 40));
    EXPECT_EQ(lamp->outsideExtent(), PackedPoint(40, 40));
    struct Row {
        double level, limit;
        int zone;  // 0 low, 1 middle, 2 high
    };
    const Row rows[] = {
        {0.1, 0.8, 0}, {0.2, 0.8, 1}, {0.5, 0.8, 1}, {0.8, 0.8, 2}, {0.85, 0.9, 1}, {0.95, 0.9, 2},
    };
    for (const Row& row : rows) {
        o_->realValueAtOrd(row.level, ordOf(o_, "LEVEL"));
        o_->realValueAtOrd(row.limit, ordOf(o_, "LIMIT"));
        EXPECT_EQ(lamp->zone(), row.zone) << row.level << " under " << row.limit;
    }
}

TEST_F(IdPanelWidgetsTest, TheLampIsDrawnInItsZonesColourAndNotWhileInvalid) {
    auto* lamp = widget<IdColorAlarm>("LEVEL");
    ASSERT_NE(lamp, nullptr);
    const std::uint8_t red[4] = {0, 0, 0, 115};
    const std::string inRed = " c" + std::to_string(IdStateVw::colorIndexFromRGBM(red));
    auto arcs = [&] {
        driver->log.clear();
        lamp->displayView(*driver, nullptr);
        int inZone = 0, all = 0;
        for (const std::string& line : driver->log) {
            if (line.rfind("fillArc", 0) != 0) continue;
            ++all;
            if (line.size() > inRed.size() && line.compare(line.size() - inRed.size(), inRed.size(), inRed) == 0) ++inZone;
        }
        return std::pair{all, inZone};
    };
    o_->realValueAtOrd(0.9, ordOf(o_, "LEVEL"));
    const auto [all, inZone] = arcs();
    EXPECT_EQ(all, 4);     // the rim's two halves and the lamp's
    EXPECT_EQ(inZone, 2);  // the lamp itself; the rim is its bevel
    lamp = widget<IdColorAlarm>("GONE");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->zone(), -1);
    EXPECT_EQ(arcs().first, 0);
}

TEST_F(IdPanelWidgetsTest, TheLampIsRedrawnWhenOnlyItsLimitChanges) {
    auto* lamp = widget<IdColorAlarm>("LEVEL");
    ASSERT_NE(lamp, nullptr);
    o_->setCurrent();
    driver->log.clear();
    const Raised r = raised([&] { o_->setOrdRealValue(ordOf(o_, "LIMIT"), 0.3); });
    ASSERT_EQ(r.code, 0) << r.message;
    o_->updateViews();
    EXPECT_EQ(lamp->zone(), 2);
    int arcs = 0;
    for (const std::string& line : driver->log) arcs += line.rfind("fillArc", 0) == 0;
    EXPECT_EQ(arcs, 4);
}

TEST_F(IdPanelWidgetsTest, TheBitmapShowsThePictureItsComponentNamesAtItsSize) {
    auto* bitmap = widget<IdBitmap>("PICTURE");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->image(), ImageHandle{});  // no name, no picture
    o_->strValueAtOrd(folder_.file("lamp.xbm").c_str(), ordOf(o_, "PICTURE"));
    bitmap->displayIdWidget();
    ASSERT_NE(bitmap->image(), ImageHandle{});
    EXPECT_EQ(bitmap->width(), 8);
    EXPECT_EQ(bitmap->height(), 4);
    const PackedPoint size = bitmap->outsideExtent();
    EXPECT_EQ(size, bitmap->defaultExtent());
    // The record's corner is its bottom-left, 10 above the panel's bottom.
    EXPECT_EQ(bitmap->outsideOrigin(), PackedPoint(200, 50 + 200 - 10 - size.y()));

    // A name found nowhere shows nothing, its corner kept.
    o_->strValueAtOrd("nowhere.xbm", ordOf(o_, "PICTURE"));
    bitmap->displayIdWidget();
    EXPECT_EQ(bitmap->image(), ImageHandle{});
    EXPECT_EQ(bitmap->outsideExtent(), PackedPoint(0, 0));
    EXPECT_EQ(bitmap->outsideOrigin(), PackedPoint(200, 50 + 200 - 10));
}

// A picture that cannot be read fails the view with the loader's error, as the Picture
// object's does, and the bitmap begun for it is not left behind.
class IdBitmapDamagedTest : public IdPanelWidgetsTest {
protected:
    IdBitmapDamagedTest() {
        const std::string named = "TYPE STRING 200;";
        source_.replace(source_.find(named), named.size(),
                        named + " INITIAL \"" + folder_.write("bad.gif", "not a picture\n") + "\";");
    }
    void SetUp() override { PanelViewTest::SetUp(); }
};

TEST_F(IdBitmapDamagedTest, FailsTheViewWithTheFilesError) {
    const Raised r = viewOf(object());
    EXPECT_EQ(r.code, 729);
    EXPECT_NE(r.message.find("bad.gif"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
