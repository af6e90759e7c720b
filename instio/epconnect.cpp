/*
 * Loads the EPConnect/VXI bus library on demand and works out whether its adapter needs a sliding
 * window, which sets the page size. One shared state holds the library, its function table and two
 * flags. initEPConnect fills it under the state's lock, and setting a library name resets it, so
 * initEPConnect has to run again before the flags say anything about the new library.
 */
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "instio/buslibrary.h"
#include "instio/sysconfig.h"
#include "runtime/classrecord.h"

namespace qel {

namespace {

// One pointer for each entry of the .def file, null until a library is attached.
struct EpcFunctions {
#define EPC_ENTRY(name, type, required) std::add_pointer_t<type> name = nullptr;
#include "instio/epcfunctions.def"
#undef EPC_ENTRY
};

struct EpcState : BusLibrary {
    EpcState() : BusLibrary("libbmvxi.so") {}
    EpcFunctions functions;
    // A library without the extended mapping is never asked about its environment.
    bool older = false;
    bool slidingWindow = false;
};

EpcState& epcState() {
    static EpcState state;
    return state;
}

// The first byte of the environment record that says which bus adapter is in use.
constexpr unsigned char slidingAdapter = 0x80;
constexpr std::size_t environmentRecordSize = 296;

}  // namespace

// The pointer leads into the shared state's string, so it is good only until the name is next set.
const char* SysConfig::epConnectLibraryName() { return epcState().fileName.c_str(); }

void SysConfig::epConnectLibraryName(const char* name) {
    EpcState& state = epcState();
    const std::lock_guard hold(state.lock);
    state.drop();
    // The old pointers lead into the library just dropped, so they are cleared with it, as are the
    // flags learned from it.
    state.functions = EpcFunctions{};
    state.older = state.slidingWindow = false;
    state.fileName = name ? name : "";
}

void SysConfig::initEPConnect() {
    EpcState& state = epcState();
    bool attachedOlder = false;
    {
        const std::lock_guard hold(state.lock);
        // An attached library is kept, but its environment is asked again on every call.
        if (!state.library) {
            if (!state.found()) {
                state.slidingWindow = false;
                return;
            }
            state.attach([&](const SysLib& library) {
                // The table is filled locally and stored only when complete, so a lookup that
                // leaves by an exception does not leave a half-filled table in the state.
                EpcFunctions table;
#define EPC_ENTRY(name, type, required) \
    if (required) table.name = reinterpret_cast<std::add_pointer_t<type>>(library.getAnyFunctionPtr(#name));
#include "instio/epcfunctions.def"
#undef EPC_ENTRY
                // This entry is optional, and its absence is what marks the library as older;
                // EpcValidateBusMapping is looked up only along with it.
                table.EpcMapBusMemoryExt =
                    reinterpret_cast<decltype(table.EpcMapBusMemoryExt)>(library.findFunctionPtr("EpcMapBusMemoryExt"));
                if (table.EpcMapBusMemoryExt)
                    table.EpcValidateBusMapping = reinterpret_cast<decltype(table.EpcValidateBusMapping)>(
                        library.getAnyFunctionPtr("EpcValidateBusMapping"));
                state.functions = table;
                state.older = attachedOlder = !table.EpcMapBusMemoryExt;
            });
        }
        if (!state.older) {
            unsigned char record[environmentRecordSize] = {};
            // A nonzero result means no sliding window. A first byte other than the three tested
            // leaves the flag as it was.
            if (state.functions.EpcVerifyEnvironment(record) != 0) state.slidingWindow = false;
            else if (record[0] == slidingAdapter) state.slidingWindow = true;
            else if (record[0] == 8 || record[0] == 14) state.slidingWindow = false;
        }
    }
    // Given outside the hold: the caution waits for the user.
    if (attachedOlder) {
        classRecord()->addCautionInfo("An older version of EPConnect/VXI is on this system");
        classRecord()->caution("Please update EPConnect/VXI software");
    }
}

bool SysConfig::needSlidingWindow() {
    const std::lock_guard hold(epcState().lock);
    return epcState().slidingWindow;
}

// 64 KB with the sliding window, else 1 MB, which is also the answer before initEPConnect has run.
std::uint32_t SysConfig::pageSizeInBytes() { return needSlidingWindow() ? 65536 : 1048576; }

}  // namespace qel
