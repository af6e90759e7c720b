#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/numformatvg.h"
#include "editor/penbutton.h"
#include "editor/pointfield.h"
#include "editor/propdlg.h"
#include "editor/radiovg.h"
#include "editor/scaleinfovg.h"
#include "editor/tests/graphviewtesting.h"
#include "editor/traceinfovg.h"
#include "editor/xydisplay.h"
#include "editor/xygraphpages.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "kinds/xymondev.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/rolodex.h"
#include "toolkit/tests/tablewatcher.h"
#include "values/cstring.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"

namespace qel {
namespace {

// The properties dialog of graph views.
class GraphProperties : public GraphViewTest {
protected:
    static XYMonDev* graphOf(XYGraphView* v) { return static_cast<XYMonDev*>(v->graph()); }
    // A dialog that the test owns, filled by the view.
    PropDlg* open(XYGraphView* v) {
        dialog.reset(PropDlg::new_());
        dialog->addMainTab();
        dialog->addColorsTab();
        dialog->addFontsTab();
        v->addPropertiesTo(dialog.get());
        return dialog.get();
    }
    static void enter(CXField* f, double v) { static_cast<Real*>(f->model())->realValue(v); }

    Owned<PropDlg> dialog;
};

// Cartesian graphs get an X panel beside one panel per scale and an X number format;
// polar graphs neither.
TEST_F(GraphProperties, TheScalesCardHasAPanelPerScaleAndTheXPanelOnlyWhenCartesian) {
    struct Case {
        GraphMode mode;
        int scales;
        bool xPanel;
    };
    for (const Case& c : {Case{rectangularMode, 1, true}, Case{rectangularMode, 3, true}, Case{polarMode, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.scales);
        XYGraphView* v = view(c.mode, c.scales);
        open(v);
        const XYGraphView::Pages* p = v->pages();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->xScale != nullptr, c.xPanel);
        EXPECT_EQ(p->xFormat != nullptr, c.xPanel);
        EXPECT_EQ(p->scales.size(), static_cast<std::size_t>(c.scales));
        EXPECT_EQ(p->scaleFormats.size(), static_cast<std::size_t>(c.scales));
        EXPECT_EQ(p->traces.size(), 2u);
        for (const char* card : {"Traces", "Scales", "Number"}) EXPECT_NE(dialog->roloDex()->vgAtLabel(card), nullptr);
        EXPECT_EQ(p->scales[0]->showCheck()->editEnabled(), false);
        if (c.scales > 1) {
            EXPECT_TRUE(p->scales[1]->showCheck()->editEnabled());
        }
        // Smith charts are offered to polar graphs only.
        EXPECT_EQ(p->grid->boxFor(gridSmith) != nullptr, !c.xPanel);
        v->cancelledPropertiesFrom(dialog.get());
        EXPECT_EQ(v->pages(), nullptr);
    }
}

// Limits typed into the panels become the scales' on OK; cancelling keeps the old ones
// and leaves the graph unmodified.
TEST_F(GraphProperties, ScaleLimitsTakeEffectOnlyWhenAccepted) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        XYGraphView* v = view();
        graphOf(v)->clearModified();
        open(v);
        XYGraphView::Pages* p = v->pages();
        enter(p->scales[0]->maxField(), 50);
        enter(p->scales[0]->minField(), -5);
        enter(p->xScale->maxField(), 200);
        static_cast<CString*>(p->scales[0]->nameField()->model())->strValue("Volts");
        if (accepted)
            v->setPropertiesFrom(dialog.get());
        else
            v->cancelledPropertiesFrom(dialog.get());
        XYGraticule* s = v->xyDisplay()->scaleNumber(0);
        EXPECT_EQ(s->rangeMax() == 50 && s->rangeMin() == -5, accepted);
        EXPECT_EQ(s->domainMax() == 200, accepted);
        EXPECT_EQ(s->scaleName() == "Volts", accepted);
        EXPECT_EQ(graphOf(v)->isModified(), accepted);
    }
}

