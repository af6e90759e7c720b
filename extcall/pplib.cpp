/*
 * Builds instrument driver libraries from a prefix: finds the driver's files, takes functions and
 * constants from its header and panels from its function panel file, and loads the drivers listed
 * there as children. The steps run as prefixName(), parseDotH(), parseFpFile(), since the later
 * ones use paths and constants stored by the earlier. Loaded libraries sit in one registry of
 * plain pointers that the lookups by prefix search. free() unlinks a library from its sessions,
 * children, parents and the registry before the base class frees it.
 */
#include "extcall/pplib.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
#include "extcall/plugdvr.h"
#include "extcall/pnpdevice.h"
#include "instio/fpprint.h"
#include "instio/pnpdrivers.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/scfile.h"

namespace qel {

QEL_DEFINE_CLASS(PPLib, nullptr);

namespace {

// Built on first use, in order of registration; the entries are plain pointers, so a library must
// be erased here before it goes, as free() does.
std::vector<PPLib*>& registry() {
    static std::vector<PPLib*> libraries;
    return libraries;
}

std::string& frameworkFolder() {
    static std::string folder;
    return folder;
}

// The VISA constants every driver's expressions may use.
constexpr std::pair<const char*, const char*> visaConstants[] = {
    {"VI_TRUE", "1"},
    {"VI_FALSE", "0"},
    {"VI_NULL", "0"},
    {"VI_SUCCESS", "0"},
    {"VI_ERROR", "0x80000000L"},
    {"VI_WARN_NSUP_ID_QUERY", "0x3FFC0101L"},
    {"VI_WARN_NSUP_RESET", "0x3FFC0102L"},
    {"VI_WARN_NSUP_SELF_TEST", "0x3FFC0103L"},
    {"VI_WARN_NSUP_ERROR_QUERY", "0x3FFC0104L"},
    {"VI_WARN_NSUP_REV_QUERY", "0x3FFC0105L"},
    {"VI_ON", "1"},
    {"VI_ERROR_PARAMETER1", "0xBFFC0001L"},
    {"VI_ERROR_PARAMETER2", "0xBFFC0002L"},
    {"VI_ERROR_PARAMETER3", "0xBFFC0003L"},
    {"VI_ERROR_PARAMETER4", "0xBFFC0004L"},
    {"VI_ERROR_PARAMETER5", "0xBFFC0005L"},
    {"VI_ERROR_PARAMETER6", "0xBFFC0006L"},
    {"VI_ERROR_PARAMETER7", "0xBFFC0007L"},
    {"VI_ERROR_PARAMETER8", "0xBFFC0008L"},
    {"VI_ERROR_FAIL_ID_QUERY", "0xBFFC0011L"},
    {"VI_ERROR_INV_RESPONSE", "0xBFFC0012L"},
    {"VI_OFF", "0"},
};

// The first existing path of the candidates; 700 naming the first when none exists.
std::string firstExisting(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates)
        if (sc_fileexists(path.c_str())) return path;
    errNumberWithStr(700, candidates.front().c_str());
}

std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Saved at once, because the calls that follow may change errno.
        const int failure = errno;
        errAddInfo("Attempting to load function panel file");
        errNumberWithStr(errErrnoToNumber(failure), path.c_str());
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(f);
    std::fclose(f);
    // Raised after the close, so a failed read does not leave the file open.
    if (failed) errNumberWithStr(701, "reading function panel file");
    return bytes;
}

// Runs body in an error guard; an error frees the library and becomes a caution.
template <class Body>
bool loadsAsChild(PPLib* child, Body body) {
    // A false result means child is already freed, so the caller must not touch the pointer again.
    bool ok = true;
    escGuard(body, [&](int) {
        ok = false;
        child->free();
        // The error's own lines and message are copied into the caution before errClear() wipes
        // them.
        for (const std::string& line : errorInfoLines()) errAddCautionInfo(line.c_str());
        errAddCautionInfo(errorState.errorMessageBuffer);
        errCaution("Error loading AutoLoadList VXIplug&play driver");
        errClear();
    });
    return ok;
}

}  // namespace

const std::string& PPLib::vxipnppath() {
    std::string& folder = frameworkFolder();
    if (folder.empty()) folder = pnpFrameworkFolder();
    return folder;
}

PPLib* PPLib::ppLibForPrefix(const char* prefix) {
    for (PPLib* l : registry())
        if (prefix && l->prefix_ == prefix) return l;
    return nullptr;
}

PPLib* PPLib::ppChildLibForPrefix(const char* prefix) {
    for (PPLib* l : registry())
        if (prefix && l->autoLoadListed_ && l->prefix_ == prefix) return l;
    return nullptr;
}

void PPLib::addPPLib(PPLib* library) { registry().push_back(library); }
int PPLib::numPPLibs() { return static_cast<int>(registry().size()); }

// free() takes the library out of the registry and may take its children with it, so the loop asks
// for the last entry afresh each time instead of iterating.
void PPLib::freeAll() {
    while (!registry().empty()) registry().back()->free();
    frameworkFolder().clear();
}

