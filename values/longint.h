#pragma once

// LongInt: values of Int32 integers, scalars and arrays. Its class side holds the
// integer texts that both integer classes use: reading a number as Int32 and
// formatting an integer in the four bases of a Formatter.

#include <cstdint>

#include "values/intvalue.h"
#include "values/longintstats.h"

namespace qel {

class Formatter;

class LongInt : public LongIntStats {
    QEL_CLASS(LongInt, LongIntStats)
public:
    // Class side.
    static std::int16_t evaltypeClass() { return EVAL_INT32; }
    static int formattedWidthUsingClass(Formatter* format);
    // A number with bases, prefixes and scale letters, rounded half away from zero;
    // 403 "Int32" out of range.
    static std::int32_t deformatLongInt(const char* text);
    static std::int32_t deformatBinary(const char* text);
    static std::int32_t deformatOctal(const char* text);
    static std::int32_t deformatHex(const char* text);
    // The text in the formatter's integer base, "***" when wider than width; it lies in
    // a static buffer, valid until the next call.
    static const char* formatIntUsingWidth(std::int32_t value, Formatter* format, int width);

    std::int16_t evaltype() const override { return EVAL_INT32; }
    bool isLongInt() const override { return true; }
    bool isNumeric() const override { return true; }
    const char* defaultFormatStr() const override { return "%ld"; }
    int maxStrWidth() const override { return 13; }
    Object* initialize() override;
    // Kind Int32, or an array of Int32 ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // Single values: 410 unless there is exactly one element. The setters refuse
    // alternates (999) and arrays (410); shortValue: stores the sign-extended 16 bits,
    // realValue: the rounded value (403 out of range).
    const void* zeroScalarValue() const;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    std::int16_t shortValue() override;
    std::int32_t longValue() override;
    double realValue() override;
    LongInt* shortValue(std::int16_t v);
    LongInt* longValue(std::int32_t v);
    LongInt* realValue(double v);
    std::int32_t longValueAt(const std::int32_t* indices) const;
    LongInt* longValueAt(std::int32_t v, const std::int32_t* indices);

    // Each element becomes trunc(low + (high - low) * u) of the rounded limits.
    LongInt* randomizeHighValue(double low, double high);
    Container* sort(int descending) override;

    int formattedWidthUsing(Formatter* format) const override;
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    // deformatLongInt: of the text, kept in a static scalar whose address is answered.
    void* revertFromStr(const char* text) override;

    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    // Refill the elements from another value, then notify the dependents.
    LongInt* updateFromCString(Container* source);
    LongInt* updateFromShortInt(Container* source);
    LongInt* updateFromLongInt(Container* source);
    LongInt* updateFromReal(Container* source);
    LongInt* updateFromWaveform(Container* source);
    Container* updateAlternate(Container* alternate) override;

private:
    IntValue<std::int32_t> value() const { return IntValue<std::int32_t>(const_cast<LongInt*>(this)); }
};

}  // namespace qel