// The X panel's mapping is every scale's; a Y panel's only its own.
TEST_F(GraphProperties, ALogXMappingReachesEveryScale) {
    XYGraphView* v = view(rectangularMode, 3);
    open(v);
    XYGraphView::Pages* p = v->pages();
    enter(p->xScale->minField(), 1);
    enter(p->xScale->maxField(), 1000);
    p->xScale->mappingField()->enumValue(logMap);
    p->scales[2]->mappingField()->enumValue(logMap);
    enter(p->scales[2]->minField(), 0.1);
    enter(p->scales[2]->maxField(), 10);
    v->setPropertiesFrom(dialog.get());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->xyDisplay()->scaleNumber(i)->domain().map, logMap) << i;
    EXPECT_EQ(v->xyDisplay()->scaleNumber(0)->range().map, linearMap);
    EXPECT_EQ(v->xyDisplay()->scaleNumber(2)->range().map, logMap);
}

// Log cycles can be typed only while the mapping is logarithmic.
TEST_F(GraphProperties, LogCyclesAreEditableOnlyUnderLogMapping) {
    XYGraphView* v = view();
    open(v);
    ScaleInfoVG* y = v->pages()->scales[0];
    EXPECT_FALSE(y->logCyclesField()->editEnabled());
    y->mappingField()->enumValue(logMap);
    y->setLogcycleEditable();
    EXPECT_TRUE(y->logCyclesField()->editEnabled());
}

// A pen is shown wrapped into 1 to 9, 0 and below as 0; a text that names no pen is
// cautioned about and reads as pen 1.
TEST_F(GraphProperties, PensAreShownWrappedAndReadBackFromTheirText) {
    struct Case {
        int pen;
        const char* shown;
    };
    for (const Case& c : {Case{12, "Pen 3"}, Case{9, "Pen 9"}, Case{0, "Pen 0"}, Case{-2, "Pen 0"}}) {
        XYGraphView* v = view();
        v->xyDisplay()->scaleNumber(0)->penNumber(static_cast<std::int16_t>(c.pen));
        open(v);
        EXPECT_STREQ(v->pages()->scales[0]->colorButton()->label(), c.shown) << c.pen;
    }
    XYGraphView* v = view();
    EXPECT_EQ(penNumberForStr(v, "Pen 7"), 7);
    EXPECT_TRUE(recording->cautions.empty());
    EXPECT_EQ(penNumberForStr(v, "Purple"), 1);
    ASSERT_EQ(recording->cautions.size(), 1u);
    EXPECT_NE(recording->cautions[0].find("No match for color Purple.  Using Pen 1"), std::string::npos)
        << recording->cautions[0];
}

// The X and main Y panels show one pen; the main Y panel's automatic scaling is shown
// in the further scales' panels, which cannot change it themselves.
TEST_F(GraphProperties, PanelsOfTheScalesCardFollowEachOther) {
    XYGraphView* v = view(rectangularMode, 3);
    open(v);
    XYGraphView::Pages* p = v->pages();
    p->xScale->changeColorLabelToPen(4);
    EXPECT_STREQ(p->xScale->colorButton()->label(), "Pen 4");
    showPen(p->scales[0]->colorButton(), 6);
    p->scales[0]->changeColorLabelToPen(6);
    EXPECT_FALSE(p->scales[1]->autoField()->editEnabled());
    EXPECT_TRUE(p->scales[0]->autoField()->editEnabled());
    p->scales[0]->autoField()->enumValue(1);
    p->scales[0]->toggleAutoAutoScale();
    for (int i = 1; i < 3; ++i) EXPECT_EQ(p->scales[i]->autoField()->enumValue(), 1) << i;
    v->setPropertiesFrom(dialog.get());
    EXPECT_TRUE(graphOf(v)->autoAutoScaleY());
    EXPECT_FALSE(graphOf(v)->autoAutoScaleX());
}

