/*
 * Attaches the instrument I/O library, resolves select codes and unit names, and loads and saves
 * the configured devices. initTarq fills one shared table of entry points, which tarq() hands to
 * the unit lookups and the handler hold; those raise 801 while nothing is attached. Reading the
 * configuration file turns its entries into device objects in the IOPath list, and saving walks
 * that list back into text. Sessions must be closed before the library is released, an order
 * dropTarq keeps.
 */
#include "instio/sysconfig.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "instio/buslibrary.h"
#include "instio/gpibdevice.h"
#include "instio/gpiodevice.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/rsdevice.h"
#include "instio/tcpdevice.h"
#include "instio/vxidevice.h"
#include "instio/syslib.h"
#include "instio/tarqfunctions.h"
#include "platform/configfolder.h"
#include "platform/writeall.h"
#include "runtime/asciistream.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(SysConfig, nullptr);

namespace {

// The entry points and the goofy flag describe the library now attached, so they are set together
// in initTarq and reset together in dropTarq. goofy is true when all the group 2 entries were
// found.
struct TarqState : BusLibrary {
    TarqState() : BusLibrary("libtarq.so.1") {}
    TarqFunctions functions;
    bool goofy = false;
};

// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialisation.
TarqState& tarqState() {
    static TarqState state;
    return state;
}

// handlersHeld_ says whether the library's handlers are off; holdCount is the nesting depth. They
// can differ: if turning the handlers back on fails, the depth is already 0 while handlersHeld_
// stays true.
bool handlersHeld_ = false;
int holdCount = 0;
std::string configPath;

struct SelectCodeRow {
    int code;
    const char* name;
    int kind;
};

constexpr SelectCodeRow selectCodes[] = {
#define SELECT_CODE(code, name, kind) {code, name, kind},
#include "instio/selectcodes.def"
#undef SELECT_CODE
};

struct DeviceTypeRow {
    const char* text;
    int busType;
    // Marks a text that may be used for saving. The other texts are still recognised when reading,
    // so a bus type can have several spellings.
    bool written;
};

constexpr DeviceTypeRow deviceTypes[] = {
#define DEVICE_TYPE(text, busType, written) {text, busType, written},
#include "instio/devicetypes.def"
#undef DEVICE_TYPE
};

const SelectCodeRow* selectCodeRow(int code) {
    for (const SelectCodeRow& row : selectCodes)
        if (row.code == code) return &row;
    // Raises 313 for an unknown code, so callers use the returned row without a null test.
    SysConfig::classRecord()->errorNumberWithStrWithStrWithInt(313, "GPIB I/O", "on this platform for select code ",
                                                               code);
}

ClassRecord* configClass() { return SysConfig::classRecord(); }

// Binds every entry into table, or raises leaving table unused.
void bindTarq(const SysLib* library, TarqFunctions& table, bool& goofy) {
    // Starts true, and one missing group 2 entry makes it false for good.
    goofy = true;
    const auto entry = [&](const char* name, int group) -> void* {
        if (group == 2) {
            void* found = library->findFunctionPtr(name);
            if (!found) goofy = false;
            return found;
        }
        // Tested here first so that the advice lines are added before the error is raised; the
        // lookup below would raise without them.
        if (group == 4 && !library->findFunctionPtr(name)) {
            configClass()->addErrorInfo("This version of Xo I/O Library is out of date");
            configClass()->addErrorInfo("Please install the version shipped with Xo Qel");
            configClass()->addErrorInfo("PRESS ABORT NOW!!");
            configClass()->errorNumberWithStr(602, "tq_bpeek");
        }
        return library->getAnyFunctionPtr(name);
    };
// Expands to one assignment for each line of the .def file, cast to the field's own type. Each
// name there must therefore also be a field of TarqFunctions.
#define TARQ_ENTRY(name, group) table.name = reinterpret_cast<decltype(table.name)>(entry(#name, group));
#include "instio/tarqfunctions.def"
#undef TARQ_ENTRY
    // The extended mapping is used whole or not at all.
    if (!goofy) {
// Expands the same list again to clear group 2. If all but one of its entries were found, those
// found are cleared too, so callers never meet a half-filled mapping.
#define TARQ_ENTRY(name, group) \
    if (group == 2) table.name = nullptr;
#include "instio/tarqfunctions.def"
#undef TARQ_ENTRY
    }
}

}  // namespace

