#pragma once

// What the value classes Int and LongInt share over their element type T: single
// values, stores, refills from other values, element texts and conversion tests.
// Errors are raised in the receiver's name.

#include <cstdint>

namespace qel {

class ClassRecord;
class Container;

template <class T>
class IntValue {
public:
    explicit IntValue(Container* self) : self_(self) {}

    // The one element; 410 when there are more or fewer.
    T single() const;
    // Into the first element: a locked alternate raises 999, an array kind 410.
    void store(T v) const;
    T at(const std::int32_t* indices) const;

    // Refill as many elements as both values have, then tell the dependents. Values
    // outside the element range raise 403; the elements before stay replaced.
    void refillFromShorts(Container* source) const;
    void refillFromLongs(Container* source) const;
    void refillFromReals(Container* source) const;
    void refillFromTexts(Container* source) const;

    // One element printed with a C integer conversion ("%hd", "%ld", "%5lx" ...) into
    // the class's buffer, cut to length characters; a format that is not one integer
    // conversion gives way to the class's default. Valid until the next call.
    const char* text(const void* element, const char* format, int length) const;
    // A number read from text (bases, scale letters), rounded; 403 out of range.
    static T fromText(const char* text, const ClassRecord* source);

    bool canBe(ClassRecord* cls) const;

private:
    const T* elements() const;
    T* writableElements() const;
    template <class Read>
    void refill(Container* source, Read read) const;

    Container* self_;
};

extern template class IntValue<std::int16_t>;
extern template class IntValue<std::int32_t>;

}  // namespace qel
