/*
 * Turns the C spelling of a driver parameter type into a numeric code, rewriting the caller's
 * string where the code stands for another name. Array forms are settled first, by prefix alone,
 * and return before the later steps. Other text has a pointer star folded into its name, then
 * passes the exact names, the aliases and a few special spellings; the first match wins.
 */
#include "instio/vxitypes.h"

#include <strings.h>

#include <utility>

namespace qel {

namespace {

struct Named {
    const char* name;
    int code;
};

// Built from the same list as the enum in the header, so names and codes stay in step.
constexpr Named exactNames[] = {
#define VXI_TYPE(name, code) {#name, code},
#include "instio/vxitypes.def"
#undef VXI_TYPE
};

// Array element types, tried on the text's beginning in this order.
constexpr Named arrayStarts[] = {
    {"ViInt32", vxi_ViAInt32},  {"ViInt16", vxi_ViAInt16},    {"ViReal64", vxi_ViAReal64},
    {"ViChar", vxi_ViAChar},    {"ViChar255", vxi_ViAChar},   {"ViBoolean", vxi_ViABoolean},
    {"ViSession", vxi_ViASession}, {"ViUInt32", vxi_ViAInt32}, {"ViUInt16", vxi_ViAInt16},
};

// Spellings taken for another type, ignoring case: the code and the name written back.
struct Alias {
    const char* spelling;
    int code;
    const char* name;
};
constexpr Alias aliases[] = {
    {"ViUInt16", vxi_ViInt16, "ViInt16"},    {"ViUInt32", vxi_ViInt32, "ViInt32"},
    {"ViPUInt16", vxi_ViPInt16, "ViPInt16"}, {"ViPUInt32", vxi_ViPInt32, "ViPInt32"},
    {"ViPUnit32", vxi_ViPInt32, "ViPInt32"},
};

bool has(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

int vxiTypeCode(std::string& text, int dimLenPos, bool& unknown) {
    unknown = false;
    if (dimLenPos >= 0 && has(text, '[') && has(text, ']')) {
        if (!has(text, '*'))
            for (const Named& a : arrayStarts)
                if (text.compare(0, std::char_traits<char>::length(a.name), a.name) == 0) return a.code;
        unknown = true;
        return vxiUnrecognised;
    }
    // "ViInt32 *" and "ViInt32*" are the pointer type ViPInt32.
    if (has(text, '*') && !has(text, '(') && text.compare(0, 2, "Vi") == 0) {
        // Cutting at the first space, or else at the star, turns "ViInt16 *" into "ViP" plus
        // "Int16". The rewrite stays in text even if no name matches afterwards.
        std::size_t end = text.find(' ');
        if (end == std::string::npos) end = text.find('*');
        text = "ViP" + text.substr(2, end - 2);
    }
    for (const Named& n : exactNames)
        if (text == n.name) return n.code;
    for (const Alias& a : aliases)
        if (strcasecmp(text.c_str(), a.spelling) == 0) {
            text = a.name;
            return a.code;
        }
    if (text == "time_t") {
        text = "ViInt32";
        return vxi_ViInt32;
    }
    if (text == "ViPChar") return vxi_ViPString;
    // Both outcomes return vxiUnrecognised, so a caller must test the code and not unknown alone.
    unknown = text != "ViChar";
    return vxiUnrecognised;
}

}  // namespace qel