const TarqFunctions& tarq() {
    if (!SysConfig::isTARQAttached()) SysConfig::verifyTARQisAttached();
    return tarqState().functions;
}

// The instrument I/O library.

const char* SysConfig::tarqLibraryName() { return tarqState().fileName.c_str(); }

void SysConfig::tarqLibraryName(const char* name) {
    // dropTarq takes the same lock itself, so it runs before the lock is taken here.
    dropTarq();
    const std::lock_guard hold(tarqState().lock);
    tarqState().fileName = name ? name : "";
}

void SysConfig::initTarq() {
    TarqState& state = tarqState();
    const std::lock_guard hold(state.lock);
    // Returns quietly when a library is already attached or the file is not found;
    // verifyTARQisAttached is what turns the absence into an error.
    if (state.library || !state.found()) return;
    state.attach([&](const SysLib& library) {
        // Binding goes into locals that are copied to the shared state only once bindTarq returns.
        // If it raises half-way, the shared table and flag are untouched.
        TarqFunctions table;
        bool goofy = false;
        bindTarq(&library, table, goofy);
        state.functions = table;
        state.goofy = goofy;
    });
}

bool SysConfig::isTARQAttached() { return tarqState().isAttached(); }

void SysConfig::verifyTARQisAttached() {
    if (isTARQAttached()) return;
    libraryNotFound("TARQ", tarqLibraryName());
}

void SysConfig::libraryNotFound(const char* kind, const char* fileName) {
    configClass()->addErrorInfo("Please check your system configuration");
    configClass()->addErrorInfo((std::string("Either ") + kind + " is not installed, installed").c_str());
    configClass()->addErrorInfo("incorrectly, or the PATH environment variable");
    configClass()->addErrorInfo("is incorrect");
    const std::string library = std::string("The ") + kind + " I/O library, ";
    configClass()->errorNumberWithStrWithStrWithStr(801, library.c_str(), fileName, " , could not be found");
}

bool SysConfig::findTARQ() { return !SysLib::findLibrary(tarqLibraryName()).empty(); }

void SysConfig::freeTarq() {
    IOPath::closeTarqDeviceSessions();
    IODriver::closeTarqDriverSessions();
}

void SysConfig::dropTarq() {
    // Sessions are closed while the library is still attached, because closing them needs its
    // entry points, which are reset below.
    if (isTARQAttached()) freeTarq();
    TarqState& state = tarqState();
    const std::lock_guard hold(state.lock);
    state.drop();
    state.functions = TarqFunctions{};
    state.goofy = false;
}

bool SysConfig::haveGoofy() {
    const std::lock_guard hold(tarqState().lock);
    return tarqState().goofy;
}

// Select codes and units.

int SysConfig::driverClassForSelectCode(int code) { return selectCodeRow(code)->kind; }

const char* SysConfig::deviceFileForSelectCode(int code) { return selectCodeRow(code)->name; }

std::string SysConfig::nameForChannel(int code) {
    // Negative numbers end the library's unit list, so a negative code can't name a unit and the
    // library need not be asked.
    if (code < 0) return {};
    const TarqFunctions& tq = tarq();
    const std::int32_t* list = nullptr;
    if (tq.tq_getlulist(&list) != 0 || !list) return {};
    for (; *list >= 0; ++list)
        if (*list == code) {
            tq_luinfo info{};
            if (tq.tq_getluinfo(code, &info) != 0) return {};
            // strnlen stops at the field's size, so a name that fills the whole field without a
            // closing zero is still read within bounds.
            return std::string(info.name, strnlen(info.name, sizeof info.name));
        }
    return {};
}

std::string SysConfig::lanUnitName() {
    const TarqFunctions& tq = tarq();
    const std::int32_t* list = nullptr;
    if (tq.tq_getlulist(&list) != 0 || !list) return {};
    for (; *list >= 0; ++list) {
        tq_luinfo info{};
        // A unit whose details can't be read is passed over and the search goes on, whereas
        // nameForChannel gives up on such a failure.
        if (tq.tq_getluinfo(*list, &info) == 0 && info.kind == TQ_KIND_LAN)
            return std::string(info.name, strnlen(info.name, sizeof info.name));
    }
    return {};
}

