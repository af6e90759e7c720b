#pragma once

// A drawing driver for tests: it draws nothing and logs every primitive it is sent, one
// line per call, so that tests compare what a view or the generic driver asked for.
// Text is 8 pixels a byte and 13 high; cursors are records of the shape they were made
// from.

#include <string>
#include <vector>

#include "toolkit/dispdriver.h"

namespace qel {

class RecordingDriver : public DispDriver {
    QEL_CLASS(RecordingDriver, DispDriver)
public:
    struct Cursor {
        PackedPoint size, hotspot;
        bool hasMask;
    };

    // A driver of the given size, shown, in currentDispDriver; free() puts back the
    // driver that was there.
    static RecordingDriver* open(PackedPoint extent);
    // The same for a driver of a subclass.
    RecordingDriver* install(PackedPoint extent);
    Object* free() override;

    std::vector<std::string> log;
    std::vector<std::string> takeLog();
    static std::string text(PackedPoint p);
    static std::string text(const Region* r);
    // The fills of a log that reach outside the rectangle (o, s) within the clip then in
    // force (nil: the whole device), once each in log order.
    static std::vector<std::string> filledOutside(const std::vector<std::string>& log, PackedPoint o, PackedPoint s);
    // The same for the fills that reach inside it.
    static std::vector<std::string> filledInside(const std::vector<std::string>& log, PackedPoint o, PackedPoint s);
    // The texts a log wrote, each with the point it was written at, in log order.
    struct Written {
        std::string text;
        PackedPoint at;
    };
    static std::vector<Written> textsWritten(const std::vector<std::string>& log);

    void drawLineFromToColorIndexLineTypeRule(PackedPoint p1, PackedPoint p2, ColorIndex c, int lineType,
                                              std::uint8_t rule) override;
    void fillColorIndexAtSizeRule(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule) override;
    // A filled arc has no derived form: logged as "fillArc C R start sweep cN", the angles
    // in radians to 0.01. Outlined arcs are drawn as the base draws them, from lines.
    void fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start, double sweep,
                                                            ColorIndex c, int lineType, std::uint8_t rule,
                                                            int width) override;
    void textWriteLengthAtFontForegroundBackgroundRule(const char* text, int length, PackedPoint p, FontIndex font,
                                                       ColorIndex fg, ColorIndex bg, std::uint8_t rule) override;
    void setClipRegion(Region* region) override;
    ViewGraphics* lockSize(PackedPoint o, PackedPoint e) override;
    ViewGraphics* unlock() override;

    int widthOfStringLengthInFont(const char* text, int length, FontIndex font) override;
    int heightOf(FontIndex font) override;

    CursorHandle createCursorMaskSizeHotspotRule(const std::uint8_t* bits, const std::uint8_t* mask,
                                                 PackedPoint size, PackedPoint hotspot, std::uint8_t rule) override;
    void setCursor(CursorHandle c) override { cursor_ = c; }
    CursorHandle currentCursor() override { return cursor_; }

    void updateHwColorTable() override { log.emplace_back("updateHwColorTable"); }
    void updateHwFontTable() override { log.emplace_back("updateHwFontTable"); }
    void updateHwFontTableAndRepaint() override { log.emplace_back("updateHwFontTableAndRepaint"); }

    // Test access to the device kind and colour count a concrete driver would set.
    void device(bool printer, int colors) {
        isPrinter_ = printer;
        numColors_ = colors;
    }

private:
    CursorHandle cursor_ = nullptr;
    std::vector<Cursor> cursors_;
    DispDriver* previous_ = nullptr;
};

}  // namespace qel
