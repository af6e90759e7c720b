#pragma once

// PComplex: values of polar complex numbers (magnitude, phase in radians; normalised: magnitude at least 0,
// phase within [-pi, pi]), scalars and arrays. Text shows "(mag, @phase)" with the phase
// in the angle unit of the running context (the run session's angleUnit).

#include <cstdint>
#include <string>

#include "values/pcxmmath.h"

namespace qel {

class Formatter;

class PComplex : public PcxMMath {
    QEL_CLASS(PComplex, PcxMMath)
public:
    static std::int16_t evaltypeClass() { return EVAL_PCOMPLEX; }
    static std::string formatPComplexUsingWidth(const double* pair, Formatter* format, int width);
    static int formattedWidthUsingClass(Formatter* format);
    // The pair read from text, its phase still in the text's unit.
    static void deformatPComplex(const char* text, double* pair);

    std::int16_t evaltype() const override { return EVAL_PCOMPLEX; }
    bool isPComplex() const override { return true; }
    bool isNumeric() const override { return true; }
    bool isPolar() const { return true; }
    std::int16_t numExplicitFields() const override { return 2; }
    // 434 for any count but 2.
    Container* numExplicitFields(std::int16_t n) override;
    const char* defaultFormatStr() const override { return "%.16G"; }
    int maxStrWidth() const override { return 52; }
    Object* initialize() override;
    Container* checkQD() override;

    // The one element (410 otherwise); the setter refuses alternates (999) and arrays (410).
    const void* zeroScalarValue() const;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    const double* pcomplexValue() override;
    PComplex* pcomplexValue(double first, double second);

    // Every element from numRandomUnit draws in element order: the magnitude within
    // [low, high), the phase within [0, 2 pi).
    PComplex* randomizeHighValue(double low, double high);
    // By field 0 or 1 (else 401); descending when the low 16 bits of direction are set.
    PComplex* sortField(int direction, int field);
    PComplex* normalizePcx();

    int formattedWidthUsing(Formatter* format) const override;
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    const char* convertToStrUsingParenthesised(const void* value, const char* format, int length, bool parens) const;
    void* revertFromStr(const char* text) override;
    using super::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    PComplex* updateFromCString(Container* source);
    PComplex* updateFromShortInt(Container* source);
    PComplex* updateFromLongInt(Container* source);
    PComplex* updateFromReal(Container* source);
    PComplex* updateFromComplex(Container* source);
    PComplex* updateFromPComplex(Container* source);
    PComplex* updateFromSpectrum(Container* source);
    Container* updateAlternate(Container* alternate) override;

private:
    double* elements() { return static_cast<double*>(writableBits()); }
};

}  // namespace qel
