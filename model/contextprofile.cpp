// What a context gives the profiler, the call graph and the function browser.

#include <cstdint>
#include <string>

#include "model/context.h"
#include "model/inputterm.h"
#include "model/library.h"
#include "model/profiledata.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/crc32.h"
#include "runtime/errors.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// Folded to the 32 bits a profile row keeps.
std::int32_t identityOf(const Context* context) {
    // The upper half is mixed into the lower: 0x00007f1200001000 gives 0x00001000 ^ 0x00007f12 =
    // 0x00006f12. Different contexts can in principle fold to one number.
    const auto address = reinterpret_cast<std::uintptr_t>(context);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(address ^ (address >> 32)));
}

}  // namespace

// Made from the address, so it holds only while the context lives, and means nothing in another
// run of the program.
std::int32_t Context::profileId() const { return identityOf(this); }

void Context::clearProfilerStats() {
    execCount_ = 0;
    execTime_ = 0;
    childExecTime_ = 0;
    // Goes to each device, so contexts nested inside clear their own counters in turn.
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->clearProfilerStats();
}

// Sums afresh from zero, so repeated calls do not add up twice. With 300 of its own and an inner
// user object of 200 that itself holds one of 50, the inner returns 250 and this returns 550.
// Contexts that are not user objects are passed over along with what they hold.
double Context::getTotalExecTime() {
    childExecTime_ = 0;
    for (int i = 0; i < numDevices(); ++i)
        if (auto* inner = dynamic_cast<Context*>(deviceAt(i)); inner && inner->isUserObject())
            childExecTime_ += inner->getTotalExecTime();
    return execTime_ + childExecTime_;
}

// Chains the devices' CRCs in list order, so reordering devices can change the result. A nested
// context adds only its own computeCRC(), not a checksum over its objects.
std::uint32_t Context::checksumWithObjects() {
    std::uint32_t crc = computeCRC();
    for (int i = 0; i < numDevices(); ++i)
        crc = crc32UpdateLong(crc, static_cast<std::int32_t>(deviceAt(i)->computeCRC()));
    return crc;
}

void Context::addProfileDataTo(std::vector<ProfileRow>& rows, double total, bool addZeroExecs) {
    if (execCount_ != 0 || addZeroExecs) {
        ProfileRow row;
        // The location text is a block the caller must free, hence the owner; the row keeps a
        // copy.
        OwnedBlock<char> where(objectLocation());
        row.name = where.get() ? where.get() : "";
        row.executions = execCount_;
        // Own time only, without the time of inner user objects, so the rows can be added up
        // without counting any time twice.
        row.seconds = execTime_ * 1e-6;
        row.percentTime = total == 0 ? 0 : row.seconds / total * 100;
        // Counting nested devices and computing the checksum walk the objects, so this is done
        // only at a nonzero debug level; otherwise the row keeps its defaults.
        if (errorState.debugLevel != 0) {
            row.objects = numDevices();
            row.allObjects = numChildDevices();
            row.crc = static_cast<std::int32_t>(checksumWithObjects());
        }
        row.id = profileId();
        rows.push_back(std::move(row));
    }
    // Descends even when this context got no row: an inner object may have run although this one
    // did not.
    for (int i = 0; i < numDevices(); ++i)
        if (auto* inner = dynamic_cast<Context*>(deviceAt(i)); inner && inner->isUserObject())
            inner->addProfileDataTo(rows, total, addZeroExecs);
}

std::string Context::callGraphInfo() const {
    std::string info = NPortDevice::callGraphInfo() + ", is" + (isCompiled() ? "" : " NOT") + " compiled [" +
                       std::to_string(numDevices()) + " devs, " + std::to_string(numChildDevices()) +
                       " tot context devs] ";
    if (const auto* function = dynamic_cast<const UserFunc*>(this)) {
        // A null caller list counts as no callers. One caller reads "(1 call)", two read "(2
        // calls)".
        const int n = function->callers() ? function->callers()->size() : 0;
        if (n < 1) {
            info += ", (NO Callers)";
        } else {
            info += ", (" + std::to_string(n) + " call" + (n >= 2 ? "s)" : ")");
        }
    }
    return info;
}

// Builds the text shown for a call. An imported function f of library L with inputs x and y gives
// "L.f(x, y)"; the prefix is left out when the library or its name is missing.
std::string Context::decoratedStringForFunc() const {
    std::string text;
    const auto* function = dynamic_cast<const UserFunc*>(this);
    if (function && isImported() && function->library() && function->library()->name())
        text = std::string(function->library()->name()) + ".";
    text += std::string(name() ? name() : "") + "(";
    const int inputs = numDataInputs();
    for (std::int16_t i = 1; i <= inputs; ++i) {
        const char* pin = inputAt(i)->name();
        // A pin without a name shows the name the next new input would get.
        text += std::string(pin && *pin ? pin : nextInputName()) + ", ";
    }
    if (inputs > 0) {
        // Each input added a comma and a space, so the last two characters become the closing
        // parenthesis. With no inputs there is nothing to replace, and the text ends in "( )".
        text.replace(text.size() - 2, 2, ")");
    } else {
        text += " )";
    }
    return text;
}

}  // namespace qel
