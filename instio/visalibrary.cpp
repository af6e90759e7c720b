/*
 * Binds the VISA library's entry points at run time and hands them out as one table. A single
 * state object holds library, file name and table: initVISA fills it, freeVisa empties it, and
 * visa raises while nothing is attached.
 */
#include "instio/buslibrary.h"
#include "instio/sysconfig.h"
#include "instio/visafunctions.h"

namespace qel {

namespace {

struct VisaState : BusLibrary {
    VisaState() : BusLibrary("libvisa.so.0") {}
    VisaFunctions functions;
};

VisaState& visaState() {
    static VisaState state;
    return state;
}

}  // namespace

const VisaFunctions& visa() {
    SysConfig::verifyVISAisAttached();
    return visaState().functions;
}

const char* SysConfig::visaLibraryName() { return visaState().fileName.c_str(); }

void SysConfig::visaLibraryName(const char* name) {
    // Runs before the lock is taken here, because freeVisa takes the same lock itself.
    freeVisa();
    const std::lock_guard hold(visaState().lock);
    visaState().fileName = name ? name : "";
}

void SysConfig::initVISA() {
    VisaState& state = visaState();
    const std::lock_guard hold(state.lock);
    if (state.library || !state.found()) return;
    state.attach([&](const SysLib& library) {
        // Filled aside and stored whole, so a lookup that raises leaves the state's table as it
        // was.
        VisaFunctions table;
#define VISA_ENTRY(name) table.name = library.getAnyFunctionPtr(#name);
#include "instio/visafunctions.def"
#undef VISA_ENTRY
        state.functions = table;
    });
}

bool SysConfig::isVISAAttached() {
    const std::lock_guard hold(visaState().lock);
    return visaState().library != nullptr;
}

void SysConfig::verifyVISAisAttached() {
    if (!isVISAAttached()) libraryNotFound("VISA", visaLibraryName());
}

bool SysConfig::findVISA() { return !SysLib::findLibrary(visaLibraryName()).empty(); }

void SysConfig::freeVisa() {
    VisaState& state = visaState();
    const std::lock_guard hold(state.lock);
    state.drop();
    state.functions = VisaFunctions{};
}

}  // namespace qel
