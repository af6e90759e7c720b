#pragma once

// The named errors: each condition code raises by name, with the number it is raised as
// and the texts that fill that number's template. The rows live in namederrors.def; a
// text QEL_DETAIL there is filled at the raise, by the raise's details in turn.

#include <concepts>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/errortexttable.h"

namespace qel {

inline constexpr char errorDetailSlot[] = "";
#define QEL_DETAIL ::qel::errorDetailSlot

enum class NamedError : std::uint16_t {
#define QEL_NAMED(name, kind, number, ...) name,
#include "runtime/namederrors.def"
#undef QEL_NAMED
};

struct NamedErrorRow {
    const char* name;
    ErrorKind kind;
    int number;
    const char* texts[3];  // nil: no text; errorDetailSlot: the raise's next detail
};

extern const NamedErrorRow namedErrorTable[];
extern const std::size_t namedErrorCount;

inline const NamedErrorRow& namedErrorRow(NamedError which) {
    return namedErrorTable[static_cast<std::size_t>(which)];
}

// What fills a detail slot: a text (nil reads as empty) or a whole number.
class ErrorDetail {
public:
    ErrorDetail(const char* text) : text_(text ? text : "") {}  // NOLINT(google-explicit-constructor)
    ErrorDetail(const std::string& text) : text_(text) {}       // NOLINT(google-explicit-constructor)
    template <std::integral I>
    ErrorDetail(I n) : text_(std::to_string(n)) {}  // NOLINT(google-explicit-constructor)
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The three texts of a raise of that row with those details, slots with no detail left empty.
struct NamedErrorTexts {
    std::string texts[3];
    bool present[3] = {false, false, false};
};
NamedErrorTexts namedErrorTexts(NamedError which, std::initializer_list<const ErrorDetail*> details);

class Object;

// Raises the row in the name of source (a class raises in its own name); an internal row
// first adds the information line that tells a fault of Qel from a user's error.
[[noreturn]] void raiseNamed(const Object* source, NamedError which);
[[noreturn]] void raiseNamed(const Object* source, NamedError which, const ErrorDetail& d1);
[[noreturn]] void raiseNamed(const Object* source, NamedError which, const ErrorDetail& d1, const ErrorDetail& d2);

// The same in the name of the class Object, for code outside the class tree.
[[noreturn]] void errNamed(NamedError which);
[[noreturn]] void errNamed(NamedError which, const ErrorDetail& d1);
[[noreturn]] void errNamed(NamedError which, const ErrorDetail& d1, const ErrorDetail& d2);

}  // namespace qel
