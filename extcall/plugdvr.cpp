/*
 * Runs the VXIplug&play driver of a configured device. A PlugDvr finds or builds the PPLib of its
 * prefix, opens the instrument with the driver's init function when first needed, keeps the
 * session number, and calls the close function before it lets the library go. needInit_ and
 * needClose_ record which of the two calls is due, and removing the last entry of users_ frees the
 * session. A status of 0 means success, a negative one is an error, and a positive one is a
 * caution when it comes from init.
 */
#include "extcall/plugdvr.h"

#include <strings.h>

#include <cstdio>

#include "extcall/dllfunc.h"
#include "extcall/pnpdevice.h"
#include "extcall/pplib.h"
#include "instio/plugconfigedit.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "toolkit/statusbar.h"
#include "values/cstring.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(PlugDvr, nullptr);

namespace {

std::vector<PlugDvr*>& pnpSessions() {
    static std::vector<PlugDvr*> sessions;
    return sessions;
}

// The room an error_message function writes its text into.
constexpr std::int32_t errorMessageRoom = 61440;

// The step through uint32_t stops sign extension where long has 64 bits: status 0xBFFC0011 is
// negative as an int32_t and would otherwise print as 0xffffffffbffc0011.
std::string hex(std::int32_t status) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(status)));
    return text;
}

Container* longValue(std::int32_t v) { return LongInt::new_()->longValue(v); }

// Gives 0 when output n is missing or not a LongInt, which reads like a success status; callInit
// and callClose therefore check the number of outputs first.
std::int32_t longOutput(DLLFunc* f, int n) {
    Container* v = f->outputSignalAt(n);
    std::int32_t zero = 0;
    return v && v->isLongInt() ? static_cast<LongInt*>(v)->longValueAt(&zero) : 0;
}

PnpSettings settingsNamed(const std::string& name) {
    const std::optional<PnpSettings> settings = pnpSettingsOf(name.c_str());
    if (!settings) errNamed(NamedError::noDeviceConfig, name);
    return *settings;
}

struct Warning {
    std::uint32_t status;
    const char* caution;
};

constexpr Warning warnings[] = {
    {0x3FFC0101, "VXIplug&play driver returns warning of ID Query unsupported"},
    {0x3FFC0102, "VXIplug&play driver returns warning of Reset unsupported"},
    {0x3FFC0103, "VXIplug&play driver returns warning of Self Test unsupported"},
    {0x3FFC0104, "VXIplug&play driver returns warning of Error Query unsupported"},
    {0x3FFC0105, "VXIplug&play driver returns warning of Revision Query unsupported"},
};

const char* const parameterErrors[] = {
    "error in first parameter",  "error in second parameter", "error in third parameter",
    "error in fourth parameter", "error in fifth parameter",  "error in sixth parameter",
    "error in seventh parameter", "error in eighth parameter",
};

}  // namespace

// The new session joins the list only after its library is found, so driverNamed cannot return a
// half-made one. If getLibrary fails, library_ is still null and free() has nothing to close. The
// instrument itself is opened later, by doInitIfNeeded.
PlugDvr* PlugDvr::createPlugDvrForIODeviceName(const char* name, const char* defaultDir) {
    if (!pnpSettingsOf(name)) createDefaultDriverDefaultDirectory(name, defaultDir);
    auto* session = static_cast<PlugDvr*>(PlugDvr::new_());
    session->name_ = name;
    escGuard([&] { session->getLibrary(); },
             [&](int code) {
                 session->free();
                 escRaise(code);
             });
    pnpSessions().push_back(session);
    return session;
}

PlugDvr* PlugDvr::driverNamed(const char* name) {
    for (PlugDvr* d : pnpSessions())
        if (name && strcasecmp(d->name_.c_str(), name) == 0) return d;
    return nullptr;
}

int PlugDvr::numDrivers() { return static_cast<int>(pnpSessions().size()); }

