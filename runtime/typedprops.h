#pragma once

// Typed property descriptions: a kind names the members that read, write and default
// each property, and the compiler checks them against the property's type. A misspelt
// member or one of the wrong type fails the build; nothing is looked up by selector text
// when an object is first read or written.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/invoker.h"
#include "runtime/propertylist.h"

namespace qel {

class StrArray;

namespace typedprops {

template <class F>
struct Reader;
template <class C, class R>
struct Reader<R (C::*)() const> {
    using Value = R;
};
template <class C, class R>
struct Reader<R (C::*)()> {
    using Value = R;
};
template <class R>
struct Reader<R (*)()> {
    using Value = R;
};

// What the getter (or a default's function) G answers.
template <auto G>
using ValueOf = typename Reader<decltype(G)>::Value;

// Whether a property of type T travels as a value of type V through the handlers' words.
template <std::int32_t T, class V>
constexpr bool carries() {
    switch (T) {
        case propWord:
        case propText:
            return std::is_same_v<V, const char*>;
        case propInteger:
        case propColor:
        case propFont:
        case propEnum:
            return std::is_integral_v<V> && !std::is_same_v<V, bool> && sizeof(V) <= sizeof(std::int32_t);
        case propBoolean:
            return std::is_same_v<V, bool>;
        case propTextList:
            return std::is_same_v<V, StrArray*>;
        default:
            return false;
    }
}

template <auto V>
Word constantWord(Object*, SelectorId, Word, Word, Word) {
    return detail::toWord(V);
}

// The default handler of a property whose value has type V: none (nullptr), a constant
// of type V, or a member or class function answering V.
template <class V, auto Def>
constexpr Imp defaultHandler() {
    using D = decltype(Def);
    if constexpr (std::is_null_pointer_v<D>) {
        return nullptr;
    } else if constexpr (std::is_member_function_pointer_v<D> ||
                         (std::is_pointer_v<D> && std::is_function_v<std::remove_pointer_t<D>>)) {
        static_assert(std::is_same_v<ValueOf<Def>, V>, "a property's default answers the property's type");
        return &detail::Invoker<Def>::call;
    } else {
        static_assert(std::is_same_v<D, V>, "a property's default constant has the property's type");
        return &constantWord<Def>;
    }
}

}  // namespace typedprops

// Adds the typed descriptions of kind K's own properties to a list; the members named
// are K's (a base class describes its own).
template <class K>
class TypedProps {
    template <auto G>
    using ValueOf = typename typedprops::ValueOf<G>;

public:
    explicit TypedProps(PropertyList* list) : list_(list) {}

    // A property of type T whose value is one word (every type but reals, pairs and
    // enumerations); Def is nullptr (no default), a constant or a member answering it.
    template <std::int32_t T, auto (K::*Get)() const, auto (K::*Set)(ValueOf<Get>), auto Def = nullptr>
    TypedProps& add(const char* internal, const char* external, int flags = PROP_NONE,
                    ClassRecord* classForDefault = nullptr) {
        return bind<T, Get, Set, Def>(internal, external, flags, nullptr, classForDefault);
    }
    // The same with a getter that keeps state of its own (a text list it rebuilds).
    template <std::int32_t T, auto (K::*Get)(), auto (K::*Set)(ValueOf<Get>), auto Def = nullptr>
    TypedProps& add(const char* internal, const char* external, int flags = PROP_NONE,
                    ClassRecord* classForDefault = nullptr) {
        return bind<T, Get, Set, Def>(internal, external, flags, nullptr, classForDefault);
    }

    // A property that is only read (never written back, never saved).
    template <std::int32_t T, auto (K::*Get)() const, auto Def = nullptr>
    TypedProps& readOnly(const char* internal, const char* external, int flags) {
        return bind<T, Get, nullptr, Def>(internal, external, flags, nullptr, nullptr);
    }

    // One of the entries of a table, which ends with an entry whose internal text is nil.
    template <auto (K::*Get)() const, auto (K::*Set)(ValueOf<Get>), auto Def = nullptr, std::size_t N>
    TypedProps& enumeration(const char* internal, const char* external, const PropEnumEntry (&entries)[N],
                            int flags = PROP_NONE) {
        static_assert(N > 0, "an enumeration table ends with a nil entry");
        return bind<propEnum, Get, Set, Def>(internal, external, flags, entries, nullptr);
    }

