#include "model/findengine.h"

#include <algorithm>
#include <cstdio>

namespace qel {

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool FindEngine::shouldSearchObject(NPortDevice* object) {
    current_ = object;
    return true;
}

bool FindEngine::matches(const char* text) const {
    if (!text || search_.empty()) return false;
    const std::string value = text;
    const auto at = std::search(value.begin(), value.end(), search_.begin(), search_.end(),
                                [](char a, char b) { return folded(a) == folded(b); });
    return at != value.end();
}

bool FindEngine::searchStringPostResults(const char* text, bool post) {
    if (!matches(text)) return false;
    if (post) results_.push_back({current_, text});
    return true;
}

bool FindEngine::searchLongPostResults(std::int32_t value, bool post) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return searchStringPostResults(text, post);
}

bool FindEngine::searchDoublePostResults(double value, bool post) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16G", value);
    return searchStringPostResults(text, post);
}

}  // namespace qel
