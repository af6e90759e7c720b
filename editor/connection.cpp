/*
 * Keeps a drawn line between an output pin of one device and an input pin of another in step with
 * the model. Each end is a LineEnd and a pin number, and both ends must be set before
 * connectDevices() joins the models and then attaches the line to the views. From then on the line
 * follows its pins when devices move, and takes its colour and thickness from the type inferred at
 * the source pin. Highlighting replaces that look for a time and puts it back. The points are
 * written relative to an origin and read back the same way.
 */
#include "editor/connection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "editor/contextview.h"
#include "editor/lineend.h"
#include "editor/savedcoords.h"
#include "model/inbuffer.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "runtime/escapeframe.h"
#include "toolkit/view.h"
#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Connection, nullptr, QEL_METHOD("connectDevices", &Connection::connectDevices),
                 QEL_METHOD("disconnectDevices", &Connection::disconnectDevices),
                 QEL_METHOD("updatePosition", &Connection::updatePosition),
                 QEL_METHOD("updateLineColor", &Connection::updateLineColor),
                 QEL_METHOD("updateLineColorAndRepaint", &Connection::updateLineColorAndRepaint),
                 QEL_METHOD("highlightWithNubs", &Connection::highlightWithNubs),
                 QEL_METHOD("unHighlightWithNubs", &Connection::unHighlightWithNubs));

namespace {

// The order must match the Hue enumeration, since colorOf() uses the enumerator as an index into
// the table built from these names.
constexpr const char* hueNames[] = {"Line Color (highlight)", "Line Color (numeric)",      "Line Color (complex)",
                                    "Line Color (string)",    "Line Color (sequence out)", "Line Color"};
constexpr int hueCount = sizeof hueNames / sizeof hueNames[0];
ColorIndex hues[hueCount] = {-1, -1, -1, -1, -1, -1};

// Fills the table once. The first entry stands for the whole table: while it is -1, each call
// tries again, so a line made before a display is open does not prevent the colours from being
// allocated later.
void allocateHues() {
    if (hues[0] != -1 || !currentDispDriver || !currentDispDriver->colorTable()) return;
    for (int i = 0; i < hueCount; ++i) hues[i] = currentDispDriver->allocColorByName(hueNames[i]);
}

// For a horizontal or vertical segment this is its length; for a slanted one it is the sum of both
// distances, so (0,0) to (3,4) gives 7.
int axisDistance(PackedPoint a, PackedPoint b) { return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()); }

}  // namespace

// Null covers a missing end, an end without a view, a view without a model, and a model of another
// class. The static cast is valid only because isKindOf() is asked first.
NPortDevice* endModel(LineEnd* end) {
    View* v = end ? end->endView() : nullptr;
    Object* m = v ? v->model() : nullptr;
    // Asked for every line each time the lines take their colours: the class record's
    // chain answers far sooner than the language's cast across the model's bases.
    return m && m->isKindOf(NPortDevice::classRecord()) ? static_cast<NPortDevice*>(m) : nullptr;
}

ColorIndex Connection::colorOf(Hue h) {
    allocateHues();
    // A colour not yet allocated is -1, which is raised to 0 so that callers get a usable index
    // even with no display.
    return std::max<ColorIndex>(hues[static_cast<int>(h)], 0);
}

Object* Connection::initialize() {
    super::initialize();
    colorIndex(colorOf(Hue::plain));
    return this;
}

Connection* Connection::sourceDeviceAndPin(LineEnd* end, std::int16_t pin) {
    sourceDevice_ = end;
    sourcePin_ = pin;
    return this;
}

// The line is dashed when it ends on a control pin and solid otherwise, also when there is no end.
Connection* Connection::destDeviceAndPin(LineEnd* end, std::int16_t pin) {
    destDevice_ = end;
    destPin_ = pin;
    lineType(end && pinTypeOf(end->inputAt(pin)) == PIN_CONTROL ? lineDashed : lineSolid);
    return this;
}

// Records the number of a device that could not be given as a pointer. The null end makes
// isMissingAnEnd() true, and connectDevices() and updatePosition() then do nothing.
Connection* Connection::missingSourceDeviceAndPin(std::int32_t number, std::int16_t pin) {
    sourceDevice_ = nullptr;
    missingSource_ = number;
    sourcePin_ = pin;
    return this;
}

Connection* Connection::missingDestDeviceAndPin(std::int32_t number, std::int16_t pin) {
    destDevice_ = nullptr;
    missingDest_ = number;
    destPin_ = pin;
    return this;
}

Connection* Connection::sourceDevice(LineEnd* end) {
    sourceDevice_ = end;
    return this;
}

