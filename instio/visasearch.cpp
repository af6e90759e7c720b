#include "instio/visasearch.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "instio/pnpaddress.h"
#include "instio/sysconfig.h"
#include "instio/visafunctions.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"

namespace qel {

namespace {

// The published VISA call forms of the entry points the search uses; status 0 is success.
using ViStatus = std::int32_t;
using ViObject = std::uint32_t;
using OpenDefaultRM = ViStatus (*)(ViObject* manager);
using FindRsrc = ViStatus (*)(ViObject manager, const char* expression, ViObject* list, std::uint32_t* count,
                              char* first);
using FindNext = ViStatus (*)(ViObject list, char* next);
using Open = ViStatus (*)(ViObject manager, const char* resource, std::uint32_t mode, std::uint32_t timeout,
                          ViObject* session);
using GetAttribute = ViStatus (*)(ViObject session, std::uint32_t attribute, void* value);
using Close = ViStatus (*)(ViObject object);

// The vendor's 16-bit attribute that holds the select code of a resource's interface.
constexpr std::uint32_t selectCodeAttribute = 0x0FFF8002;
// The resource buffer the library fills, as the VISA interface sizes it.
constexpr std::size_t resourceLength = 256;
constexpr const char* plainGpibResources = "GPIB[0-9]*::?*INSTR";

std::atomic<bool> searchFailed{false};

struct VisaCalls {
    explicit VisaCalls(const VisaFunctions& f)
        : openDefaultRM(reinterpret_cast<OpenDefaultRM>(f.viOpenDefaultRM)),
          findRsrc(reinterpret_cast<FindRsrc>(f.viFindRsrc)),
          findNext(reinterpret_cast<FindNext>(f.viFindNext)),
          open(reinterpret_cast<Open>(f.viOpen)),
          getAttribute(reinterpret_cast<GetAttribute>(f.viGetAttribute)),
          close(reinterpret_cast<Close>(f.viClose)) {}
    OpenDefaultRM openDefaultRM;
    FindRsrc findRsrc;
    FindNext findNext;
    Open open;
    GetAttribute getAttribute;
    Close close;
};

// Closes a session or find list of the library when the search leaves it.
class Closing {
public:
    Closing(Close close, ViObject object) : close_(close), object_(object) {}
    ~Closing() { close_(object_); }
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

private:
    Close close_;
    ViObject object_;
};

// "GPIB0::" for the select code of the 488.2 library's board gpib0, empty for the others.
std::string niBoardPrefix(int selectCode) {
    const char* board = nullptr;
#define SELECT_CODE(code, name, kind) \
    if ((code) == selectCode && (kind) == 3) board = name;
#include "instio/selectcodes.def"
#undef SELECT_CODE
    if (!board) return {};
    std::string prefix(board);
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return prefix + "::";
}

// Whether the resource is on the select code's interface: its vendor attribute says so;
// from a library that has none, a 488.2 board's resource must carry the board's prefix.
bool servesSelectCode(const VisaCalls& vi, ViObject manager, const std::string& resource,
                      const std::string& boardPrefix, int selectCode) {
    ViObject session = 0;
    if (vi.open(manager, resource.c_str(), 0, 0, &session) != 0) return false;
    // Room past the 16 bits: the attribute is the vendor's own, and a wider write must
    // land in this buffer.
    unsigned char value[8] = {};
    const bool known = vi.getAttribute(session, selectCodeAttribute, value) == 0;
    vi.close(session);
    if (!known) return boardPrefix.empty() || resource.find(boardPrefix) != std::string::npos;
    std::uint16_t code = 0;
    std::memcpy(&code, value, sizeof code);
    return code == selectCode;
}

// The interface of the first resource the expression finds on the select code's
// interface; empty when there is none.
std::string firstServing(const VisaCalls& vi, ViObject manager, const char* expression,
                         const std::string& boardPrefix, int selectCode) {
    char found[resourceLength] = {};
    ViObject list = 0;
    std::uint32_t count = 0;
    if (vi.findRsrc(manager, expression, &list, &count, found) != 0) return {};
    const Closing closeList(vi.close, list);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && vi.findNext(list, found) != 0) break;
        const std::string resource(found, strnlen(found, resourceLength));
        if (servesSelectCode(vi, manager, resource, boardPrefix, selectCode))
            return resource.substr(0, resource.find("::"));
    }
    return {};
}

// Searches the resources of the first expression, then, when it finds none, those of the
// second (may be null). A raise from the library's binding ends every later search.
std::string visaFindAddress(const char* first, const char* second, const std::string& boardPrefix, int selectCode) {
    std::string found;
    escGuard(
        [&] {
            if (!SysConfig::findVISA()) return;
            SysConfig::initVISA();
            const VisaCalls vi(visa());
            ViObject manager = 0;
            if (vi.openDefaultRM(&manager) != 0) return;
            const Closing closeManager(vi.close, manager);
            found = firstServing(vi, manager, first, boardPrefix, selectCode);
            if (found.empty() && second) found = firstServing(vi, manager, second, boardPrefix, selectCode);
        },
        [&](int) {
            SysConfig::classRecord()->clearError();
            searchFailed = true;
            found.clear();
        });
    return found;
}

}  // namespace

std::string getVisaAddr(int busType, int selectCode, int subAddress) {
    if (searchFailed) return {};
    switch (busType) {
    case 1:
        if (subAddress >= 100)
            return visaFindAddress("GPIB-VXI?*INSTR", plainGpibResources, niBoardPrefix(selectCode), selectCode);
        return visaFindAddress(plainGpibResources, nullptr, niBoardPrefix(selectCode), selectCode);
    case 3: return visaFindAddress("ASRL[0-9]*::?*INSTR", nullptr, {}, selectCode);
    case 4: return visaFindAddress("VXI?*INSTR", nullptr, {}, selectCode);
    default: return {};
    }
}

std::string getVisaAddrString(int busType, int selectCode, int subAddress) {
    return getAddrString(busType, subAddress, getVisaAddr(busType, selectCode, subAddress));
}

bool visaSearchFailed() { return searchFailed; }

}  // namespace qel
