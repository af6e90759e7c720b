/*
 * Rewrites path texts by their characters alone, without asking the file system what they name. A
 * path first has its "~/" or "~installDir" prefix replaced, is then put behind the start directory
 * if still relative, and is normalised last; comparisons and the install functions work on that
 * final form. The folders are read from the globals of scinstall at the time of the call, so they
 * must be set beforehand. Texts answered as char* are new and belong to the caller.
 */
#include "runtime/scpath.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

constexpr std::string_view installWord = "~installDir";
// Indexed by InstallKind, so the order must match that enum: kind 3 gives "/lib/".
constexpr const char* installSubdir[] = {"/", "/bitmaps/", "/examples/", "/lib/", "/xoids/", "/xoids/help/"};
constexpr int installKinds = sizeof installSubdir / sizeof installSubdir[0];

// A string_view must not be built from a null pointer, so null becomes an empty text here.
std::string_view textOf(const char* s) { return s ? s : ""; }

char* newText(const std::string& s) { return sc_strdup(s.c_str()); }

// A folder and a rest that starts with a separator, without a doubled separator at
// the seam: "/" and "/x" must not make the "//" that normalisation keeps.
std::string joined(std::string_view folder, std::string_view rest) {
    if (rest.starts_with('/'))
        while (folder.ends_with('/')) folder.remove_suffix(1);
    return std::string(folder).append(rest);
}

std::string startDirectory() {
    if (startDir) return startDir;
    char* cwd = sc_getcwd();
    std::string answer = cwd;
    sc_free(cwd);
    return answer;
}

// "~installDir" counts only as a whole component: "~installDirX" is an ordinary name.
std::optional<std::string> expandedPrefix(std::string_view path) {
    // Dropping just the "~" leaves a rest that starts with "/": with home "/home/me", "~/x"
    // becomes "/home/me/x".
    if (path.starts_with("~/")) return joined(textOf(homeDir), path.substr(1));
    if (path.starts_with(installWord)) {
        const std::string_view rest = path.substr(installWord.size());
        if (rest.empty() || rest[0] == '/') return joined(textOf(installDir), rest);
    }
    return {};
}

// Walks the components once, keeping those that count as views into path. For "a/b/../c/", "b" is
// taken back out when ".." arrives, and the result is "a/c/" with its trailing separator.
std::string normalised(std::string_view path) {
    if (path.empty()) return {};
    std::size_t i = path.find_first_not_of('/');
    if (i == std::string_view::npos) i = path.size();
    // POSIX leaves exactly two leading separators to the system: they stay.
    const std::string_view prefix = path.substr(0, i == 2 ? 2 : i > 0 ? 1 : 0);
    std::vector<std::string_view> kept;
    bool trailingSeparator = false;
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        const bool followed = end != std::string_view::npos;
        if (!followed) end = path.size();
        const std::string_view part = path.substr(i, end - i);
        // Skipping to the next character that is no separator collapses a run such as "a///b".
        i = followed ? path.find_first_not_of('/', end) : path.size();
        if (i == std::string_view::npos) {
            i = path.size();
            trailingSeparator = true;
        }
        // The last component stays whatever it is; so does a leading ".".
        if (followed && !kept.empty()) {
            if (part == ".") continue;
            if (part == ".." && kept.back() != "..") {
                // A leading "." is replaced by the ".." after it rather than cancelling it:
                // "./../x" becomes "../x", not "x".
                const bool dot = kept.back() == ".";
                kept.pop_back();
                if (!dot) continue;
            }
        }
        kept.push_back(part);
    }
    // Taking out "name/.." must not bring a "~" or "~installDir" to the front, where it
    // would name the home or install folder.
    if (prefix.empty() && !kept.empty() && kept[0].data() != path.data() && (kept[0] == "~" || kept[0] == installWord))
        kept.insert(kept.begin(), ".");
    std::string out(prefix);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k > 0) out += '/';
        out += kept[k];
    }
    if (trailingSeparator && !kept.empty()) out += '/';
    // Components can cancel out completely: "a/../" leaves nothing and becomes ".", while "/a/../"
    // still has its prefix "/".
    return out.empty() ? "." : out;
}

// A name after "~" that is not "/" names a file, not someone's home.
std::string absolute(std::string_view path) {
    if (path.empty()) return normalised(startDirectory());
    if (path[0] == '/') return normalised(path);
    if (auto expanded = expandedPrefix(path)) return normalised(*expanded);
    if (path == "~") return std::string(textOf(homeDir));
    // The added "/" lets joined drop separators at the end of the start directory, so "/" and "x"
    // give "/x".
    return normalised(joined(startDirectory(), std::string("/").append(path)));
}