// Replaces the end alone: the pin number and the dashed or solid style stay as they were, unlike
// in destDeviceAndPin().
Connection* Connection::destDevice(LineEnd* end) {
    destDevice_ = end;
    return this;
}

Connection* Connection::sourceType(LineEndKind k) {
    sourceType_ = k;
    return this;
}

Connection* Connection::destType(LineEndKind k) {
    destType_ = k;
    return this;
}

bool Connection::isMissingAnEnd() const { return !sourceDevice_ || !destDevice_; }

// Asks the destination first and turns to the source only if that gives no ContextView. The result
// may be null, so callers test it before painting.
ContextView* Connection::context() const {
    if (destDevice_)
        if (auto* area = dynamic_cast<ContextView*>(destDevice_->context())) return area;
    return sourceDevice_ ? dynamic_cast<ContextView*>(sourceDevice_->context()) : nullptr;
}

// The model is joined first because it can refuse; the views then stay untouched and null is
// returned. The colour comes last, once the join is made.
Connection* Connection::connectDevices() {
    if (!sourceDevice_ || !destDevice_) return nullptr;
    NPortDevice* destination = endModel(destDevice_);
    if (!destination || !destination->connectInputTo(destPin_, endModel(sourceDevice_), sourcePin_)) return nullptr;
    destDevice_->atInputAttach(destPin_, this);
    sourceDevice_->atOutputAttach(sourcePin_, this);
    updateLineColor();
    return this;
}

// The source end is given the destination and its pin because it has to undo the join in the
// model. Both end pointers are left set here.
Connection* Connection::disconnectDevices() {
    // The source end unjoins the destination's input in the model as it lets go.
    if (destDevice_) destDevice_->atInputRemove(destPin_, this);
    if (sourceDevice_) sourceDevice_->atOutputRemove(sourcePin_, this, destDevice_, destPin_);
    return this;
}

// Moves the line to where its pins are now and returns whether it changed; painting is left to the
// caller. A line missing an end or having fewer than two points is left alone.
bool Connection::updatePosition() {
    if (!sourceDevice_ || !destDevice_ || numPoints() < 2) return false;
    const PackedPoint s0 = startPt(), e0 = endPt();
    const PackedPoint s1 = sourceDevice_->locationOfOutput(sourcePin_);
    const PackedPoint e1 = destDevice_->locationOfInput(destPin_);
    if (s1 == s0 && e1 == e0) return false;
    const PackedPoint dS = s1 - s0, dE = e1 - e0;
    // Both ends moved by the same amount, so the whole shape shifts and its bends are kept.
    if (dS == dE) {
        moveBy(dS);
        return true;
    }
    // A straight line gains a middle segment that can bend.
    if (numPoints() <= 2 && (s0.x() == e0.x() || s0.y() == e0.y())) {
        const PackedPoint mid((s0.x() + e0.x()) / 2, (s0.y() + e0.y()) / 2);
        // Both new points start at the middle. For (0,0) to (100,0) with the end moving to
        // (100,20), the points become (0,0), (50,0), (50,20), (100,20), so each segment stays
        // horizontal or vertical.
        atInsertPoint(1, mid);
        atInsertPoint(2, mid);
    }
    // On a tie this is false: the line moves with its end, and the start is the point put on its
    // pin.
    const bool endMoves = pointDistSquared(s1, s0) < pointDistSquared(e1, e0);
    const int n = numPoints();
    // The whole line moves with the end that moved less; the other end goes to its pin.
    const PackedPoint shift = endMoves ? dS : dE;
    moveBy(shift);
    // k is the end to be moved, p its neighbour and q the point beyond. In a two-point line q lies
    // outside the list, so p is used only when n > 2 and q only when n > 3.
    const int k = endMoves ? n - 1 : 0;
    const int p = endMoves ? n - 2 : 1;
    const int q = endMoves ? n - 3 : 2;
    const PackedPoint moved = endMoves ? e1 : s1;
    // The old end as it would stand had it moved with the rest.
    const PackedPoint old = (endMoves ? e0 : s0) + shift;
    atPutPoint(k, moved);
    if (n > 2) {
        // Keeps the segment into the moved end straight.
        const PackedPoint before = pointList()[p];
        // A horizontal segment passes the new y on to the neighbour and a vertical one the new x;
        // a slanted segment leaves the neighbour where it is.
        if (before != old) {
            if (before.y() == old.y())
                atPutPoint(p, {before.x(), moved.y()});
            else if (before.x() == old.x())
                atPutPoint(p, {moved.x(), before.y()});
        } else if (n > 3) {
            // The last segment has no length and so no direction of its own. The neighbour slides
            // along the segment beyond it instead: if that one is vertical, only y changes, and
            // the last segment becomes horizontal.
            const PackedPoint beyond = pointList()[q];
            if (beyond.x() == before.x())
                atPutPoint(p, {before.x(), moved.y()});
            else if (beyond.y() == before.y())
                atPutPoint(p, {moved.x(), before.y()});
        }
    }
    resetBounds();
    return true;
}

