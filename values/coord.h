#pragma once

// Coord: tuples of 2 to 10 reals, alone or in a one-dimensional array. The leading
// fields are the independent values, the last the dependent one.

#include <cstdint>

#include "values/container.h"

namespace qel {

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
};

}  // namespace qel
