/*
 * Turns drawing calls into lines of text and reads such lines back. The drawing overrides append
 * to log; takeLog hands the lines over, and textsWritten, filledOutside and filledInside parse
 * them. Writers and parsers share one format, points as "x,y" and boxes as "x,y+w,h", so a change
 * to a logged line must be made on both sides. install and free bracket the time in which the
 * driver stands in currentDispDriver.
 */
#include "toolkit/tests/recordingdriver.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include "runtime/classrecord.h"
#include "toolkit/region.h"

namespace qel {

QEL_DEFINE_CLASS(RecordingDriver, nullptr);

RecordingDriver* RecordingDriver::open(PackedPoint extent) { return RecordingDriver::new_()->install(extent); }

RecordingDriver* RecordingDriver::install(PackedPoint extent) {
    // A cursor handle is the address of an element, so growing past these 64 places would move the
    // elements and leave earlier handles dangling.
    cursors_.reserve(64);
    previous_ = currentDispDriver;
    currentDispDriver = this;
    this->extent(extent);
    clearErasedFlag();
    return this;
}

// Both values are read before super::free(), since the members must not be touched afterwards. If
// another driver has become current meanwhile it is left in place, so nested drivers should be
// freed in the reverse order of their installing.
Object* RecordingDriver::free() {
    DispDriver* previous = previous_;
    const bool wasCurrent = currentDispDriver == this;
    super::free();
    if (wasCurrent) currentDispDriver = previous;
    return nullptr;
}

std::vector<std::string> RecordingDriver::takeLog() {
    std::vector<std::string> taken;
    // The swap leaves log empty, so the next call returns only what was logged in between.
    taken.swap(log);
    return taken;
}

std::string RecordingDriver::text(PackedPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

// Two rectangles give "[0,0+10,5 20,0+4,4]". An empty region gives "[]", which clips everything
// away, while a null one gives "nil", meaning no clip.
std::string RecordingDriver::text(const Region* r) {
    if (!r) return "nil";
    std::string s;
    for (int i = 0; i < r->size(); ++i) {
        const RegionRect& e = r->rectList()[i];
        s += (i ? " " : "") + text(e.origin()) + "+" + text(e.extent());
    }
    return "[" + s + "]";
}

void RecordingDriver::drawLineFromToColorIndexLineTypeRule(PackedPoint p1, PackedPoint p2, ColorIndex c,
                                                           int lineType, std::uint8_t rule) {
    // A line type that draws nothing leaves no trace in the log.
    if (!lineTypeDraws(lineType)) return;
    log.push_back("line " + text(p1) + " " + text(p2) + " c" + std::to_string(c) + " t" + std::to_string(lineType) +
                  " r" + std::to_string(rule));
}

void RecordingDriver::fillColorIndexAtSizeRule(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule) {
    log.push_back("fill c" + std::to_string(c) + " " + text(o) + "+" + text(s) + " r" + std::to_string(rule));
}

namespace {

// Two decimals keep the comparison free of rounding noise: centre (10, 10), radius 5, angles 0 and
// 1.5 in colour 3 give "fillArc 10,10 5 0.00 1.50 c3".
std::string arcText(PackedPoint centre, int radius, double start, double sweep, ColorIndex c) {
    char angles[64];
    std::snprintf(angles, sizeof angles, " %.2f %.2f", start, sweep);
    return "fillArc " + RecordingDriver::text(centre) + " " + std::to_string(radius) + angles + " c" +
           std::to_string(c);
}

}  // namespace

// Line type, rule and width are dropped, so tests cannot tell apart arcs that differ only in
// these.
void RecordingDriver::fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius,
                                                                         double start, double sweep, ColorIndex c,
                                                                         int, std::uint8_t, int) {
    log.push_back(arcText(centre, radius, start, sweep, c));
}

void RecordingDriver::textWriteLengthAtFontForegroundBackgroundRule(const char* t, int length, PackedPoint p,
                                                                    FontIndex font, ColorIndex fg, ColorIndex bg,
                                                                    std::uint8_t rule) {
    // Exactly length bytes are copied, so the text needs no terminating zero.
    log.push_back("text '" + std::string(t, length) + "' " + text(p) + " f" + std::to_string(font) + " c" +
                  std::to_string(fg) + "/" + std::to_string(bg) + " r" + std::to_string(rule));
}

std::vector<RecordingDriver::Written> RecordingDriver::textsWritten(const std::vector<std::string>& log) {
    std::vector<Written> written;
    for (const std::string& line : log) {
        if (!line.starts_with("text '")) continue;
        // The text may hold quotes itself: it ends at the last one.
        const std::size_t close = line.rfind("' ");
        // In "text 'it's' 4,5 f1" the last quote followed by a space is at index 10. The text is
        // then the 4 bytes from index 6, just after "text '", and the point is read from index 12.
        int x = 0, y = 0;
        std::sscanf(line.c_str() + close + 2, "%d,%d", &x, &y);
        written.push_back({line.substr(6, close - 6), {x, y}});
    }
    return written;
}

void RecordingDriver::setClipRegion(Region* region) { log.push_back("clip " + text(region)); }

ViewGraphics* RecordingDriver::lockSize(PackedPoint o, PackedPoint e) {
    log.push_back("lock " + text(o) + "+" + text(e));
    return this;
}

ViewGraphics* RecordingDriver::unlock() {
    log.emplace_back("unlock");
    return this;
}

namespace {

// The right and bottom edges are outside: x 0 with w 10 holds 0 to 9, and a box of no width or
// height holds nothing.
struct LoggedBox {
    int x, y, w, h;
    bool has(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

LoggedBox loggedBoxOf(const std::string& t) {
    // Zeroed first, so that a number sscanf fails to read counts as 0.
    LoggedBox b{};
    std::sscanf(t.c_str(), "%d,%d+%d,%d", &b.x, &b.y, &b.w, &b.h);
    return b;
}

// The fills of a log that reach, within the clip then in force, a pixel the test takes.
std::vector<std::string> fillsReaching(const std::vector<std::string>& log, const std::function<bool(int, int)>& takes) {
    std::vector<LoggedBox> clip;
    // Until the first clip line, and again after "clip nil", fills are not limited at all. With
    // clipped set and an empty list, no fill reaches anything.
    bool clipped = false;
    std::vector<std::string> found;
    for (const std::string& line : log) {
        std::istringstream words(line);
        std::string verb, arg;
        words >> verb;
        if (verb == "clip") {
            clip.clear();
            clipped = line != "clip nil";
            // Cuts off "clip [" in front, 6 characters, and "]" behind, hence size - 7: the 15
            // characters of "clip [0,0+10,5]" leave the 8 of "0,0+10,5".
            std::istringstream each(clipped ? line.substr(6, line.size() - 7) : "");
            while (each >> arg) clip.push_back(loggedBoxOf(arg));
            continue;
        }
        if (verb != "fill") continue;
        // The first word read is the colour and is overwritten by the second, the box.
        words >> arg >> arg;
        const LoggedBox f = loggedBoxOf(arg);
        bool reaches = false;
        // Tries the pixels one by one and stops at the first that counts, so a fill is listed once
        // however much of it qualifies.
        for (int y = f.y; y < f.y + f.h && !reaches; ++y)
            for (int x = f.x; x < f.x + f.w && !reaches; ++x)
                reaches = takes(x, y) &&
                          (!clipped || std::any_of(clip.begin(), clip.end(), [&](const LoggedBox& c) { return c.has(x, y); }));
        if (reaches) found.push_back(line);
    }
    return found;
}

}  // namespace

std::vector<std::string> RecordingDriver::filledOutside(const std::vector<std::string>& log, PackedPoint o,
                                                        PackedPoint s) {
    const LoggedBox area{o.x(), o.y(), s.x(), s.y()};
    // A fill that straddles the edge of the area is reported both here and by filledInside.
    return fillsReaching(log, [&](int x, int y) { return !area.has(x, y); });
}

std::vector<std::string> RecordingDriver::filledInside(const std::vector<std::string>& log, PackedPoint o,
                                                       PackedPoint s) {
    const LoggedBox area{o.x(), o.y(), s.x(), s.y()};
    return fillsReaching(log, [&](int x, int y) { return area.has(x, y); });
}

// Width depends on the length alone, so expected layouts can be worked out by hand: 5 bytes are 40
// pixels in any font.
int RecordingDriver::widthOfStringLengthInFont(const char*, int length, FontIndex) { return 8 * length; }

int RecordingDriver::heightOf(FontIndex) { return 13; }

// The handles point into a vector reserved at opening, so they stay put.
CursorHandle RecordingDriver::createCursorMaskSizeHotspotRule(const std::uint8_t*, const std::uint8_t* mask,
                                                              PackedPoint size, PackedPoint hotspot, std::uint8_t) {
    // Only the presence of a mask is kept; neither bitmap is copied or read.
    cursors_.push_back({size, hotspot, mask != nullptr});
    return &cursors_.back();
}

}  // namespace qel