void PlugDvr::freeAll() {
    while (!pnpSessions().empty()) {
        PlugDvr* d = pnpSessions().back();
        // free() raises an error while users remain, so they are forgotten first. It also takes
        // the session off the list, which is what ends this loop.
        d->users_.clear();
        d->free();
    }
}

void PlugDvr::getLibrary() {
    const PnpSettings settings = settingsNamed(name_);
    if (settings.prefix.empty()) {
        errAddInfo("Device is not configured for VXIplug&play and cannot be used in a To/From VXIplug&play device.");
        errAddInfo("Configure it using I/O->Instrument Manager->Edit->Advanced I/O Config");
        errAddInfo("and try to load again");
        errNumberWithStrStrStr(801, "Device '", name_.c_str(), "' not configured for VXIplug&play");
    }
    // Libraries are shared by prefix: two devices with the same prefix get one PPLib, compiled and
    // prepared for the first of them. A library that fails in either step is freed before the
    // error goes on.
    PPLib* library = PPLib::ppLibForPrefix(settings.prefix.c_str());
    if (!library) {
        library = PPLib::createForIODev(name_.c_str());
        escGuard(
            [&] {
                library->compile();
                library->preRun();
            },
            [&](int code) {
                library->free();
                escRaise(code);
            });
    }
    library->addPlugDvr(this);
    library_ = library;
}

PPLib* PlugDvr::library() {
    if (!library_) getLibrary();
    return library_;
}

const std::string& PlugDvr::prefixName() { return library()->prefixName(); }

// Frees the session as soon as no user is left, so the caller must not touch it afterwards. A user
// not in the list changes nothing, but a list that is already empty still leads to free().
void PlugDvr::removePlugNPort(Object* user) {
    std::erase(users_, user);
    if (users_.empty()) free();
}

Object* PlugDvr::free() {
    std::erase(pnpSessions(), this);
    // Closing comes before library_ is cleared, because callClose goes through library(), which
    // would look the library up again if the pointer were null. An error in closing is cleared so
    // that the release goes on.
    if (PPLib* library = library_) {
        escGuard([&] { doCloseIfNeeded(); }, [](int) { errClear(); });
        library_ = nullptr;
        library->removePlugDvr(this);
    }
    if (!users_.empty()) errNamed(NamedError::driverFreedBeforeModels);
    return DepObject::free();
}

void PlugDvr::doInitIfNeeded() {
    if (!needInit_) return;
    callInit();
    // Reached only when callInit returns; after a raised error needInit_ stays set and the next
    // call tries again.
    needInit_ = false;
    needClose_ = true;
}

void PlugDvr::doCloseIfNeeded() {
    if (!needClose_) return;
    // Both flags change before the call, so a close that raises is not repeated and the next
    // doInitIfNeeded opens the instrument anew.
    needClose_ = false;
    needInit_ = true;
    callClose();
}

