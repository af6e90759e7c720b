#include "runtime/printfformat.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace qel {

namespace {

// Beyond three digits a width or precision only makes huge texts.
constexpr std::size_t maxDigits = 3;

// A run of literal text ("%%" already as one '%'), or one conversion when letter is set.
struct Piece {
    std::string_view text;  // the literal text, or the conversion from '%' to its letter
    PrintfKind kind = PrintfKind::text;
    char letter = 0;
    bool isLong = false;
};

// The conversion that starts with the '%' at p, or a piece without letter when it is
// none that passes.
Piece conversionAt(const char* p) {
    const char* q = p + 1;
    q += std::strspn(q, "-+ #0");
    const auto digits = [&q] {
        const std::size_t n = std::strspn(q, "0123456789");
        q += n;
        return n <= maxDigits;
    };
    if (!digits()) return {};
    if (*q == '.') {
        ++q;
        if (!digits()) return {};
    }
    const std::string_view length(q, std::strspn(q, "hl"));
    q += length.size();
    Piece c;
    c.letter = *q;
    c.isLong = length == "l";
    if (c.letter && std::strchr("diouxX", c.letter) && (length.empty() || length == "h" || length == "hh" || c.isLong))
        c.kind = PrintfKind::integer;
    else if (c.letter && std::strchr("eEfFgGaA", c.letter) && (length.empty() || c.isLong))
        c.kind = PrintfKind::real;
    else if (c.letter == 's' && length.empty())
        c.kind = PrintfKind::text;
    else
        return {};
    c.text = std::string_view(p, static_cast<std::size_t>(q + 1 - p));
    return c;
}

// The pieces of format, nothing when a conversion does not pass.
std::optional<std::vector<Piece>> piecesOf(const char* format) {
    std::vector<Piece> pieces;
    const char* p = format ? format : "";
    while (*p) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            pieces.push_back({std::string_view(p)});
            break;
        }
        if (percent[1] == '%') {
            pieces.push_back({std::string_view(p, static_cast<std::size_t>(percent + 1 - p))});
            p = percent + 2;
            continue;
        }
        if (percent > p) pieces.push_back({std::string_view(p, static_cast<std::size_t>(percent - p))});
        const Piece c = conversionAt(percent);
        if (!c.letter) return std::nullopt;
        pieces.push_back(c);
        p = percent + c.text.size();
    }
    return pieces;
}

// Whether the conversions of pieces take arguments of these kinds, in order.
template <class Kinds, class KindOf>
bool fits(const std::vector<Piece>& pieces, const Kinds& given, KindOf kindOf, PrintfUse use) {
    auto next = given.begin();
    for (const Piece& piece : pieces) {
        if (!piece.letter) continue;
        if (next == given.end() || kindOf(*next) != piece.kind) return false;
        ++next;
    }
    return use == PrintfUse::leading || next == given.end();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// spec is one conversion that conversionAt passed, and value has the type that its letter
// and length take: this is the one place where such a format meets printf.
template <class T>
void appendConverted(std::string& out, const std::string& spec, T value) {
    const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, spec.c_str(), value);
}
#pragma GCC diagnostic pop

void appendInteger(std::string& out, const std::string& spec, const Piece& c, std::int32_t v) {
    const bool isUnsigned = std::strchr("ouxX", c.letter) != nullptr;
    if (c.isLong && isUnsigned)
        appendConverted(out, spec, static_cast<unsigned long>(static_cast<std::uint32_t>(v)));
    else if (c.isLong)
        appendConverted(out, spec, static_cast<long>(v));
    else if (isUnsigned)
        appendConverted(out, spec, static_cast<unsigned>(v));
    else
        appendConverted(out, spec, static_cast<int>(v));
}

}  // namespace

bool printfAccepts(const char* format, std::initializer_list<PrintfKind> kinds, PrintfUse use) {
    const auto pieces = piecesOf(format);
    return pieces && fits(*pieces, kinds, [](PrintfKind k) { return k; }, use);
}

std::optional<std::string> printfText(const char* format, std::initializer_list<PrintfArg> args, PrintfUse use) {
    const auto pieces = piecesOf(format);
    if (!pieces || !fits(*pieces, args, [](const PrintfArg& a) { return a.kind; }, use)) return std::nullopt;
    std::string out;
    auto arg = args.begin();
    for (const Piece& piece : *pieces) {
        if (!piece.letter) {
            out += piece.text;
            continue;
        }
        const std::string spec(piece.text);
        switch (piece.kind) {
        case PrintfKind::integer: appendInteger(out, spec, piece, arg->integer); break;
        case PrintfKind::real: appendConverted(out, spec, arg->real); break;
        case PrintfKind::text: appendConverted(out, spec, arg->text); break;
        }
        ++arg;
    }
    return out;
}

}  // namespace qel
