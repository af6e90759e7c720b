#pragma once

// Complex: values of rectangular complex numbers (re, im), scalars and arrays. Text shows "(re, im)".

#include <cstdint>
#include <string>

#include "values/cpxmmath.h"

namespace qel {

class Formatter;

class Complex : public CpxMMath {
    QEL_CLASS(Complex, CpxMMath)
public:
    static std::int16_t evaltypeClass() { return EVAL_COMPLEX; }
    static std::string formatComplexUsingWidth(const double* pair, Formatter* format, int width);
    static int formattedWidthUsingClass(Formatter* format);
    // The pair read from text.
    static void deformatComplex(const char* text, double* pair);

    std::int16_t evaltype() const override { return EVAL_COMPLEX; }
    bool isComplex() const override { return true; }
    bool isNumeric() const override { return true; }
    bool isPolar() const { return false; }
    std::int16_t numExplicitFields() const override { return 2; }
    // 434 for any count but 2.
    Container* numExplicitFields(std::int16_t n) override;
    const char* defaultFormatStr() const override { return "%.16G"; }
    int maxStrWidth() const override { return 51; }
    Object* initialize() override;
    Container* checkQD() override;

    // The one element (410 otherwise); the setter refuses alternates (999) and arrays (410).
    const void* zeroScalarValue() const;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    const double* complexValue() override;
    Complex* complexValue(double first, double second);

    // Every element from numRandomUnit draws in element order: each part within [low, high).
    Complex* randomizeHighValue(double low, double high);
    // By field 0 or 1 (else 401); descending when the low 16 bits of direction are set.
    Complex* sortField(int direction, int field);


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
    Complex* updateFromCString(Container* source);
    Complex* updateFromShortInt(Container* source);
    Complex* updateFromLongInt(Container* source);
    Complex* updateFromReal(Container* source);
    Complex* updateFromComplex(Container* source);
    Complex* updateFromPComplex(Container* source);
    Complex* updateFromSpectrum(Container* source);
    Container* updateAlternate(Container* alternate) override;

private:
    double* elements() { return static_cast<double*>(writableBits()); }
};

}  // namespace qel
