#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor/cxfield.h"
#include "editor/pindicators.h"
#include "editor/tests/fieldtyping.h"
#include "editor/tests/frametesting.h"
#include "kinds/meter.h"
#include "model/inputterm.h"
#include "runtime/owned.h"
#include "toolkit/ticmarks.h"
#include "values/real.h"

namespace qel {
namespace {

constexpr double meterViewDegree = std::numbers::pi / 180;

// A Meter and its open view attached to the recording driver; the view goes first.
class MeterViewTest : public CautionFrameTest {
protected:
    Meter* meter(double min, double max) {
        auto* m = static_cast<Meter*>(Meter::new_());
        m->addInput()->name("Data");
        m->setRange(&min, &max);
        made.push_back(m);
        return m;
    }
    PUmeter* view(Meter* m, PackedPoint extent = {160, 120}, bool vertical = false) {
        auto* v = static_cast<PUmeter*>(PUmeter::new_());
        v->model(m);
        if (vertical) v->makeVertical();
        v->outsideOrigin({10, 10});
        v->outsideExtent(extent);
        v->attachTo(driver);
        made.push_back(v);
        return v;
    }
    static void show(Meter* m, double v) {
        Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(v));
        m->inputAt(1)->signal(value.get());
        m->execute();
        m->inputAt(1)->signal(nullptr);
    }
};

// The fields sit in the top corners over the model's own ends: typing into one moves that
// end of the model's range and the scale with it.
TEST_F(MeterViewTest, TheRangesFieldsEditTheModelsEnds) {
    Meter* m = meter(-1, 1);
    PUmeter* v = view(m);
    ASSERT_NE(v->minField(), nullptr);
    EXPECT_EQ(v->minField()->model(), m->minValContainer());
    EXPECT_EQ(v->maxField()->model(), m->maxValContainer());
    const PackedPoint o = v->origin(), e = v->extent();
    EXPECT_EQ(v->minField()->outsideOrigin(), o + PackedPoint(2, 2));
    EXPECT_EQ(v->maxField()->outsideOrigin().x() + v->maxField()->outsideExtent().x(), o.x() + e.x() - 2);
    EXPECT_EQ(v->maxField()->outsideOrigin().y(), o.y() + 2);
    EXPECT_TRUE(v->maxField()->canTakeFocus());

    typeAndAccept(v->maxField(), "3*2");
    EXPECT_DOUBLE_EQ(m->range().max(), 6);
    EXPECT_DOUBLE_EQ(v->ticMarks()->getUpperLimit(), 6);
    EXPECT_TRUE(m->isModified());
    typeAndAccept(v->minField(), "-4");
    EXPECT_DOUBLE_EQ(m->range().min(), -4);
    EXPECT_TRUE(recording->cautions.empty());
}

// An end fed by a pin is no longer edited in the view: with tic marks it leaves the view
// and the tic marks label that end; without, it stays, borderless and read-only. Turning
// the tic marks on or off moves it between the two, and deleting the pin restores it.
TEST_F(MeterViewTest, AnEndFedByAPinGivesWayToThePin) {
    Meter* m = meter(0, 10);
    PUmeter* v = view(m);
    using S = PUmeter::EndState;
    m->addControlInputNamedAt("Max Value", 2);
    EXPECT_EQ(v->maxFieldState(), S::disabled);
    EXPECT_EQ(v->maxField()->superView(), v);
    EXPECT_EQ(v->maxField()->borderWidth(), 0);
    EXPECT_FALSE(v->maxField()->canTakeFocus());
    EXPECT_EQ(v->minFieldState(), S::enabled);

    v->showTics(true);
    EXPECT_EQ(v->maxFieldState(), S::removed);
    EXPECT_EQ(v->maxField()->superView(), nullptr);
    EXPECT_TRUE(v->ticMarks()->labelsMax());
    EXPECT_FALSE(v->ticMarks()->labelsMin());
    v->showTics(false);
    EXPECT_EQ(v->maxFieldState(), S::disabled);
    EXPECT_EQ(v->maxField()->superView(), v);
    v->showTics(true);

    m->disconnectAndDeleteInputTagged("Max Value");
    EXPECT_EQ(v->maxFieldState(), S::enabled);
    EXPECT_EQ(v->maxField()->superView(), v);
    EXPECT_EQ(v->maxField()->borderWidth(), 2);
    EXPECT_TRUE(v->maxField()->canTakeFocus());
    EXPECT_FALSE(v->ticMarks()->labelsMax());
}

// A view read with a pin already on its model (a program read from a file) starts with
// that end given way, and frees the field it took out.
TEST_F(MeterViewTest, AViewOpenedOnAFedEndStartsWithItsFieldTakenOut) {
    Meter* m = meter(0, 10);
    m->addControlInputNamedAt("Min Value", 2);
    auto* v = static_cast<PUmeter*>(PUmeter::new_());
    v->showTics(true);
    v->model(m);
    EXPECT_EQ(v->minFieldState(), PUmeter::EndState::removed);
    EXPECT_EQ(v->minField()->superView(), nullptr);
    v->free();
}

// A second view of the meter (a panel's) has range fields and tic marks of its own over
// the same ends, an end fed by a pin taken out there too while its tic marks label that
// end; either view draws on after the other is gone.
TEST_F(MeterViewTest, ACopiedViewHasItsOwnFieldsAndScale) {
    for (const bool copyGoesFirst : {true, false}) {
        SCOPED_TRACE(copyGoesFirst ? "copy freed first" : "first view freed first");
        Meter* m = meter(0, 10);
        m->addControlInputNamedAt("Max Value", 2);
        PUmeter* v = view(m);
        std::erase(made, v);
        v->showTics(true);
        auto* twin = static_cast<PUmeter*>(v->copy());
        ASSERT_NE(twin->minField(), nullptr);
        EXPECT_NE(twin->minField(), v->minField());
        EXPECT_NE(twin->ticMarks(), v->ticMarks());
        EXPECT_EQ(twin->minField()->superView(), twin);
        EXPECT_EQ(twin->minField()->model(), m->minValContainer());
        EXPECT_EQ(twin->maxFieldState(), PUmeter::EndState::removed);
        EXPECT_EQ(twin->maxField()->superView(), nullptr);
        EXPECT_TRUE(twin->ticMarks()->labelsMax());
        twin->attachTo(driver);
        (copyGoesFirst ? twin : v)->free();
        PUmeter* kept = copyGoesFirst ? v : twin;
        show(m, 7.5);
        kept->display();
        EXPECT_NEAR(std::hypot(kept->fillEnd().x() - kept->barStart().x(), kept->fillEnd().y() - kept->barStart().y()),
                    kept->scaleRadius(), 1);
        kept->free();
    }
}

// The needle's angle: the minimum at 140 degrees (410 vertical), the maximum at 40 (310),
// values beyond either end parked there, a reversed range still starting at the minimum.
TEST_F(MeterViewTest, TheNeedlesAngleRunsFromTheMinimumToTheMaximum) {
    struct Case {
        const char* what;
        double min, max;
        bool log, vertical;
        double value, degrees;
    };
    const Case cases[] = {
        {"minimum", 0, 10, false, false, 0, 140},
        {"maximum", 0, 10, false, false, 10, 40},
        {"middle", 0, 10, false, false, 5, 90},
        {"below the minimum", 0, 10, false, false, -3, 140},
        {"above the maximum", 0, 10, false, false, 30, 40},
        {"reversed range, at its minimum", 10, 0, false, false, 10, 140},
        {"reversed range, a quarter on", 10, 0, false, false, 7.5, 115},
        {"empty range", 5, 5, false, false, 7, 140},
        {"logarithmic, one decade of two", 1, 100, true, false, 10, 90},
        {"logarithmic, zero", 1, 100, true, false, 0, 140},
        {"vertical minimum", 0, 10, false, true, 0, 410},
        {"vertical maximum", 0, 10, false, true, 10, 310},
    };
    for (const Case& c : cases) {
        Meter* m = meter(c.min, c.max);
        PUmeter* v = view(m, {160, 120}, c.vertical);
        v->isLogarithmic(c.log);
        EXPECT_NEAR(v->angleOf(c.value) / meterViewDegree, c.degrees, 1e-6) << c.what;
    }
}

// The needle stays above the read-out: its tip lies on a circle of the scale's radius
// about the pivot, and the pivot sits under the arc, centred across a horizontal meter.
TEST_F(MeterViewTest, TheNeedleTurnsAboutAPivotBelowTheArc) {
    for (bool vertical : {false, true}) {
        Meter* m = meter(0, 10);
        PUmeter* v = view(m, vertical ? PackedPoint(90, 180) : PackedPoint(160, 120), vertical);
        show(m, 2.5);
        v->display();
        const PackedPoint pivot = v->barStart(), tip = v->fillEnd();
        EXPECT_GT(v->scaleRadius(), 10) << vertical;
        const double reach = std::hypot(tip.x() - pivot.x(), tip.y() - pivot.y());
        EXPECT_NEAR(reach, v->scaleRadius(), 1) << vertical;
        if (!vertical) {
            EXPECT_EQ(pivot.x(), v->extent().x() / 2);
            EXPECT_LT(tip.y(), pivot.y());
        } else {
            EXPECT_GT(tip.x(), pivot.x());
        }
    }
}

}  // namespace
}  // namespace qel
