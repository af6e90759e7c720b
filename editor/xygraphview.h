#pragma once

// The open view of the graph kinds: the plot area with its annotation around it: the
// scales' name buttons and tic labels (or, on polar graphs, the span and the size of a
// division), a button per trace with a sample of its line, scroll bars, an Auto Scale
// button, and the readout lines of the markers that are on. The view follows its graph
// object: new data redraw or rescale the traces, added and removed inputs add and remove
// traces.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/ptabvg.h"
#include "editor/xytrace.h"

namespace qel {

class Button;
class CXField;
class EnumField;
class StringView;
class Formatter;
class MenuView;
class TicMarks;
class VScrollBar;
class XYDevice;
class XYDisplay;
class XYMarker;

class XYGraphView : public PTabVG, public XYTraceModel {
    QEL_CLASS(XYGraphView, PTabVG)
public:
    Object* initialize() override;
    Object* free() override;
    // A detached view of its own over the same graph, with this one's settings and
    // appearance: a copy of the plot area and parts of its own, bound to the copy.
    Object* copy() const override;

    XYDisplay* xyDisplay() const { return display_; }
    Button* autoScaleButton() const { return autoScaleButton_; }
    XYDevice* graph() const;
    View* model(Object* m) override;
    using PTabVG::model;

    const std::vector<TraceCurve*>& xmodelForTrace(int t) override;
    const std::vector<TraceCurve*>& ymodelForTrace(int t) override;
    void setModified() override;

    // The view's menu and the commands of its menu and keys.
    MenuView* defaultMenu();
    bool rightButtonUp() override;
    XYGraphView* autoScale();
    XYGraphView* autoScaleX();
    XYGraphView* autoScaleY();
    bool partAutoScaleAllowed() const;
    // Zooms into the rectangle the user draws next.
    XYGraphView* zoomIn();
    XYGraphView* zoomOut(double factor);
    XYGraphView* zoomOut2();
    XYGraphView* zoomOut5();
    XYGraphView* zoomOut10();
    XYGraphView* zoomOut20();
    XYGraphView* zoomOut50();
    XYGraphView* zoomOut100();
    XYGraphView* clear();
    // The next data start a new curve beside the old ones.
    XYGraphView* nextTrace();
    XYGraphView* homeMarkers();
    bool markersSome() const;
    // Shows no marker, the first, the first two, or both and their difference.
    XYGraphView* showMarkers(int count);
    // The menu's marker commands: as showMarkers, the view resized to keep the plot's size.
    XYGraphView* setMarkersOff();
    XYGraphView* setMarker1();
    XYGraphView* setMarker2();
    XYGraphView* setMarkersAll();
    // Whether exactly the first n markers are on.
    bool testNumMarkersOn(int n) const;
    bool markersOff() const;
    bool marker1() const;
    bool marker2() const;
    bool markersAll() const;
    bool markerInterpolate() const;
    XYGraphView* toggleMarkerInterpolate();
    // The grid commands, by the plot area's grid number (0 none to 5 inverse Smith):
    // whether it shows that grid, and showing it, which marks the graph modified only
    // when the grid changes.
    bool gridIs(std::int16_t grid) const;
    XYGraphView* setGrid(std::int16_t grid);
    template <std::int16_t grid>
    bool gridIsOf() const { return gridIs(grid); }
    template <std::int16_t grid>
    XYGraphView* setGridTo() { return setGrid(grid); }
    // A Smith grid is offered on polar graphs only.
    bool smithGridAllowed() const;
    // Prints the graph, filling a page of the printer the print settings chose.
    XYGraphView* plotObject();
    // The readout line of marker n, for what the user reads.
    std::string markerReadout(int n) const;

