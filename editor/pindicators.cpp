/*
 * Shows a number as a lamp whose colour, text and font follow the band the number falls in.
 * displayView asks the device for the band, which then picks among the zone colours inherited from
 * PIndicator and the fonts kept here. The keywords for shape, border and fonts are handled here,
 * and the rest go on to PIndicator.
 */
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

QEL_DEFINE_CLASS(PColorAlarm, nullptr);

// ---- Color Alarm

Object* PColorAlarm::initialize() {
    PIndicator::initialize();
    // Replaces both the mid colour and its default, so that the base's saveToLevel does not take
    // the new colour for a changed one.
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
    // With a height of 120 and a read-out of 20, the lamp gets 100 and the read-out starts at row
    // 100. In brief mode the lamp gets the whole height.
    const int readOut = readOutHeight(d);
    drawReadOut(d, {0, e.y() - readOut}, {e.x(), readOut}, clip);
    auto* alarm = static_cast<ColorAlarm*>(device());
    if (!alarm || alarm->isCleared()) return;
    const ColorAlarm::Band band = alarm->bandOf(realValue());
    // Indexed by band, so the order must follow the numbering of ColorAlarm::Band.
    const ColorIndex colors[] = {lowColor(), midColor(), hiColor()};
    drawAlarmLamp(d, {round_, border3d_, borderWidth_}, o, {e.x(), e.y() - readOut}, e.y(), colors[band], alarm->text(band),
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

// "layout" names the lamp's shape here and must be caught before the base, which would read
// "round" as a vertical orientation.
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
