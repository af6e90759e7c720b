#pragma once

// LibCont: values of the Library type, whose content is a reference to a loaded
// library of user functions, so that a library travels on data lines like any value.
// The library belongs to the libraries layer above: the value holds it only as an
// object it names (its name), never frees it, and its copies refer to the same one.
// Libraries are neither ordered, compared nor computed with (440).

#include <cstdint>

#include "values/container.h"

namespace qel {

class LibCont : public Container {
    QEL_CLASS(LibCont, Container)
public:
    static std::int16_t evaltypeClass() { return EVAL_LIBRARY; }
    std::int16_t evaltype() const override { return EVAL_LIBRARY; }
    bool isLibCont() const override { return true; }
    const char* defaultFormatStr() const override { return "%s"; }
    int maxStrWidth() const override;
    Object* initialize() override;
    // Kind Library ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // The library referred to; 999 for an array.
    Object* library() const;
    // Refers to the library; the one referred to before is not freed.
    LibCont* library(Object* lib);

    // The library's name; 999 when there is none.
    const char* convertToStr(const void* value) const override;
    int formattedWidthUsing(Formatter* format) const override;
    // 430 for an index other than 0.
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    Container* reset() override { return this; }

    bool isZero() override;
    bool isNonZero();
    bool isEqualTo(Container* other) override;
    bool almostEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    Container* executeWithResult(ExprOp op, Container* right, Container* result) override;
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
};

}  // namespace qel