// A trace's panel writes its name, scale, pen, line and point types; with one scale
// the scale cannot be chosen.
TEST_F(GraphProperties, TracePanelsWriteTheirTrace) {
    XYGraphView* one = view();
    open(one);
    EXPECT_FALSE(one->pages()->traces[0]->scaleField()->editEnabled());
    one->cancelledPropertiesFrom(dialog.get());

    XYGraphView* v = view(rectangularMode, 2);
    open(v);
    TraceInfoVG* panel = v->pages()->traces[1];
    EXPECT_TRUE(panel->scaleField()->editEnabled());
    panel->scaleField()->enumValue(1);
    showPen(panel->colorButton(), 5);
    panel->lineField()->lineType(3);
    panel->pointField()->pointType(4);
    v->setPropertiesFrom(dialog.get());
    XYTrace* t = v->xyDisplay()->traceNumber(1);
    EXPECT_EQ(v->xyDisplay()->scaleNumberOf(t->scale()), 1);
    EXPECT_EQ(t->penNumber(), 5);
    EXPECT_EQ(t->lineType(), 3);
    EXPECT_EQ(t->pointType(), 4);
    EXPECT_EQ(v->xyDisplay()->scaleNumberOf(v->xyDisplay()->traceNumber(0)->scale()), 0);
}

// The buffer of a strip chart: a finite size of 0 or less is the smallest buffer, an
// unchanged value changes nothing, and Infinite is 0. Without tracking there is no group.
TEST_F(GraphProperties, TheBufferSizeGroupOfATrackingGraph) {
    struct Case {
        std::int32_t before;
        int choice;
        std::int32_t typed;
        std::int32_t after;
    };
    for (const Case& c : {Case{500, 1, 0, 256}, Case{500, 1, 2000, 2000}, Case{500, 0, 2000, 0},
                          Case{0, 0, 0, 0}, Case{0, 1, 300, 300}}) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.choice << " " << c.typed);
        XYGraphView* v = view(stripMode);
        v->trackingEnabled(true);
        graphOf(v)->bufferSize(c.before);
        open(v);
        XYGraphView::Pages* p = v->pages();
        ASSERT_NE(p->buffer, nullptr);
        EXPECT_EQ(static_cast<LongInt*>(p->bufferSize->model())->longValue(), c.before == 0 ? 10000 : c.before);
        EXPECT_EQ(p->bufferSize->editEnabled(), c.before != 0);
        p->buffer->chosen(c.choice);
        EXPECT_EQ(p->bufferSize->editEnabled(), c.choice == 1);
        static_cast<LongInt*>(p->bufferSize->model())->longValue(c.typed);
        v->setPropertiesFrom(dialog.get());
        EXPECT_EQ(graphOf(v)->bufferSize(), c.after);
    }
    XYGraphView* v = view();
    open(v);
    EXPECT_EQ(v->pages()->buffer, nullptr);
}

// Each layout box is one bit of the display mode; an unchanged page keeps the mode but
// still marks the graph modified. Markers and interpolation come from their groups.
TEST_F(GraphProperties, TheGeneralCardSetsLayoutGridAndMarkers) {
    XYGraphView* v = view();
    v->displayMode(63);
    graphOf(v)->clearModified();
    open(v);
    v->setPropertiesFrom(dialog.get());
    EXPECT_EQ(v->displayMode(), 63);
    EXPECT_TRUE(graphOf(v)->isModified());

    open(v);
    XYGraphView::Pages* p = v->pages();
    EXPECT_FALSE(p->interpolate->editEnabled());
    p->layout[3]->setState(false);
    p->grid->chosen(3);
    p->markers->chosen(2);
    EXPECT_TRUE(p->interpolate->editEnabled());
    p->interpolate->setState(true);
    v->setPropertiesFrom(dialog.get());
    EXPECT_EQ(v->displayMode(), 63 & ~XYGraphView::showScrollBars);
    EXPECT_EQ(v->xyDisplay()->gridType(), gridLines);
    EXPECT_TRUE(v->marker2());
    EXPECT_TRUE(v->markerInterpolate());
}

