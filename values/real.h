#pragma once

// Real: values of 64-bit floating-point numbers, scalars and arrays. Its class side
// holds the program's formatting of a double under a Formatter and the readers of
// numbers typed as text.

#include <cstdint>

#include "values/realstats.h"

namespace qel {

class Formatter;

class Real : public RealStats {
    QEL_CLASS(Real, RealStats)
public:
    // Class side.
    static std::int16_t evaltypeClass() { return EVAL_REAL; }
    // Texts lie in static buffers, valid until the next call.
    static const char* formatRealUsingWidth(double x, Formatter* format, int width);
    static int formattedWidthUsingClass(Formatter* format);
    static double deformatNumberWith(const char* text, int* count);
    static double deformatReal(const char* text);
    // x in the class's own format (printf's %.16G, exponents widened to three digits)
    // into out, which has room for defaultTextRoom bytes; answers the length.
    static constexpr int defaultTextRoom = 40;
    static int defaultText(double x, char* out);

    std::int16_t evaltype() const override { return EVAL_REAL; }
    bool isReal() const override { return true; }
    bool isNumeric() const override { return true; }
    const char* defaultFormatStr() const override { return "%.16G"; }
    int maxStrWidth() const override { return 24; }
    Object* initialize() override;
    // Kind double, or an array or waveform of doubles ("bad type/qdp combo"), then the
    // container check.
    Container* checkQD() override;

    // Single values: 410 unless there is exactly one element; the integers round half
    // away from zero and raise 403 out of range. The setters refuse alternates (999)
    // and arrays (410).
    const void* zeroScalarValue() const;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    double realValue() override;
    std::int16_t shortValue() override;
    std::int32_t longValue() override;
    Real* realValue(double v) {
        if (!storeInPlace(v)) storeChecked(v);
        return this;
    }
    // The common store, into a double scalar that is no alternate, without the general
    // checks; false, having changed nothing, for any other.
    bool storeInPlace(double v) {
        const QDC* q = qdp();
        if (!q || !q->vs || q->vs->kind != QEL_DOUBLE || isAlternate()) return false;
        noteChange();
        *static_cast<double*>(q->data) = v;
        return true;
    }
    Real* longValue(std::int32_t v);
    Real* shortValue(std::int16_t v);
    // Reading takes indices; storing takes the double first.
    double realValueAt(std::int32_t i);
    double realValueAt(std::int32_t i, std::int32_t j);
    Real* realValueAt(double v, std::int32_t i);
    Real* realValueAt(double v, std::int32_t i, std::int32_t j);
    Real* appendRealValue(double v);

    Container* sort(int descending) override;
    // Angle units: 1 radians, 2 degrees, 3 gradians.
    Real* convertToUnits(int unit);
    Real* revertFromUnits(int unit);
    // The value of a mapped vector at the abscissa, interpolated between elements.
    double evalRealAt(const double* x);

    int formattedWidthUsing(Formatter* format) const override;
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    void* revertFromStr(const char* text) override;
    using super::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    // Refill the elements from another value, then notify the dependents.
    Real* updateFromCString(Container* source);
    Real* updateFromShortInt(Container* source);
    Real* updateFromLongInt(Container* source);
    Real* updateFromReal(Container* source);
    Real* updateFromWaveform(Container* source);
    Container* updateAlternate(Container* alternate) override;

private:
    // The one element; 410 otherwise.
    double single() const;
    void refuseStore() const;
    void storeChecked(double v);
};

// A new scalar Real holding v.
inline Container* newReal(double v) { return Real::new_()->realValue(v); }

}  // namespace qel