// Gives the corner for a rectangle of this size beside the longest segment, the earliest one on a
// tie. With fewer than two points it returns a default point.
PackedPoint Connection::positionRectangle(PackedPoint size) const {
    const int n = numPoints();
    if (n < 2) return {};
    const PackedPoint* pts = pointList();
    int best = -1;
    PackedPoint corner;
    for (int i = 0; i + 1 < n; ++i) {
        const PackedPoint a = pts[i], b = pts[i + 1];
        const int length = axisDistance(a, b);
        PackedPoint candidate;
        if (a.y() == b.y()) {
            // Centres the rectangle on the segment, 12 clear of it, or 2 when it is wider than the
            // segment. For (10,50) to (110,50) and a size of 40 by 20, the corner is (40,18).
            const int x = std::min(a.x(), b.x()) + (length - size.x()) / 2;
            const int y = a.y() - size.y() - (length < size.x() ? 2 : 12);
            candidate = {x, y};
        } else {
            // Slanted segments come here as well as vertical ones. For (50,0) to (50,100) and a
            // size of 40 by 20, the corner is (54,40).
            candidate = {a.x() + 4, std::min(a.y(), b.y()) + (length - size.y()) / 2};
        }
        if (length > best) {
            best = length;
            corner = candidate;
        }
    }
    return corner;
}

// Works out the look from scratch, starting from plain and thin, and returns whether it changed.
// It does not paint; updateLineColorAndRepaint() does that.
bool Connection::updateLineColor() {
    ColorIndex color = colorOf(Hue::plain);
    bool thick = false;
    NPortDevice* source = endModel(sourceDevice_);
    const InferredType* inferred = source ? source->outputInferredTypeAt(sourcePin_) : nullptr;
    // A sequence line carries nothing, known without inference: an object that inference
    // does not reach (an input left unwired) keeps its sequence lines' colour.
    if (!inferred && source && sourcePin_ == 0) color = colorOf(Hue::sequenceOut);
    if (inferred) {
        std::int16_t type = 0, shape = 0;
        inferred->queryUnionShape(type, shape);
        // The type picks a colour first, and the shape may then override it, so the order of the
        // two switches matters. A real 1D array is thick in the numeric colour; a real of any
        // shape is thin and plain.
        switch (type) {
        case EVAL_INT32:
        case EVAL_REAL:
        case EVAL_WAVEFORM: color = colorOf(Hue::numeric); break;
        case EVAL_COMPLEX:
        case EVAL_PCOMPLEX:
        case EVAL_SPECTRUM: color = colorOf(Hue::complex); break;
        case EVAL_NIL: color = colorOf(Hue::sequenceOut); break;
        case EVAL_TEXT: color = colorOf(Hue::string); break;
        default: break;
        }
        switch (shape) {
        case SHAPE_ARRAY_1D:
        case SHAPE_ARRAY_2D:
        case SHAPE_ARRAY_3D: thick = true; break;
        case SHAPE_ARRAY:
            thick = true;
            color = colorOf(Hue::plain);
            break;
        // An unknown shape drops the type's colour, except for nil, which keeps the sequence
        // colour.
        case SHAPE_ANY:
            if (type != EVAL_NIL) color = colorOf(Hue::plain);
            break;
        default: break;
        }
    }
    // Compared before the setters run, since afterwards both sides would be equal.
    const bool changed = color != colorIndex() || thick != thickLine();
    if (color != colorIndex()) colorIndex(color);
    if (thick != thickLine()) thickLine(thick);
    return changed;
}

Connection* Connection::updateLineColorAndRepaint() {
    if (!updateLineColor()) return this;
    if (ContextView* area = context()) area->displayAtSize(origin(), extent());
    resetBounds();
    return this;
}

// Only a Terminal or an InBuffer can be probed; any other pin, or a missing source, gives null.
// The caller must not free the value, which stays with the pin.
QDC* Connection::sourcePinValue() const {
    Object* pin = sourceDevice_ ? sourceDevice_->outputAt(sourcePin_) : nullptr;
    if (auto* term = dynamic_cast<Terminal*>(pin)) return term->probeSignal();
    if (auto* buffer = dynamic_cast<InBuffer*>(pin)) return buffer->probeSignal();
    return nullptr;
}

