#include "editor/recentfilename.h"

#include <vector>

namespace qel {

namespace {

constexpr int maxSegments = 49;
constexpr std::string_view elided = "/...";

// The first part runs from the start to the separator after the root; each further
// part from its separator to the next one.
std::vector<std::string> segmentsOf(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    std::size_t scan = path.starts_with('/') ? 1 : 0;
    while (static_cast<int>(parts.size()) < maxSegments) {
        const std::size_t next = path.find('/', scan);
        parts.emplace_back(path.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos) break;
        start = next;
        scan = next + 1;
    }
    return parts;
}

std::string cut(const std::string& part, int keep) {
    return part.substr(0, static_cast<std::size_t>(keep > 3 ? keep - 3 : 0)) + "...";
}

int length(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

std::string abridgedFileName(std::string_view path, int maxChars) {
    if (static_cast<int>(path.size()) <= maxChars) return std::string(path);
    std::vector<std::string> parts = segmentsOf(path);
    if (parts.size() == 1) return cut(parts[0], maxChars);
    const int room = maxChars % 2 ? maxChars - 3 : maxChars - 4;
    const int half = room / 2;
    int total = 0;
    int i = 0;
    int j = static_cast<int>(parts.size()) - 1;
    if (length(parts[i]) > room) {
        const int keep = length(parts[j]) < half ? room - length(parts[j]) : half;
        parts[i] = cut(parts[i], keep);
        total = keep;
        ++i;
    }
    if (length(parts[j]) > room) {
        const int keep = length(parts[i]) < half ? room - length(parts[i]) : half;
        parts[j] = cut(parts[j], keep);
        total += keep;
        --j;
    }
    // A part either fits whole, or stands as "/..." once the total is still short of
    // the maximum; once it is reached, the parts left go without a mark.
    auto fit = [&](std::string& part) {
        if (total >= maxChars) {
            part.clear();
        } else if (total + length(part) <= maxChars) {
            total += length(part);
        } else {
            part = elided;
            total += length(part);
        }
    };
    for (; j >= i; ++i, --j) {
        if (total >= maxChars) {
            parts[i].clear();
            parts[j].clear();
            continue;
        }
        fit(parts[i]);
        if (i != j) fit(parts[j]);
    }
    std::string joined;
    for (const std::string& part : parts) joined += part;
    return joined;
}

std::string menuLiteral(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

}  // namespace qel