std::string SysConfig::unitAddress(const Object& who, int code, const char* gateway, bool remote,
                                   const char* interface) {
    char text[200];
    // The code belongs to the gateway here, so it is not looked up among this machine's units.
    // With a LAN unit "lan", gateway "gate1" and code 7 the address is "lan[gate1]:7".
    if (remote) {
        const std::string lan = lanUnitName();
        if (lan.empty()) {
            who.addErrorInfo("Please see your Installation Manual");
            who.errorNumberWithStr(801, "Lan interface not configured on this machine.");
        }
        std::snprintf(text, sizeof text, "%s[%s]:%ld", lan.c_str(), gateway, static_cast<long>(code));
        return text;
    }
    std::string unit = nameForChannel(code);
    if (unit.empty()) {
        who.addErrorInfo("Refer to the Installation Manual for instructions");
        std::snprintf(text, sizeof text, "%s, at %ld, is not configured for this system", interface,
                      static_cast<long>(code));
        who.errorNumberWithStr(801, text);
    }
    return unit;
}

// Handler hold.

void SysConfig::interruptsOff() {
    // Only the outermost hold reaches the library. Off, off, on, on takes holdCount through 1, 2,
    // 1, 0, and the handlers resume at the last call. The count rises after the library has
    // agreed, so a failure that raises leaves it unchanged.
    if (!handlersHeld_) {
        const TarqFunctions& tq = tarq();
        if (tq.tq_introff() != 0) configClass()->errorNumberWithStr(811, tq.tq_geterrstr(tq.tq_geterrno()));
        handlersHeld_ = true;
    }
    ++holdCount;
}

void SysConfig::interruptsOn() {
    // A surplus call can't take the depth below 0. After a failed tq_intron the depth is 0 and
    // handlersHeld_ still true, so calling again retries.
    if (holdCount > 0) --holdCount;
    if (holdCount != 0 || !handlersHeld_) return;
    const TarqFunctions& tq = tarq();
    if (tq.tq_intron() != 0) configClass()->errorNumberWithStr(811, tq.tq_geterrstr(tq.tq_geterrno()));
    handlersHeld_ = false;
}

bool SysConfig::handlersHeld() { return handlersHeld_; }

// Interface kinds and device types.

IOPath* SysConfig::newDeviceOfBusType(int busType) {
    switch (busType) {
    case 1: return GpibDevice::new_();
    case 2: return GpioDevice::new_();
    case 3: return RSDevice::new_();
    case 4: return VXIDevice::new_();
    case 5: return PPDevice::new_();
    case 6: return TcpDevice::new_();
    // Covers bus type 0, which busTypeForText gives for an unknown text; readEntry turns the null
    // into a caution and skips the device.
    default: return nullptr;
    }
}

bool SysConfig::haveXoib() { return true; }
bool SysConfig::haveSerial() { return true; }
bool SysConfig::haveGpio() { return true; }
bool SysConfig::haveVxi() { return true; }
bool SysConfig::haveTcp() { return true; }
bool SysConfig::havePlugPlay() { return true; }
bool SysConfig::haveAnyIO() { return haveXoib() || haveSerial() || haveGpio() || haveVxi(); }
bool SysConfig::haveCertainIO() { return haveXoib() || haveVxi(); }

int SysConfig::busTypeForText(const char* text) {
    for (const DeviceTypeRow& row : deviceTypes)
        if (text && std::strcmp(row.text, text) == 0) return row.busType;
    return 0;
}

const char* SysConfig::textForBusType(int busType) {
    for (const DeviceTypeRow& row : deviceTypes)
        if (row.busType == busType && row.written) return row.text;
    return nullptr;
}

// The configuration file.

std::string SysConfig::configFilePath() {
    if (!configPath.empty()) return configPath;
    const std::string folder = configFolder();
    // An unknown folder gives an empty path, not "/qel.io" in the root directory.
    return folder.empty() ? std::string() : folder + "/qel.io";
}

void SysConfig::configFilePath(const std::string& path) { configPath = path; }

