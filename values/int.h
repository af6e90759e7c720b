#pragma once

// Int: values of Int16 integers, scalars and arrays.

#include <cstdint>

#include "values/intstats.h"
#include "values/intvalue.h"

namespace qel {

class Formatter;
class Stream;

class Int : public IntStats {
    QEL_CLASS(Int, IntStats)
public:
    static std::int16_t evaltypeClass() { return EVAL_INT16; }

    std::int16_t evaltype() const override { return EVAL_INT16; }
    bool isShortInt() const override { return true; }
    bool isNumeric() const override { return true; }
    const char* defaultFormatStr() const override { return "%hd"; }
    int maxStrWidth() const override { return 6; }
    Object* initialize() override;
    // Kind Int16, or an array of Int16 ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // Single values: 410 unless there is exactly one element. The setters refuse
    // alternates (999) and arrays (410); longValue: and realValue: raise 403 "Int16"
    // outside -32768 ... 32767, realValue: after rounding half away from zero.
    const void* zeroScalarValue() const;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    std::int16_t shortValue() override;
    std::int32_t longValue() override;
    double realValue() override;
    Int* shortValue(std::int16_t v);
    Int* longValue(std::int32_t v);
    Int* realValue(double v);
    std::int16_t shortValueAt(const std::int32_t* indices) const;

    // Each element becomes trunc(low + (high - low) * u) of the rounded limits.
    Int* randomizeHighValue(double low, double high);
    Container* sort(int descending) override;

    int formattedWidthUsing(Formatter* format) const override;
    // The element widened to Int32, in the formatter's integer base.
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    // Read as Int32, then 403 "Int16" out of range; kept in a static scalar whose
    // address is answered.
    void* revertFromStr(const char* text) override;
    void* nextValueFrom(Stream* reader);

    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    // Refill the elements from another value, then notify the dependents.
    Int* updateFromCString(Container* source);
    Int* updateFromShortInt(Container* source);
    Int* updateFromLongInt(Container* source);
    Int* updateFromReal(Container* source);
    Int* updateFromWaveform(Container* source);
    Container* updateAlternate(Container* alternate) override;

private:
    IntValue<std::int16_t> value() const { return IntValue<std::int16_t>(const_cast<Int*>(this)); }
};

}  // namespace qel
