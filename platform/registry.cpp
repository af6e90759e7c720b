/*
 * Keeps named text values in one file of the configuration folder, as bracketed sections with one
 * quoted name and value to a line. A read loads the whole file and searches its lines. A write
 * loads it as well, replaces or adds a single line and swaps the complete new text in. Nothing is
 * cached between calls, and lines that do not parse are carried along by a write.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/configfolder.h"
#include "platform/writeall.h"

namespace qel {

namespace {

// A larger file is not one this store wrote: it is neither read nor replaced.
constexpr std::size_t maxFileBytes = 1 << 20;

const char* rootName(RegistryRoot root) {
    return root == RegistryRoot::localMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string sectionName(RegistryRoot root, std::string_view key) {
    return std::string(rootName(root)) + "\\" + std::string(key);
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Lengths are compared too, so a prefix does not match. Only A to Z are folded, whatever the
// locale; other bytes must be equal.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

// Dropping the carriage return lets a file with CRLF line ends parse as well.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = foldAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The quoted text at the start of s, s then standing after it; nothing when s does
// not start with a well-formed one.
std::optional<std::string> takeQuoted(std::string_view& s) {
    if (s.empty() || s[0] != '"') return {};
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        // quoted escapes these bytes, so a raw one marks a line it did not write.
        if (c < 0x20 && c != '\t') return {};
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (++i == s.size()) return {};
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // i stands on the x, so i + 2 is the second digit and must still lie inside s.
            if (i + 2 >= s.size()) return {};
            const int high = hexDigit(s[i + 1]);
            const int low = hexDigit(s[i + 2]);
            // Both digits are non-negative by the last test, so their sum is 0 only for \x00,
            // which is refused. \x1f passes as 1 * 16 + 15 = 31.
            if (high < 0 || low < 0 || high + low == 0) return {};
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: return {};
        }
    }
    return {};
}

// The inverse of takeQuoted for text without a NUL. Line ends are escaped, so an entry stays on
// one line, as splitLines and findValue need. Bytes from 0x80 up pass unchanged, which keeps UTF-8
// intact.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                // Backslash, x, two digits and the terminator.
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02x", c);
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

struct ValueLine {
    std::string name;
    std::string value;
};

// Blanks around the equals sign are accepted, but text after the closing quote makes the whole
// line invalid, and findValue then passes over it.
std::optional<ValueLine> parseValue(std::string_view line) {
    line = trimmed(line);
    auto name = takeQuoted(line);
    if (!name) return {};
    line = trimmed(line);
    if (line.empty() || line[0] != '=') return {};
    line = trimmed(line.substr(1));
    auto value = takeQuoted(line);
    if (!value || !trimmed(line).empty()) return {};
    return ValueLine{std::move(*name), std::move(*value)};
}

// Only the outermost brackets are removed, so a key that itself contains a bracket reads back
// whole: [a]b] gives a]b.
std::optional<std::string_view> parseSection(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return {};
    return line.substr(1, line.size() - 2);
}

// The views point into text, which must outlive them unchanged. A final line end adds no empty
// line: "a\nb\n" and "a\nb" both give two lines, while blank lines in between are kept.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Where a value stands: the first section of its key and the first line of the value
// in any section of that key (-1 when missing).
struct Place {
    int section = -1;
    int line = -1;
    std::string value;
};

// The first match wins. A section may occur more than once: each occurrence is searched, but
// place.section stays at the first, where registryWriteText inserts a new value.
Place findValue(const std::vector<std::string_view>& lines, std::string_view section, std::string_view name) {
    Place place;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (auto key = parseSection(lines[i])) {
            inSection = sameName(*key, section);
            if (inSection && place.section < 0) place.section = i;
        } else if (inSection) {
            if (auto entry = parseValue(lines[i]); entry && sameName(entry->name, name)) {
                place.line = i;
                place.value = std::move(entry->value);
                return place;
            }
        }
    }
    return place;
}

// A write starts afresh after missing but gives up after unusable, so content that could not be
// read is not overwritten.
enum class Load { ok, missing, unusable };

// A FIFO or device in the file's place must not block or feed the reader forever.
Load loadFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Load::missing : Load::unusable;
    Load result = Load::unusable;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char chunk[8192];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            // Tested before the append: a file of exactly maxFileBytes still loads, one byte more
            // ends as unusable.
            if (n < 0 || text.size() + static_cast<std::size_t>(n) > maxFileBytes) break;
            if (n == 0) {
                result = Load::ok;
                break;
            }
            text.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return result;
}

// Readers see either the old file or the new one, never a part.
bool replaceFile(const std::string& path, std::string_view text) {
    // The temporary file shares the target's folder because rename replaces in one step only
    // within a file system. mkostemp writes the final name into temp.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The data is flushed before the rename, or a crash could leave the final name on incomplete
    // content.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own error counts as well.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

// Creates each folder above the file, outermost first: for /home/u/.config/qel/registry that is
// /home, /home/u and so on down to qel. The search from 1 skips the leading slash, and a folder
// already there is accepted.
bool makeFolders(const std::string& file) {
    for (auto slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// A linked file is written where the link points, so that the link survives.
std::string resolvedPath(const std::string& path) {
    // realpath fails while the file does not exist yet; the path as given is then the target.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

}  // namespace

std::string registryFilePath() {
    const std::string folder = configFolder();
    return folder.empty() ? folder : folder + "/registry";
}

std::optional<std::string> registryReadText(RegistryRoot root, std::string_view key, std::string_view name) {
    const std::string path = registryFilePath();
    std::string text;
    if (path.empty() || loadFile(path, text) != Load::ok) return {};
    Place place = findValue(splitLines(text), sectionName(root, key), name);
    // A missing value, a missing file and an unusable one all look the same to the caller.
    if (place.line < 0) return {};
    return std::move(place.value);
}

bool registryWriteText(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) {
    // takeQuoted refuses a NUL, so such a value could not be read back. The key goes unquoted into
    // its header, where a line end would split it.
    if (hasNul(name) || hasNul(value) ||
        std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return false;
    const std::string path = registryFilePath();
    if (path.empty() || !makeFolders(path)) return false;
    const std::string target = resolvedPath(path);
    std::string text;
    if (loadFile(target, text) == Load::unusable) return false;

    const std::string section = sectionName(root, key);
    const std::string entry = quoted(name) + "=" + quoted(value);
    const std::vector<std::string_view> lines = splitLines(text);
    const Place place = findValue(lines, section, name);
    std::string out;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        out += i == place.line ? std::string_view(entry) : lines[i];
        out += '\n';
        // The key exists without this value: the entry goes directly below its first header, ahead
        // of the section's other values.
        if (i == place.section && place.line < 0) out += entry + "\n";
    }
    // A new section goes to the end, set off by a blank line unless the file was empty.
    if (place.section < 0) out += (out.empty() ? "[" : "\n[") + section + "]\n" + entry + "\n";
    return replaceFile(target, out);
}

}  // namespace qel
