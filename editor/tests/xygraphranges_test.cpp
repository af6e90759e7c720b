#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "toolkit/stringview.h"
#include "values/pcomplex.h"
#include "values/real.h"

namespace qel {
namespace {

// The range values of the scales, the polar reference and the polar labels.
class GraphRanges : public GraphViewTest {
protected:
    static double valueIn(CXField* f) { return static_cast<Real*>(f->container())->realValue(); }
    // What the field does with a value the user accepted in it.
    static Raised accept(CXField* f, double v) {
        static_cast<Real*>(f->container())->realValue(v);
        return raised([&] { f->sendDependentMessage(); });
    }
    static bool attached(View* v, XYGraphView* to) { return v && v->superView() == to; }
};

// A value accepted in a range field becomes the scale's limit; the other limits stay.
TEST_F(GraphRanges, AnAcceptedRangeValueBecomesTheScalesLimit) {
    struct Case {
        const char* name;
        std::function<CXField*(XYGraphView*)> field;
        int scale;
        double value;
        std::function<double(XYGraticule*)> limit;
    };
    const Case cases[] = {
        {"x min", [](XYGraphView* v) { return v->xMinField(); }, 0, -4, [](XYGraticule* s) { return s->domainMin(); }},
        {"x max", [](XYGraphView* v) { return v->xMaxField(); }, 0, 40, [](XYGraticule* s) { return s->domainMax(); }},
        {"y min", [](XYGraphView* v) { return v->yMinField(0); }, 0, -3, [](XYGraticule* s) { return s->rangeMin(); }},
        {"y max", [](XYGraphView* v) { return v->yMaxField(0); }, 0, 9, [](XYGraticule* s) { return s->rangeMax(); }},
        {"y1 min", [](XYGraphView* v) { return v->yMinField(1); }, 1, -7, [](XYGraticule* s) { return s->rangeMin(); }},
        {"y1 max", [](XYGraphView* v) { return v->yMaxField(1); }, 1, 70, [](XYGraticule* s) { return s->rangeMax(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XYGraphView* v = view(rectangularMode, 2);
        XYDisplay* d = v->xyDisplay();
        const double otherScale = d->scaleNumber(1 - c.scale)->rangeMax();
        ASSERT_EQ(accept(c.field(v), c.value).code, 0);
        EXPECT_EQ(c.limit(d->scaleNumber(c.scale)), c.value);
        EXPECT_EQ(valueIn(c.field(v)), c.value);
        EXPECT_EQ(d->scaleNumber(1 - c.scale)->rangeMax(), otherScale);
    }
}

// The fields hold the scales' limits as they change, by a zoom or a rescale.
TEST_F(GraphRanges, TheFieldsFollowTheScalesLimits) {
    XYGraphView* v = shownViewWithData();
    XYDisplay* d = v->xyDisplay();
    XYGraticule* s = d->scaleNumber(0);
    for (const std::function<void()>& change : {std::function<void()>([&] { v->zoomOut(2); }),
                                                std::function<void()>([&] { v->autoScale(); })}) {
        const double before = s->domainMax();
        change();
        ASSERT_NE(s->domainMax(), before);
        EXPECT_EQ(valueIn(v->xMinField()), s->domainMin());
        EXPECT_EQ(valueIn(v->xMaxField()), s->domainMax());
        EXPECT_EQ(valueIn(v->yMinField(0)), s->rangeMin());
        EXPECT_EQ(valueIn(v->yMaxField(0)), s->rangeMax());
    }
}

// A limit the scale refuses leaves the scale as it was and the field shows it again.
TEST_F(GraphRanges, ARefusedLimitShowsTheScalesOwnAgain) {
    XYGraphView* v = view();
    XYGraticule* s = v->xyDisplay()->scaleNumber(0);
    s->mapDomain(1, 1000, 3, logMap);
    v->xyDisplay()->changedAt(static_cast<Change>(13), 0);
    const double before = s->domainMin();
    ASSERT_EQ(valueIn(v->xMinField()), before);
    EXPECT_EQ(accept(v->xMinField(), -1).code, 520);
    EXPECT_EQ(s->domainMin(), before);
    EXPECT_EQ(valueIn(v->xMinField()), before);
}

// A polar scale's upper value is its span: one of 0 or less is refused with 402 and
// the span and its label stay; another becomes the span and its label's text.
TEST_F(GraphRanges, APolarSpanMustBeAboveZero) {
    XYGraphView* v = view(polarMode);
    XYGraticule* s = v->xyDisplay()->scaleNumber(0);
    EXPECT_EQ(v->yMinField(1), nullptr);
    const double span = s->polarVertSpan();
    ASSERT_EQ(valueIn(v->yMaxField(0)), span);
    for (double bad : {0.0, -2.0}) {
        const Raised r = accept(v->yMaxField(0), bad);
        EXPECT_EQ(r.code, 402);
        EXPECT_NE(r.message.find("Span value must be > 0"), std::string::npos) << r.message;
        EXPECT_EQ(s->polarVertSpan(), span);
        EXPECT_EQ(valueIn(v->yMaxField(0)), span);
    }
    ASSERT_EQ(accept(v->yMaxField(0), 5).code, 0);
    EXPECT_EQ(s->polarVertSpan(), 5);
    EXPECT_STREQ(v->spanLabel(0)->str(), "Span:5");
    EXPECT_EQ(v->spanLabelForScale(3), "Span:??");
}

// The reference corner is held in an enumeration that is never shown; the reference
// fields give the scale its value and corner, and follow the scale when it changes.
TEST_F(GraphRanges, TheReferenceFieldsAndTheScaleFollowEachOther) {
    XYGraphView* v = view(polarMode);
    XYGraticule* s = v->xyDisplay()->scaleNumber(0);
    EnumField* corner = v->refCornerEnum();
    EXPECT_STREQ(corner->enumModel() ? corner->str() : "", "Center:");
    EXPECT_EQ(corner->superView(), nullptr);
    corner->enumValue(3);
    static_cast<PComplex*>(v->refValueField()->container())->pcomplexValue(2, 45);
    ASSERT_EQ(raisedCode([&] { v->refValueField()->sendDependentMessage(); }), 0);
    EXPECT_EQ(s->polarRefCorner(), 3);
    EXPECT_EQ(s->polarRefMagnitude(), 2);
    EXPECT_EQ(s->polarRefPhase(), 45);
    EXPECT_STREQ(v->refCornerLabel()->str(), "Upper Right:");

    s->polarRefValueCorner(1, 0, 7);
    v->xyDisplay()->changedAt(static_cast<Change>(13), 0);
    EXPECT_EQ(corner->enumValue(), 7);
    EXPECT_STREQ(v->refCornerLabel()->str(), "Lower Left:");
    EXPECT_EQ(static_cast<PComplex*>(v->refValueField()->container())->pcomplexValue()[0], 1);
}

// In a polar graph each shown scale's span and units are labels of their own under its
// name button (a right-hand scale's right of its strip); a cartesian graph and a mode without names show none.
TEST_F(GraphRanges, ThePolarLabelsAreViewsUnderTheNameButtons) {
    struct Case {
        GraphMode graph;
        int mode;
        bool shown;
    };
    for (const Case& c : {Case{polarMode, 63, true}, Case{polarMode, 0, false}, Case{rectangularMode, 63, false}}) {
        SCOPED_TRACE(c.graph * 100 + c.mode);
        XYGraphView* v = view(c.graph, 2);
        v->displayMode(c.mode);
        for (int i = 0; i < 2; ++i) {
            StringView* span = v->spanLabel(i);
            StringView* units = v->unitsLabel(i);
            EXPECT_EQ(attached(span, v), c.shown);
            EXPECT_EQ(attached(units, v), c.shown);
            if (!c.shown) continue;
            // Scale 0's stand at its name's left; a right-hand scale's beside its strip.
            if (i == 0) {
                EXPECT_EQ(span->outsideLeft(), v->yNameButton(i)->outsideLeft());
            } else {
                EXPECT_GE(span->outsideLeft(), v->yNameButton(i)->outsideLeft() + XYGraticule::defaultExtent().x());
                EXPECT_EQ(units->outsideLeft(), span->outsideLeft());
                EXPECT_LE(std::max(span->outsideRight(), units->outsideRight()), v->outsideRight()) << "in the view";
            }
            EXPECT_GT(span->outsideTop(), v->yNameButton(i)->outsideTop());
            EXPECT_GT(units->outsideTop(), span->outsideBottom() - 1);
        }
    }
}

// One division's size, "log" on a logarithmic scale, and a blank where the grid has no
// divisions.
TEST_F(GraphRanges, TheUnitsLabelShowsADivisionLogOrNothing) {
    struct Case {
        GraphMode graph;
        std::int16_t grid, map;
        const char* text;
    };
    // A polar scale is never logarithmic; the text is the same for any scale.
    const Case cases[] = {{polarMode, gridLines, linearMap, "/Div"},
                          {rectangularMode, gridLines, logMap, "log"},
                          {polarMode, gridSmith, linearMap, " "},
                          {polarMode, gridOff, linearMap, " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XYGraphView* v = view(c.graph);
        v->xyDisplay()->gridType(c.grid);
        v->xyDisplay()->scaleNumber(0)->rangeMap(c.map);
        v->updateUnits();
        const std::string units = v->unitsLabel(0)->str();
        if (std::strcmp(c.text, "/Div") == 0) {
            ASSERT_GT(units.size(), 4u);
            EXPECT_EQ(units.substr(units.size() - 4), "/Div");
            EXPECT_GT(std::stod(units), 0);
        } else {
            EXPECT_EQ(units, c.text);
        }
    }
}

}  // namespace
}  // namespace qel