std::string Connection::sourcePinContainerString() const {
    QDC* value = sourcePinValue();
    if (!value) return "nil";
    Container* wrapper = Container::makeContainerWrapperFor(value);
    if (!wrapper) return "nil";
    std::string shown;
    bool failed = false;
    // Formatting the value may raise an error. It is caught here so that the wrapper can let go of
    // the value and be freed first, and is passed on afterwards.
    escGuard(
        [&] {
            const char* text = wrapper->conciseString();
            shown = text ? text : "";
        },
        [&](int) { failed = true; });
    // The value stays the pin's.
    wrapper->qdp(nullptr);
    wrapper->free();
    if (failed) propagateError();
    return shown;
}

// The flag keeps a second call from saving the highlight colour as the line's own, which would
// leave nothing to restore.
Connection* Connection::highlightWithNubs() {
    if (highlighted_) return this;
    highlighted_ = true;
    savedThick_ = thickLine();
    savedColor_ = colorIndex();
    colorIndex(colorOf(Hue::highlight));
    thickLine(true);
    ContextView* area = context();
    if (area) area->displayAtSize(origin(), extent());
    // Nubs: 3 wide and 7 high where the line meets a side pin, 7 by 3 on a sequence pin.
    const ColorIndex nub = colorOf(Hue::highlight);
    // The nubs come after the area is displayed, so that its repaint does not cover them.
    if (sourceDevice_) sourceDevice_->paintNubPosHorizontalSource(nub, startPt(), sourcePin_ > 0, true);
    if (destDevice_) destDevice_->paintNubPosHorizontalSource(nub, endPt(), destPin_ > 0, false);
    return this;
}

Connection* Connection::unHighlightWithNubs() {
    if (!highlighted_) return this;
    highlighted_ = false;
    // The bounds are read before the thickness is restored, so the repaint covers the area of the
    // highlighted line.
    const PackedPoint o = origin(), e = extent();
    colorIndex(savedColor_);
    thickLine(savedThick_);
    if (sourceDevice_)
        sourceDevice_->paintNubPosHorizontalSource(sourceDevice_->colorIndexForOutput(sourcePin_), startPt(),
                                                   sourcePin_ > 0, true);
    if (destDevice_)
        destDevice_->paintNubPosHorizontalSource(destDevice_->colorIndexForInput(destPin_), endPt(), destPin_ > 0,
                                                 false);
    if (ContextView* area = context()) area->displayAtSize(o, e);
    resetBounds();
    return this;
}

void Connection::saveToLevel(Stream* writer, int level) { saveToLevelRelativeTo(writer, level, PackedPoint()); }

// The number of points goes first because getFrom() reads it to know how many coordinates follow.
void Connection::saveToLevelRelativeTo(Stream* writer, int level, PackedPoint origin) {
    writer->atPutName(static_cast<std::int16_t>(level), "points")->putShort(static_cast<std::int16_t>(numPoints()));
    for (int i = 0; i < numPoints(); ++i) {
        putRelativePoint(writer, pointList()[i], origin);
    }
    writer->closeBlock();
}

Connection* Connection::getFromStream(Stream* reader, PackedPoint origin) {
    // Carries the origin to the keyword form of getFrom(), which has no parameter for it. It is
    // zeroed after the read so that it does not shift a later one.
    readOrigin_ = origin;
    DepObject::getFrom(reader);
    readOrigin_ = {0, 0};
    resetBounds();
    return this;
}

void Connection::appendPoint(std::int32_t x, std::int32_t y) { atInsertPoint(numPoints(), PackedPoint(x, y)); }

// Accepts two forms: "points" with a count and its coordinates, and "Point" with a single one.
// Both append to the points already held; other keywords go to the base class.
void Connection::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "points") == 0) {
        const std::int64_t count = nextSavedInteger(reader);
        // The total must fit in 16 signed bits. With 10 points already held, a count of 32757 is
        // accepted and 32758 is refused.
        if (count < 0 || count > std::numeric_limits<std::int16_t>::max() - numPoints()) {
            cautionWithIntWithStr("line %d: ignoring a line of %s points", reader->keyLineNumber(),
                                  std::to_string(count).c_str());
            return;
        }
        capacity(std::max<int>(10, numPoints() + static_cast<int>(count)));
        CoordinateReader coordinates(reader);
        for (std::int64_t i = 0; i < count; ++i) {
            const PackedPoint p = coordinates.nextPointRelativeTo(readOrigin_);
            appendPoint(p.x(), p.y());
        }
    } else if (std::strcmp(keyword, "Point") == 0) {
        CoordinateReader coordinates(reader);
        const PackedPoint p = coordinates.nextPointRelativeTo(readOrigin_);
        // Tested after the coordinates are read, so the reader has passed them even when a full
        // line drops the point.
        if (numPoints() == std::numeric_limits<std::int16_t>::max()) return;
        appendPoint(p.x(), p.y());
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
