#include <gtest/gtest.h>

#include <QImage>

#include <numbers>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tests/qt/goldenpicture.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/ticmarks.h"

namespace qel {

// Scales at awkward ranges drawn by their owner's drawing code, as a meter or a graph
// will draw them: a vertical axis crossing zero, a horizontal one a nanovolt long, a
// logarithmic one over six decades, a half-circle and a logarithmic three-quarter circle.
class TicMarksPanel : public View {
    QEL_CLASS(TicMarksPanel, View)
public:
    void displayView(DispDriver& d, Region* clip) override {
        const PackedPoint o = origin();
        const ColorIndex white = d.allocColorByRGB(255, 255, 255);
        const ColorIndex black = d.allocColorByRGB(0, 0, 0);
        const ColorIndex blue = d.allocColorByRGB(0, 0, 160);
        d.fillColorIndexAtSizeRuleClipBy(white, o, extent(), ruleCopy, clip);
        TicMarks* t = TicMarks::new_();
        t->backgroundColorIndex(white);
        t->setFont(d.allocFontByPropertyName("Dialog Box Text"));
        // Labels off clears the marks too: they are put back on their own.
        if (!showLabels) t->drawTicLabels(false)->drawTicMarks(true);
        t->setLowerLimit(-3)->setUpperLimit(7);
        t->drawTicMarksAt(d, o, {70, 260}, {10, 20}, black, clip);
        t->doVerticalTics(false)->setUpperLimit(1e-9)->setLowerLimit(0);
        t->drawTicMarksAt(d, o, {300, 40}, {100, 10}, blue, clip);
        t->doLogTicMarks(true)->setUpperLimit(1e6)->setLowerLimit(1);
        t->drawTicMarksAt(d, o, {300, 40}, {100, 70}, black, clip);
        t->doLogTicMarks(false)->setUpperLimit(100)->setLowerLimit(0);
        t->drawCircularTicMarks(d, 0, std::numbers::pi, o + PackedPoint(180, 220), 50, blue, clip);
        t->doVerticalTics(true)->doLogTicMarks(true)->setUpperLimit(1000)->setLowerLimit(1);
        t->drawCircularTicMarks(d, -std::numbers::pi / 4, 1.5 * std::numbers::pi, o + PackedPoint(340, 210), 40, black,
                                clip);
        t->free();
    }
    bool showLabels = true;
};

QEL_DEFINE_CLASS(TicMarksPanel, nullptr);

namespace {

class TicMarksPicture : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        panel = TicMarksPanel::new_();
        panel->outsideExtent({420, 300});
    }
    void TearDown() override {
        panel->free();
        ScreenDriverTest::TearDown();
    }
    QImage picture(bool labels) {
        panel->showLabels = labels;
        auto* image = static_cast<QImage*>(driver->getImage(panel));
        if (!image) return {};
        const QImage copy = image->convertToFormat(QImage::Format_RGB32);
        driver->freeInternalImage(image);
        return copy;
    }

    TicMarksPanel* panel = nullptr;
};

// Near the labels (where the picture without them differs) only the amount of ink is
// compared; every tick and arc pixel further out is exact.
TEST_F(TicMarksPicture, MatchesItsGoldenPicture) {
    const QImage actual = picture(true), bare = picture(false);
    ASSERT_FALSE(actual.isNull());
    ASSERT_EQ(actual.size(), bare.size());
    constexpr int reach = 6;
    std::vector<bool> nearText(std::size_t(actual.width() * actual.height()), false);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != bare.pixel(x, y))
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                        if (actual.valid(x + dx, y + dy)) nearText[std::size_t((y + dy) * actual.width() + x + dx)] = true;
    const auto inText = [&](int x, int y) { return bool(nearText[std::size_t(y * actual.width() + x)]); };
    expectGoldenPicture(actual, "ticmarkspanel.png", inText, actual.pixel(0, 0));
}

}  // namespace
}  // namespace qel