namespace {

// One iodevice entry whose name has been read: its type key, then the device's keys.
void readEntry(Stream* in, const std::string& name) {
    const char* key = in->nextKey();
    // The type must come first, because it decides which class of device is created to read the
    // remaining keys.
    if (!key || std::strcmp(key, "type") != 0) {
        char line[48];
        std::snprintf(line, sizeof line, "Near line: %ld", static_cast<long>(in->lineNumber()));
        configClass()->addErrorInfo(line);
        configClass()->errorNumberWithStrWithStr(640, "type", key ? key : "");
    }
    const std::string type = in->nextArg();
    in->findClosure();
    const int busType = SysConfig::busTypeForText(type.c_str());
    // Owned keeps the device until release() hands it to the list at the end.
    Owned<IOPath> device(SysConfig::newDeviceOfBusType(busType));
    if (!device) {
        configClass()->addCautionInfo("Device will not be loaded.");
        configClass()->cautionWithStr("%s interface type in Xo Qel I/O configuration file not enabled.", type.c_str());
        return;
    }
    device->name(name.c_str());
    // The qualified name calls DepObject's version directly, bypassing any override in the
    // device's class.
    device->DepObject::getFrom(in);
    // The old device of this name goes only after the new one has been read in full, so an entry
    // that fails leaves it in place. Of two good entries with one name, the later wins.
    if (IOPath* old = IOPath::atName(name.c_str())) old->free();
    IOPath::atNamePut(name.c_str(), device.release());
}

void readSysconfigBlock(Stream* in, const char* path) {
    while (const char* key = in->nextKey()) {
        if (std::strcmp(key, "iodevice") != 0) {
            in->findClosure();
            continue;
        }
        bool failed = false;
        std::string name;
        std::string reason;
        std::vector<std::string> details;
        // The guard confines an error to its entry: the handler notes it and the loop goes on to
        // the next device.
        escGuard(
            [&] {
                name = in->nextArg();
                readEntry(in, name);
            },
            [&](int) {
                // The caution names the entry and why it was dropped, not only the file.
                reason = errorState.errorMessageBuffer;
                // The message and its detail lines are copied out before clearError, since the
                // cautions below are built from them.
                details = errorInfoLines();
                configClass()->clearError();
                failed = true;
            });
        if (failed) {
            configClass()->addCautionInfo(("Entry \"" + name + "\": " + reason).c_str());
            for (const std::string& line : details) configClass()->addCautionInfo(line.c_str());
            configClass()->addCautionInfo("");
            configClass()->cautionWithStr("Error reading %s configuration file", path);
            // The block where the error stopped, then the entry's own.
            in->findClosure();
        }
        in->findClosure();
    }
}

}  // namespace

void SysConfig::readSysConfigFrom(Stream* in, const char* path) {
    haveAnyIO();
    // The list is emptied first, so loading replaces the configured devices instead of merging
    // with them.
    IOPath::clearConfigList();
    while (const char* key = in->nextKey()) {
        if (std::strcmp(key, "sysconfig") == 0) readSysconfigBlock(in, path);
        in->findClosure();
    }
}

void SysConfig::readSysConfig() {
    const std::string path = configFilePath();
    Owned<AsciiStream> in(AsciiStream::readFromClass(path.c_str()));
    readSysConfigFrom(in.get(), path.c_str());
}

std::string SysConfig::sysConfigText() {
    Owned<MemStream> out(MemStream::new_());
    out->atPutName(0, "sysconfig")->newLine();
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i) {
            auto* path = static_cast<IOPath*>(list->valueAt(i));
            // A path with bus type 0 is left out: newDeviceOfBusType makes no device for 0, so the
            // entry could not be read back.
            if (!path || path->busType() == 0) continue;
            out->atPutName(4, "iodevice")->putStr(path->name())->newLine();
            path->saveToLevel(out.get(), 8);
            out->closeBlockAt(4);
        }
    out->closeBlockAt(0);
    return out->readBuffer() ? out->readBuffer() : "";
}

void SysConfig::writeSysConfig() {
    // The whole text is built before the disk is touched, so an error while building it leaves no
    // temporary file.
    const std::string text = sysConfigText();
    const std::string path = configFilePath();
    // The first save of a fresh user's configuration makes its folder.
    std::error_code ignored;
    // A failure here is ignored because creating the temporary file then fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::string temporary;
    // The temporary file sits beside the target because rename works only within one file system.
    const int fd = sc_siblingtempfile(path, temporary);
    if (fd < 0) configClass()->errorNumberWithStr(errErrnoToNumber(errno), path.c_str());
    // fsync puts the data on disk before the rename, so the final name does not come to stand for
    // contents still unwritten.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno.
    const int failure = errno;
    ::close(fd);
    // The rename is tried only after a complete write. The error reported is therefore the
    // rename's own errno if the write succeeded, and the saved one otherwise.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = written ? errno : failure;
        ::unlink(temporary.c_str());
        configClass()->errorNumberWithStr(errErrnoToNumber(error), path.c_str());
    }
}

}  // namespace qel
