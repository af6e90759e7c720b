#include "instio/iodevcreat.h"

#include <mutex>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "textio/iopath.h"

namespace qel {

QEL_DEFINE_CLASS(IODevCreat, nullptr, QEL_METHOD("propagateChanges", &IODevCreat::propagateChanges));

namespace {

std::mutex managerLock;
IODevCreat* theManager = nullptr;

}  // namespace

IODevCreat* IODevCreat::manager() {
    const std::lock_guard hold(managerLock);
    if (!theManager) theManager = IODevCreat::new_();
    return theManager;
}

void IODevCreat::dropManager() {
    IODevCreat* manager = nullptr;
    {
        const std::lock_guard hold(managerLock);
        manager = theManager;
        theManager = nullptr;
    }
    if (manager) manager->free();
}

Collection* IODevCreat::myDependentList() {
    Collection* list = manager()->dependents();
    return list && list->size() > 0 ? list : nullptr;
}

IODevCreat* IODevCreat::propagateChanges(bool changed) {
    configChanged_ = changed;
    DepObject::changed(Change::value);
    return this;
}

IODevCreat* IODevCreat::addDeviceNamedAt(IOPath* device, const char* name, int selectCode) {
    Owned<IOPath> held(device);
    if (IOPath::atName(name)) errorNumberWithStrWithStr(801, "An instrument is already named ", name);
    held->name(name);
    // Plug-and-play entries have no interface of their own.
    if (selectCode > 0) held->channel(selectCode);
    IOPath::atNamePut(name, held.release());
    return propagateChanges();
}

bool IODevCreat::removeDeviceNamed(const char* name) {
    IOPath* device = IOPath::atName(name);
    if (!device) return false;
    device->free();
    propagateChanges();
    return true;
}

IOPath* IODevCreat::createDefaultDriverDefaultIdFileBusType(const char* name, const char*, int) {
    classRecord()->addErrorInfo("Use the Instrument menu choice to add it");
    const std::string missing = name ? std::string("\"") + name + "\"" : std::string("(unnamed)");
    classRecord()->errorNumberWithStrWithStr(801, "Driver for instrument not found: ", missing.c_str());
}

}  // namespace qel