void PlugDvr::callInit() {
    const PnpSettings settings = settingsNamed(name_);
    PPLib* lib = library();
    const std::string name = lib->initFuncName();
    DLLFunc* f = lib->functionNamed(name.c_str());
    if (!f) {
        errAddInfo("This function does not exist in the driver");
        errNumberWithStr(517, name.c_str());
    }
    std::vector<Container*> args{CString::new_()->strValue(settings.address.c_str()), longValue(settings.query),
                                 longValue(settings.reset)};
    // argAt counts from 0, so this is the fourth parameter, the session. When it is output only it
    // needs no argument; otherwise a 0 fills its place.
    if (f->numParams() >= 4 && !f->isOutputOnlyParam(f->argAt(3))) args.push_back(longValue(0));
    // Opening an instrument can take seconds: the status bar says what the user waits for.
    const char* shown = StatusBar::currentStr();
    // Copied because the message shown next may replace the text behind the pointer. It is put
    // back on both the normal and the error path.
    const std::string before = shown ? shown : "";
    char calling[200];
    std::snprintf(calling, sizeof calling, "Calling %.150s(), this may take a few seconds", name.c_str());
    StatusBar::displayStr(calling);
    escGuard([&] { f->executeWithArgs(args.data(), static_cast<int>(args.size())); },
             [&](int code) {
                 StatusBar::displayStr(before.c_str());
                 if (code == 976) {
                     errAddInfo("Possibly the VISA library (shich is supplied with the interface card) was not found.");
                     errAddInfo("VISA must be installed, and the hardware configured as suggested by the manufacturer.");
                     errAddInfo("For VXI also verify the Resource Manager has been run since the cardcage was powered on.");
                 } else if (code == 604) {
                     errAddInfo("The PREFIX_init() function is a required function, see VPP-3.x");
                     errAddInfo("The init function was not found in the DLL/shared library (although it is in the .fp).");
                     errAddInfo("This VXIplug&play driver does not conform to the VXIplug&play standard.");
                 }
                 escRaise(code);
             });
    StatusBar::displayStr(before.c_str());
    if (f->numOutputs() != 2) {
        errAddInfo("The .h file's init() prototype does not conform to the VXIplug&play standard.");
        errAddInfo("Should be Prefix_init(ViRsrc, ViBoolean, ViBoolean, ViPSession)");
        errNumberWithStrStr(801, "Init Function has bad parameter types", " specified in .h file.");
    }
    const std::int32_t status = longOutput(f, 1);
    const std::int32_t session = longOutput(f, 2);
    if (status == 0x3FFC0101 || status == 0x3FFC0102) {
        const bool query = status == 0x3FFC0101;
        callErrorMessage(status, -1);
        errAddCautionInfo(query ? "The id_query functionality is not supported by this VXIplug&play driver."
                                : "The reset functionality is not supported by this VXIplug&play driver.");
        errAddCautionInfo(query ? "You may wish to turn off the query checkbox in the Configuration for this driver."
                                : "You may wish to turn off the reset checkbox in the Configuration for this driver.");
        errCaution(query ? "init() function returned VI_WARN_NSUP_ID_QUERY" : "init() function returned VI_WARN_NSUP_RESET");
    } else if (status != 0) {
        callErrorMessage(status, -1);
        char line[200];
        if (status < 0) {
            std::snprintf(line, sizeof line, "Error returned while calling init function '%s'", name.c_str());
            errAddInfo(line);
            errAddInfo("Possibly the configured address string is incorrect, check the");
            errAddInfo("hardware and the configured address in Qel's IO Plug&Play Configuration");
            errAddInfo("F VXI also verify the Resource Manager has been run since the cardcage was powered on.");
            errAddInfo("Also check the instrument connections and power status.");
        } else {
            std::snprintf(line, sizeof line, "Caution returned while calling init function '%s'", name.c_str());
            errAddCautionInfo(line);
        }
        // Raises for a negative status, so session_ is not set then; a positive one is only a
        // caution, and the session is kept below.
        handleErrorCaution(status, 816);
    }
    session_ = session;
}

void PlugDvr::callClose() {
    // Called for its check alone: it raises if the device no longer has a configuration.
    settingsNamed(name_);
    PPLib* lib = library();
    const std::string name = lib->closeFuncName();
    DLLFunc* f = lib->functionNamed(name.c_str());
    if (!f) {
        errAddInfo("This function does not exist in the driver");
        errNumberWithStr(517, name.c_str());
    }
    Container* arg = longValue(viSession());
    f->executeWithArgs(&arg, 1);
    if (f->numOutputs() != 1) {
        session_.reset();
        errAddInfo("The .h file's close() prototype does not conform to the VXIplug&play standard.");
        errAddInfo("Should be  'ViStatus Prefix_close(ViSession vi)'");
        errNumberWithStrStr(801, "Close Function has bad parameter types", " specified in .h file.");
    }
    const std::int32_t status = longOutput(f, 1);
    // Unlike in init, a positive status is an error here too. Once the close call has returned,
    // session_ is reset on each way out, so the closed session number is not used again.
    if (status != 0) {
        callErrorMessage(status, -1);
        session_.reset();
        errNumberWithStrStr(815, hex(status).c_str(), "in PREFIX_close() function");
    }
    session_.reset();
}

