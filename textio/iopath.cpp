/*
 * Keeps the process-wide list of configured paths, and gives paths their default behaviour and the
 * text form of their settings. The list is made by the first atNamePut, and lookups before that
 * answer null. A path takes itself out of the list when freed, which is why clearing the list and
 * freeing its paths must happen in a fixed order. Device operations raise an error here until a
 * subclass overrides them. saveToLevel and getFrom belong together: the setting names and words
 * that one writes must be those that the other accepts.
 */
#include "textio/iopath.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/asciichar.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/nvlist.h"
#include "runtime/stream.h"

namespace qel {

QEL_DEFINE_CLASS(IOPath, nullptr, QEL_METHOD("closeSession", &IOPath::closeSession),
                 QEL_METHOD("saveTo:level:", &IOPath::saveToLevel));

namespace {

NVList* paths = nullptr;
unsigned long pathChanges = 0;
// Held as a bare pointer and read at each surrenderResources, so the collection must stay alive
// until another one, or null, is set.
Collection* channels = nullptr;
Object* defaultValue = nullptr;

}  // namespace

// The configuration list

IOPath* IOPath::atName(const char* name) { return paths ? static_cast<IOPath*>(paths->atName(name)) : nullptr; }

// A known name keeps its place in the list and gets the new path. The path it had before is not
// freed, so that remains with whoever owns it.
void IOPath::atNamePut(const char* name, IOPath* path) {
    ++pathChanges;
    if (!paths) paths = NVList::new_();
    const int at = paths->offsetOfName(name);
    if (at >= 0) paths->atPutValue(at, path);
    else paths->addNameValue(name, path);
}

// The count is stepped even if the name was not listed, so a new count means that something may
// have changed, not that it did.
void IOPath::removeName(const char* name) {
    ++pathChanges;
    if (paths) paths->removeSymbol(name);
}

unsigned long IOPath::configChanges() { return pathChanges; }

const char* IOPath::nextNewName() {
    static char name[24];
    constexpr int most = 999;
    for (int i = 1; i <= most; ++i) {
        if (i == 1) std::snprintf(name, sizeof name, "newDevice");
        else std::snprintf(name, sizeof name, "newDevice%d", i);
        if (!atName(name)) return name;
    }
    // The buffer holds "newDevice999" at this point, so the plain name has to be written again.
    std::snprintf(name, sizeof name, "newDevice");
    return name;
}

NVList* IOPath::configList() { return paths; }

void IOPath::clearConfigList() {
    if (!paths) return;
    ++pathChanges;
    // The list is emptied first, so that each path's free finds itself gone; a path
    // registered under two names is freed once.
    std::vector<Object*> registered;
    for (int i = 0; i < paths->size(); ++i)
        if (Object* path = paths->valueAt(i); std::find(registered.begin(), registered.end(), path) == registered.end())
            registered.push_back(path);
    paths->clear();
    for (Object* path : registered)
        if (path) path->free();
}

// Loops because one path may be registered under several names, and each entry has to go before
// the object does.
Object* IOPath::free() {
    // A freed path is never found by name.
    while (paths) {
        const int at = paths->offsetOfValue(this);
        if (at < 0) break;
        // Copied, so that the removal does not work from text belonging to the entry it removes.
        const std::string name = paths->nameAt(at);
        ++pathChanges;
        paths->removeSymbol(name.c_str());
    }
    return super::free();
}

void IOPath::closeTarqDeviceSessions() {
    if (!paths) return;
    for (int i = 0; i < paths->size(); ++i)
        if (auto* path = dynamic_cast<IOPath*>(paths->valueAt(i))) path->closeSession();
}

void IOPath::ioChannels(Collection* list) { channels = list; }

// Members of the collection that are not IOBuffer objects are passed over.
void IOPath::surrenderResources() {
    if (!channels) return;
    for (int i = 0; i < channels->size(); ++i)
        if (auto* channel = dynamic_cast<IOBuffer*>(channels->at(i))) channel->surrender();
}

void IOPath::default_(Object* value) { defaultValue = value; }

Object* IOPath::default_() { return defaultValue; }

// Hooks

IOPath* IOPath::channel(int) { subclassResponsibility("channel:"); }

// This hook and those below have no return statement: they count on the error call not coming
// back.
int IOPath::serialPoll() { errorNumberWithStrWithStr(313, "SPOLL", " on this I/O path"); }

IOPath* IOPath::downloadLearnedState(Object*, const char*) {
    errorNumberWithStrWithStr(313, "WRITE STATE", " on this I/O path");
}

IOPath* IOPath::executeText(const char*) { errorNumberWithStrWithStr(313, "EXECUTE CMND", " on this I/O path"); }

// Answers the type only when it is 4 and raises 821 otherwise. The last name in the message serves
// for all remaining types, 0 and 5 included.
int IOPath::typeVXIOnly() const {
    const int bus = busType();
    constexpr int vxi = 4;
    if (bus == vxi) return bus;
    errorNumberWithStr(821, bus == 1 ? "Xo-IB" : bus == 3 ? "Serial" : bus == 6 ? "TCP" : "GPIO");
}

IOPath* IOPath::readRegisterCountIncrementEncodingOffsetName(Container*, List*, bool, int, std::int32_t, const char*) {
    // The order decides the error: a path that is not VXI gets 821, and a VXI class that lacks
    // this method gets the missing override reported. The register and memory methods below follow
    // the same order.
    typeVXIOnly();
    subclassResponsibility("readRegister:count:increment:encoding:offset:name:");
}

IOPath* IOPath::readMemoryCountIncrementEncodingOffsetName(Container*, List*, bool, int, std::int32_t, const char*) {
    typeVXIOnly();
    subclassResponsibility("readMemory:count:increment:encoding:offset:name:");
}

Object* IOPath::readRegisterAt(const char*) {
    typeVXIOnly();
    subclassResponsibility("readRegisterAt:");
}

void IOPath::readPlace(const char*, bool, int&, std::int32_t&) {
    typeVXIOnly();
    subclassResponsibility("readPlace:memory:");
}

Object* IOPath::readMemoryAt(const char*) {
    typeVXIOnly();
    subclassResponsibility("readMemoryAt:");
}

IOPath* IOPath::writeRegisterCountIncrementName(Container*, int, bool, const char*) {
    typeVXIOnly();
    subclassResponsibility("writeRegister:count:increment:name:");
}

IOPath* IOPath::writeMemoryCountIncrementName(Container*, int, bool, const char*) {
    typeVXIOnly();
    subclassResponsibility("writeMemory:count:increment:name:");
}

IOBuffer* IOPath::littleEndianDevice(bool on) {
    // The two flags must change together. needSwap_ as the opposite of the argument fits a host
    // that is itself little-endian.
    littleEndian_ = on;
    needSwap_ = !on;
    return this;
}

// The saved block

void IOPath::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    const auto depth = static_cast<std::int16_t>(level);
    if (const char* type = typeStr()) out->atPutNameValue(depth, "type", type);
    // These two hooks write nothing by default, so a plain path has neither a channel nor a
    // subchannel line.
    saveChannelToLevel(out, level);
    saveSubchannelToLevel(out, level);
    // The terminator is saved as a text of one character. getFrom takes it back through unsigned
    // char, so 255 returns as 255 and not as -1.
    const char term[2] = {static_cast<char>(readTerm()), '\0'};
    out->atPutNameValue(depth, "readTerm", convertToQStr(term));
    out->atPutNameValue(depth, "fs", convertToQStr(arraySep()));
    out->atPutNameValue(depth, "eol", convertToQStr(eolSequence()));
    out->atPutNameValue(depth, "multiField", multiFieldSyntax() ? "fullSyntax" : "dataOnly");
    out->atPutNameValue(depth, "arrayFormat", arrayFormat() ? "block" : "linear");
}

