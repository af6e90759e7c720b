#include <gtest/gtest.h>

#include <string>

#include "editor/cxfield.h"
#include "editor/genfield.h"
#include "editor/tests/graphviewtesting.h"
#include "editor/traceinfovg.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "kinds/xydevice.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/collection.h"
#include "toolkit/button.h"
#include "toolkit/scrollbar.h"
#include "toolkit/stringview.h"
#include "values/cstring.h"
#include "values/pcomplex.h"

namespace qel {
namespace {

// The buttons that name the scales and traces, the Auto Scale button and the scroll bars.
class GraphParts : public GraphViewTest {
protected:
    static bool attached(View* v, XYGraphView* to) { return v && v->superView() == to; }
    static bool inTabOrder(View* v, XYGraphView* to) { return to->fields() && to->offsetOfField(v) >= 0; }
    static XYMonDev* graphOf(XYGraphView* v) { return static_cast<XYMonDev*>(v->graph()); }
    // The trace panel of the dialog now open.
    static TraceInfoVG* openPanel(View* v) {
        if (auto* p = dynamic_cast<TraceInfoVG*>(v)) return p;
        Collection* subs = v->subViews();
        for (int i = 0; subs && i < subs->size(); ++i)
            if (TraceInfoVG* p = openPanel(static_cast<View*>(subs->at(i)))) return p;
        return nullptr;
    }
    static std::string nameIn(TraceInfoVG* panel) {
        return static_cast<CString*>(panel->nameField()->model())->strValue();
    }
};

// Each bit of the display mode attaches its parts; bit 32 makes the buttons pressable and
// puts them in the tab order.
TEST_F(GraphParts, TheDisplayModeAttachesItsPartsAndBit32EnablesThem) {
    struct Case {
        int mode;
        bool names, traces, bars, autoScale, editable;
    };
    const Case cases[] = {
        {0, false, false, false, false, false},  {7, true, true, false, false, false},
        {8, false, false, true, false, false},   {16, false, false, false, true, false},
        {63, true, true, true, true, true},      {63 - 32, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        XYGraphView* v = view();
        v->displayMode(c.mode);
        for (Button* b : {v->xNameButton(), v->yNameButton(0)}) {
            EXPECT_EQ(attached(b, v), c.names);
            if (c.names) {
                EXPECT_EQ(b->editEnabled(), c.editable);
            }
            EXPECT_EQ(inTabOrder(b, v), c.names && c.editable);
        }
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(attached(v->traceButton(t), v), c.traces);
            if (c.traces) {
                EXPECT_EQ(v->traceButton(t)->editEnabled(), c.editable);
            }
        }
        EXPECT_EQ(attached(v->hScrollBar(), v), c.bars);
        EXPECT_EQ(attached(v->vScrollBar(), v), c.bars);
        EXPECT_EQ(v->hScrollBar()->model() == v->xyDisplay(), c.bars);
        EXPECT_EQ(attached(v->autoScaleButton(), v), c.autoScale);
        // Only the plot area is left in mode 0, on the view's own rectangle.
        if (c.mode == 0) {
            EXPECT_EQ(v->xyDisplay()->outsideExtent(), v->extent());
        }
    }
}

// The buttons show the names: the scales' own, a polar graph's none for X, and each
// trace's pin name; a further scale brings its button in the same mode.
TEST_F(GraphParts, TheButtonsShowTheNamesOfScalesAndTraces) {
    XYGraphView* v = view();
    EXPECT_STREQ(v->xNameButton()->label(), "X name");
    EXPECT_STREQ(v->yNameButton(0)->label(), "Y name");
    EXPECT_STREQ(v->traceButton(0)->label(), "Trace1");
    EXPECT_STREQ(v->traceButton(1)->label(), "Trace2");
    v->addScale();
    EXPECT_STREQ(v->yNameButton(1)->label(), "Y2 name");
    EXPECT_TRUE(attached(v->yNameButton(1), v));
    v->xyDisplay()->scaleNumber(1)->showScale(false);
    v->displayMode(63);
    EXPECT_FALSE(attached(v->yNameButton(1), v));

    XYGraphView* polar = view(polarMode, 2);
    EXPECT_FALSE(attached(polar->xNameButton(), polar));
    EXPECT_STREQ(polar->yNameButton(1)->label(), "R2 name");
    EXPECT_TRUE(attached(polar->yNameButton(1), polar));
}

// The plot area leaves room for the scroll bars on its left and below it; the trace
// buttons stand one above the other between scale 0's name and the bottom row.
TEST_F(GraphParts, ScrollBarsRunAlongThePlotAndTraceButtonsStackDownTheLeft) {
    XYGraphView* v = view();
    const PackedPoint p = v->xyDisplay()->outsideOrigin(), e = v->xyDisplay()->outsideExtent();
    VScrollBar* vb = v->vScrollBar();
    VScrollBar* hb = v->hScrollBar();
    EXPECT_EQ(vb->outsideExtent().y(), e.y());
    EXPECT_LT(vb->outsideOrigin().x() + vb->outsideExtent().x(), p.x());
    EXPECT_EQ(hb->outsideExtent().x(), e.x());
    EXPECT_GT(hb->outsideOrigin().y(), p.y() + e.y() - 1);
    Button* name = v->yNameButton(0);
    Button* first = v->traceButton(0);
    Button* second = v->traceButton(1);
    EXPECT_GT(first->outsideOrigin().y(), name->outsideOrigin().y() + name->outsideExtent().y());
    EXPECT_GT(second->outsideOrigin().y(), first->outsideOrigin().y() + first->outsideExtent().y());
    EXPECT_LE(first->outsideOrigin().x() + first->outsideExtent().x(), vb->outsideOrigin().x());
    // Without the bars the plot area grows into their room.
    v->displayMode(63 - 8);
    EXPECT_LT(v->xyDisplay()->outsideOrigin().x(), p.x());
    EXPECT_GT(v->xyDisplay()->outsideExtent().y(), e.y());
}

// The dialog of a trace button opens below the button; the name typed there becomes the
// name of the trace's pin, so that reading the pins again keeps it.
TEST_F(GraphParts, ANameTypedInTheTraceDialogRenamesThePin) {
    XYGraphView* v = view();
    v->attachTo(driver);
    Button* b = v->traceButton(1);
    const PackedPoint below(b->outsideOrigin().x() + b->outsideExtent().x() / 2,
                            b->outsideOrigin().y() + b->outsideExtent().y());
    PackedPoint opened;
    pump.steps.push_back([&] {
        Collection* tops = driver->subViews();
        View* dialog = static_cast<View*>(tops->at(tops->size() - 1));
        opened = dialog->outsideOrigin();
        TraceInfoVG* panel = openPanel(driver);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(nameIn(panel), "Trace2");
        static_cast<CString*>(panel->nameField()->model())->strValue("Volts");
        type("\r");
    });
    b->activate();
    EXPECT_EQ(opened, below);
    EXPECT_STREQ(graphOf(v)->inputAt(graphOf(v)->pinNumberForTrace(1))->name(), "Volts");
    EXPECT_STREQ(v->traceButton(1)->label(), "Volts");
    graphOf(v)->changedAt(static_cast<Change>(graphchange::traceRenamed), 1);
    EXPECT_EQ(v->xyDisplay()->traceNumber(1)->traceName(), "Volts");
    EXPECT_STREQ(v->traceButton(1)->label(), "Volts");
    v->removeFromSuperView();
}

// Removing a trace's pin takes its button; the button that moves down opens the dialog
// of the trace now at its place.
TEST_F(GraphParts, ButtonsThatMoveDownOpenTheirNewTrace) {
    XYGraphView* v = view();
    XYMonDev* g = graphOf(v);
    g->addDataInputAt(g->nextInputName(), 3);
    v->model(g);
    ASSERT_EQ(v->xyDisplay()->numTraces(), 3);
    g->deleteInput(2);
    ASSERT_EQ(v->xyDisplay()->numTraces(), 2);
    EXPECT_EQ(v->traceButton(2), nullptr);
    EXPECT_STREQ(v->traceButton(1)->label(), "Trace3");
    v->attachTo(driver);
    std::string shown;
    pump.steps.push_back([&] {
        TraceInfoVG* panel = openPanel(driver);
        ASSERT_NE(panel, nullptr);
        shown = nameIn(panel);
        type("\x1b");
    });
    v->traceButton(1)->activate();
    EXPECT_EQ(shown, "Trace3");
    v->removeFromSuperView();
}

// A polar graph shows its reference under the plot: the corner and the value there and,
// while the grid draws rings, the radius the outer ring stands for; read-only, and only
// with the scale fields.
TEST_F(GraphParts, APolarGraphShowsItsReferenceUnderThePlot) {
    XYGraphView* v = view(polarMode);
    XYDisplay* d = v->xyDisplay();
    XYGraticule* s = d->scaleNumber(0);
    const auto relaid = [&] { v->extent(v->extent()); };
    EXPECT_TRUE(attached(v->refCornerLabel(), v));
    EXPECT_TRUE(attached(v->refValueField(), v));
    EXPECT_FALSE(v->refValueField()->editEnabled());
    EXPECT_STREQ(v->refCornerLabel()->str(), "Center:");
    ASSERT_TRUE(attached(v->refRadiusField(), v)) << "a polar graph draws rings";
    EXPECT_DOUBLE_EQ(v->refRadiusField()->container()->realValue(), s->polarRadius());
    EXPECT_GE(v->refCornerLabel()->outsideTop(), d->outsideBottom()) << "under the plot";
    EXPECT_LE(v->refRadiusField()->outsideRight(), v->outsideRight());

    s->polarRefValueCorner(2, 0.5, 7);
    d->gridType(gridAxis);
    relaid();
    EXPECT_STREQ(v->refCornerLabel()->str(), "Lower Left:");
    const double* value = static_cast<PComplex*>(v->refValueField()->container())->pcomplexValue();
    EXPECT_EQ(value[0], 2);
    EXPECT_EQ(value[1], 0.5);
    EXPECT_FALSE(attached(v->refRadiusField(), v)) << "no rings, no radius";

    v->displayMode(63 - XYGraphView::showScaleFields);
    EXPECT_FALSE(attached(v->refCornerLabel(), v));
    XYGraphView* cartesian = view();
    EXPECT_EQ(cartesian->refCornerLabel()->superView(), nullptr) << "a cartesian graph has no reference";
}

// A reference the plot area takes (as the main scale panel's OK gives it) shows in the
// fields and marks the graph modified; reading a program's polar graph shows it without.
TEST_F(GraphParts, ANewPolarReferenceShowsAndMarksTheGraphModified) {
    XYGraphView* v = view(polarMode);
    XYDisplay* d = v->xyDisplay();
    XYDevice* g = v->graph();
    g->clearModified();
    d->scaleNumber(0)->polarRefValueCorner(2, 0.5, 7);
    d->changedAt(static_cast<Change>(13), 15);
    const auto shown = [](XYGraphView* view) {
        const double* value = static_cast<PComplex*>(view->refValueField()->container())->pcomplexValue();
        return std::string(view->refCornerLabel()->str()) + " " + std::to_string(value[0]) + " " +
               std::to_string(value[1]);
    };
    EXPECT_EQ(shown(v), "Lower Left: 2.000000 0.500000");
    EXPECT_TRUE(g->isModified());

    XYGraphView* read = view(polarMode);
    read->graph()->clearModified();
    EXPECT_EQ(GraphViewTest::read(read, saved(v)).code, 0);
    EXPECT_EQ(shown(read), "Lower Left: 2.000000 0.500000");
    EXPECT_FALSE(read->graph()->isModified());
}

// A strip chart shows its step under the plot: a read-only field with its label, in the
// bottom row left of the X name. A step given to the plot area (as the X panel does)
// goes on to the graph; one the graph refuses leaves its own step shown.
TEST_F(GraphParts, AStripChartShowsItsStepAndPassesANewOneToTheGraph) {
    XYGraphView* v = view(stripMode);
    XYDevice* g = v->graph();
    g->impliedXStep(0.25);
    EXPECT_EQ(v->stepSizeField(), nullptr) << "no step before tracking";
    v->trackingEnabled(true);
    CXField* field = v->stepSizeField();
    StringView* label = v->stepSizeLabel();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->str(), "Step Size:");
    EXPECT_EQ(field->container()->realValue(), 0.25);
    EXPECT_FALSE(field->editEnabled());
    EXPECT_TRUE(attached(field, v));
    EXPECT_TRUE(attached(label, v));
    XYDisplay* d = v->xyDisplay();
    EXPECT_GE(field->outsideTop(), d->outsideBottom()) << "under the plot";
    EXPECT_GE(field->outsideLeft(), label->outsideRight());
    EXPECT_EQ(field->outsideBottom(), label->outsideBottom());
    EXPECT_GE(v->xNameButton()->outsideLeft(), field->outsideRight()) << "the X name keeps clear of the step";
    EXPECT_GE(field->outsideTop(), v->autoScaleButton()->outsideBottom()) << "the row under the Auto Scale button";

    g->clearModified();
    d->stepSize(0.5);
    d->changedAt(static_cast<Change>(13), 15);
    EXPECT_EQ(field->container()->realValue(), 0.5);
    EXPECT_EQ(g->impliedXStep(), 0.5);
    EXPECT_TRUE(g->isModified());

    d->stepSize(0);
    EXPECT_EQ(raisedCode([&] { d->changedAt(static_cast<Change>(13), 15); }), 402);
    errorState.errorSource = nullptr;  // the report is read; the graph may go
    EXPECT_EQ(g->impliedXStep(), 0.5);
    EXPECT_EQ(field->container()->realValue(), 0.5);
    EXPECT_EQ(d->stepSize(), 0.5);

    v->displayMode(63 - XYGraphView::showScaleFields);
    EXPECT_FALSE(attached(field, v));
    EXPECT_FALSE(attached(label, v));
    v->displayMode(63);
    v->trackingEnabled(false);
    EXPECT_EQ(v->stepSizeField(), nullptr);
    EXPECT_EQ(v->stepSizeLabel(), nullptr);
}

}  // namespace
}  // namespace qel
