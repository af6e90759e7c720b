#pragma once

// Enum: values chosen from a list of named choices. The pairs (an owned text and a
// 32-bit ordinal, in list order) live in the value's descriptor; each element is a
// signed 16-bit index into them, its current choice. Where an operation has no Enum
// meaning the value answers as its Text alternate (each element's pair text).
//
// An element whose index lies outside the pairs (left by deleting pairs) reads as
// ordinal 0 and the empty text.

#include <cstdint>

#include "values/container.h"

namespace qel {

class Enum : public Container {
    QEL_CLASS(Enum, Container)
public:
    // Class side.
    static std::int16_t evaltypeClass() { return EVAL_ENUM; }

    std::int16_t evaltype() const override { return EVAL_ENUM; }
    bool isEnum() const override { return true; }
    const char* defaultFormatStr() const override { return "%s"; }
    Object* initialize() override;
    // Kind Enum, or an array of Enum ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // Pairs. Indices outside 0 to count - 1 raise 401 with that range.
    std::int16_t numEnumPairs() const;
    Enum* addEnumStrValue(const char* text, std::int32_t ordinal);
    Enum* addEnumStr(const char* text);
    const char* enumStrAt(std::int32_t i) const;
    std::int32_t enumOrdinalAt(std::int32_t i) const;
    // The text of pair i (not of element i); "" when there are no pairs.
    using Container::strAt;
    const char* strAt(std::int32_t i) const;
    Enum* replaceEnumStrAt(const char* text, std::int32_t i);
    Enum* replaceEnumOrdinalAt(std::int32_t ordinal, std::int32_t i);
    // First match, -1 when none; texts match exactly.
    std::int32_t offsetOfEnumStr(const char* text) const;
    std::int32_t offsetOfEnumOrdinal(std::int32_t ordinal) const;
    std::int32_t offsetOfEnum(std::int32_t ordinal) const { return offsetOfEnumOrdinal(ordinal); }
    bool containsEnumOrdinal(std::int32_t ordinal) const { return offsetOfEnumOrdinal(ordinal) >= 0; }
    bool containsEnum(std::int32_t ordinal) const { return containsEnumOrdinal(ordinal); }
    Enum* deleteEnumStr(const char* text);
    Enum* deleteEnumOrdinal(std::int32_t ordinal);
    Enum* deleteEnumPairAtPos(std::int32_t i);
    Enum* freeEnumPairs();
    // Copies of the other's pairs replace this value's (999 unless other is an Enum).
    Enum* useEnumPairsFrom(const Container* other);
    // Type-ahead over the pair texts, as for Text values.
    std::int32_t indexOfStrStartingWith(const char* prefix, std::int32_t start, int n) const;
    // Pairs move together; the elements keep their indices. Descending when non-zero.
    Enum* sortEnumByOrd(int descending);
    Enum* sortEnumByStr(int descending) { return sortEnumByStrCaseSensistive(descending, false); }
    Enum* sortEnumByStrCaseSensistive(int descending, bool caseSensitive);

    // Current choice: element 0's pair.
    std::int32_t enumValue() const;
    Enum* enumValue(std::int32_t ordinal);
    std::int32_t longValue() override { return enumValue(); }
    Enum* longValue(std::int32_t ordinal) { return enumValue(ordinal); }
    std::int16_t shortValue() override;
    using Container::str;
    const char* str() const override;
    const char* strValue() const { return str(); }
    Enum* strValue(const char* text);
    Enum* strOffset(const char* text, std::int16_t index);
    [[noreturn]] void cannotFind(const char* text) const;
    using Container::scalarValue;
    Container* scalarValue(const void* value) override;
    std::int16_t offsetOfEnum() const;
    std::int32_t ordinalValueAt(const std::int32_t* indices) const;

    // Text forms: each element shows its pair's text.
    int maxWidth() const;
    int maxStrWidth() const override { return maxWidth(); }
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    // A pointer to a static index of the pair with the text; cannotFind: when none.
    void* revertFromStr(const char* text) override;

    // Conversions.
    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    Container* updateAlternate(Container* alternate) override;
    bool isZero() override;
    bool isNonZero();
    // Shape first; from another Enum its pairs too, keeping the chosen ordinal.
    Container* conformTo(const Container* other) override;
    Enum* copyDataFromCString(Container* text);
    Container* initWith(Container* source) override;
    Enum* randomizeHighValue(double a, double b);
    // ordinal gives the elements' ordinals; other functions go to the Text alternate.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    VS* pairs() const;
    std::int16_t indexAt(std::int32_t i) const;
    // The pair text or ordinal an index selects; "" and 0 outside the pairs.
    const char* textOfIndex(std::int16_t index) const;
    std::int32_t ordinalOfIndex(std::int16_t index) const;
    void checkPair(std::int32_t i) const;
    void refuseLocked() const;
};

}  // namespace qel