// Adds the driver's own text for status to the pending error lines; raising the error or caution
// is left to the caller. A prefix "abc" leads to the function "abc_error_message".
void PlugDvr::callErrorMessage(std::int32_t status, int offset) {
    PPLib* lib = library();
    const std::string& instr = lib->fpHeaderAt(offset).instrPrefix;
    const std::string name = (instr.empty() ? lib->prefixNameForChild(offset) : instr) + "_error_message";
    DLLFunc* f = lib->symFuncNamed(name.c_str(), offset);
    if (!f) {
        errAddInfo("Trying to call error message function to get more info on an error.");
        errAddInfo("Required error_message function not found");
        errAddInfo("Function should be named:");
        errAddInfo(name.c_str());
        errAddInfo("VXIplug&play VPP-3.x requires this function");
        errNumberWithStr(517, "PREFIX_error_message");
    }
    f->charStarIsValidOutput(true);
    std::vector<Container*> args{longValue(viSession()), longValue(status)};
    // If the text parameter is not output only, the buffer must be supplied here: a string of
    // 61440 blanks, which also lets the test below tell whether anything was written.
    if (f->numParams() < 3 || !f->isOutputOnlyParam(f->argAt(2))) {
        auto* room = static_cast<CString*>(CString::new_());
        room->strValue(std::string(errorMessageRoom, ' ').c_str());
        args.push_back(room);
    }
    // The pending error lines stay; a failing error_message adds nothing.
    const std::vector<std::string> pending = errorInfoLines();
    bool called = true;
    escGuard([&] { f->executeWithArgs(args.data(), static_cast<int>(args.size())); },
             [&](int) {
                 called = false;
                 errClear();
                 for (const std::string& line : pending) errAddInfo(line.c_str());
             });
    if (!called || f->numOutputs() <= 1 || longOutput(f, 1) < 0) return;
    Container* text = f->outputSignalAt(2);
    const char* message = text && text->isCString() ? static_cast<CString*>(text)->textAt(0) : nullptr;
    // A buffer still all blank means the function wrote nothing. With "Timeout" written the
    // comparison differs and the text is added; an untouched buffer or a null text gives the
    // fallback lines.
    if (message && std::string_view(message).substr(0, errorMessageRoom) != std::string(errorMessageRoom, ' ')) {
        errAddInfo(message);
    } else {
        errAddInfo("No further information available from the driver's error_message() function,");
        errAddInfo("call your driver provider for details on this error.");
    }
}

void PlugDvr::handleErrorCaution(std::int32_t status, int error) {
    if (status == 0) errNamed(NamedError::driverErrorWithoutStatus);
    const auto code = static_cast<std::uint32_t>(status);
    for (const Warning& w : warnings)
        if (code == w.status) {
            errCaution(w.caution);
            return;
        }
    // The eight codes index the table from 0: 0xBFFC0003 minus 0xBFFC0001 is 2, "error in third
    // parameter".
    if (code >= 0xBFFC0001 && code <= 0xBFFC0008)
        errNumberWithStrStrStr(error, hex(status).c_str(), parameterErrors[code - 0xBFFC0001], "");
    if (code == 0xBFFC0011) errNumberWithStrStrStr(error, hex(status).c_str(), "ID Query failed", "");
    if (code == 0xBFFC0012) errNumberWithStrStrStr(error, hex(status).c_str(), "Invalid Response", "");
    // Must follow the specific codes above, which are negative too and would lose their text. What
    // gets past it is a positive status outside the warnings table, reported as a caution.
    if (status < 0) errNumberWithStrStrStr(error, hex(status).c_str(), "", "");
    char line[40];
    std::snprintf(line, sizeof line, "Caution value %lx", static_cast<unsigned long>(code));
    errAddCautionInfo(line);
    errAddCautionInfo("See your driver provider for more details");
    errCaution("VXIplug&play driver returned unknown caution value");
}

}  // namespace qel
