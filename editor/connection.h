#pragma once

// A line on a work area from an output pin of one end to an input pin of another. It
// joins the pins in the program model, follows its ends when they move, takes its colour
// and thickness from the type that flows out of its source pin and writes its points in
// program files. A line read before one of its ends exists keeps the end's number so the
// work area can attach it later.

#include <cstdint>
#include <string>

#include "toolkit/polyline.h"

struct QDC;

namespace qel {

class ContextView;
class LineEnd;
class NPortDevice;
class Stream;

// What stands at each end of a line; the letters are those of the saved descriptors.
enum class LineEndKind : std::int16_t {
    none = 0,
    device = 1,          // D: an object on the work area
    contextInput = 2,    // I: an input pin of the context window (source side only)
    contextOutput = 3,   // O: an output pin of the context window (destination side only)
    missingDevice = 4,   // X: an object not there yet, kept by its number
    missingInput = 5,    // Y: a context input not there yet
    missingOutput = 6,   // Z: a context output not there yet
};

// The program-model object behind a line end: a frame's object, or the context's InBuffer
// or OutBuffer behind a pin view of its window.
NPortDevice* endModel(LineEnd* end);

class Connection : public PolyLine {
    QEL_CLASS(Connection, PolyLine)
public:
    Object* initialize() override;

    // Ends. destDeviceAndPin makes the line dashed into a control pin, solid otherwise.
    Connection* sourceDeviceAndPin(LineEnd* end, std::int16_t pin);
    Connection* destDeviceAndPin(LineEnd* end, std::int16_t pin);
    Connection* missingSourceDeviceAndPin(std::int32_t number, std::int16_t pin);
    Connection* missingDestDeviceAndPin(std::int32_t number, std::int16_t pin);
    LineEnd* sourceDevice() const { return sourceDevice_; }
    LineEnd* destDevice() const { return destDevice_; }
    Connection* sourceDevice(LineEnd* end);
    Connection* destDevice(LineEnd* end);
    std::int16_t sourcePin() const { return sourcePin_; }
    std::int16_t destPin() const { return destPin_; }
    LineEndKind sourceType() const { return sourceType_; }
    LineEndKind destType() const { return destType_; }
    Connection* sourceType(LineEndKind k);
    Connection* destType(LineEndKind k);
    std::int32_t missingSourceDevice() const { return missingSource_; }
    std::int32_t missingDestDevice() const { return missingDest_; }
    bool isMissingAnEnd() const;
    ContextView* context() const;

    // Joining the pins in the model; nil when the model refuses.
    Connection* connectDevices();
    Connection* disconnectDevices();

    // Geometry: follows moved ends (true when a point moved); the top-left corner of a
    // box of that size beside the longest segment.
    bool updatePosition();
    PackedPoint positionRectangle(PackedPoint size) const;

    // Colour and thickness by the type out of the source pin; true when either changed.
    bool updateLineColor();
    Connection* updateLineColorAndRepaint();

    // The value that last left the source pin, as its tip shows it; "nil" for none.
    // The value that last left the source pin (the pin keeps it), or nil.
    QDC* sourcePinValue() const;
    std::string sourcePinContainerString() const;

    Connection* highlightWithNubs();
    Connection* unHighlightWithNubs();

    // The "points" block, optionally relative to an origin.
    void saveToLevel(Stream* writer, int level) override;
    void saveToLevelRelativeTo(Stream* writer, int level, PackedPoint origin);
    // Points read are relative to origin, added before a point is clamped to the range.
    Connection* getFromStream(Stream* reader, PackedPoint origin = {0, 0});
    void getFrom(const char* keyword, Stream* reader) override;

    // The named line colours; allocated once from the drawing driver.
    enum class Hue { highlight, numeric, complex, string, sequenceOut, plain };
    static ColorIndex colorOf(Hue h);

private:
    void appendPoint(std::int32_t x, std::int32_t y);

    LineEndKind destType_ = LineEndKind::none;
    LineEndKind sourceType_ = LineEndKind::none;
    LineEnd* destDevice_ = nullptr;
    LineEnd* sourceDevice_ = nullptr;
    std::int32_t missingDest_ = 0;
    std::int32_t missingSource_ = 0;
    std::int16_t destPin_ = 0;
    std::int16_t sourcePin_ = 0;
    bool savedThick_ = false;
    ColorIndex savedColor_ = 0;
    bool highlighted_ = false;
    PackedPoint readOrigin_{0, 0};
};

}  // namespace qel
