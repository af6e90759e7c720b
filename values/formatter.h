#pragma once

// The display settings of numbers and time stamps that every value field, number
// display and graph scale keeps and hands to the value classes when they format.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class Stream;

class Formatter : public DepObject {
    QEL_CLASS(Formatter, DepObject)
public:
    // Real notations.
    static constexpr std::int16_t fixed = 1;
    static constexpr std::int16_t scientific = 2;
    static constexpr std::int16_t engineering = 3;
    static constexpr std::int16_t standard = 4;
    static constexpr std::int16_t reference = 5;
    static constexpr std::int16_t timeStamp = 6;
    // Time-stamp layouts.
    static constexpr std::int16_t dateTime = 0;
    static constexpr std::int16_t timeDate = 1;
    static constexpr std::int16_t dateOnly = 2;
    static constexpr std::int16_t timeOnly = 3;
    static constexpr std::int16_t deltaTime = 4;
    // Time formats and hour clocks.
    static constexpr std::int16_t hms = 13;
    static constexpr std::int16_t hm = 14;
    static constexpr std::int16_t dhms = 19;
    static constexpr std::int16_t h12 = 1;
    static constexpr std::int16_t h24 = 2;

    Object* initialize() override;

    // Setters store the value as given.
    std::int16_t realNotation() const { return realNotation_; }
    Formatter* realNotation(std::int16_t n);
    std::int16_t realSigDigits() const { return realSigDigits_; }
    Formatter* realSigDigits(std::int16_t n);
    std::int16_t realRadixSpec() const { return realRadixSpec_; }
    Formatter* realRadixSpec(std::int16_t n);
    std::int16_t realRefExpon() const { return realRefExpon_; }
    Formatter* realRefExpon(std::int16_t n);
    std::int16_t tsFormat() const { return tsFormat_; }
    // The delta-time layout also switches to the 24-hour clock.
    Formatter* tsFormat(std::int16_t n);
    std::int16_t timeFormat() const { return timeFormat_; }
    Formatter* timeFormat(std::int16_t n);
    std::int16_t hourFormat() const { return hourFormat_; }
    Formatter* hourFormat(std::int16_t n);
    std::int16_t dateFormat() const { return dateFormat_; }
    Formatter* dateFormat(std::int16_t n);
    std::int16_t intBase() const { return intBase_; }
    Formatter* intBase(std::int16_t n);

    Formatter* enableFullPrecision();

    // Names of the codes; an unknown code or name raises 999 "Unknown notation" and
    // leaves the setting as it was. Names compare case-sensitively.
    const char* realNotationStr() const;
    Formatter* realNotationStr(const char* name);
    const char* tsFormatStr() const;
    Formatter* tsFormatStr(const char* name);
    const char* timeFormatStr() const;
    Formatter* timeFormatStr(const char* name);
    const char* hourFormatStr() const;
    Formatter* hourFormatStr(const char* name);
    const char* dateFormatStr() const;
    Formatter* dateFormatStr(const char* name);
    const char* intBaseStr() const;
    Formatter* intBaseStr(const char* name);

    void saveToLevel(Stream* writer, int level) override;
    using super::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    std::int16_t realNotation_ = 0;
    std::int16_t realSigDigits_ = 0;
    std::int16_t realRadixSpec_ = 0;
    std::int16_t realRefExpon_ = 0;
    std::int16_t tsFormat_ = 0;
    std::int16_t timeFormat_ = 0;
    std::int16_t hourFormat_ = 0;
    std::int16_t dateFormat_ = 0;
    std::int16_t intBase_ = 0;
};

}  // namespace qel
