#pragma once

// Coord: tuples of 2 to 10 reals, alone or in a one-dimensional array. The leading
// fields are the independent values, the last the dependent one.

#include <cstdint>

#include "values/container.h"
#include "values/functable.h"

namespace qel {

class Formatter;

// A coordinate has 2 to this many fields.
inline constexpr int mostCoordFields = 10;

class Coord : public Container {
    QEL_CLASS(Coord, Container)
public:
    static std::int16_t evaltypeClass() { return EVAL_COORD; }

    std::int16_t evaltype() const override { return EVAL_COORD; }
    bool isCoord() const override { return true; }
    bool isNumeric() const override { return true; }
    const char* defaultFormatStr() const override { return "%.16G"; }
    int maxStrWidth() const override { return 25 * numExplicitFields() + 2; }
    // The scalar (0, 0).
    Object* initialize() override;
    Container* checkQD() override;

    std::int16_t numExplicitFields() const override;
    // 2 to 10 fields, else 401.
    Container* numExplicitFields(std::int16_t n) override;

    // The scalar's tuple and its last field; 410 for an array.
    const double* coordValue() override;
    double realValue() override;
    // Sets the scalar's tuple: 999 on an alternate, 410 for an array.
    Coord* coordValue(const double* tuple);
    Container* scalarValue(const void* value) override;
    // Refused (464): a tuple cannot fill an array of coordinates by itself.
    Container* initWithScalarValue(const void* value);
    // A new Coord of n fields, field i from value i converted to Real; the values are first
    // made conformal, and an array among them makes a one-dimensional Coord of its size.
    static Coord* buildCoordCount(Container** values, int n);

    // Conversions. A Coord alternate of an array takes the array's shape, one field per
    // mapped dimension holding its abscissae (0, 1, 2 ... without a mapping) and after
    // them the array's own fields.
    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    Container* updateAlternate(Container* alternate) override;
    Container* updateAltFrom(const Container* owner) override;
    Coord* updateFromShortInt(Container* source);
    Coord* updateFromLongInt(Container* source);
    Coord* updateFromReal(Container* source);
    Coord* updateFromComplex(Container* source);
    Coord* updateFromPComplex(Container* source);
    // Each text gives one tuple; every text must give as many numbers as the first (434).
    Coord* updateFromCString(Container* source);
    // A Coord of the same field count (435) is copied in, a scalar into every element;
    // any other value sets the last fields (a scalar everywhere, an array in order).
    Container* initWith(Container* source) override;
    Container* conformTo(const Container* other) override;
    // The other value as a Coord (464 when it has none) of the same field count, the
    // shape test at the level; level 3 also wants both scalars or both arrays whose
    // independent fields are almost equal.
    bool conformsToDegree(const Container* other, std::int16_t level) const override;

    // Comparisons and operators work on the last fields, the independent ones having to
    // match (416). A record operand goes field by field.
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool isEqualTo(Container* other) override;
    bool almostEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    // The last field of every element is zero (non-zero); a NaN counts as zero.
    bool isZero() override;
    bool isNonZero();
    Container* executeWithResult(ExprOp op, Container* right, Container* result) override;
    ContMath* concatResult(Container* other, Container* result) override;
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

    // The element whose last field is least (greatest), first on ties; 400 when empty.
    Container* minimum();
    Container* maximum();
    // Its first field as a Real; 413 for a value that is not a vector, 0 when empty.
    Container* minX();
    Container* maxX();
    // Every field but the last strictly increases from each element to the next.
    bool isMonotonic() const;
    // ... by the same non-zero step (relative tolerance 1e-7).
    bool isStrictMonotonic() const;
    // The last fields become low + r (high - low), r drawn in [0, 1) per element.
    Coord* randomizeHighValue(double low, double high);

    // "(x, y)" in the formatter's real notation (fixed, scientific, engineering, standard
    // with an SI prefix per field, reference, time stamp); "***" past the width. 999 for
    // fewer than 2 fields or an unknown notation. The text is overwritten by the next call.
    static const char* formatCoordNumDimsUsingWidth(const double* tuple, std::int16_t n, Formatter* format, int width);
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    int formattedWidthUsing(Formatter* format) const override;
    const char* convertToStr(const void* value) const override;
    // "(x, y)" dressed, "x, y" plain, each field through the format (a checked printf
    // format of one double), cut at length; a nil tuple gives "()".
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    // The receiver's field count of reals read from text (see deformatCoord).
    void* revertFromStr(const char* text) override;
    // All reals of a text: blanks, "(" and "," separate them, a letter right after a number
    // scales it (k 1e3, M 1e6, m 1e-3, u 1e-6 ...), ")" ends. At most 10; the count in count.
    static const double* deformatCoord(const char* text, std::int16_t* count);
    // A new Coord of n fields from n values made conformal (in place): value i gives field
    // i of every tuple; an array first value makes a one-dimensional array of tuples.
    static Coord* buildCoordCount(Container** values, std::int16_t n);

    // The last field interpolated at x from the two elements around it (2 fields), or
    // read where an element's first field is x (its other independent fields must match).
    double evalRealAt(const double* tuple);
    // Whole tuples move by one field: ascending when direction is 0.
    Coord* sortField(int direction, std::int16_t field);

    // Saved text: "numCoordDims" sets the field count.
    using Container::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    const double* tupleAt(std::int32_t i) const;
    void requireScalar() const;
    bool compareWith(ExprOp op, Container* other);
    // Puts the source's elements into the field after its implicit ones.
    Coord* fillFields(const Container* source, int fields);
    // A Real of the last fields, the receiver's shape.
    Container* lastFields() const;
    void putLastFields(const Container* reals);
    std::int32_t extremeAt(bool greatest) const;
};

}  // namespace qel