// Programs name their files in whatever case their authors typed: a comparison folds ASCII
// letters, so one file named two ways counts once.
bool startsWithFolded(std::string_view path, std::string_view folder) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (path.size() < folder.size()) return false;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (lower(path[i]) != lower(folder[i])) return false;
    return true;
}

std::optional<std::string> installFolder(int kind) {
    if (kind < 0 || kind >= installKinds) return {};
    // Normalising keeps the trailing separator, and the prefix comparisons depend on it:
    // "/opt/q/lib2" does not start with "/opt/q/lib/".
    return absolute(joined(textOf(installDir), installSubdir[kind]));
}

}  // namespace

const char* sc_lastsep(const char* path) {
    if (!path || !*path) return nullptr;
    // Stopping before the first character means "/usr" has no separator here, so sc_basename
    // answers it whole and sc_dirname answers null.
    for (const char* p = path + sc_strlen(path) - 1; p > path; --p)
        if (*p == '/') return p;
    return nullptr;
}

bool sc_haspathsep(const char* path) { return sc_lastsep(path) != nullptr; }

const char* sc_basename(const char* path) {
    const char* sep = sc_lastsep(path);
    return sep ? sep + 1 : path;
}

const char* sc_extension(const char* path) {
    const std::size_t n = sc_strlen(path);
    if (n < 2) return nullptr;
    // "a.tar.gz" gives "gz", ".profile" gives null because its dot comes first, and "x.d/file"
    // gives "d/file".
    for (const char* p = path + n - 1; p > path; --p)
        if (*p == '.') return p + 1;
    return nullptr;
}

char* sc_dirname(const char* path) {
    const char* sep = sc_lastsep(path);
    return sep ? newText(std::string(path, sep + 1)) : nullptr;
}

char* sc_joinpath(const char* name, const char* directory) {
    const std::string_view dir = textOf(directory);
    if (dir.empty()) return sc_strdup(name);
    if (textOf(name).empty()) return sc_strdup(directory);
    return sc_strconcat3(directory, dir.ends_with('/') ? "" : "/", name);
}

bool sc_isabspath(const char* path) { return path && path[0] == '/'; }

char* sc_expandpath(const char* path) {
    if (!path) return nullptr;
    const auto expanded = expandedPrefix(path);
    return expanded ? newText(normalised(*expanded)) : sc_strdup(path);
}

char* sc_normpath(const char* path) {
    if (!path) return nullptr;
    // A lone "~" is left as it is here; sc_abspath does turn it into the home directory.
    return newText(normalised(expandedPrefix(path).value_or(path)));
}

char* sc_abspath(const char* path) { return newText(absolute(textOf(path))); }

bool sc_samepath(const char* a, const char* b) {
    const std::string first = absolute(textOf(a));
    const std::string second = absolute(textOf(b));
    // Equal lengths make the prefix test a full comparison. A trailing separator still counts, so
    // "/a/" and "/a" differ.
    return first.size() == second.size() && startsWithFolded(first, second);
}

char* sc_installpath(const char* name, int kind) {
    const auto folder = installFolder(kind);
    // The folder already ends with a separator, so the name is appended directly; a null name
    // answers the folder itself.
    return folder ? newText(absolute(*folder + std::string(textOf(name)))) : nullptr;
}

bool sc_isininstalldir(const char* path, int kind) {
    const auto folder = installFolder(kind);
    return folder && startsWithFolded(absolute(textOf(path)), *folder);
}

char* sc_installrelpath(const char* path, int kind) {
    const auto folder = installFolder(kind);
    const std::string abs = absolute(textOf(path));
    // Folding case does not change lengths, so the folder's size is the right offset into the path
    // as well.
    return folder && startsWithFolded(abs, *folder) ? newText(abs.substr(folder->size())) : nullptr;
}

bool sc_isexamplepath(const char* path) {
    const std::string abs = absolute(textOf(path));
    for (const char* folder : {"/examples", "/dataacq"}) {
        // This prefix has no trailing separator, so that the folder itself counts as inside.
        const std::string prefix = absolute(joined(textOf(installDir), folder));
        // A whole folder: "/examples2" is not inside "/examples".
        if (startsWithFolded(abs, prefix) && (abs.size() == prefix.size() || abs[prefix.size()] == '/')) return true;
    }
    return false;
}

}  // namespace qel
