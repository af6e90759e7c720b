/*
 * These tests cover the fields that pick a point type or a line type: how a press steps through
 * the types, which limits hold, and how markers are scaled and drawn. The fixture creates each
 * field on a recording driver, whose log shows what was painted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/pointfield.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using P = PackedPoint;

class PointFieldTest : public WidgetTest {
protected:
    void TearDown() override {
        for (View* v : made) v->free();
        driver->magnification(1);
        WidgetTest::TearDown();
    }
    // The field is recorded for TearDown(), so tests must not free it. Its default extent is
    // worked out here, so a magnification that should affect the size has to be set before the
    // call.
    template <class F>
    F* field() {
        F* f = F::new_();
        f->outsideOrigin({10, 10});
        f->setDefaultExtent();
        f->attachTo(driver);
        made.push_back(f);
        return f;
    }
    std::vector<View*> made;
};

TEST_F(PointFieldTest, EachPressShowsTheNextPointTypeAndTheLastGoesBackToTheDot) {
    PointField* f = field<PointField>();
    std::vector<int> seen;
    f->pointType(15);
    // A press that selectEdit() turns down is noted as -1, so it cannot pass for a type. From 15
    // the steps are 16, 17, then 0.
    for (int i = 0; i < 4; ++i) seen.push_back(f->selectEdit() ? f->pointType() : -1);
    EXPECT_EQ(seen, (std::vector<int>{16, 17, 0, 1}));
}

TEST_F(PointFieldTest, TheLineFieldCyclesThroughItsNumberOfLineTypes) {
    LineField* f = field<LineField>();
    EXPECT_EQ(f->lineType(), 1);
    f->numLines(4);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(f->selectEdit() ? f->lineType() : -1);
    // Line types start at 1, not 0, so with four lines the step after 4 gives 1.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 1, 2}));
    struct Case {
        int asked, kept;
    };
    // The number of lines is held between 1 and 9: 12 becomes 9, and both 0 and -3 become 1.
    for (const Case& c : std::vector<Case>{{0, 1}, {12, 9}, {-3, 1}, {9, 9}}) EXPECT_EQ(f->numLines(c.asked)->numLines(), c.kept);
}

// Offsets scale with the driver's magnification, each cut toward zero; a type without a
// shape is one dot.
TEST_F(PointFieldTest, MarkersScaleAndUnknownTypesAreADot) {
    struct Case {
        int type;
        double magnification;
        std::vector<P> points;
    };
    // At 1.5 an offset of 3 becomes 4.5 and is cut to 4, giving 104; -3 becomes -4.5 and is cut to
    // -4, giving 96 where rounding down would give 95. Closed shapes repeat their first point, and
    // a dot is the same point twice.
    const std::vector<Case> cases = {
        {2, 1.0, {{103, 53}, {97, 53}, {97, 47}, {103, 47}, {103, 53}}},
        {2, 1.5, {{104, 54}, {96, 54}, {96, 46}, {104, 46}, {104, 54}}},
        {7, 1.0, {{103, 52}, {97, 52}, {100, 47}, {103, 52}}},
        {0, 2.0, {{100, 50}, {100, 50}}},
        {18, 1.0, {{100, 50}, {100, 50}}},
        {-1, 1.0, {{100, 50}, {100, 50}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointField::markerPoints({100, 50}, c.type, c.magnification), c.points) << c.type << " at " << c.magnification;
    EXPECT_EQ(PointField::markerPoints({0, 0}, 5, 1).size(), 25u);
    EXPECT_EQ(PointField::markerPoints({0, 0}, 6, 1).size(), 11u);
}

TEST_F(PointFieldTest, TheFieldDrawsItsMarkerAtItsCentreAndDefaultSizeFollowsMagnification) {
    driver->magnification(1.5);
    PointField* f = field<PointField>();
    EXPECT_EQ(f->outsideExtent(), P(30, 13));
    driver->magnification(1);
    EXPECT_EQ(field<LineField>()->outsideExtent(), P(20, 7));
    f->pointType(1);
    // The log is emptied first, so the one read below holds only what repaint() drew.
    driver->takeLog();
    f->repaint();
    const std::vector<std::string> log = driver->takeLog();
    std::string all;
    for (const std::string& l : log) all += l + "\n";
    const P c = f->origin() + P(f->extent().x() / 2, f->extent().y() / 2);
    // The magnification is back at 1 when the field is painted, so the marker reaches exactly 3
    // from the centre, although the field was created at 1.5.
    EXPECT_NE(all.find(RecordingDriver::text(c + P(3, 0))), std::string::npos) << all;
    EXPECT_NE(all.find(RecordingDriver::text(c + P(0, 3))), std::string::npos) << all;
}

}  // namespace
}  // namespace qel