PPLib* PPLib::createForIODev(const char* deviceName) {
    const std::optional<PnpSettings> settings = pnpSettingsOf(deviceName);
    if (!settings) errNamed(NamedError::noDeviceConfig, deviceName);
    auto* library = static_cast<PPLib*>(PPLib::new_());
    // Registered after all three steps succeed; a failure frees the half-read library and passes
    // the same error on, so lookups by prefix do not meet it.
    escGuard(
        [&] {
            library->prefixName(settings->prefix.c_str());
            library->parseDotH();
            library->parseFpFile();
        },
        [&](int code) {
            library->free();
            escRaise(code);
        });
    addPPLib(library);
    return library;
}

void PPLib::prefixName(const char* prefix) {
    prefix_ = prefix ? prefix : "";
    name(prefix_.c_str());
    const std::string& b = vxipnppath();
    const std::string& p = prefix_;
    // For prefix abc under /opt/vxipnp/linux/, own is /opt/vxipnp/linux/abc/abc and support is
    // /opt/vxipnp/linux/support/abc/abc; the file endings are appended to these.
    const std::string own = b + p + "/" + p;
    const std::string support = b + "support/" + p + "/" + p;
    // When the common include and bin folders lack the files, a child is sought in the support
    // folder and a top library in its own folder.
    const std::string home = autoLoadListed_ ? support : own;
    const std::string header = firstExisting({b + "include/" + p + ".h", home + ".h"});
    const std::string shared = firstExisting({b + "bin/" + p + "_64.so", home + "_64.so"});
    fpPath_ = autoLoadListed_ ? firstExisting({support + ".fp", own + ".fp"}) : firstExisting({own + ".fp"});
    // Not checked for existence, so a missing help file does not stop the load.
    helpPath_ = own + ".hlp";
    headerPath_ = header;
    importFromFile(shared.c_str(), nullptr);
}

void PPLib::parseDotH() {
    if (headerPath_.empty()) return;
    defines_ = CDefines();
    for (const auto& [n, v] : visaConstants)
        if (!defines_.find(n)) defines_.add(n, v);
    // Queued ahead of the import so that they accompany an error it raises; on success the
    // errClear() below discards them.
    errAddInfo("See the VXIplug&play standard VPP-3.x for the installation folders.");
    errAddInfo("See the VXIplug&play standard VPP-3.x for the data types, defines, etc allowed in VXIplug&play header files.");
    errAddInfo("For example, char, float, and unsigned are not allowed.");
    importFromFile(sharedLibFileName().c_str(), headerPath_.c_str(), &defines_);
    errClear();
}

// A prefix from the function panel file wins over the library's own: with prefix_ abc and suffix
// _init, an empty instrPrefix gives abc_init, and xyz gives xyz_init.
std::string PPLib::functionNameFor(const std::string& instrPrefix, const char* suffix) const {
    return (instrPrefix.empty() ? prefix_ : instrPrefix) + suffix;
}

std::string PPLib::initFuncName() const { return functionNameFor(fp_.header.instrPrefix, "_init"); }
std::string PPLib::closeFuncName() const { return functionNameFor(fp_.header.instrPrefix, "_close"); }

bool PPLib::isValidName(const char* text) const {
    return text && SymbolicExpr::isValidNameIsIO(text, false) && !defines_.find(text);
}

void PPLib::parseFpFile() {
    if (fpPath_.empty()) errNumberWithStr(400, "for function panel filename");
    if (!sc_fileexists(fpPath_.c_str())) errNumberWithStr(700, fpPath_.c_str());
    const std::vector<std::uint8_t> bytes = readWhole(fpPath_);
    FpReadContext context;
    context.path = fpPath_.c_str();
    // The prefix comes as an argument because fp_ is not assigned until readFpFile() returns.
    context.functionName = [this](const std::string& instrPrefix, const char* suffix) {
        return functionNameFor(instrPrefix, suffix);
    };
    context.isValidName = [this](const char* text) { return isValidName(text); };
    context.cautions = !isRunning();
    fp_ = readFpFile(bytes, context);
    if (errorState.debugLevel > 1) printFpFile(fp_, stdout);
    loadChildren();
    if (autoLoadListed_) return;
    // If both panels are missing, the init one alone is reported, since the error ends the load.
    const bool noInit = !fp_.initPanel.found();
    if (noInit || !fp_.closePanel.found()) {
        errAddInfo(noInit ? "The VXIplug&play standard VPP-3.x requires an initialize function."
                          : "The VXIplug&play standard VPP-3.x requires a close function.");
        errAddInfo("For this driver, the function should be named:");
        errAddInfo((noInit ? initFuncName() : closeFuncName()).c_str());
        errNumberWithStrStrStr(405, noInit ? "Required 'init' function" : "Required 'close' function",
                               "in the VXIplug&play function panel file ", fpPath_.c_str());
    }
}

