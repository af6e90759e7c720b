/*
 * Holds the display settings for numbers and times as short codes and moves them to and from saved
 * text. Each named setting has a table of code and name pairs; the Str getters and setters
 * translate through nameIn and codeIn, and the Str setters then store through the numeric ones.
 * saveToLevel writes names rather than codes and getFrom reads the same keywords back, so the
 * tables and these two methods must change together.
 */
#include "values/formatter.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"

namespace qel {

using Getter = std::int16_t (Formatter::*)() const;
using Setter = Formatter* (Formatter::*)(std::int16_t);
using NameGetter = const char* (Formatter::*)() const;
using NameSetter = Formatter* (Formatter::*)(const char*);

// Getter and setter share a name, so each such entry needs a cast to pick the overload;
// enableFullPrecision has a single form and needs none. The selector with the colon is the one
// that takes an argument.
QEL_DEFINE_CLASS(Formatter, "sssssssss",
                 QEL_METHOD("realNotation", static_cast<Getter>(&Formatter::realNotation)),
                 QEL_METHOD("realNotation:", static_cast<Setter>(&Formatter::realNotation)),
                 QEL_METHOD("realSigDigits", static_cast<Getter>(&Formatter::realSigDigits)),
                 QEL_METHOD("realSigDigits:", static_cast<Setter>(&Formatter::realSigDigits)),
                 QEL_METHOD("realRadixSpec", static_cast<Getter>(&Formatter::realRadixSpec)),
                 QEL_METHOD("realRadixSpec:", static_cast<Setter>(&Formatter::realRadixSpec)),
                 QEL_METHOD("realRefExpon", static_cast<Getter>(&Formatter::realRefExpon)),
                 QEL_METHOD("realRefExpon:", static_cast<Setter>(&Formatter::realRefExpon)),
                 QEL_METHOD("tsFormat", static_cast<Getter>(&Formatter::tsFormat)),
                 QEL_METHOD("tsFormat:", static_cast<Setter>(&Formatter::tsFormat)),
                 QEL_METHOD("timeFormat", static_cast<Getter>(&Formatter::timeFormat)),
                 QEL_METHOD("timeFormat:", static_cast<Setter>(&Formatter::timeFormat)),
                 QEL_METHOD("hourFormat", static_cast<Getter>(&Formatter::hourFormat)),
                 QEL_METHOD("hourFormat:", static_cast<Setter>(&Formatter::hourFormat)),
                 QEL_METHOD("dateFormat", static_cast<Getter>(&Formatter::dateFormat)),
                 QEL_METHOD("dateFormat:", static_cast<Setter>(&Formatter::dateFormat)),
                 QEL_METHOD("intBase", static_cast<Getter>(&Formatter::intBase)),
                 QEL_METHOD("intBase:", static_cast<Setter>(&Formatter::intBase)),
                 QEL_METHOD("enableFullPrecision", &Formatter::enableFullPrecision),
                 QEL_METHOD("realNotationStr", static_cast<NameGetter>(&Formatter::realNotationStr)),
                 QEL_METHOD("realNotationStr:", static_cast<NameSetter>(&Formatter::realNotationStr)),
                 QEL_METHOD("tsFormatStr", static_cast<NameGetter>(&Formatter::tsFormatStr)),
                 QEL_METHOD("tsFormatStr:", static_cast<NameSetter>(&Formatter::tsFormatStr)),
                 QEL_METHOD("timeFormatStr", static_cast<NameGetter>(&Formatter::timeFormatStr)),
                 QEL_METHOD("timeFormatStr:", static_cast<NameSetter>(&Formatter::timeFormatStr)),
                 QEL_METHOD("hourFormatStr", static_cast<NameGetter>(&Formatter::hourFormatStr)),
                 QEL_METHOD("hourFormatStr:", static_cast<NameSetter>(&Formatter::hourFormatStr)),
                 QEL_METHOD("dateFormatStr", static_cast<NameGetter>(&Formatter::dateFormatStr)),
                 QEL_METHOD("dateFormatStr:", static_cast<NameSetter>(&Formatter::dateFormatStr)),
                 QEL_METHOD("intBaseStr", static_cast<NameGetter>(&Formatter::intBaseStr)),
                 QEL_METHOD("intBaseStr:", static_cast<NameSetter>(&Formatter::intBaseStr)));

namespace {

struct Named {
    std::int16_t code;
    const char* name;
};

// These names are also the saved form, so renaming one makes text saved under the old name raise
// when it is read.
constexpr Named notations[] = {{Formatter::fixed, "fixed"},           {Formatter::scientific, "scientific"},
                               {Formatter::engineering, "engineering"}, {Formatter::standard, "standard"},
                               {Formatter::reference, "reference"},     {Formatter::timeStamp, "timeStamp"}};
constexpr Named layouts[] = {{Formatter::dateTime, "dateTime"},
                             {Formatter::timeDate, "timeDate"},
                             {Formatter::dateOnly, "date"},
                             {Formatter::timeOnly, "time"},
                             {Formatter::deltaTime, "deltaTime"}};
constexpr Named timeFormats[] = {{Formatter::hms, "HMS"}, {Formatter::hm, "HM"}, {Formatter::dhms, "DHMS"}};
constexpr Named hourFormats[] = {{Formatter::h12, "H12"}, {Formatter::h24, "H24"}};
// Numbered from 1, unlike the bases below, so code 0 has no name and dateFormatStr raises for it.
constexpr Named dateFormats[] = {{1, "WDMY"}, {2, "WMDY"}, {3, "DMY"}, {4, "MDY"}};
constexpr Named bases[] = {{0, "decimal"}, {1, "binary"}, {2, "octal"}, {3, "hexadecimal"}};

// Both raise in the formatter's name.
const char* nameIn(const Formatter* f, std::span<const Named> table, std::int16_t code) {
    // The numeric setters store whatever they get, so a code without an entry first shows up here,
    // when its name is asked for or the formatter is saved.
    for (const Named& n : table)
        if (n.code == code) return n.name;
    raiseNamed(f, NamedError::unknownNotation);
}

std::int16_t codeIn(const Formatter* f, std::span<const Named> table, const char* name) {
    // Matching is exact, case included: "HM" finds hm but "hm" raises. A null name raises too,
    // without reaching strcmp.
    for (const Named& n : table)
        if (name && std::strcmp(n.name, name) == 0) return n.code;
    raiseNamed(f, NamedError::unknownNotation);
}

}  // namespace

// By name, the starting state is standard notation, dateTime layout, HMS with H24, WDMY dates
// (code 1) and decimal integers (code 0).
Object* Formatter::initialize() {
    super::initialize();
    realNotation_ = standard;
    realSigDigits_ = 4;
    realRadixSpec_ = 4;
    realRefExpon_ = 0;
    tsFormat_ = dateTime;
    timeFormat_ = hms;
    hourFormat_ = h24;
    dateFormat_ = 1;
    intBase_ = 0;
    return this;
}

// Stores the code unchecked and returns this so calls can be chained; the other numeric setters do
// the same, with one extra step in tsFormat.
Formatter* Formatter::realNotation(std::int16_t n) {
    realNotation_ = n;
    return this;
}

Formatter* Formatter::realSigDigits(std::int16_t n) {
    realSigDigits_ = n;
    return this;
}

Formatter* Formatter::realRadixSpec(std::int16_t n) {
    realRadixSpec_ = n;
    return this;
}

Formatter* Formatter::realRefExpon(std::int16_t n) {
    realRefExpon_ = n;
    return this;
}

Formatter* Formatter::tsFormat(std::int16_t n) {
    tsFormat_ = n;
    // deltaTime forces H24. Order matters: an hourFormat call made afterwards still wins, and
    // going back to another layout leaves H24 in place rather than restoring H12.
    if (n == deltaTime) hourFormat_ = h24;
    return this;
}

Formatter* Formatter::timeFormat(std::int16_t n) {
    timeFormat_ = n;
    return this;
}

Formatter* Formatter::hourFormat(std::int16_t n) {
    hourFormat_ = n;
    return this;
}

Formatter* Formatter::dateFormat(std::int16_t n) {
    dateFormat_ = n;
    return this;
}

Formatter* Formatter::intBase(std::int16_t n) {
    intBase_ = n;
    return this;
}

// Sets both to 16, from an initial 4, and leaves the notation alone; 16 lies inside the limits
// getFrom applies, so reading it back does not change it.
Formatter* Formatter::enableFullPrecision() {
    realSigDigits_ = 16;
    realRadixSpec_ = 16;
    return this;
}

const char* Formatter::realNotationStr() const { return nameIn(this, notations, realNotation_); }

// codeIn runs before the setter, so an unknown name raises with the old setting still in place.
Formatter* Formatter::realNotationStr(const char* name) { return realNotation(codeIn(this, notations, name)); }

const char* Formatter::tsFormatStr() const { return nameIn(this, layouts, tsFormat_); }

// Going through tsFormat matters: the name "deltaTime" switches to H24 just as the code does.
Formatter* Formatter::tsFormatStr(const char* name) { return tsFormat(codeIn(this, layouts, name)); }

const char* Formatter::timeFormatStr() const { return nameIn(this, timeFormats, timeFormat_); }

Formatter* Formatter::timeFormatStr(const char* name) { return timeFormat(codeIn(this, timeFormats, name)); }

const char* Formatter::hourFormatStr() const { return nameIn(this, hourFormats, hourFormat_); }

Formatter* Formatter::hourFormatStr(const char* name) { return hourFormat(codeIn(this, hourFormats, name)); }

const char* Formatter::dateFormatStr() const { return nameIn(this, dateFormats, dateFormat_); }

Formatter* Formatter::dateFormatStr(const char* name) { return dateFormat(codeIn(this, dateFormats, name)); }

const char* Formatter::intBaseStr() const { return nameIn(this, bases, intBase_); }

Formatter* Formatter::intBaseStr(const char* name) { return intBase(codeIn(this, bases, name)); }

void Formatter::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutNameValue(at, "realFormat", realNotationStr());
    writer->atPutName(at, "realSigDigits")->putShort(realSigDigits_)->closeBlock();
    writer->atPutName(at, "realRadixSpec")->putShort(realRadixSpec_)->closeBlock();
    // Written only under reference notation; an exponent set under another notation is not saved,
    // and getFrom then leaves realRefExpon_ alone.
    if (realNotation_ == reference) writer->atPutName(at, "realRefExpon")->putShort(realRefExpon_)->closeBlock();
    if (realNotation_ == timeStamp) {
        writer->atPutNameValue(at, "timeStamp", tsFormatStr());
        // Must follow the timeStamp entry: reading deltaTime there sets H24, and the hour name in
        // this block then puts back a saved H12. Both names share one block, time format first,
        // the order getFrom reads them in.
        writer->atPutName(at, "timeFormat")->putValue(timeFormatStr())->putValue(hourFormatStr())->closeBlock();
        writer->atPutNameValue(at, "dateFormat", dateFormatStr());
    }
    writer->atPutNameValue(at, "integerBase", intBaseStr());
}