    // Which annotations show: bits 1 the legend, 2 the scales' names, 4 the tic labels,
    // 8 scroll bars, 16 an Auto Scale button, 32 editable names.
    enum DisplayBits : std::int32_t {
        showTraces = 1,
        showScaleFields = 2,
        showTicLabels = 4,
        showScrollBars = 8,
        showAutoScale = 16,
        fieldsEditable = 32
    };
    std::int32_t displayMode() const { return displayMode_; }
    XYGraphView* displayMode(std::int32_t mode);
    // A mode's name ("graphOnly", "annotGraph", "scrollGraph", any case) or its number.
    XYGraphView* displayModeStr(const char* text);
    // 999 "Too many scales" past the third, "Too many traces" past the twelfth.
    XYGraphView* addScale();
    // The menu's "Add Right Scale": the scale, then the view laid out and drawn again.
    XYGraphView* addScaleAndLayout();
    bool moreScalesAllowed() const;
    XYGraphView* addTrace();
    XYGraphView* deleteTrace(int t);
    // Tracking makes the read-only step-size field and its label, shown with the scales'
    // names; switching it off frees them.
    XYGraphView* trackingEnabled(bool f);
    CXField* stepSizeField() const { return stepSizeField_; }
    StringView* stepSizeLabel() const { return stepSizeLabel_; }
    // The graph takes the step the field holds.
    XYGraphView* vstepSize();
    // The buttons that show the names and open their dialogs: the X scale's, one per
    // scale and one per trace; and the scroll bars.
    Button* xNameButton() const { return xNameButton_; }
    Button* yNameButton(int scale) const;
    Button* traceButton(int t) const;
    // A polar graph's reference: its corner, its value and, with rings, the radius.
    StringView* refCornerLabel() const { return refCornerLabel_; }
    CXField* refValueField() const { return refValueField_; }
    CXField* refRadiusField() const { return refRadiusField_; }
    // Holds the corner the reference sits at; never shown.
    EnumField* refCornerEnum() const { return refCornerEnum_; }
    // The scale's reference takes the value and corner the two fields hold.
    XYGraphView* vpolarRefValue();
    // A polar scale's span ("Span:%.4G") and the size of one division ("2/Div").
    StringView* spanLabel(int scale) const;
    StringView* unitsLabel(int scale) const;
    std::string spanLabelForScale(int scale) const;
    XYGraphView* updateUnits();
    // The ranges of the scales as values, kept equal to the scales' own; never shown.
    // An accepted value goes to the scale (the Y max of a polar scale is its span): a
    // value the scale refuses or changes shows the scale's instead, and a span of 0 or
    // less raises 402.
    CXField* xMinField() const { return xMinField_; }
    CXField* xMaxField() const { return xMaxField_; }
    CXField* yMinField(int scale) const;
    CXField* yMaxField(int scale) const;
    XYGraphView* vxmin();
    XYGraphView* vxmax();
    XYGraphView* vymin();
    XYGraphView* vymax();
    XYGraphView* vyminFor(int scale);
    XYGraphView* vymaxFor(int scale);
    VScrollBar* hScrollBar() const { return hScrollBar_; }
    VScrollBar* vScrollBar() const { return vScrollBar_; }
    // The trace buttons' texts become the names of the graph's trace pins.
    XYGraphView* traceNameEdited();

    // The properties dialog: the General card's groups, the plot's background on the
    // Colors card, the tic-label font on the Fonts card, a Traces and a Scales card of
    // panels, and the number formats of the X axis and of each scale.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    ViewGroup* privateColorsVG() override;
    void setPrivateColors(ViewGroup* page) override;
    ViewGroup* privateFontsVG() override;
    void setPrivateFonts(ViewGroup* page) override;
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    XYGraphView* bufferModeChanged();
    XYGraphView* markerModeChanged();
    // The small dialogs of one scale (-1 the X axis) and of one trace.
    XYGraphView* setRightScale(int scale);
    XYGraphView* setTraceAttributes(int trace);
    // The number formats: scale 0's X format, shared by copies with the other scales,
    // and each scale's Y format. The view takes f over.
    Formatter* formatter() const;
    XYGraphView* formatter(Formatter* f);
    Formatter* formatterFor(int scale) const;
    XYGraphView* formatterFor(Formatter* f, int scale);
    FontIndex ticLabelFont() const { return ticFont_; }
    XYGraphView* ticLabelFont(FontIndex f);
    // Set while the properties dialog is open.
    struct Pages;
    Pages* pages() const { return pages_; }