void PPLib::loadChildren() {
    // The drivers whose lists are being loaded, outermost first: a list naming one of
    // them would load it again without end.
    static std::vector<const PPLib*> loading;
    // Suppose A lists B and B lists A: while B's list is read the stack holds A and B, so A is
    // found there, cautioned about and skipped, and B's load goes on.
    loading.push_back(this);
    struct Done {
        ~Done() { loading.pop_back(); }
    } done;
    for (const std::string& name : fp_.autoLoadList) {
        if (std::any_of(loading.begin(), loading.end(), [&](const PPLib* l) { return l->prefix_ == name; })) {
            errAddCautionInfo(("The AutoLoadList of " + prefix_ + " names " + name + ", which is being loaded").c_str());
            errCaution("Error loading AutoLoadList VXIplug&play driver");
            continue;
        }
        // A child already loaded for another parent is shared; a library registered as a top one
        // does not match, and a separate child is made.
        PPLib* child = ppChildLibForPrefix(name.c_str());
        if (!child) {
            child = static_cast<PPLib*>(PPLib::new_());
            // Set before prefixName(), which picks its search folders by this flag, and before
            // parseFpFile(), which uses it to skip the panel check.
            child->autoLoadListed(true);
            if (!loadsAsChild(child, [&] {
                    child->prefixName(name.c_str());
                    child->parseDotH();
                    child->parseFpFile();
                }))
                continue;
            addPPLib(child);
            if (!loadsAsChild(child, [&] {
                    child->compile();
                    child->preRun();
                }))
                continue;
        }
        addChild(child);
        child->addParent(this);
        // The parent knows every constant of its children.
        std::vector<CPrototype> unused;
        // Just the constants are wanted, so the functions go to a throwaway list. An error here is
        // dropped and the child stays linked.
        escGuard([&] { parseCHeaderFile(child->headerPath_.c_str(), unused, true, &defines_); },
                 [](int) { errClear(); });
    }
}

PPLib* PPLib::libraryAt(int offset) const {
    if (offset < 0) return const_cast<PPLib*>(this);
    if (offset >= numChildren()) errNamed(NamedError::badChildOffset);
    return children_[static_cast<std::size_t>(offset)];
}

// Goes one level deep: 10 nodes here and children with 4 and 3 give 17; nodes of the children's
// own children are not counted.
int PPLib::totNumNodes() const {
    int n = static_cast<int>(fp_.nodes.size());
    for (const PPLib* c : children_) n += static_cast<int>(c->fp_.nodes.size());
    return n;
}

// This library's own ids win, then the direct children are asked in list order. Their panel data
// is read directly, so a miss in one moves on to the next instead of raising an error.
int PPLib::userDataTypeForId(int id) const {
    bool found = false;
    const int code = fp_.userDataTypeForId(id, &found);
    if (found) return code;
    for (const PPLib* c : children_) {
        const int childCode = c->fp_.userDataTypeForId(id, &found);
        if (found) return childCode;
    }
    if (!autoLoadListed_) errNamed(NamedError::userDataTypeNotFound, id);
    return 22;
}

void PPLib::addPlugDvr(PlugDvr* session) {
    if (autoLoadListed_) errNamed(NamedError::childLibraryWithDrivers);
    plugDvrs_.push_back(session);
}

void PPLib::removePlugDvr(PlugDvr* session) {
    if (autoLoadListed_) errNamed(NamedError::childLibraryWithDrivers);
    std::erase(plugDvrs_, session);
    // The library may be gone when this returns, so callers must not use it afterwards.
    if (plugDvrs_.empty()) free();
}

void PPLib::addChild(PPLib* child) { children_.push_back(child); }
void PPLib::removeChild(PPLib* child) { std::erase(children_, child); }

void PPLib::addParent(PPLib* parent) {
    if (!autoLoadListed_) errNamed(NamedError::parentOfTopLibrary);
    parents_.push_back(parent);
}

void PPLib::removeParent(PPLib* parent) {
    if (!autoLoadListed_) errNamed(NamedError::parentOfTopLibrary);
    std::erase(parents_, parent);
    // parents_ is already empty here, so free() does not call back into the parent that is letting
    // go.
    if (parents_.empty()) free();
}

void PPLib::dropLibrary() {
    for (PlugDvr* d : plugDvrs_) {
        // Sessions close while the shared library is still loaded, as closing calls the driver.
        // One session's error is cleared so that the others still get closed.
        escGuard([&] { d->doCloseIfNeeded(); }, [](int) { errClear(); });
        d->dropLibraryPointer();
    }
    DLLLib::dropLibrary();
}

Object* PPLib::free() {
    // Moved out first, so the loop runs over a local list that calls back into this library cannot
    // alter.
    const std::vector<PlugDvr*> sessions = std::move(plugDvrs_);
    plugDvrs_.clear();
    for (PlugDvr* d : sessions) {
        escGuard([&] { d->doCloseIfNeeded(); }, [](int) { errClear(); });
        d->dropLibraryPointer();
    }
    const std::vector<PPLib*> children = std::move(children_);
    children_.clear();
    // The last child added is released first. A child with other parents survives; one for which
    // this was the last parent is freed within the call.
    for (auto c = children.rbegin(); c != children.rend(); ++c) (*c)->removeParent(this);
    for (PPLib* p : std::vector<PPLib*>(parents_)) p->removeChild(this);
    parents_.clear();
    std::erase(registry(), this);
    return DLLLib::free();
}

}  // namespace qel
