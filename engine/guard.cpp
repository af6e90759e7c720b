#include "engine/guard.h"

#include <iterator>

namespace qel {

namespace {
struct GuardNames {
    const char* name;
    const char* shortName;
};
const GuardNames names[] = {
    {"conditionalPinGuard", "cpg"}, {"errorGuard", "eg"},         {"noErrorGuard", "neg"},
    {"contextOutGuard", "cog"},     {"junctionPinGuard", "jpg"},  {"ranOnceGuard", "rog"},
    {"nextGuard", "ng"},            {"breakGuard", "bg"},         {"nopGuard", "nop"},
};

const GuardNames* namesOf(GuardType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? &names[i] : nullptr;
}
}  // namespace

const char* guardTypeName(GuardType type) {
    const GuardNames* n = namesOf(type);
    return n ? n->name : "unknown guard type";
}

const char* guardTypeShortName(GuardType type) {
    const GuardNames* n = namesOf(type);
    return n ? n->shortName : "?";
}

}  // namespace qel
