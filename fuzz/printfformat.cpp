// Fuzz target of the gate that a format from outside passes before it meets printf. The
// first byte picks the kinds of up to three arguments (two bits each: none, integer, real,
// text), the rest is the format. A format must never crash or reach printf with the wrong
// arguments; the gate and the printing must agree on what passes, a format that passes for
// all its arguments passes for leading ones, and a format of literal text alone prints
// itself with "%%" read as '%'.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "runtime/printfformat.h"

namespace qel {
namespace {

std::string literalText(const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] == '%') ++i;
    }
    return out;
}

// Whether the format passes for arguments of these kinds; the gate and the printing must agree.
bool check(const char* format, const std::vector<PrintfKind>& kinds, PrintfUse use) {
    // Values at the edges of their kinds.
    const PrintfArg integer(std::int32_t{-2147483647 - 1});
    const PrintfArg real(-1.7976931348623157e308);
    const PrintfArg text("text \xe2\x82\xac");
    std::vector<PrintfArg> args;
    for (const PrintfKind k : kinds)
        args.push_back(k == PrintfKind::integer ? integer : k == PrintfKind::real ? real : text);
    bool accepted = false;
    std::optional<std::string> printed;
    switch (kinds.size()) {
    case 0:
        accepted = printfAccepts(format, {}, use);
        printed = printfText(format, {}, use);
        break;
    case 1:
        accepted = printfAccepts(format, {kinds[0]}, use);
        printed = printfText(format, {args[0]}, use);
        break;
    case 2:
        accepted = printfAccepts(format, {kinds[0], kinds[1]}, use);
        printed = printfText(format, {args[0], args[1]}, use);
        break;
    default:
        accepted = printfAccepts(format, {kinds[0], kinds[1], kinds[2]}, use);
        printed = printfText(format, {args[0], args[1], args[2]}, use);
        break;
    }
    if (accepted != printed.has_value()) std::abort();
    if (kinds.empty() && accepted && *printed != literalText(format)) std::abort();
    return accepted;
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    if (size < 1) return 0;
    std::vector<PrintfKind> kinds;
    for (int i = 0; i < 3; ++i) {
        const int code = (data[0] >> (2 * i)) & 3;
        if (code == 0) break;
        kinds.push_back(code == 1 ? PrintfKind::integer : code == 2 ? PrintfKind::real : PrintfKind::text);
    }
    const std::string format(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* text = format.c_str();  // the gate takes a C text
    if (check(text, kinds, PrintfUse::all) && !check(text, kinds, PrintfUse::leading)) std::abort();
    return 0;
}