// A format given to the X axis is every scale's, each holding a copy of its own; the
// formats are saved with the scales, read back, and label the tics.
TEST_F(GraphProperties, NumberFormatsOfTheScalesAreKeptSavedAndRead) {
    XYGraphView* v = view(rectangularMode, 3);
    v->formatter(static_cast<Formatter*>(Formatter::new_())->realNotation(Formatter::scientific)->realRadixSpec(2));
    v->formatterFor(static_cast<Formatter*>(Formatter::new_())->realNotation(Formatter::fixed)->realRadixSpec(1), 1);
    XYDisplay* d = v->xyDisplay();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->scaleNumber(i)->domainFormatter()->realNotation(), Formatter::scientific) << i;
        for (int k = 0; k < i; ++k) EXPECT_NE(d->scaleNumber(i)->domainFormatter(), d->scaleNumber(k)->domainFormatter());
    }
    EXPECT_FALSE(d->scaleNumber(0)->hasOwnRangeFormatter());
    const std::string text = saved(v);
    EXPECT_NE(text.find("xFormatter"), std::string::npos) << text;
    EXPECT_NE(text.find("yFormatter"), std::string::npos) << text;
    XYGraphView* back = view();
    read(back, text);
    EXPECT_EQ(saved(back), text);
    EXPECT_EQ(back->xyDisplay()->scaleNumber(1)->rangeFormatter()->realNotation(), Formatter::fixed);
    // Back to the shared format: nothing more is written.
    v->formatter(nullptr);
    v->formatterFor(nullptr, 1);
    EXPECT_EQ(saved(v).find("Formatter"), std::string::npos) << saved(v);
}

// The Number card edits the scales' formats through its pages, on OK only.
TEST_F(GraphProperties, TheNumberCardGivesAScaleItsOwnFormat) {
    XYGraphView* v = view(rectangularMode, 2);
    open(v);
    NumFormatVG* page = v->pages()->scaleFormats[1];
    EXPECT_STREQ(page->title(), "Y Right1: Y2 name");
    page->globalBox()->selectEdit();
    page->notationField()->enumValue(Formatter::fixed);
    v->setPropertiesFrom(dialog.get());
    XYDisplay* d = v->xyDisplay();
    EXPECT_TRUE(d->scaleNumber(1)->hasOwnRangeFormatter());
    EXPECT_EQ(d->scaleNumber(1)->rangeFormatter()->realNotation(), Formatter::fixed);
    EXPECT_FALSE(d->scaleNumber(0)->hasOwnRangeFormatter());
    EXPECT_FALSE(d->scaleNumber(0)->hasOwnDomainFormatter());
}

