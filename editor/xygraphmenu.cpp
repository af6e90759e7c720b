// The graph view's own menu, which a right click on the graph pops up, and the commands
// behind it: auto-scaling, zooming, clearing, starting the next curve of a family,
// showing and centring the markers, and printing.

#include <string>

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xymarker.h"
#include "kinds/xydevice.h"
#include "runtime/owned.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

// Builds the graph's popup menu from one text and answers the selectors that text names. The
// condition methods read the display afresh on each call, so no menu state is stored that could
// fall out of step. Scaling and zooming go to the display, while clearing and the next curve go to
// the device, if graph() has one. The marker commands meet in setMarkers, which also adjusts the
// height of the view. Renaming a method here means renaming it in the text too.
const char* const graphMenu = R"menu(
("&Auto Scale"
  ("&Auto Scale" [desc "Automatically scales both axes"] autoScale)
  ("Auto Scale &X" [visibleWhen partAutoScaleAllowed] [desc "Automatically scales the X axis"] autoScaleX)
  ("Auto Scale &Y" [visibleWhen partAutoScaleAllowed] [desc "Automatically scales the Y axis"] autoScaleY))
("&Zoom"
  ("&In" [desc "Magnifies the portion of the display that is selected with the pointer"] zoomIn)
  ("&Out 2 X" [desc "Expands both scales of the display by a factor of 2 equally about the center "] zoomOut2)
  ("Out 5 X" [desc "Expands both scales of the display by a factor of 5 equally about the center "] zoomOut5)
  ("Out 10 X" [desc "Expands both scales of the display by a factor of 10 equally about the center "] zoomOut10)
  ("Out 20 X" [desc "Expands both scales of the display by a factor of 20 equally about the center "] zoomOut20)
  ("Out 50 X" [desc "Expands both scales of the display by a factor of 50 equally about the center "] zoomOut50)
  ("Out 100 X" [desc "Expands both scales of the display by a factor of 100 equally about the center "] zoomOut100))
("Clea&r Control"
  ("&Display" [desc "Clears the displayed trace(s)"] clear)
  ("&Next Curve" [desc "Resets the pen to display the next curve in a family of curves"] nextTrace))
("Center Mar&kers" [visibleWhen markersSome] [desc "Places the markers in the center of the visible part of the trace"] homeMarkers)
("&Markers"
  ("&Off" [radioWhen markersOff] [desc "Shows no marker"] setMarkersOff)
  ("O&ne" [radioWhen marker1] [desc "Shows one marker on a trace"] setMarker1)
  ("&Two" [radioWhen marker2] [desc "Shows two markers on the traces"] setMarker2)
  ("&Delta" [radioWhen markersAll] [desc "Shows two markers and the difference between them"] setMarkersAll)
  ("&Interpolate" [checkWhen markerInterpolate] [desc "Places the markers between the points of a trace as well"] toggleMarkerInterpolate))
("Add R&ight Scale" [visibleWhen moreScalesAllowed] [desc "Adds up to two additional scales to permit traces to have different scale ranges"] addScaleAndLayout)
("&Plot" [desc "Plots the device's entire display to the selected plotter"] plotObject)
)menu";

}  // namespace

MenuView* XYGraphView::defaultMenu() {
    return MenuView::newOn(this, graphMenu);
}

bool XYGraphView::rightButtonUp() {
    // The menu is built anew for each click and held by Owned, so it must not be used after this
    // method returns.
    Owned<MenuView> menu(defaultMenu());
    menu->enableTitleBar();
    menu->performMenuAt(currentEvent.position);
    return true;
}

XYGraphView* XYGraphView::autoScaleX() {
    display_->autoScale(1);
    // Homing comes after scaling because the markers go to the middle of the visible part, which
    // the scaling has just changed.
    display_->homeMarkers();
    return this;
}

XYGraphView* XYGraphView::autoScaleY() {
    display_->autoScale(2);
    display_->homeMarkers();
    return this;
}

// On a polar display this hides both single-axis entries and leaves the plain Auto Scale.
bool XYGraphView::partAutoScaleAllowed() const { return !display_->isPolar(); }

