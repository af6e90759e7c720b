/*
 * Plots a graph control of an instrument driver's panel from the control records in the driver's
 * image. The field is the model of its own traces: addTrace() gives each trace or marker record a
 * trace, a scale and lists of X and Y curves, and the plot fetches those through xmodelForTrace()
 * and ymodelForTrace(). The record ordinals, colors and curve lists run parallel and are indexed
 * by trace number, so they must grow together. displayIdWidget() sets up the grid, refills the
 * curves from the state vector's values and then has the traces updated and drawn. A click runs
 * the control's actions or reads the plotted components under the driver's I/O lock.
 */
#include "editor/xyfield.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/pushedcursor.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "kinds/tracecurve.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"

namespace qel {

QEL_DEFINE_CLASS(XYField, nullptr);

namespace ctl = cid::control;

namespace {

// The optional detail line has to be stored first, because raising the error does not return.
[[noreturn]] void driverError(const char* line, const std::string& what) {
    if (line) errAppendLine(errorState.errorInfo, line);
    errNumberWithStrStr(810, "in Instrument Driver", what.c_str());
}

}  // namespace

Object* XYField::initialize() {
    super::initialize();
    // A driver panel's plot shows only what the driver draws: no markers of the user's.
    freeMarkers();
    borderWidth(1);
    return this;
}

// The lists hold raw pointers, so the curves are deleted here, before the base class releases the
// rest.
Object* XYField::free() {
    for (auto* lists : {&xModels_, &yModels_})
        for (Curves& curves : *lists)
            for (TraceCurve* c : curves) delete c;
    return super::free();
}

Object* XYField::copy() const {
    Owned<XYField> twin(static_cast<XYField*>(super::copy()));
    // The twin needs curves of its own: free() deletes them, so a pointer shared by two fields
    // would be deleted twice.
    twin->xModels_.clear();
    twin->yModels_.clear();
    for (const auto& [from, to] : {std::pair{&xModels_, &twin->xModels_}, std::pair{&yModels_, &twin->yModels_}}) {
        for (const Curves& curves : *from) {
            Curves& copies = to->emplace_back();
            for (const TraceCurve* c : curves) {
                // The slot is made before the curve, so a failing push_back leaks nothing. If new
                // fails instead, the null left behind does no harm when deleted.
                copies.push_back(nullptr);
                copies.back() = new TraceCurve;
                copies.back()->reserve(c->size());
                for (std::int32_t k = 0; k < c->size(); ++k) copies.back()->append(c->at(k));
            }
        }
    }
    // The copied traces still have this field as their model and must be pointed at the twin, or
    // they would draw the original's curves.
    for (int t = 0; t < twin->numTraces(); ++t) twin->traceNumber(t)->modelTraceNum(twin.get(), t);
    return twin.release();
}

// Expects addTrace() to have stored the record already, as the last entry of traceOrds_ is taken
// to be the trace being set up. The number of curves is fixed here; later fills only replace their
// points.
void XYField::addCurves(int record, Curves& xs, Curves& ys) {
    const CidImage& image = stateVector_->driver()->image();
    const std::uint8_t* rec = image.record(record).data();
    const auto isArray = [&](int comp) {
        const std::uint8_t type = image.componentType(comp);
        return type == cid::kIntArray || type == cid::kRealArray;
    };
    if (rec[ctl::kType] == cid::kMarker) {
        const std::uint8_t type = rec[ctl::kMarkerType];
        if (type > 2) driverError(nullptr, "unknown MARKER type");
        // A marker needs just one pair of curves, for a single point (type 0) or the two ends of a
        // line (types 1 and 2).
        for (Curves* list : {&xs, &ys}) list->push_back(new TraceCurve);
        if (type == 0) traceNumber(static_cast<int>(traceOrds_.size()) - 1)->pointType(1);
        else traceNumber(static_cast<int>(traceOrds_.size()) - 1)->lineType(4);
        return;
    }
    const int y = cidI16(rec + ctl::kYData + ctl::kDataComponent), x = cidI16(rec + ctl::kXData + ctl::kDataComponent);
    // The name is looked up only for a valid component; otherwise the message carries an empty
    // one.
    if (!image.isComponent(y) || !isArray(y))
        driverError("TRACE requires an ARRAY component", image.isComponent(y) ? image.componentName(y) : "");
    // An X ordinal of 0 means no X component; fillTrace() then uses the element numbers.
    if (x && (!image.isComponent(x) || !isArray(x)))
        driverError("TRACE requires an ARRAY component", image.isComponent(x) ? image.componentName(x) : "");
    // A row expression of -1 plots every row, each as a curve of its own: an array of 4 rows gets
    // 4 Y curves and 4 X curves. Any other value gets one pair.
    const bool everyRow = stateVector_->valueAtExpr(rec + ctl::kYData) == -1;
    const int rows = everyRow ? cidU16(image.record(y).data() + cid::component::kRows) : 1;
    for (int i = 0; i < rows; ++i) {
        ys.push_back(new TraceCurve);
        xs.push_back(new TraceCurve);
    }
}

void XYField::addTrace(int record, ColorIndex color) {
    const int n = static_cast<int>(traceOrds_.size());
    traceOrds_.push_back(static_cast<std::int16_t>(record));
    traceColors_.push_back(color);
    const int added = addTraceWithModel(this);
    // One index serves the trace, its record and its curves, so a differing number would plot one
    // record's data under another's trace.
    if (added != n) raiseNamed(this, NamedError::xyTraceOutOfSync, added, n);
    xModels_.emplace_back();
    yModels_.emplace_back();
    const int scale = addScaleNumber();
    // The scale number is kept in the image's record itself, where mapScale() finds it again at
    // each redraw.
    cidPutU16(stateVector_->driver()->image().record(record).data() + ctl::kScaleNumber, static_cast<std::uint16_t>(scale));
    forTraceUseScaleNumber(n, scale);
    forTraceColorIndex(n, color);
    addCurves(record, xModels_.back(), yModels_.back());
}

// A marker is a trace with its own scale too; addCurves() and displayIdWidget() tell it apart by
// the record's type.
void XYField::addMarker(int record, ColorIndex color) { addTrace(record, color); }

const std::vector<TraceCurve*>& XYField::xmodelForTrace(int t) {
    // With 3 traces, numbers 0 to 2 pass and anything else raises an error naming that range.
    if (t < 0 || t >= static_cast<int>(xModels_.size()))
        errNumberWithStrStrStr(401, "Trace Number", "0", std::to_string(static_cast<int>(xModels_.size()) - 1).c_str());
    return xModels_[static_cast<std::size_t>(t)];
}

const std::vector<TraceCurve*>& XYField::ymodelForTrace(int t) {
    // Called only for its range check, which holds for both lists since addTrace() extends them
    // together.
    xmodelForTrace(t);
    return yModels_[static_cast<std::size_t>(t)];
}

void XYField::autoSnap(bool flag) {
    for (int i = 0; i < numScales(); ++i) scaleNumber(i)->autoSnap(flag);
}

void XYField::autoTic(bool flag) {
    for (int i = 0; i < numScales(); ++i) scaleNumber(i)->autoTic(flag);
}

// Collects the names of the plotted components, Y before X for each trace, in record order. A
// component used by several traces is listed once. For input, only components with a set list
// count.
std::vector<std::string> XYField::traceWidgetListForInput(bool input) const {
    const CidImage& image = stateVector_->driver()->image();
    std::vector<std::string> names;
    auto add = [&](int comp) {
        if (!comp || !image.isComponent(comp)) return;
        if (input && !cidI16(image.record(comp).data() + cid::component::kSetList)) return;
        std::string name = image.componentName(comp);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    };
    int ord = widgetOrd();
    // A link record stands before the control it belongs to, so one step along the chain is taken
    // first.
    if (image.record(ord)[ctl::kType] == cid::kLink) ord = cidI16(image.record(ord).data() + ctl::kNext);
    if (!image.isControl(ord) || image.record(ord)[ctl::kType] != cid::kXyGraph) return names;
    for (int r = cidI16(image.record(ord).data() + ctl::kNext); r && image.isControl(r);
         r = cidI16(image.record(r).data() + ctl::kNext)) {
        const std::span<const std::uint8_t> rec = image.record(r);
        // Markers may stand between traces and are passed over; the first record of another kind
        // ends the graph's own list.
        if (rec[ctl::kType] == cid::kMarker) continue;
        if (rec[ctl::kType] != cid::kTrace) break;
        add(cidI16(rec.data() + ctl::kYData + ctl::kDataComponent));
        add(cidI16(rec.data() + ctl::kXData + ctl::kDataComponent));
    }
    return names;
}

namespace comp = cid::component;

namespace {

// This style says that a component holds the graticule number. It lies outside 0 to 6, so it
// cannot be mistaken for a table index.
constexpr std::uint8_t fromComponent = 20;
constexpr double logCycles = 10.0;

struct GraticuleLook {
    std::int16_t graph, grid;
};
// Indexed by the graticule number, so the order of the entries matters; displayIdWidget() checks
// the range 0 to 6 first.
constexpr GraticuleLook graticules[] = {{cartesianGraph, gridOff},   {cartesianGraph, gridAxis},
                                        {cartesianGraph, gridLines}, {cartesianGraph, gridFrame},
                                        {polarGraph, gridSmith},     {polarGraph, gridInvSmith},
                                        {polarGraph, gridLines}};

// Zero and negative values have no logarithm. The finite -100 lets fillMarker() clamp them to the
// lower limit: with limits -3 and 2, a value of 0 ends at -3.
double safeLog10(double v) { return v > 0 ? std::log10(v) : -100; }

// Drops the fraction towards zero: 2.9 gives 2 and -0.5 gives 0.
int truncated(double v) { return static_cast<int>(v); }

}  // namespace

// A trace or marker is hidden while its enabling component is 0 or a component it uses is not
// valid. An ordinal of 0 means there is none and is skipped.
bool XYField::shown(const std::uint8_t* rec, int comp, int secondComp) const {
    const ActionInterpreter& run = stateVector_->driver()->interpreter();
    if (const int enabling = cidI16(rec + ctl::kState); enabling && stateVector_->valueAtOrd(enabling) == 0) return false;
    for (const int c : {comp, secondComp})
        if (c && run.validity(c) != cid::kValid) return false;
    return true;
}

void XYField::mapScale(const std::uint8_t* rec, bool polar) const {
    XYGraticule* scale = scaleNumber(cidU16(rec + ctl::kScaleNumber));
    const double xMin = stateVector_->valueAtExpr(rec + ctl::kXMin), xMax = stateVector_->valueAtExpr(rec + ctl::kXMax);
    const double yMin = stateVector_->valueAtExpr(rec + ctl::kYMin), yMax = stateVector_->valueAtExpr(rec + ctl::kYMax);
    // Polar limits are mapped in one call, and the log flags play no part.
    if (polar) {
        scale->mapPolarDomainRange(xMin, xMax, yMin, yMax);
        return;
    }
    scale->mapDomain(xMin, xMax, logCycles, rec[ctl::kXLog] ? logMap : linearMap);
    scale->mapRange(yMin, yMax, logCycles, rec[ctl::kYLog] ? logMap : linearMap);
}

// Returns the first size elements of a row, counted from 1, as doubles. Integer arrays are read
// into a 16-bit buffer and widened afterwards; for real arrays that buffer stays empty.
std::vector<double> XYField::rowOf(int ord, int row, int size, int columns) const {
    const bool isInt = stateVector_->driver()->image().componentType(ord) != cid::kRealArray;
    std::vector<std::int16_t> ints(isInt ? static_cast<std::size_t>(size) : 0);
    std::vector<double> reals(static_cast<std::size_t>(size));
    stateVector_->arrayValueAtOrd(ord, ints, reals, isInt, row, 0, size, columns);
    if (isInt) std::copy(ints.begin(), ints.end(), reals.begin());
    return reals;
}

void XYField::fillTrace(int trace, const std::uint8_t* rec, bool polar) {
    const CidImage& image = stateVector_->driver()->image();
    const int y = cidI16(rec + ctl::kYData + ctl::kDataComponent), x = cidI16(rec + ctl::kXData + ctl::kDataComponent);
    XYTrace* t = traceNumber(trace);
    if (!shown(rec, y, x)) {
        t->displayEnabled(false);
        return;
    }
    t->displayEnabled(true);
    t->lineType(truncated(stateVector_->valueAtExpr(rec + ctl::kConnect)) != 0 ? 1 : 2);
    mapScale(rec, polar);

    const auto shape = [&](int c, int* rows, int* columns) {
        const std::uint8_t* r = image.record(c).data();
        *rows = cidU16(r + comp::kRows);
        *columns = cidU16(r + comp::kColumns);
    };
    int yRows = 0, yColumns = 0;
    shape(y, &yRows, &yColumns);
    // The cap at the row count lets the special -1 through: the smaller of -1 and 4 is still -1.
    const int yRow = std::min(truncated(stateVector_->valueAtExpr(rec + ctl::kYData)), yRows);
    int elements = std::min(truncated(stateVector_->valueAtExpr(rec + ctl::kYData + ctl::kDataHigh)), yColumns);
    int xRow = 1, xColumns = 0;
    if (x) {
        int xRows = 0;
        shape(x, &xRows, &xColumns);
        const int row = truncated(stateVector_->valueAtExpr(rec + ctl::kXData));
        // Here -1 means the first row, since one X row serves all the Y rows.
        xRow = std::min(row == -1 ? 1 : row, xRows);
        elements = std::min({elements, truncated(stateVector_->valueAtExpr(rec + ctl::kXData + ctl::kDataHigh)), xColumns});
    }
    int first = 1, last = elements;
    // Without an X component the element numbers are the X values, so on a linear axis those
    // outside the limits need not be read. With 100 elements and limits 10 and 50, elements 10 to
    // 50 remain; a lower limit of 0 starts at element 1.
    if (!x && !rec[ctl::kXLog]) {
        first = std::max(1, truncated(stateVector_->valueAtExpr(rec + ctl::kXMin)));
        last = std::min(truncated(stateVector_->valueAtExpr(rec + ctl::kXMax)), elements);
    }
    const Curves& yCurves = yModels_[static_cast<std::size_t>(trace)];
    const Curves& xCurves = xModels_[static_cast<std::size_t>(trace)];
    // Emptied before the early return below, so that a selection without points does not leave the
    // previous ones on display.
    for (TraceCurve* c : yCurves) c->clear();
    for (TraceCurve* c : xCurves) c->clear();
    // A row below the first, of either array, shows no points.
    if (last < first || xRow < 1) return;
    const std::vector<double> xs = x ? rowOf(x, xRow, last, xColumns) : std::vector<double>{};
    const int fromRow = yRow == -1 ? 1 : yRow, toRow = yRow == -1 ? yRows : yRow;
    // The curve count was settled by addCurves(), so rows beyond it are not drawn. A row of 0
    // passes the loop test once and is then skipped.
    for (int row = fromRow, j = 0; row <= toRow && j < static_cast<int>(yCurves.size()); ++row, ++j) {
        if (row < 1) continue;
        const std::vector<double> ys = rowOf(y, row, last, yColumns);
        TraceCurve* yc = yCurves[static_cast<std::size_t>(j)];
        TraceCurve* xc = xCurves[static_cast<std::size_t>(j)];
        for (int k = first; k <= last; ++k) {
            yc->append(ys[static_cast<std::size_t>(k - 1)]);
            // Element k sits at index k - 1. Values 5, 7 and 9 without an X component become the
            // points (1, 5), (2, 7) and (3, 9).
            xc->append(x ? xs[static_cast<std::size_t>(k - 1)] : k);
        }
    }
}

void XYField::fillMarker(int trace, const std::uint8_t* rec, bool polar) {
    const CidImage& image = stateVector_->driver()->image();
    const int own = cidI16(rec + ctl::kComponent), second = cidI16(rec + ctl::kSecondComponent);
    XYTrace* t = traceNumber(trace);
    if (!shown(rec, own, second)) {
        t->displayEnabled(false);
        return;
    }
    t->displayEnabled(true);
    mapScale(rec, polar);
    const double xMin = stateVector_->valueAtExpr(rec + ctl::kXMin), xMax = stateVector_->valueAtExpr(rec + ctl::kXMax);
    const double yMin = stateVector_->valueAtExpr(rec + ctl::kYMin), yMax = stateVector_->valueAtExpr(rec + ctl::kYMax);
    const bool xLog = rec[ctl::kXLog] != 0, yLog = rec[ctl::kYLog] != 0;
    // Values are clamped after the logarithm is taken, keeping the marker at the plot's edge when
    // its value lies outside. The limits are sorted because std::clamp needs them in ascending
    // order, while an axis may run backwards.
    const auto onX = [&](double v) { return std::clamp(xLog ? safeLog10(v) : v, std::min(xMin, xMax), std::max(xMin, xMax)); };
    const auto onY = [&](double v) { return std::clamp(yLog ? safeLog10(v) : v, std::min(yMin, yMax), std::max(yMin, yMax)); };
    const auto number = [&](int c, const char* which) {
        const std::uint8_t type = image.componentType(c);
        if (type != cid::kInteger && type != cid::kContinuous) {
            errAppendLine(errorState.errorInfo, "Marker POINT component must be INTEGER or CONTINUOUS type");
            errNumberWithStrStrStr(313, which, "component ", image.componentName(c).c_str());
        }
        return stateVector_->valueAtOrd(c);
    };
    TraceCurve* xc = xModels_[static_cast<std::size_t>(trace)].front();
    TraceCurve* yc = yModels_[static_cast<std::size_t>(trace)].front();
    xc->clear();
    yc->clear();
    const std::uint8_t type = rec[ctl::kMarkerType];
    if (type == 1 || type == 2) {
        const double p = stateVector_->valueAtOrd(own);
        // Type 1 is a vertical line and type 2 a horizontal one, each reaching from limit to
        // limit. A type 1 marker at 3 with Y limits 0 and 10 gets the points (3, 0) and (3, 10).
        for (int i = 0; i < 2; ++i) {
            xc->append(type == 1 ? onX(p) : i == 0 ? xMin : xMax);
            yc->append(type == 2 ? onY(p) : i == 0 ? yMin : yMax);
        }
        return;
    }
    const double px = number(own, "This Marker POINT x component");
    double py = 0;
    if (second) {
        py = number(second, "This Marker POINT y component");
    } else {
        // The parent trace's first row at the marker's element.
        const std::uint8_t* parent = image.record(cidI16(rec + ctl::kParent)).data();
        const int y = cidI16(parent + ctl::kYData + ctl::kDataComponent);
        const int columns = cidU16(image.record(y).data() + comp::kColumns);
        // With 5 columns, 7.8 picks element 5 and 0 picks element 1. The inner max keeps the
        // clamp's bounds in order for an array without columns, where py stays 0.
        const int k = std::clamp(truncated(px), 1, std::max(columns, 1));
        if (columns > 0) py = rowOf(y, 1, k, columns).back();
    }
    xc->append(onX(px));
    yc->append(onY(py));
}

void XYField::displayIdWidget() {
    clearTraceDataOnly();
    const CidImage& image = stateVector_->driver()->image();
    const std::uint8_t* rec = image.record(widgetOrd()).data();
    int graticule = rec[ctl::kGraticuleStyle];
    if (graticule == fromComponent) graticule = truncated(stateVector_->valueAtOrd(cidI16(rec + ctl::kGraticuleComponent)));
    // Checked after the component has been read, because its value may be any number and indexes
    // the table next.
    if (graticule < 0 || graticule > 6) {
        char line[60];
        std::snprintf(line, sizeof line, "Unknown GRATICULE value '%d'", graticule);
        errAppendLine(errorState.errorInfo, line);
        errNumberWithStrStr(810, "in Instrument Driver", "bad GRATICULE on XY");
    }
    const GraticuleLook look = graticules[graticule];
    graphType(look.graph);
    gridType(look.grid);
    const bool polar = look.graph == polarGraph;
    XYGraticule* own = scaleNumber(0);
    const auto value = [&](int at) { return stateVector_->valueAtExpr(rec + at); };
    // The x minor division, or a polar grid's radius.
    const double r = value(ctl::kGraticuleValues);
    if (graticule != 0 && !polar) {
        const double yMinor = value(ctl::kGraticuleYMinor);
        own->xLocYaxis(value(ctl::kGraticuleXOrigin))->yLocXaxis(value(ctl::kGraticuleYOrigin));
        // A major division is a count of minor ones: 5 minors of 2 units give a major step of 10.
        own->domainMajor(value(ctl::kGraticuleXMinors) * r)->domainMinor(r);
        own->rangeMajor(value(ctl::kGraticuleYMinors) * yMinor)->rangeMinor(yMinor);
    }
    if (polar) {
        own->showFatAxis(true);
        // Polar limits are multiples of the radius. With radius 2, limits of -1 and 1 map to -2
        // and 2, and the grid steps by 0.4, five steps from centre to radius.
        own->mapPolarDomainRange(r * value(ctl::kXMin), r * value(ctl::kXMax), r * value(ctl::kYMin), r * value(ctl::kYMax));
        own->polarRadius(r)->domainMajor(r * 0.2)->domainMinor(r * 0.2);
    } else {
        own->showFatAxis(false);
        own->mapDomain(stateVector_->valueAtExpr(rec + ctl::kXMin), stateVector_->valueAtExpr(rec + ctl::kXMax), logCycles,
                       rec[ctl::kXLog] ? logMap : linearMap);
        own->mapRange(stateVector_->valueAtExpr(rec + ctl::kYMin), stateVector_->valueAtExpr(rec + ctl::kYMax), logCycles,
                      rec[ctl::kYLog] ? logMap : linearMap);
    }
    for (int i = 0; i < static_cast<int>(traceOrds_.size()); ++i) {
        const std::uint8_t* r = image.record(traceOrds_[static_cast<std::size_t>(i)]).data();
        if (r[ctl::kType] == cid::kMarker) fillMarker(i, r, polar);
        else fillTrace(i, r, polar);
    }
    // The traces take over the new curves without drawing, so the plot is painted once, and not at
    // all while erased or without a display driver.
    updateTraces(false);
    if (currentDispDriver && !isErased()) display();
}

void XYField::readPlotted(int xyComp) {
    StateVec* o = stateVector_;
    const CidImage& image = o->driver()->image();
    const auto read = [&](int c) {
        if (!c) return;
        o->getOrd(c);
        o->postViewUpdate(c);
    };
    // A component given by the control itself is read in place of the traces' and markers'
    // components.
    if (xyComp) {
        read(xyComp);
        return;
    }
    const std::uint8_t* rec = image.record(widgetOrd()).data();
    // The count of visited records ends the walk even if the chain loops back on itself.
    for (int at = cidI16(rec + ctl::kNext), seen = 0; at && image.isControl(at) && seen < image.slotCount();
         at = cidI16(image.record(at).data() + ctl::kNext), ++seen) {
        const std::uint8_t* r = image.record(at).data();
        if (r[ctl::kType] == cid::kTrace) {
            read(cidI16(r + ctl::kXData + ctl::kDataComponent));
            read(cidI16(r + ctl::kYData + ctl::kDataComponent));
        } else if (r[ctl::kType] == cid::kMarker) {
            read(cidI16(r + ctl::kComponent));
            read(cidI16(r + ctl::kSecondComponent));
        } else {
            break;
        }
    }
}

bool XYField::leftButtonDown() {
    bool pressed = false;
    do {
        const bool in = containsPt(currentEvent.position);
        // The highlight changes only when the pointer crosses the plot's edge, not on every pass.
        if (in != pressed) (pressed = in) ? highlight() : unHighlight();
    } while (Sensor::anyButtonDown());
    if (pressed) unHighlight();
    // Releasing outside cancels the click: the event is put back and nothing is run or read.
    if (!containsPt(currentEvent.position)) {
        Sensor::putEventBack();
        if (currentDispDriver && !isErased()) display();
        return true;
    }
    StateVec* o = stateVector_;
    PushedCursor cursor(waitCursor);
    o->setModified();
    const std::uint8_t* rec = o->driver()->image().record(widgetOrd()).data();
    const int xyComp = cidI16(rec + ctl::kComponent), click = cidI16(rec + ctl::kHitList);
    const Driver* d = o->driver();
    int code = 0;
    // An error is held in code so that the I/O lock is given up and the views are updated first;
    // it is raised again at the end. The state is recalled before the actions and stored only if
    // they finish.
    escGuard(
        [&] {
            d->lockIO();
            o->recallState();
            if (click) o->driver()->interpreter().runActions(click, xyComp);
            else readPlotted(xyComp);
            o->driver()->storeState();
        },
        [&](int c) { code = c; });
    d->surrenderIO();
    o->updateViews();
    if (code) escRaise(code);
    return true;
}

}  // namespace qel
