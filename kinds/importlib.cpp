/*
 * Loads a library of outside functions into the program under a chosen name, from a function file,
 * a compiled library or a remote service. Settings arrive as properties or through control inputs,
 * whose ping methods take over a pin's value when it differs. execute keeps a loaded library of
 * the same name if its kind and source still match; otherwise it removes it, makes a new one, adds
 * it to the root context and compiles it. The root context holds the library, and the other
 * methods look it up by name each time.
 */
#include "kinds/importlib.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "expr/symbolicexpr.h"
#include "extcall/dlllib.h"
#include "extcall/netman.h"
#include "extcall/rpclib.h"
#include "model/inputterm.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace qel {

// These names are the ones in the message column of importControlPins, from which
// configControlInputNamedAt makes selectors; a name changed in one place must change in the other.
QEL_DEFINE_CLASS(Import, "@@",
                 QEL_METHOD("pingLibraryName", &Import::pingLibraryName),
                 QEL_METHOD("pingFileName", &Import::pingFileName),
                 QEL_METHOD("pingHfileName", &Import::pingHfileName),
                 QEL_METHOD("pingHostName", &Import::pingHostName),
                 QEL_METHOD("pingRemoteFileName", &Import::pingRemoteFileName),
                 QEL_METHOD("pingTimeout", &Import::pingTimeout),
                 QEL_METHOD("pingDisplayServer", &Import::pingDisplayServer),
                 QEL_METHOD("pingGeometry", &Import::pingGeometry),
                 QEL_METHOD("pingRemoteDebug", &Import::pingRemoteDebug));

namespace {

const PropEnumEntry kinds[] = {{"userFunction", "User Function", Import::userFunction},
                               {"DLL", "Compiled Function", Import::compiledFunction},
                               {"RPC", "Remote Function", Import::remoteFunction},
                               {nullptr, nullptr, 0}};

// Each of these texts is both the name and the tag of its pin, so it is also the key by which the
// pin is found again.
constexpr const char* importlibLibraryNamePin = "Library Name";
constexpr const char* fileNamePin = "File Name";
constexpr const char* definitionPin = "Definition File";
constexpr const char* remoteHostPin = "Remote Host Name";
constexpr const char* remoteFilePin = "Remote File Name";
constexpr const char* remoteTimeoutPin = "Remote Timeout";
constexpr const char* displayServerPin = "Display Server";
constexpr const char* geometryPin = "Geometry (800x500+0-0)";
constexpr const char* remoteDebugPin = "Remote Debug";

// One bit for each kind lets a table row name several; a kind must be a valid shift count, not
// negative and below the width of unsigned.
constexpr unsigned kindBit(std::int32_t kind) { return 1u << kind; }
constexpr unsigned anyKind = kindBit(Import::userFunction) | kindBit(Import::compiledFunction) |
                             kindBit(Import::remoteFunction);

// The control inputs, in the order they are offered, with the kinds that offer each and
// the name older program files gave it.
struct ImportControlPin {
    const char* tag;
    // Null where the pin has no second name.
    const char* olderName;
    const char* message;
    EvalType type;
    unsigned kinds;
};

constexpr ImportControlPin importControlPins[] = {
    {importlibLibraryNamePin, nullptr, "pingLibraryName", EVAL_TEXT, anyKind},
    {fileNamePin, nullptr, "pingFileName", EVAL_TEXT, kindBit(Import::userFunction) | kindBit(Import::compiledFunction)},
    {definitionPin, nullptr, "pingHfileName", EVAL_TEXT, kindBit(Import::compiledFunction)},
    {remoteHostPin, "Host Name", "pingHostName", EVAL_TEXT, kindBit(Import::remoteFunction)},
    {remoteFilePin, nullptr, "pingRemoteFileName", EVAL_TEXT, kindBit(Import::remoteFunction)},
    {remoteTimeoutPin, nullptr, "pingTimeout", EVAL_INT32, kindBit(Import::remoteFunction)},
    {displayServerPin, "XWindow Display Server", "pingDisplayServer", EVAL_TEXT, kindBit(Import::remoteFunction)},
    {geometryPin, "geometry (800x500+0-0)", "pingGeometry", EVAL_TEXT, kindBit(Import::remoteFunction)},
    {remoteDebugPin, nullptr, "pingRemoteDebug", EVAL_INT32, kindBit(Import::remoteFunction)},
};

// Finds a row by either name. The pin is then given the row's present tag, so a pin from an older
// file ends up under the current name.
const ImportControlPin* importControlPinNamed(const char* name) {
    for (const ImportControlPin& row : importControlPins)
        if (std::strcmp(name, row.tag) == 0 || (row.olderName && std::strcmp(name, row.olderName) == 0)) return &row;
    return nullptr;
}

// This machine's name up to its first dot, read once.
const std::string& shortHostName() {
    static const std::string name = [] {
        char text[108] = "";
        ::gethostname(text, sizeof text - 1);
        std::string host = text;
        // "bench.lab" gives "bench"; a name without a dot is kept whole.
        return host.substr(0, host.find('.'));
    }();
    return name;
}

}  // namespace