// Panels refuse to be copied.
TEST_F(GraphProperties, PanelsCannotBeCopied) {
    for (View* panel : {static_cast<View*>(ScaleInfoVG::new_()), static_cast<View*>(TraceInfoVG::new_())}) {
        Owned<View> owned(panel);
        const Raised r = raised([&] { panel->copy(); });
        EXPECT_EQ(r.code, 999);
        EXPECT_NE(r.message.find("copy NYI for this VG, not needed"), std::string::npos) << r.message;
    }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// "Add Right Scale" offers itself until the third scale, names the new scale after its
// number, and the scale's labels take room right of the plot.
TEST_F(GraphProperties, AddRightScaleNamesItAndMakesRoomForItsLabels) {
    for (GraphMode mode : {rectangularMode, polarMode}) {
        XYGraphView* v = view(mode);
        v->attachTo(driver);
        Owned<MenuView> menu(v->defaultMenu());
        MenuItem* add = menu->itemAt(5);
        ASSERT_NE(add, nullptr);
        const int plotWidth = v->xyDisplay()->outsideExtent().x();
        for (int scales = 2; scales <= 3; ++scales) {
            EXPECT_TRUE(add->isVisible()) << scales;
            add->execute();
            ASSERT_EQ(v->xyDisplay()->numScales(), scales);
        }
        EXPECT_FALSE(add->isVisible());
        const char* second = mode == polarMode ? "R2 name" : "Y2 name";
        EXPECT_EQ(v->xyDisplay()->scaleNumber(1)->scaleName(), second);
        // Each further scale takes a column right of the plot: its labels, or a polar
        // scale's name, span and units.
        EXPECT_LT(v->xyDisplay()->outsideExtent().x(), plotWidth) << mode;
        v->xyDisplay()->scaleNumber(1)->showScale(false);
        v->xyDisplay()->scaleNumber(2)->showScale(false);
        v->extent(v->extent());
        EXPECT_EQ(v->xyDisplay()->outsideExtent().x(), plotWidth) << mode;
        v->removeFromSuperView();
    }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// The panel of the dialog now open: the first in the views under v.
template <class Panel>
Panel* openPanel(View* v) {
    if (auto* p = dynamic_cast<Panel*>(v)) return p;
    Collection* subs = v->subViews();
    for (int i = 0; subs && i < subs->size(); ++i)
        if (Panel* p = openPanel<Panel>(static_cast<View*>(subs->at(i)))) return p;
    return nullptr;
}

// The small dialogs of a scale and of a trace write their panel on OK, lay the view out
// and mark the graph modified; Escape changes nothing.
TEST_F(GraphProperties, TheEditDialogsApplyTheirPanelOnlyOnOK) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        XYGraphView* v = view(rectangularMode, 2);
        v->attachTo(driver);
        graphOf(v)->clearModified();
        pump.steps.push_back([&] {
            ScaleInfoVG* panel = openPanel<ScaleInfoVG>(driver);
            ASSERT_NE(panel, nullptr);
            EXPECT_STREQ(panel->showCheck()->label(), "Y RIGHT1");
            enter(panel->maxField(), 40);
            type(ok ? "\r" : "\x1b");
        });
        v->setRightScale(1);
        EXPECT_EQ(v->xyDisplay()->scaleNumber(1)->rangeMax() == 40, ok);
        EXPECT_EQ(graphOf(v)->isModified(), ok);

        pump.steps.push_back([&] {
            TraceInfoVG* panel = openPanel<TraceInfoVG>(driver);
            ASSERT_NE(panel, nullptr);
            panel->pointField()->pointType(6);
            type(ok ? "\r" : "\x1b");
        });
        v->setTraceAttributes(1);
        EXPECT_EQ(v->xyDisplay()->traceNumber(1)->pointType() == 6, ok);
        v->removeFromSuperView();
    }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// A strip chart's X panel edits the step size and cannot change the X mapping; a polar
// graph's main panel edits the reference corner and value, a further scale's does not.
TEST_F(GraphProperties, StepSizeAndPolarReferenceBelongToTheirPanels) {
    XYGraphView* strip = view(stripMode, 2);
    strip->trackingEnabled(true);
    open(strip);
    XYGraphView::Pages* p = strip->pages();
    ASSERT_NE(p->xScale->stepSizeField(), nullptr);
    EXPECT_FALSE(p->xScale->mappingField()->editEnabled());
    EXPECT_FALSE(p->xScale->autoField()->editEnabled());
    EXPECT_EQ(p->scales[0]->stepSizeField(), nullptr);
    enter(p->xScale->stepSizeField(), 0.5);
    strip->setPropertiesFrom(dialog.get());
    EXPECT_EQ(strip->graph()->impliedXStep(), 0.5);

    XYGraphView* polar = view(polarMode, 2);
    open(polar);
    p = polar->pages();
    ASSERT_NE(p->scales[0]->cornerField(), nullptr);
    ASSERT_NE(p->scales[0]->refValueField(), nullptr);
    EXPECT_EQ(p->scales[1]->cornerField(), nullptr);
    EXPECT_EQ(p->scales[0]->minField()->superView(), nullptr);
    p->scales[0]->cornerField()->enumValue(7);
    static_cast<PComplex*>(p->scales[0]->refValueField()->model())->pcomplexValue(2, 0.5);
    enter(p->scales[0]->maxField(), 8);
    polar->setPropertiesFrom(dialog.get());
    XYGraticule* s = polar->xyDisplay()->scaleNumber(0);
    EXPECT_EQ(s->polarRefCorner(), 7);
    EXPECT_EQ(s->polarRefMagnitude(), 2);
    EXPECT_EQ(s->polarVertSpan(), 8);
}

}  // namespace
}  // namespace qel
