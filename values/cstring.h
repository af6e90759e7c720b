#pragma once

// CString: values of texts, scalars and arrays. Each element is a pointer to a
// NUL-terminated UTF-8 text that the value owns; a nil element reads everywhere as
// the empty text (length 0, equal to "", false). Every store copies the text.
// Mutators refuse an alternate with 999 "invalid operation -- container is locked".

#include <cstdint>

#include "values/container.h"

namespace qel {

class Formatter;

class CString : public Container {
    QEL_CLASS(CString, Container)
public:
    // Class side.
    static std::int16_t evaltypeClass() { return EVAL_TEXT; }
    static int formattedWidthUsingClass(Formatter*) { return 10; }
    // A scalar whose text is n + 1 zero bytes: empty, with room for n characters.
    static CString* newOfLength(std::int32_t n);
    // The text quoted for block text, and back (625 for an unknown escape). Both answer
    // one shared buffer, valid until the next call of either.
    static const char* convertToQStr(const char* text);
    static const char* revertFromQStr(const char* text);

    std::int16_t evaltype() const override { return EVAL_TEXT; }
    bool isCString() const override { return true; }
    int isIndirect() const { return 1; }
    const char* defaultFormatStr() const override { return "%s"; }
    Object* initialize() override;
    // Kind Text, or an array of Text ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // Element access. str answers the one element's own text (410 otherwise).
    const void* zeroScalarValue() const;
    using Container::str;
    const char* str() const override;
    const char* strValue() const { return str(); }
    CString* strValue(const char* text);
    CString* strValueAt(const char* text, const std::int32_t* indices);
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    // The text of element i, "" for nil; no bounds check beyond the container's.
    const char* textAt(std::int32_t i) const;
    // The text of element i as held: nil stays nil.
    const char* heldTextAt(std::int32_t i) const;
    // Element i becomes a copy of the text (nil stays nil); the lock is the caller's.
    void storeTextAt(const char* text, std::int32_t i);
    CString* appendStr(const char* text);
    CString* insertStrAt(const char* text, std::int32_t index);
    CString* removeStrAt(std::int32_t index);
    CString* append(const char* text);
    CString* appendAt(const char* text, std::int32_t i);
    CString* minStrLength(std::int32_t n);
    Container* reset() override;
    CString* nullPointers();
    CString* removeNullEntries();
    CString* removeEmptyEntries();
    Object* owningNPort() const { return owningNPort_; }
    CString* owningNPort(Object* owner);

    // Widths and text forms.
    int maxWidth() const;
    int maxStrWidth() const override;
    int formattedWidthUsing(Formatter* format) const override;
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    void* revertFromStr(const char* text) override;

    // Type-ahead: the first element from start on, then from 0, whose first n bytes are
    // the prefix's ignoring ASCII case; -1 when none.
    std::int32_t indexOfStrStartingWith(const char* prefix, std::int32_t start, int n) const;
    Container* sort(int descending) override;
    // Every byte of every non-empty element becomes a random printable character.
    CString* randomizeHighValue(double low, double high);

    // Conversions.
    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    Container* updateAlternate(Container* alternate) override;
    // Refill from another value's element texts, then notify the dependents.
    CString* updateFromShortInt(Container* source);
    CString* updateFromLongInt(Container* source);
    CString* updateFromReal(Container* source);
    CString* updateFromComplex(Container* source);
    CString* updateFromPComplex(Container* source);
    CString* updateFromCoord(Container* source);
    CString* updateFromEnum(Container* source);
    CString* updateFromWaveform(Container* source);
    CString* updateFromSpectrum(Container* source);
    Container* initWith(Container* source) override;
    CString* initWithScalarValue(const void* value);

    // Comparison: byte order, nil as the empty text.
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
    bool isEqualTo(Container* other) override;
    bool almostEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    // Truth: an element holding at least one byte. Both answer YES for no elements.
    bool isZero() override;
    bool isNonZero();
    bool isTrueAt(std::int32_t i) const;

    // Operators (cstringops.cpp): join, repeat, logic and concatenation.
    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;
    Container* addResult(Container* operand, Container* result);
    Container* multiplyByResult(Container* operand, Container* result);
    Container* logicalAndResult(Container* operand, Container* result);
    Container* logicalOrResult(Container* operand, Container* result);
    Container* logicalXorResult(Container* operand, Container* result);
    Container* logicalAndStrResult(const char* text, Container* result);
    Container* logicalOrStrResult(const char* text, Container* result);
    Container* logicalXorStrResult(const char* text, Container* result);
    Container* logicalNotInto(Container* result);
    ContMath* concatResult(Container* operand, Container* result) override;

    // The built-in text functions (cstringfuncs.cpp); other codes go to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    // 999 "invalid operation -- container is locked" on an alternate.
    void refuseLocked() const;
    Object* owningNPort_ = nullptr;  // not owned
};

}  // namespace qel