void Formatter::getFrom(const char* keyword, Stream* reader) {
    const auto is = [keyword](const char* key) { return std::strcmp(keyword, key) == 0; };
    if (is("realFormat")) {
        realNotationStr(reader->nextArg());
    } else if (is("realSigDigits")) {
        // Out-of-range input is pulled in rather than refused: 40 becomes 18 and -3 becomes 0. The
        // limits apply only when reading; the realSigDigits setter has none.
        realSigDigits_ = std::clamp<std::int16_t>(reader->nextInt16(), 0, 18);
    } else if (is("realRadixSpec")) {
        realRadixSpec_ = std::clamp<std::int16_t>(reader->nextInt16(), 0, 310);
    } else if (is("realRefExpon")) {
        realRefExpon_ = reader->nextInt16();
    } else if (is("timeStamp")) {
        tsFormatStr(reader->nextArg());
    } else if (is("timeFormat")) {
        timeFormatStr(reader->nextArg());
        // The hour name may be absent; hourFormat_ then keeps what it had, for example H24 after a
        // deltaTime entry.
        if (const char* clock = reader->optionalArg()) hourFormatStr(clock);
    } else if (is("dateFormat")) {
        dateFormatStr(reader->nextArg());
    } else if (is("integerBase")) {
        intBaseStr(reader->nextArg());
    } else {
        // Keywords not matched above go to the base class, whose saveToLevel ran first when the
        // text was written.
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
