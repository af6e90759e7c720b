#pragma once

// Formats that do not come from our own code (a user's, a file's, a caller's argument)
// reach the printf family only through here. A format passes when it is literal text and
// "%%" around conversions that each take the next argument, of their own kind:
//
//   %[flags -+ #0][width][.precision][length]letter
//
// width and precision of at most three digits; integer letters d i o u x X with no
// length, h, hh or l; real letters e E f F g G a A with no length or l (which changes
// nothing); text letter s with no length. Anything else ('*', a '$' position, %n, %c,
// other lengths, a lone '%' at the end) is refused, and then no printf call is made.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace qel {

enum class PrintfKind : unsigned char { integer, real, text };

// One argument for such a format. Integers are 32 bits wide wherever these formats come
// from: a long conversion prints the same value, an unsigned one its 32-bit pattern.
struct PrintfArg {
    PrintfArg(std::int32_t i) : kind(PrintfKind::integer), integer(i) {}
    PrintfArg(double r) : kind(PrintfKind::real), real(r) {}
    // A nil text prints as an empty one.
    PrintfArg(const char* s) : kind(PrintfKind::text), text(s ? s : "") {}

    PrintfKind kind;
    std::int32_t integer = 0;
    double real = 0;
    const char* text = "";
};

// How many of the arguments the format must take: every one, or any leading ones (printf
// ignores the rest; cautions and error templates may use fewer than they are given).
enum class PrintfUse : unsigned char { all, leading };

// Whether format passes for arguments of these kinds.
bool printfAccepts(const char* format, std::initializer_list<PrintfKind> kinds, PrintfUse use = PrintfUse::all);

// The text of format over args; nothing when the format does not pass for them.
std::optional<std::string> printfText(const char* format, std::initializer_list<PrintfArg> args,
                                      PrintfUse use = PrintfUse::all);

}  // namespace qel