XYGraphView* XYGraphView::zoomIn() {
    display_->zoomIn(false);
    setModified();
    return this;
}

// The menu text names a selector without an argument, so each factor needs a method of its own.
XYGraphView* XYGraphView::zoomOut2() { return zoomOut(2); }
XYGraphView* XYGraphView::zoomOut5() { return zoomOut(5); }
XYGraphView* XYGraphView::zoomOut10() { return zoomOut(10); }
XYGraphView* XYGraphView::zoomOut20() { return zoomOut(20); }
XYGraphView* XYGraphView::zoomOut50() { return zoomOut(50); }
XYGraphView* XYGraphView::zoomOut100() { return zoomOut(100); }

XYGraphView* XYGraphView::clear() {
    // With no device behind the view the command does nothing and still answers the view.
    if (XYDevice* g = graph()) g->clear();
    return this;
}

XYGraphView* XYGraphView::nextTrace() {
    if (XYDevice* g = graph()) g->familyCurves();
    return this;
}

XYGraphView* XYGraphView::homeMarkers() {
    display_->homeMarkers();
    return this;
}

// One enabled marker is enough; with none enabled, or no markers at all, Center Markers is hidden.
bool XYGraphView::markersSome() const {
    for (int i = 0; i < display_->numMarkers(); ++i)
        if (display_->markerNumber(i)->markerEnabled()) return true;
    return false;
}

}  // namespace qel

namespace qel {

// Asks for an exact pattern: the first n markers on and the rest off. With three markers and n =
// 2, on-on-off passes, while on-off-on fails at i = 1. A count alone would accept both.
bool XYGraphView::testNumMarkersOn(int n) const {
    for (int i = 0; i < display_->numMarkers(); ++i)
        if (display_->markerNumber(i)->markerEnabled() != (i < n)) return false;
    return true;
}

bool XYGraphView::markersOff() const { return testNumMarkersOn(0); }
bool XYGraphView::marker1() const { return testNumMarkersOn(1); }
bool XYGraphView::marker2() const { return testNumMarkersOn(2); }
bool XYGraphView::markersAll() const { return testNumMarkersOn(display_->numMarkers()); }

// The view grows by the readout lines it gains and shrinks by those it loses, so the
// plot keeps its size.
XYGraphView* XYGraphView::setMarkers(int count) {
    // The extent and the readout height are read before showMarkers changes the readout. With a
    // view 300 high and a readout going from 20 to 50, the new height is 300 + 50 - 20 = 330.
    const PackedPoint a = outsideExtent();
    const int before = markersHeight();
    showMarkers(count);
    const int height = a.y() + markersHeight() - before;
    // A height of zero or less is not applied, and an unchanged one causes no resize.
    if (height > 0 && height != a.y()) resize({a.x(), height});
    setModified();
    return this;
}

XYGraphView* XYGraphView::setMarkersOff() { return setMarkers(0); }
XYGraphView* XYGraphView::setMarker1() { return setMarkers(1); }
XYGraphView* XYGraphView::setMarker2() { return setMarkers(2); }
XYGraphView* XYGraphView::setMarkersAll() { return setMarkers(display_->numMarkers()); }

bool XYGraphView::markerInterpolate() const { return display_->markerInterpolate(); }

XYGraphView* XYGraphView::toggleMarkerInterpolate() {
    display_->markerInterpolate(!display_->markerInterpolate());
    // The markers are placed again under the new rule, so the switch has to be made first.
    display_->homeMarkers();
    setModified();
    return this;
}

bool XYGraphView::gridIs(std::int16_t grid) const { return display_->gridType() == grid; }

XYGraphView* XYGraphView::setGrid(std::int16_t grid) {
    // Choosing the grid already shown neither redraws nor marks the graph as modified.
    if (gridIs(grid)) return this;
    display_->gridType(grid);
    display_->display();
    setModified();
    return this;
}

bool XYGraphView::smithGridAllowed() const { return display_->isPolar(); }

}  // namespace qel