    // The same, used (shown, saved, found) only while the test Enabled answers true.
    template <auto (K::*Get)() const, auto (K::*Set)(ValueOf<Get>), bool (K::*Enabled)() const, std::size_t N>
    TypedProps& enumerationWhen(const char* internal, const char* external, const PropEnumEntry (&entries)[N],
                                int flags = PROP_NONE) {
        static_assert(N > 0, "an enumeration table ends with a nil entry");
        return bind<propEnum, Get, Set, nullptr>(internal, external, flags, entries, nullptr,
                                                 &detail::Invoker<Enabled>::call);
    }

    // A real, which travels through a pointer: the getter fills one, the setter reads one.
    template <void (K::*Get)(double*) const, auto (K::*Set)(const double*)>
    TypedProps& real(const char* internal, const char* external, int flags = PROP_NONE) {
        return put(propReal, internal, external, flags, &detail::Invoker<Get>::call, &detail::Invoker<Set>::call,
                   nullptr, nullptr, nullptr);
    }
    template <void (K::*Get)(double*), auto (K::*Set)(const double*)>
    TypedProps& real(const char* internal, const char* external, int flags = PROP_NONE) {
        return put(propReal, internal, external, flags, &detail::Invoker<Get>::call, &detail::Invoker<Set>::call,
                   nullptr, nullptr, nullptr);
    }

    // The same, left unsaved while it equals the real Def fills.
    template <void (K::*Get)(double*) const, auto (K::*Set)(const double*), void (K::*Def)(double*) const>
    TypedProps& real(const char* internal, const char* external, int flags = PROP_NONE) {
        return put(propReal, internal, external, flags, &detail::Invoker<Get>::call, &detail::Invoker<Set>::call,
                   &detail::Invoker<Def>::call, nullptr, nullptr);
    }

    // A pair of integers, which travels through pointers as a real does; Def fills a pair.
    template <void (K::*Get)(std::int32_t*, std::int32_t*) const, auto (K::*Set)(std::int32_t, std::int32_t),
              void (K::*Def)(std::int32_t*, std::int32_t*) const>
    TypedProps& intPair(const char* internal, const char* external, int flags = PROP_NONE) {
        return put(propIntegerPair, internal, external, flags, &detail::Invoker<Get>::call,
                   &detail::Invoker<Set>::call, &detail::Invoker<Def>::call, nullptr, nullptr);
    }

    // A pair of reals, each through a pointer as a real travels; always saved.
    template <void (K::*Get)(double*, double*) const, auto (K::*Set)(const double*, const double*)>
    TypedProps& realPair(const char* internal, const char* external, int flags = PROP_NONE) {
        return put(propRealPair, internal, external, flags, &detail::Invoker<Get>::call, &detail::Invoker<Set>::call,
                   nullptr, nullptr, nullptr);
    }
    // The same, used (shown, saved, found) only while the test Enabled answers true.
    template <void (K::*Get)(double*, double*) const, auto (K::*Set)(const double*, const double*),
              bool (K::*Enabled)() const>
    TypedProps& realPairWhen(const char* internal, const char* external, int flags = PROP_NONE) {
        return put(propRealPair, internal, external, flags, &detail::Invoker<Get>::call, &detail::Invoker<Set>::call,
                   nullptr, nullptr, nullptr, &detail::Invoker<Enabled>::call);
    }

private:
    template <std::int32_t T, auto Get, auto Set, auto Def>
    TypedProps& bind(const char* internal, const char* external, int flags, const PropEnumEntry* entries,
                     ClassRecord* classForDefault, Imp enabled = nullptr) {
        using V = ValueOf<Get>;
        static_assert(typedprops::carries<T, V>(), "the getter's type does not fit the property's type");
        Imp set = nullptr;
        if constexpr (!std::is_null_pointer_v<decltype(Set)>) set = &detail::Invoker<Set>::call;
        return put(T, internal, external, flags, &detail::Invoker<Get>::call, set, typedprops::defaultHandler<V, Def>(),
                   entries, classForDefault, enabled);
    }

    TypedProps& put(std::int32_t type, const char* internal, const char* external, int flags, Imp get, Imp set,
                    Imp def, const PropEnumEntry* entries, ClassRecord* classForDefault, Imp enabled = nullptr) {
        PropDesc d{};
        d.internalName = internal;
        d.externalName = external;
        d.type = type;
        d.flags = static_cast<std::int16_t>(flags);
        d.getFunc = get;
        d.setFunc = set;
        d.defFunc = def;
        d.enabledFunc = enabled;
        d.enumeration = entries;
        d.classForDefault = classForDefault;
        list_->addBound(d);
        return *this;
    }

    PropertyList* list_;
};

}  // namespace qel