void IOPath::getFrom(const char* key, Stream* in) {
    if (std::strcmp(key, "channel") == 0) {
        const std::string arg = in->nextArg();
        const long code = std::strtol(arg.c_str(), nullptr, 10);
        // The digit test refuses an empty text and a sign such as in "-3". The upper limit is
        // tested on the long, before the cast to int could change the value.
        if (!isAsciiDigit(arg[0]) || code > INT_MAX) {
            addErrorInfo("Channel specifier must be a number");
            errorNumberWithStrWithStr(641, "channel ", arg.c_str());
        }
        channel(static_cast<int>(code));
    } else if (std::strcmp(key, "readTerm") == 0) {
        // The reader has already taken the quotes and escapes off a quoted text.
        readTerm(static_cast<unsigned char>(in->nextArg()[0]));
    } else if (std::strcmp(key, "fs") == 0) {
        arraySep(in->nextArg());
    } else if (std::strcmp(key, "eol") == 0) {
        eolSequence(in->nextArg());
    } else if (std::strcmp(key, "multiField") == 0) {
        // The two words are those that saveToLevel writes. Any other raises 641 and leaves the
        // setting as it was; arrayFormat below works the same way.
        const char* arg = in->nextArg();
        if (std::strcmp(arg, "fullSyntax") == 0) multiFieldSyntax(true);
        else if (std::strcmp(arg, "dataOnly") == 0) multiFieldSyntax(false);
        else errorNumberWithStrWithStr(641, "multiField ", arg);
    } else if (std::strcmp(key, "arrayFormat") == 0) {
        const char* arg = in->nextArg();
        if (std::strcmp(arg, "block") == 0) arrayFormat(true);
        else if (std::strcmp(arg, "linear") == 0) arrayFormat(false);
        else errorNumberWithStrWithStr(641, "arrayFormat ", arg);
    } else {
        // Keys not handled here, "type" among them, are passed to the base class.
        super::getFrom(key, in);
    }
}

}  // namespace qel
