/*
 * Decides which URLs a pattern covers, decodes credentials and arguments, and maps a URL to a file
 * below a root. Matching splits the pattern at blanks and walks each alternative over the text,
 * using up both from the front as views. The path mapping first refuses by spelling, then lets the
 * file system resolve links and compares the outcome with the resolved root. The functions keep no
 * state between calls.
 */
#include "app/web/httptext.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace qel {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

std::size_t findFolded(std::string_view text, std::string_view segment) {
    if (segment.empty()) return 0;
    for (std::size_t i = 0; i + segment.size() <= text.size(); ++i)
        if (startsWithFolded(text.substr(i), segment)) return i;
    return std::string_view::npos;
}

// Succeeds when both views are used up, or when a last "*" takes what is left. There is no
// backtracking: "*a*c" on "/abc" finds "a", leaves "bc", then finds "c" and ends with nothing
// over.
bool matchOne(std::string_view alt, std::string_view text) {
    while (!alt.empty()) {
        if (alt.front() == '*') {
            alt.remove_prefix(1);
            std::size_t end = 0;
            while (end < alt.size() && alt[end] != '*') ++end;
            // No literal after the "*": either it was the last one, or another "*" follows and
            // takes over its work.
            if (end == 0) {
                if (alt.empty()) return true;
                continue;
            }
            const std::size_t at = findFolded(text, alt.substr(0, end));
            if (at == std::string_view::npos) return false;
            text.remove_prefix(at + end);
            alt.remove_prefix(end);
        } else {
            if (text.empty() || lower(alt.front()) != lower(text.front())) return false;
            alt.remove_prefix(1);
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // Padding fills its group like a symbol, so "cHc=" decodes to "pw" and a zero byte that stays
    // in the result.
    if (c == '=') return 0;
    return -1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> realPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// The slash after the root is demanded so that "/www2/x" does not pass for something inside
// "/www". The root itself is not inside. "/" is handled apart because it already ends in that
// slash.
bool inside(const std::string& root, const std::string& path) {
    if (root == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

bool httpMatchPatterns(std::string_view pattern, std::string_view text) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        while (i < pattern.size() && isBlank(pattern[i])) ++i;
        std::size_t end = i;
        while (end < pattern.size() && !isBlank(pattern[end])) ++end;
        // Trailing blanks leave an empty piece here; without the first test it would match an
        // empty text.
        if (end > i && matchOne(pattern.substr(i, end - i), text)) return true;
        i = end;
    }
    return false;
}

std::string httpDecodeBase64(std::string_view text) {
    std::string out;
    unsigned group = 0;
    int symbols = 0;
    for (const char c : text) {
        const int v = base64Value(c);
        if (v < 0) continue;
        group = group << 6 | static_cast<unsigned>(v);
        if (++symbols == 4) {
            out.push_back(static_cast<char>(group >> 16 & 0xff));
            out.push_back(static_cast<char>(group >> 8 & 0xff));
            out.push_back(static_cast<char>(group & 0xff));
            group = 0;
            symbols = 0;
        }
    }
    return out;
}

std::string httpUrlDecode(std::string_view text) {
    std::string out;
    // "%41" becomes 4 * 16 + 1 = 65, "A". Where two hex digits do not follow, the "%" is copied as
    // it stands.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool httpConstantTimeEqual(std::string_view a, std::string_view b) {
    // The sizes must count by themselves: a missing byte is read as 0 below, so "a" and "a" with a
    // zero byte after it would otherwise be equal.
    unsigned char differ = a.size() == b.size() ? 0 : 1;
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        differ |= static_cast<unsigned char>(x ^ y);
    }
    return differ == 0;
}

HttpRootPath httpPathUnderRoot(const std::string& root, const std::string& url, bool forWriting) {
    if (url.empty() || url.front() != '/') return {HttpRootPath::refused, {}};
    // Segments are checked as written: a ".." is refused even where it would stay inside.
    for (std::size_t i = 0; i < url.size();) {
        std::size_t end = url.find('/', i + 1);
        if (end == std::string::npos) end = url.size();
        // i stands on a slash, so the segment has end - i - 1 characters. In "/a/../b" the second
        // pass has i = 2 and end = 5, which gives the length 2. A name such as "..." passes.
        if (end - i - 1 == 2 && url.compare(i + 1, 2, "..") == 0) return {HttpRootPath::refused, {}};
        i = end;
    }
    const std::optional<std::string> realRoot = realPath(root);
    if (!realRoot) return {HttpRootPath::missing, {}};
    if (!forWriting) {
        const std::optional<std::string> real = realPath(*realRoot + url);
        if (!real) return {HttpRootPath::missing, {}};
        // The resolved path is compared, not the written one, so a link counts by its target. The
        // URL "/" resolves to the root itself and is refused.
        if (!inside(*realRoot, *real)) return {HttpRootPath::refused, {}};
        return {HttpRootPath::found, *real};
    }
    const std::size_t slash = url.rfind('/');
    const std::string leaf = url.substr(slash + 1);
    // The last segment is not resolved, since the file need not exist yet; an empty one or "."
    // would name the folder instead of a file.
    if (leaf.empty() || leaf == ".") return {HttpRootPath::refused, {}};
    const std::optional<std::string> folder = realPath(*realRoot + url.substr(0, slash + 1));
    if (!folder) return {HttpRootPath::missing, {}};
    // The root itself is a valid folder here: "/new.txt" leaves just "/" to resolve.
    if (*folder != *realRoot && !inside(*realRoot, *folder)) return {HttpRootPath::refused, {}};
    return {HttpRootPath::found, (*folder == "/" ? "" : *folder) + "/" + leaf};
}

}  // namespace qel
