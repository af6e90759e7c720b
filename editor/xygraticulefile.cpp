// A scale's settings in a saved graph view, key by key; unknown keys are passed on.

#include <cstring>
#include <limits>
#include <utility>

#include "editor/xygraticule.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "values/formatter.h"
#include "values/pcomplex.h"

namespace qel {

namespace {

// The corners' keywords by code.
constexpr const char* cornerWords[] = {"center",    "upperLeft",   "upperCenter", "upperRight", "rightCenter",
                                       "lowerRight", "lowerCenter", "lowerLeft",   "leftCenter"};

// The pens' colours before colours were named, as 0xRRGGBB.
constexpr std::int32_t defaultPenColors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00EE44, 0xFFDD00,
                                             0x0000FF, 0xFFAAAA, 0x00CCFF, 0xFF8700, 0x909090};

}  // namespace

// Starts from pen 1 as the best so far and tries the whole table; an exact match ends the search
// at once, so 0xFF0000 gives pen 2. Any other colour gets the pen with the smallest squared
// distance.
std::int16_t penForDefaultColorValue(std::int32_t rgb) {
    std::int16_t pen = 1;
    const auto distance = [rgb](std::int32_t color) {
        return colorDistSquared(static_cast<std::uint32_t>(rgb), static_cast<std::uint32_t>(color));
    };
    long best = distance(defaultPenColors[1]);
    for (std::int16_t p = 0; p < static_cast<std::int16_t>(std::size(defaultPenColors)); ++p) {
        const long d = distance(defaultPenColors[p]);
        if (d == 0) return p;
        // Strictly less, so a tie keeps the pen found earlier, and pen 1, the starting value, wins
        // a tie even against pen 0.
        if (d < best) pen = p, best = d;
    }
    return pen;
}

const std::string& XYGraticule::domainName() const {
    static const std::string unnamed = "X scale";
    return domainName_.empty() ? unnamed : domainName_;
}

// A code outside 1 to 8 reads as "center", so the table is not indexed past its end.
const char* XYGraticule::polarRefCornerStr() const {
    return refCorner_ >= 1 && refCorner_ <= 8 ? cornerWords[refCorner_] : cornerWords[0];
}

// The keyword's place in cornerWords is the code: "lowerRight" is stored as 5. An unknown keyword
// leaves refCorner_ alone and raises an error.
XYGraticule* XYGraticule::polarRefCornerStr(const char* keyword) {
    for (std::int16_t c = 0; c < static_cast<std::int16_t>(std::size(cornerWords)); ++c) {
        if (textIs(keyword, cornerWords[c])) return refCorner_ = c, this;
    }
    raiseNamed(this, NamedError::invalidPolarCorner, keyword);
}

// Writes keys that getFrom reads back, so a change of key, value order or nesting here needs the
// same change there.
void XYGraticule::saveToLevel(Stream* writer, int level) {
    const auto n = static_cast<std::int16_t>(level);
    if (!name_.empty()) writer->atPutNameStr(n, "name", name_.c_str());
    if (!domainName_.empty() && !isPolar()) writer->atPutNameStr(n, "domainName", domainName_.c_str());
    writer->atPutName(n, "Yspacing")->putInt(range_.labelSpacing)->closeBlock();
    writer->atPutName(n, "Xspacing")->putInt(domain_.labelSpacing)->closeBlock();
    for (auto [key, own] : {std::pair{"xFormatter", domainFormatter_}, std::pair{"yFormatter", rangeFormatter_}}) {
        // A scale without a formatter writes no block; a present one writes its contents one level
        // deeper.
        if (!own) continue;
        writer->atPutName(n, key)->newLine();
        own->saveToLevel(writer, level + 1);
        writer->closeBlockAt(n);
    }
    writer->atPutName(n, "pen")->putInt(penNumber_)->closeBlock();
    writer->atPutName(n, "show")->putBool(showScale_)->closeBlock();
    if (isPolar()) {
        writer->atPutName(n, "vspan")->putReal(polarVertSpan_)->closeBlock();
        // Corner 0, the center, is left out. The corner has to come before polarRefValue, because
        // getFrom passes on the refCorner_ it holds when it meets that value.
        if (refCorner_ != 0) writer->atPutNameValue(n, "polarRefCorner", polarRefCornerStr());
        if (refMagnitude_ != 0) {
            Owned<PComplex> ref(PComplex::new_());
            ref->pcomplexValue(refMagnitude_, refPhase_);
            writer->atPutName(n, "polarRefValue")->newLine();
            ref->saveToLevel(writer, level + 1);
            writer->closeBlockAt(n);
        }
        // A polar scale ends here: its span and reference stand in place of the range.
        return;
    }
    writer->atPutName(n, "range")
        ->putReal(range_.min)
        ->putReal(range_.max)
        ->putReal(range_.logCycles)
        ->putValue(range_.map == logMap ? "log" : "linear")
        ->closeBlock();
}

// Takes one key per call and reads just that key's values from the stream. Most values go through
// the setters rather than straight into the fields.
void XYGraticule::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "name")) {
        name_ = reader->nextArg();
    } else if (textIs(keyword, "domainName")) {
        domainName_ = reader->nextArg();
    } else if (textIs(keyword, "Yspacing")) {
        rangeLabelSpacing(reader->nextInt16());
    } else if (textIs(keyword, "Xspacing")) {
        domainLabelSpacing(reader->nextInt16());
    } else if (textIs(keyword, "xFormatter") || textIs(keyword, "yFormatter")) {
        // The keyword's text is the reader's and does not outlive the block's contents.
        const bool domain = textIs(keyword, "xFormatter");
        // Owned holds the new formatter while its block is read; release() then hands it to the
        // setter without freeing it.
        Owned<Formatter> f(Formatter::new_());
        f->getFrom(reader);
        if (domain)
            domainFormatter(f.release());
        else
            rangeFormatter(f.release());
    } else if (textIs(keyword, "pen")) {
        penNumber(reader->nextInt16());
    } else if (textIs(keyword, "color")) {
        // saveToLevel writes "pen" and not this key. The colour is turned into the nearest pen,
        // for example 0x00EE44 into pen 3.
        penNumber(penForDefaultColorValue(reader->nextHex()));
    } else if (textIs(keyword, "show")) {
        showScale(reader->nextBool());
    } else if (textIs(keyword, "vspan")) {
        polarVertSpan(reader->nextReal());
    } else if (textIs(keyword, "polarRefCorner")) {
        polarRefCornerStr(reader->nextArg());
    } else if (textIs(keyword, "polarRefValue")) {
        Owned<PComplex> ref(PComplex::new_());
        ref->getFrom(reader);
        const double* v = ref->pcomplexValue();
        // Without a pair of numbers the present reference stays as it is.
        if (v) polarRefValueCorner(v[0], v[1], refCorner_);
    } else if (textIs(keyword, "range")) {
        // Stored as written; the mapping and its checks come after.
        range_.min = reader->nextReal();
        // The values are taken in separate statements because each read moves the stream on; the
        // order is that of saveToLevel: minimum, maximum, log cycles, mapping.
        range_.max = reader->nextReal();
        range_.logCycles = reader->nextReal();
        range_.savedMin = std::numeric_limits<double>::max();
        // Any word other than "log" gives a linear axis. The mapping is set before remapAxis works
        // on the range.
        setMap(range_, textIs(reader->optionalArg(), "log") ? logMap : linearMap);
        remapAxis(range_);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
