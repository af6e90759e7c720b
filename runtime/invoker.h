/*
 * Builds, at compile time, a static call function for a given function pointer, with one signature
 * for all of them. call puts the three argument words in an array; WordCall converts as many as
 * the function takes with fromWord, calls it and turns the answer back with toWord. Types that do
 * not fit in a word are refused by static assertions.
 */
#pragma once

// Turns a member function (or a static function) into an Imp, so that a class can
// register it for sending by selector value. Arguments and answers travel as words:
// pointers and integers only.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "runtime/selector.h"

namespace qel::detail {

// Integers narrower than a word keep its low part, while for bool a nonzero word is true. Selector
// is the one class type accepted.
template <class T>
T fromWord(Word w) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(w);
    else if constexpr (std::is_same_v<T, bool>)
        return w != 0;
    else if constexpr (std::is_same_v<T, Selector>)
        return Selector::ofWord(w);
    else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "only words can be sent by value");
        return static_cast<T>(w);
    }
}

template <class R>
Word toWord(R r) {
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<Word>(const_cast<std::remove_const_t<std::remove_pointer_t<R>>*>(r));
    else {
        static_assert(std::is_integral_v<R> || std::is_enum_v<R>, "only words can be answered by value");
        return static_cast<Word>(r);
    }
}

template <class R, class... A>
struct WordCall {
    // The index sequence is as long as A, so a method with two parameters reads w[0] and w[1] and
    // ignores w[2]. Decaying the types lets a const reference parameter bind to the converted
    // temporary.
    template <class F, std::size_t... I>
    static Word run(F&& f, const Word* w, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            f(fromWord<std::decay_t<A>>(w[I])...);
            return 0;
        } else {
            return toWord(f(fromWord<std::decay_t<A>>(w[I])...));
        }
    }
};

template <auto F>
struct Invoker;

template <class C, class R, class... A, R (C::*M)(A...)>
struct Invoker<M> {
    // w holds three words, so a fourth parameter would read past its end.
    static_assert(sizeof...(A) <= 3, "at most three arguments can be sent by value");
    static Word call(Object* self, SelectorId, Word a1, Word a2, Word a3) {
        const Word w[3] = {a1, a2, a3};
        // The cast is unchecked: the receiver must be a C or derived from it.
        auto* obj = static_cast<C*>(self);
        // A call through a member pointer still dispatches virtually, so a subclass's override is
        // reached.
        return WordCall<R, A...>::run([obj](A... a) -> R { return (obj->*M)(a...); }, w,
                                      std::index_sequence_for<A...>{});
    }
};

// Const is part of a member pointer's type, so const methods need this second specialization.
template <class C, class R, class... A, R (C::*M)(A...) const>
struct Invoker<M> {
    static_assert(sizeof...(A) <= 3, "at most three arguments can be sent by value");
    static Word call(Object* self, SelectorId, Word a1, Word a2, Word a3) {
        const Word w[3] = {a1, a2, a3};
        const auto* obj = static_cast<const C*>(self);
        return WordCall<R, A...>::run([obj](A... a) -> R { return (obj->*M)(a...); }, w,
                                      std::index_sequence_for<A...>{});
    }
};

// Class-side methods are static functions; the receiver (the class) is not passed.
template <class R, class... A, R (*F)(A...)>
struct Invoker<F> {
    static_assert(sizeof...(A) <= 3, "at most three arguments can be sent by value");
    static Word call(Object*, SelectorId, Word a1, Word a2, Word a3) {
        const Word w[3] = {a1, a2, a3};
        return WordCall<R, A...>::run(F, w, std::index_sequence_for<A...>{});
    }
};

}  // namespace qel::detail