Object* Import::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    display_ = shortHostName();
    return this;
}

Object* Import::free() {
    // Takes the library out of the program while its name and the root context can still be
    // reached, before the base class frees the object.
    deleteLib();
    return NPortDevice::free();
}

PropertyList* Import::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    // The setters listed here only store, except libType, which also removes pins. Passing a new
    // timeout or debug flag to a loaded library is left to setTimeout and debugMode.
    TypedProps<Import>(list.get())
        .enumeration<&Import::libType, &Import::libType>("libType", "Library Type", kinds)
        .add<propText, &Import::libraryNameStr, &Import::libraryNameStr>("libName", "Library Name")
        .add<propText, &Import::fileNameStr, &Import::fileNameStr>("fileName", "File Name")
        .add<propText, &Import::defnFileNameStr, &Import::defnFileNameStr>("defnFileName", "Definition File")
        .add<propText, &Import::hostNameStr, &Import::hostNameStr>("hostName", "Remote Host Name")
        .add<propText, &Import::remoteFileNameStr, &Import::remoteFileNameStr>("remoteLib", "Remote File Name")
        .add<propInteger, &Import::timeoutVal, &Import::timeoutVal>("remoteTimeout", "Remote Timeout")
        .add<propText, &Import::displayServerStr, &Import::displayServerStr>("display", "Display Server")
        .add<propText, &Import::geometryStr, &Import::geometryStr>("geometry", "Geometry (800x500+0-0)")
        .add<propBoolean, &Import::remoteDebug, &Import::remoteDebug>("remoteDebug", "Remote Debug");
    return list.release();
}

// Going from a remote to a compiled library removes pins such as Remote Host Name, while Library
// Name stays because every kind offers it.
Import* Import::libType(std::int32_t kind) {
    libType_ = kind;
    // Control inputs the kind does not offer go.
    for (const ImportControlPin& row : importControlPins)
        if (!(row.kinds & kindBit(kind)) && inputTagged(row.tag)) disconnectAndDeleteInputTagged(row.tag);
    return this;
}

Import* Import::libraryNameStr(const char* text) {
    libName_ = text ? text : "";
    return this;
}
Import* Import::fileNameStr(const char* text) {
    fileName_ = text ? text : "";
    return this;
}
Import* Import::defnFileNameStr(const char* text) {
    defnFileName_ = text ? text : "";
    return this;
}
Import* Import::hostNameStr(const char* text) {
    hostName_ = text ? text : "";
    return this;
}
Import* Import::remoteFileNameStr(const char* text) {
    remoteFile_ = text ? text : "";
    return this;
}
Import* Import::timeoutVal(std::int32_t seconds) {
    // Zero and negative values become 60, so timeout_ is positive after this call.
    timeout_ = seconds > 0 ? seconds : 60;
    return this;
}

Import* Import::setTimeout(std::int32_t seconds) {
    timeoutVal(seconds);
    if (seconds <= 0) changed(Change::value);
    if (RPCLib* remote = loadedRemoteLibrary()) {
        // The stored value is passed on, not the argument, so the library also gets 60 when the
        // argument was 0.
        remote->timeout(timeout_);
        remote->propagateTimeouts();
    }
    return this;
}

// Unlike remoteDebug, which only stores the flag, this also tells a remote library that is already
// loaded.
Import* Import::debugMode(bool flag) {
    remoteDebug_ = flag;
    if (RPCLib* remote = loadedRemoteLibrary()) remote->debugMode(flag);
    return this;
}

// Null when there is no root context, no library of this name, or one of another kind; callers
// then just keep the setting for the next load.
RPCLib* Import::loadedRemoteLibrary() const {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    return root ? dynamic_cast<RPCLib*>(root->getLibraryNamed(libName_.c_str())) : nullptr;
}

