// The graph view's own menu, which a right click on the graph pops up, and the commands
// behind it: auto-scaling, zooming, clearing, starting the next curve of a family,
// centring the markers and printing.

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
("&Plot" [desc "Plots the device's entire display to the selected plotter"] plotObject)
)menu";

}  // namespace

MenuView* XYGraphView::defaultMenu() {
    MenuView* menu = MenuView::new_();
    menu->receiver(this);
    menu->readFromString(graphMenu);
    return menu;
}

bool XYGraphView::rightButtonUp() {
    Owned<MenuView> menu(defaultMenu());
    menu->enableTitleBar();
    menu->performMenuAt(currentEvent.position);
    return true;
}

XYGraphView* XYGraphView::autoScaleX() {
    display_->autoScale(1);
    display_->homeMarkers();
    return this;
}

XYGraphView* XYGraphView::autoScaleY() {
    display_->autoScale(2);
    display_->homeMarkers();
    return this;
}

bool XYGraphView::partAutoScaleAllowed() const { return !display_->isPolar(); }

XYGraphView* XYGraphView::zoomIn() {
    display_->zoomIn(false);
    setModified();
    return this;
}

XYGraphView* XYGraphView::zoomOut2() { return zoomOut(2); }
XYGraphView* XYGraphView::zoomOut5() { return zoomOut(5); }
XYGraphView* XYGraphView::zoomOut10() { return zoomOut(10); }
XYGraphView* XYGraphView::zoomOut20() { return zoomOut(20); }
XYGraphView* XYGraphView::zoomOut50() { return zoomOut(50); }
XYGraphView* XYGraphView::zoomOut100() { return zoomOut(100); }

XYGraphView* XYGraphView::clear() {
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

bool XYGraphView::markersSome() const {
    for (int i = 0; i < display_->numMarkers(); ++i)
        if (display_->markerNumber(i)->markerEnabled()) return true;
    return false;
}

}  // namespace qel
