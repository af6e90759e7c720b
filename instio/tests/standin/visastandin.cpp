// A stand-in of the VISA library: its resource search answers from a list the test sets
// (visaStandinResources), matching the search expression as the library does; the other
// entry points are stubs. The build renames an entry out of the way (-DviName=absent_viName)
// to make a library that lacks it.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace {

using ViStatus = std::int32_t;
using ViObject = std::uint32_t;

constexpr ViStatus resourceNotFound = static_cast<ViStatus>(0xBFFF0011);
constexpr ViStatus attributeNotSupported = static_cast<ViStatus>(0xBFFF001D);
constexpr ViStatus invalidObject = static_cast<ViStatus>(0xBFFF000E);
constexpr ViStatus systemError = static_cast<ViStatus>(0xBFFF0000);
constexpr std::uint32_t selectCodeAttribute = 0x0FFF8002;
constexpr std::size_t resourceLength = 256;

struct Resource {
    std::string name;
    int selectCode = -1;  // none: the attribute is not supported
    bool opens = true;
};

// An open object: the resource manager, a find list with the matches it has yet to hand
// out, or a session on a resource.
struct Open {
    std::vector<std::string> matches;
    std::size_t next = 0;
    Resource resource;
};

std::vector<Resource> resources;
bool managerFails = false;
std::map<ViObject, Open> opened;
ViObject lastObject = 0;

ViObject add(Open object) {
    opened[++lastObject] = std::move(object);
    return lastObject;
}

void copyName(char* to, const std::string& name) {
    std::strncpy(to, name.c_str(), resourceLength - 1);
    to[resourceLength - 1] = '\0';
}

bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// One element of a search expression: a character, '?' (any) or a [set] with ranges and '^'.
const char* elementEnd(const char* p) {
    if (*p != '[') return p + 1;
    const char* end = std::strchr(p, ']');
    return end ? end + 1 : p + std::strlen(p);
}

bool elementMatches(const char* p, char c) {
    if (*p == '?') return true;
    if (*p != '[') return sameLetter(*p, c);
    const char* q = p + 1;
    const bool negated = *q == '^';
    if (negated) ++q;
    bool in = false;
    for (; *q && *q != ']'; ++q) {
        if (q[1] == '-' && q[2] && q[2] != ']') {
            in = in || (c >= q[0] && c <= q[2]);
            q += 2;
        } else {
            in = in || sameLetter(*q, c);
        }
    }
    return in != negated;
}

// The whole name against the expression; an element followed by '*' repeats zero or more
// times, by '+' once or more.
bool matches(const char* p, const char* s) {
    if (!*p) return !*s;
    const char* next = elementEnd(p);
    if (*next == '*' || *next == '+') {
        const char* rest = next + 1;
        if (*next == '*' && matches(rest, s)) return true;
        while (*s && elementMatches(p, *s))
            if (matches(rest, ++s)) return true;
        return false;
    }
    return *s && elementMatches(p, *s) && matches(next, s + 1);
}

}  // namespace

// The resources, separated by ';': NAME, NAME@CODE (its vendor attribute holds the select
// code CODE), NAME! (it will not open).
EXPORTED void visaStandinResources(const char* list) {
    resources.clear();
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ';');
        const std::string entry(p, end ? end - p : std::strlen(p));
        Resource r;
        r.name = entry.substr(0, entry.find_first_of("@!"));
        r.opens = entry.find('!') == std::string::npos;
        if (const std::size_t at = entry.find('@'); at != std::string::npos) r.selectCode = std::atoi(entry.c_str() + at + 1);
        resources.push_back(r);
        p = end ? end + 1 : p + entry.size();
    }
}
EXPORTED void visaStandinManagerFails(int fails) { managerFails = fails != 0; }
// Sessions and find lists the caller has not closed.
EXPORTED int visaStandinOpenObjects() { return static_cast<int>(opened.size()); }

EXPORTED ViStatus viOpenDefaultRM(ViObject* manager) {
    if (managerFails) return systemError;
    *manager = add({});
    return 0;
}
EXPORTED ViStatus viFindRsrc(ViObject manager, const char* expression, ViObject* list, std::uint32_t* count,
                             char* first) {
    if (!opened.count(manager)) return invalidObject;
    Open found;
    for (const Resource& r : resources)
        if (matches(expression, r.name.c_str())) found.matches.push_back(r.name);
    *count = static_cast<std::uint32_t>(found.matches.size());
    if (found.matches.empty()) return resourceNotFound;
    copyName(first, found.matches[0]);
    found.next = 1;
    *list = add(found);
    return 0;
}
EXPORTED ViStatus viFindNext(ViObject list, char* next) {
    const auto it = opened.find(list);
    if (it == opened.end()) return invalidObject;
    if (it->second.next >= it->second.matches.size()) return resourceNotFound;
    copyName(next, it->second.matches[it->second.next++]);
    return 0;
}
EXPORTED ViStatus viOpen(ViObject manager, const char* name, std::uint32_t, std::uint32_t, ViObject* session) {
    if (!opened.count(manager)) return invalidObject;
    for (const Resource& r : resources)
        if (r.name == name && r.opens) {
            Open open;
            open.resource = r;
            *session = add(open);
            return 0;
        }
    return resourceNotFound;
}
EXPORTED ViStatus viGetAttribute(ViObject session, std::uint32_t attribute, void* value) {
    const auto it = opened.find(session);
    if (it == opened.end()) return invalidObject;
    if (attribute != selectCodeAttribute || it->second.resource.selectCode < 0) return attributeNotSupported;
    const auto code = static_cast<std::uint16_t>(it->second.resource.selectCode);
    std::memcpy(value, &code, sizeof code);
    return 0;
}
EXPORTED ViStatus viClose(ViObject object) { return opened.erase(object) ? 0 : invalidObject; }

// The search's entry points are the ones above; the library's others are stubs.
#define viOpenDefaultRM stub_viOpenDefaultRM
#define viFindRsrc stub_viFindRsrc
#define viFindNext stub_viFindNext
#define viOpen stub_viOpen
#define viGetAttribute stub_viGetAttribute
#define viClose stub_viClose
#define VISA_ENTRY(name) \
    EXPORTED int name() { return 0; }
#include "instio/visafunctions.def"
#undef VISA_ENTRY
