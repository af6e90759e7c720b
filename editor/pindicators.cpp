#include "editor/pindicators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "editor/alarmlamp.h"
#include "kinds/coloralarm.h"
#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/ticmarks.h"

namespace qel {

QEL_DEFINE_CLASS(PBarIndicator, nullptr);
QEL_DEFINE_CLASS(PThermometer, nullptr);
QEL_DEFINE_CLASS(PFillBar, nullptr);
QEL_DEFINE_CLASS(PTank, nullptr);
QEL_DEFINE_CLASS(PColorAlarm, nullptr);

namespace {

constexpr int pindicatorsMargin = 8;

}  // namespace

// ---- The bar kinds

PackedPoint PBarIndicator::defaultExtent() { return isVertical() ? PackedPoint(90, 180) : PackedPoint(200, 80); }

void PBarIndicator::drawBody(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip) {
    d.setClipRegion(clip);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(at - PackedPoint(2, 2), size + PackedPoint(4, 4),
                                                                          shadowColorIndex(), black(),
                                                                          backgroundColorIndex(), highlightColorIndex(), clip);
}

// The tube ends in a bulb at its minimum, filled in the colour of the scale's minimum.
void PThermometer::drawBody(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip) {
    PBarIndicator::drawBody(d, at, size, clip);
    const bool v = isVertical();
    const PackedPoint centre = v ? PackedPoint(at.x() + size.x() / 2, at.y() + size.y() + 9)
                                 : PackedPoint(at.x() - 9, at.y() + size.y() / 2);
    const double full = 2 * std::numbers::pi;
    d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, 9, 0, full, black(), 1, ruleCopy, 0, clip);
    const bool filled = indicator() && indicator()->container() && !indicator()->isCleared();
    d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, 7, 0, full, filled ? lowColor() : backgroundColorIndex(),
                                                               1, ruleCopy, 0, clip);
}

void PTank::drawBody(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip) {
    d.setClipRegion(clip);
    d.fillColorIndexAtSizeRule(backgroundColorIndex(), at, size, ruleCopy);
    d.drawBoxAtSizeWidthColorIndexRule(at - PackedPoint(2, 2), size + PackedPoint(4, 4), 2, black(), ruleCopy);
}

void PBarIndicator::displayView(DispDriver& d, Region* clip) {
    const PackedPoint o = origin(), e = extent();
    d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), o, e, ruleCopy, clip);
    const int top = readOutHeight(d);
    drawReadOut(d, 0, clip);
    prepareTics();
    TicMarks* tics = ticMarks();
    const bool ticsShown = tics->drawingTicMarks() || tics->drawingTicLabels();
    PackedPoint at, size, start;
    int width = 0, length = 0;
    if (isVertical()) {
        // The bar keeps to the right; the scale takes the room left of it.
        const int labelsWanted = ticsShown ? tics->computeFieldWidth(maxValue(), minValue(), d) + 12 : 0;
        width = barWidth(e.x() - labelsWanted - 2 * pindicatorsMargin);
        const int barX = e.x() - pindicatorsMargin - width;
        const int labels = ticsShown ? barX - 4 : 0;
        const int y0 = top + pindicatorsMargin + d.heightOf(font()) / 2, y1 = e.y() - pindicatorsMargin - bulbRoom();
        length = y1 - y0;
        at = o + PackedPoint(barX, y0), size = {width, length + 1};
        start = o + PackedPoint(barX + width / 2, y1);
        if (ticsShown) tics->drawTicMarksAt(d, o, {labels, length + 1}, {0, y0}, black(), clip);
    } else {
        // The scale stands above the bar: its ticks reach down to the bar's frame and its
        // labels sit on top of them, clear of the fill (a label's top is 11 pixels plus
        // its height above the strip's bottom edge).
        const int strip = ticsShown ? d.heightOf(font()) + 11 : 0;
        const int scaleTop = top + pindicatorsMargin, y = scaleTop + (ticsShown ? strip + 4 : 0);
        // A short view narrows the bar rather than push its frame out of the bottom.
        const int room = e.y() - y - pindicatorsMargin / 2;
        width = std::max(2, std::min(barWidth(room), room));
        const int x0 = pindicatorsMargin + bulbRoom() + 10, x1 = e.x() - pindicatorsMargin - 10;
        length = x1 - x0;
        at = o + PackedPoint(x0, y), size = {length + 1, width};
        start = o + PackedPoint(x0, y + width / 2);
        if (ticsShown) tics->drawTicMarksAt(d, o, {length + 1, strip}, {x0, scaleTop}, black(), clip);
    }
    drawBody(d, at, size, clip);
    drawFill(d, start, length, width, clip);
}

// ---- Color Alarm

Object* PColorAlarm::initialize() {
    PIndicator::initialize();
    if (currentDispDriver) defaultMidColor(currentDispDriver->allocColorByName("Dark Yellow"));
    ticMarks()->drawTicLabels(false)->drawTicMarks(false);
    for (FontIndex& f : fonts_) f = font();
    return this;
}

FontIndex PColorAlarm::defaultAlarmFont() { return defaultFontIndex(); }

PColorAlarm* PColorAlarm::textFont(int band, FontIndex f) {
    fonts_[band] = f;
    if (superView()) repaint();
    return this;
}

void PColorAlarm::displayView(DispDriver& d, Region* clip) {
    const PackedPoint o = origin(), e = extent();
    d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), o, e, ruleCopy, clip);
    const int readOut = readOutHeight(d);
    drawReadOut(d, e.y() - readOut, clip);
    auto* alarm = static_cast<ColorAlarm*>(device());
    if (!alarm || alarm->isCleared()) return;
    const ColorAlarm::Band band = alarm->bandOf(realValue());
    const ColorIndex colors[] = {lowColor(), midColor(), hiColor()};
    drawAlarmLamp(d, {round_, border3d_, borderWidth_}, o, {e.x(), e.y() - readOut}, colors[band], alarm->text(band),
                  fonts_[band], foregroundColorIndex(), clip);
}

void PColorAlarm::saveToLevel(Stream* writer, int level) {
    PIndicator::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    if (!border3d_) writer->atPutNameValue(n, "3dborder", "off");
    writer->atPutNameValue(n, "layout", round_ ? "round" : "rectangle");
    DispDriver* d = currentDispDriver;
    const char* keys[] = {"lowfont", "midfont", "hifont"};
    for (int band : {ColorAlarm::high, ColorAlarm::mid, ColorAlarm::low})
        if (d && fonts_[band] != defaultAlarmFont()) writer->atPutName(n, keys[band]), d->saveFontTo(fonts_[band], writer);
}

void PColorAlarm::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "3dborder"))
        border3d_ = !textIs(reader->nextArg(), "off");
    else if (textIs(keyword, "layout"))
        round_ = !textIs(reader->nextArg(), "rectangle");
    else if (textIs(keyword, "hifont") && currentDispDriver)
        fonts_[ColorAlarm::high] = currentDispDriver->getFontFrom(reader);
    else if (textIs(keyword, "midfont") && currentDispDriver)
        fonts_[ColorAlarm::mid] = currentDispDriver->getFontFrom(reader);
    else if (textIs(keyword, "lowfont") && currentDispDriver)
        fonts_[ColorAlarm::low] = currentDispDriver->getFontFrom(reader);
    else
        PIndicator::getFrom(keyword, reader);
}

}  // namespace qel