    // The view's settings in the program file.
    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // The plot area keeps the graph background of its own.
    using PTabVG::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using PTabVG::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    using PTabVG::font;
    View* font(FontIndex f) override;
    Rectangle* extent(PackedPoint e) override;
    using PTabVG::extent;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* clip) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    bool keyboardEvent() override;

private:
    // Part i of a per-scale or per-trace list; nil past its end.
    template <class T>
    static T* partAt(const std::vector<T*>& parts, int i) {
        return i >= 0 && i < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(i)] : nullptr;
    }
    // The parts of scale i beside the plot.
    void addScaleParts(int i);
    // The copy's own plot area in place of the one it was made with.
    void replaceDisplay(XYDisplay* d);
    void createRangeFields(int scale);
    void freeRangeFields();
    XYGraphView* takeShownScales(XYGraphView* (XYGraphView::*take)(int));
    // Answers whether a limit changed.
    bool syncRangeFields();
    void createPolarLabels(int scale);
    void freePolarLabels();
    std::vector<View*> polarLabels(int scale) const;
    void createRefParts();
    std::vector<View*> refParts() const;
    void attachRefParts();
    void syncRefParts(bool announce);
    void freeRefParts();
    int placeRefParts(PackedPoint p, int right, int bottom, int ss);
    bool rightScaleShown(int scale) const;
    bool scaleShown(int scale) const;
    Button* partButton(const char* text, const char* tip, const char* selector, int arg);
    // Attaches the parts the display mode shows, enabled when the names are editable,
    // and lays them out.
    void applyMode();
    void removeParts();
    std::vector<Button*> partButtons() const;
    // The buttons show the scales' and traces' names; answers whether a trace's changed.
    bool syncButtons();
    // Where an edit dialog of a button opens: below the button's middle.
    PackedPoint belowButton(const Button* b) const;
    void drawSampleTraces(DispDriver& d, Region* clip);
    std::vector<View*> stepParts() const;
    void freeStepParts();
    void syncStepSize();
    // The spaces around the plot area.
    int topSpace(bool extraShown, bool extraSpacing) const;
    int leftSpace(bool extraShown, DispDriver& d) const;
    int bottomSpace() const;
    int rightSpace(bool extraShown, std::vector<int>& widths, DispDriver& d) const;
    int rightColumnWidth(int scale, DispDriver& d) const;
    int rightLabelWidth(int scale, DispDriver& d) const;
    void drawRightScales(DispDriver& d, Region* clip);
    void followTraces();
    void showMarker(int i, bool on);
    // The readout line of a marker that is on, in the view's colours.
    void attachMarker(XYMarker* m);
    XYGraphView* setMarkers(int count);
    // The height the shown markers' readout lines take.
    int markersHeight() const;
    void layOut();
    void syncTics();

    XYDisplay* display_ = nullptr;
    Button* autoScaleButton_ = nullptr;
    TicMarks* xTics_ = nullptr;
    TicMarks* yTics_ = nullptr;
    // The Y tic labels of the right-hand scales, right of the plot: scale i's at i - 1.
    std::vector<TicMarks*> rightTics_;
    // Where each right-hand scale draws its strip, relative to the view's origin: scale i's at i - 1.
    std::vector<PackedPoint> scaleOrigins_;
    std::vector<PackedPoint> rightTicExtents_;
    FontIndex ticFont_ = 0;
    PackedPoint xTicOrigin_, xTicExtent_, yTicOrigin_, yTicExtent_;
    Button* xNameButton_ = nullptr;
    std::vector<Button*> yNameButtons_;
    std::vector<Button*> traceButtons_;
    VScrollBar* hScrollBar_ = nullptr;
    VScrollBar* vScrollBar_ = nullptr;
    StringView* refCornerLabel_ = nullptr;
    CXField* refValueField_ = nullptr;
    CXField* refRadiusField_ = nullptr;
    StringView* refRadiusLabel_ = nullptr;
    EnumField* refCornerEnum_ = nullptr;
    std::vector<StringView*> spanLabels_;
    std::vector<StringView*> unitsLabels_;
    CXField* xMinField_ = nullptr;
    CXField* xMaxField_ = nullptr;
    // A scale made while the graph was polar has no Y min field.
    std::vector<CXField*> yMinFields_;
    std::vector<CXField*> yMaxFields_;
    CXField* stepSizeField_ = nullptr;
    StringView* stepSizeLabel_ = nullptr;
    std::int32_t displayMode_ = 63;
    Pages* pages_ = nullptr;
};

}  // namespace qel