Import* Import::displayServerStr(const char* text) {
    display_ = text ? text : "";
    return this;
}
Import* Import::geometryStr(const char* text) {
    geometry_ = text ? text : "";
    return this;
}
Import* Import::remoteDebug(bool flag) {
    remoteDebug_ = flag;
    return this;
}

StrArray* Import::controlInputNames() const {
    // The base class's names come first, followed by the table's rows that the present kind
    // offers.
    Owned<StrArray> names(NPortDevice::controlInputNames());
    for (const ImportControlPin& row : importControlPins)
        if (row.kinds & kindBit(libType_)) names->addStr(row.tag);
    return names.release();
}

void Import::configControlInputNamedAt(const char* name, std::int16_t n) {
    const ImportControlPin* row = importControlPinNamed(name);
    if (!row) return NPortDevice::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    // The pin is unlocked for the changes below and locked again at the end. A name that is not in
    // the table has already gone to the base class.
    pin->unlock();
    pin->name(row->tag);
    pin->tag(row->tag);
    pin->message(selectorFor(row->message));
    pin->requireType(row->type);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

// Null stands for a missing pin, a pin without a value, or a value without text; the ping methods
// then leave the setting as it was.
const char* Import::pinText(const char* tag) const {
    const InputTerm* pin = inputTagged(tag);
    const Container* value = pin ? pin->signal() : nullptr;
    return value ? value->str() : nullptr;
}

void Import::pingLibraryName() {
    const char* text = pinText(importlibLibraryNamePin);
    if (!text || libName_ == text) return;
    // The name is checked before it is stored, so a bad one raises and the old name stays.
    if (!SymbolicExpr::isValidNameIsIO(text, false)) errorNumberWithStr(660, text);
    libName_ = text;
    changed(Change::value);
}

void Import::pingFileName() { takePinText(fileNamePin, fileName_); }
void Import::pingHfileName() { takePinText(definitionPin, defnFileName_); }

// An empty result means there is no pin or no value, which keeps it apart from a real 0, such as a
// debug flag turned off.
std::optional<std::int32_t> Import::pinInteger(const char* tag) const {
    const InputTerm* pin = inputTagged(tag);
    Container* value = pin ? pin->signal() : nullptr;
    if (!value) return std::nullopt;
    return value->longValue();
}

void Import::takePinText(const char* tag, std::string& setting) {
    // Only a different text is stored and reported, so running again with the same input does not
    // count as a change.
    if (const char* text = pinText(tag); text && setting != text) {
        setting = text;
        changed(Change::value);
    }
}

void Import::pingHostName() { takePinText(remoteHostPin, hostName_); }
void Import::pingRemoteFileName() { takePinText(remoteFilePin, remoteFile_); }
void Import::pingDisplayServer() { takePinText(displayServerPin, display_); }
void Import::pingGeometry() { takePinText(geometryPin, geometry_); }

void Import::pingTimeout() {
    if (const auto seconds = pinInteger(remoteTimeoutPin); seconds && *seconds != timeout_) {
        setTimeout(*seconds);
        changed(Change::value);
    }
}

void Import::pingRemoteDebug() {
    // Any non-zero number means on, so going from 1 to 2 changes nothing.
    if (const auto flag = pinInteger(remoteDebugPin); flag && (*flag != 0) != remoteDebug_) {
        debugMode(*flag != 0);
        changed(Change::value);
    }
}

// Raises when there is no root context, for execute, which cannot go on without one; the lookups
// elsewhere treat that as no library.
RootContext* Import::program() const {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    if (!root) raiseNamed(this, NamedError::importOutsideProgram);
    return root;
}

bool Import::libLoaded() const {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    return root && root->getLibraryNamed(libName_.c_str());
}

// True means the library has to be loaded again. Each kind compares only the settings it is loaded
// from, and a missing library or one of an unknown class also answers true.
bool Import::reloadLibrary() const {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    Library* library = root ? root->getLibraryNamed(libName_.c_str()) : nullptr;
    if (auto* functions = dynamic_cast<ExtUFLib*>(library)) return !functions->isLibrarySame(fileName_.c_str());
    if (auto* compiled = dynamic_cast<DLLLib*>(library))
        return !compiled->isLibrarySame(fileName_.c_str(), defnFileName_.c_str());
    // The host goes through serviceHost, as it does in makeLibrary, so that both sides compare the
    // same form of the name.
    if (auto* remote = dynamic_cast<RPCLib*>(library))
        return !remote->isLibrarySame(remoteFile_.c_str(), serviceHost().c_str());
    return true;
}

// The service and its record know this computer by its name: a library loaded from
// "localhost" is the same one the next time.
std::string Import::serviceHost() const {
    return ::strcasecmp(hostName_.c_str(), "localhost") == 0 ? NetMan::computerName() : hostName_;
}

void Import::deleteLib() {
    if (auto* root = dynamic_cast<RootContext*>(rootContext())) root->deleteLibraryNamed(libName_.c_str());
}

NPortDevice* Import::preRun() {
    // Set before the base class runs, so that an execute during the pre-run sees it and runs the
    // new library's preRun too. It stays set until postRun.
    inPreRun_ = true;
    return NPortDevice::preRun();
}

NPortDevice* Import::postRun(bool endedInError) {
    inPreRun_ = false;
    return NPortDevice::postRun(endedInError);
}

Library* Import::makeLibrary() {
    switch (libType_) {
    case userFunction: {
        // Owned frees the unfinished library if the import raises; the other kinds do the same.
        Owned<ExtUFLib> library(static_cast<ExtUFLib*>(ExtUFLib::new_()));
        library->name(libName_.c_str());
        library->importFromFile(fileName_.c_str());
        return library.release();
    }
    case compiledFunction: {
        Owned<DLLLib> library(static_cast<DLLLib*>(DLLLib::new_()));
        library->name(libName_.c_str());
        library->importFromFile(fileName_.c_str(), defnFileName_.c_str());
        return library.release();
    }
    default: {
        // The remote settings are checked before a library object is made; execute checks a file
        // name only for the other kinds.
        if (hostName_.empty()) errorNumberWithStr(642, "Host name must be specified");
        if (remoteFile_.empty()) errorNumberWithStr(642, "Remote service must be specified");
        Owned<RPCLib> library(static_cast<RPCLib*>(RPCLib::new_()));
        library->name(libName_.c_str());
        // The connection settings are in place before importFromFile is called, and debug mode is
        // set after it.
        library->hostName(serviceHost())->displayServer(display_)->geometry(geometry_)->timeout(timeout_);
        library->importFromFile(remoteFile_.c_str());
        library->debugMode(remoteDebug_);
        return library.release();
    }
    }
}

void Import::execute() {
    RootContext* root = program();
    // Remembered because loading may mark the object as modified; both ways out of the load below
    // clear the mark if it was not set before.
    const bool wasModified = isModified();
    if (fileName_.empty() && libType_ != remoteFunction) errorNumberWithStr(642, "file name must be specified");
    if (libName_.empty()) errorNumberWithStr(642, "library name must be specified");
    if (Library* loaded = root->getLibraryNamed(libName_.c_str())) {
        // Same kind and same source: the loaded library stays and nothing is compiled again.
        if (loaded->libType() == libType_ && !reloadLibrary()) return;
        // The old library goes before the new one is made, so if making the new one fails, the
        // program has none of this name.
        root->deleteLibraryNamed(libName_.c_str());
    }
    // pingLibraryName checks names from the pin, but libraryNameStr stores a property's text
    // unchecked, so the name is tested here as well.
    if (!SymbolicExpr::isValidNameIsIO(libName_.c_str(), false)) errorNumberWithStr(660, libName_.c_str());
    Owned<Library> library(makeLibrary());
    root->addLibrary(library.get(), static_cast<std::int16_t>(libType_));
    // Ownership is given up only after addLibrary has returned; if that call raises, Owned still
    // frees the library. From here on the root context holds it.
    Library* added = library.release();
    if (auto* functions = dynamic_cast<ExtUFLib*>(added))
        for (int i = 0; i < functions->size(); ++i) functions->at(i)->isImported(true);
    // The library is already in the program at this point, so a failure in any of these steps must
    // take it out again.
    escGuard(
        [&] {
            added->switchExecuteEngine();
            // Types are inferred only when the compiler is enabled, and then before compile.
            if (isCompilerEnabled()) added->inferTypes();
            added->compile();
            added->initPreRun();
            if (is3xCompatMode() || is4xCompatMode() || inPreRun_) added->preRun();
        },
        [&](int code) {
            // Deletes by name what was just added, so "added" must not be used after this; the
            // same error code is then raised again for the caller.
            root->deleteLibraryNamed(libName_.c_str());
            if (!wasModified) clearModified();
            escRaise(code);
        });
    if (!wasModified) clearModified();
}

}  // namespace qel
