/*
 * Runs a list of function calls on an instrument driver and reports their status. The driver
 * session is found by device name or made on first use, and prefix, library, panels and header
 * constants are all reached through it. A run refreshes the symbol table, initialises the driver
 * if needed, then evaluates the transactions in order; currentTrans_ and the return fields are
 * members so that the error handler and returnValueAt can tell which call failed. Saving writes
 * the driver prefix ahead of the device name because reading needs them in that order, and awake
 * later applies the parameter list that was read.
 */
#include "kinds/plug.h"

#include <strings.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
#include "extcall/plugdvr.h"
#include "extcall/pnpdevice.h"
#include "extcall/pplib.h"
#include "instio/iodevcreat.h"
#include "instio/plugconfigedit.h"
#include "kinds/plugtrans.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "textio/iopath.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(Plug, nullptr);

namespace {

// The prefix a saved object names, for a device the file's reading has to configure.
std::string& defaultPrefix() {
    // One prefix is shared by all objects. It holds the last one read until another "prefix" entry
    // replaces it or "createFromMenu" clears it.
    static std::string prefix;
    return prefix;
}

// A header constant as a value: C numbers (hexadecimal, with an L or U ending) become
// numbers, a quoted text its characters, anything else the text itself.
Container* constantValue(const std::string& text) {
    // The characters between the quotes are taken as they stand; escapes are not translated.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return CString::new_()->strValue(text.substr(1, text.size() - 2).c_str());
    // Endings are stripped from a copy only, since a text such as NULL also ends in these letters
    // and must come back whole when no number results.
    std::string digits = text;
    while (!digits.empty() && std::strchr("lLuU", digits.back())) digits.pop_back();
    if (!digits.empty()) {
        char* end = nullptr;
        const long long whole = std::strtoll(digits.c_str(), &end, 0);
        // Base 0 accepts hexadecimal and octal. The cast through 32 unsigned bits keeps the bit
        // pattern, so 0xFFFFFFFFL becomes -1 and status constants with the top bit set compare
        // equal to negative results.
        if (*end == 0) return LongInt::new_()->longValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(whole)));
        const double real = std::strtod(digits.c_str(), &end);
        if (*end == 0) return Real::new_()->realValue(real);
    }
    return CString::new_()->strValue(text.c_str());
}

Plug::FunctionChooser& chooserHook() {
    static Plug::FunctionChooser chooser = nullptr;
    return chooser;
}

// A panel may leave out the instrument prefix that the function name carries: with the prefix
// "abc", the name "abc_init" matches the panel "init". At least one character must follow the
// underscore.
bool panelMatches(const FpFile& fp, const FpPanel& panel, const std::string& name) {
    if (panel.name == name) return true;
    const std::string& instr = fp.header.instrPrefix;
    return !instr.empty() && name.size() > instr.size() + 1 && name.compare(0, instr.size(), instr) == 0 &&
           name[instr.size()] == '_' && panel.name == name.substr(instr.size() + 1);
}

// The first panel of the library's panel windows the name matches.
const FpPanel* panelIn(const FpFile& fp, const std::string& name) {
    for (const FpNode& n : fp.nodes)
        if (n.type == fpPanelWindow)
            for (const FpPanel& p : n.panels)
                if (panelMatches(fp, p, name)) return &p;
    return nullptr;
}

}  // namespace

Object* Plug::initialize() {
    super::initialize();
    // Paired with removeDependent in free; without that the manager would keep a pointer to a
    // freed object.
    IODevCreat::manager()->addDependent(this);
    return this;
}

PropertyList* Plug::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<Plug>(list.get()).add<propTextList, &Plug::parmInfo, &Plug::parmInfo>("parmInfo", "", PROP_HIDDEN);
    return list.release();
}

// Builds a fresh flat list that this object owns and frees at the next call. One transaction whose
// second of three parameters has a buffer of 256 gives "3", "F", "T 256", "F".
StrArray* Plug::parmInfo() {
    if (savedParmInfo_) savedParmInfo_->free();
    savedParmInfo_ = StrArray::new_();
    // awake computes its count the same way; the list has no total of its own, so both must visit
    // the same transactions.
    const int n = std::min(static_cast<int>(ioText().size()), numTransactions());
    for (int i = 0; i < n; ++i) {
        auto* t = static_cast<PlugTrans*>(transAt(i));
        savedParmInfo_->addStr(std::to_string(t->numParms()).c_str());
        for (const PlugTrans::ParmInfo& p : t->parmInfos())
            savedParmInfo_->addStr(p.flag ? ("T " + std::to_string(p.size)).c_str() : "F");
    }
    return savedParmInfo_;
}

// Takes over the list: it is freed by a later setter call, by awake or by free.
Plug* Plug::parmInfo(StrArray* list) {
    if (loadedParmInfo_) loadedParmInfo_->free();
    loadedParmInfo_ = list;
    return this;
}

Object* Plug::awake() {
    super::awake();
    // The local owner frees the list when awake ends, and the member is cleared so that free does
    // not release it a second time.
    Owned<StrArray> loaded(loadedParmInfo_);
    loadedParmInfo_ = nullptr;
    int next = 0;
    // The next text of the list; 401 past its end.
    const auto take = [&]() -> std::string {
        if (next >= loaded->size()) errorNumberWithStr(401, "parmInfo");
        return loaded->strAt(next++);
    };
    const int n = std::min(static_cast<int>(ioText().size()), numTransactions());
    for (int i = 0; i < n; ++i) {
        auto* t = static_cast<PlugTrans*>(transAt(i));
        int count = 0;
        if (loaded) count = std::atoi(take().c_str());
        else escGuard([&] { count = t->numArguments(); }, [&](int) { errClear(); count = 32; });
        t->numParms(count);
        for (PlugTrans::ParmInfo& p : t->parmInfos()) {
            const std::string text = loaded ? take() : "F";
            if (text.compare(0, 1, "F") == 0) {
                p = {0, true};
            } else if (text.size() > 2) {
                char* end = nullptr;
                const long size = std::strtol(text.c_str() + 2, &end, 10);
                if (end != text.c_str() + 2) p.size = static_cast<std::int32_t>(size);
            }
        }
    }
    return this;
}

void Plug::functionChooser(FunctionChooser chooser) { chooserHook() = chooser; }

Object* Plug::free() {
    if (chooserDialog_) chooserDialog_->free();
    chooserDialog_ = nullptr;
    for (StrArray* list : {savedParmInfo_, loadedParmInfo_})
        if (list) list->free();
    savedParmInfo_ = loadedParmInfo_ = nullptr;
    // The member is cleared before the session is told, so that nothing done during that call can
    // reach the session through this object.
    if (PlugDvr* session = session_) {
        session_ = nullptr;
        session->removePlugNPort(this);
    }
    IODevCreat::manager()->removeDependent(this);
    return super::free();
}

// Stores the name only. A session already attached stays attached, so the name has to be set
// before driver() is first called.
Plug* Plug::ioDeviceName(const char* name) {
    deviceName_ = name ? name : "";
    return this;
}

// Looking the session up by name first is what makes objects with the same device share one.
// session_ is set last, so a raise on the way leaves it null and the next call tries again.
PlugDvr* Plug::driver() {
    if (!session_) {
        PlugDvr* session = PlugDvr::driverNamed(deviceName_.c_str());
        if (!session) session = PlugDvr::createPlugDvrForIODeviceName(deviceName_.c_str(), defaultPrefix().c_str());
        session->addPlugNPort(this);
        session_ = session;
    }
    return session_;
}

const std::string& Plug::prefixName() { return driver()->prefixName(); }
std::int32_t Plug::viSession() { return driver()->viSession(); }
PPLib* Plug::library() { return driver()->library(); }

// Uses session_ directly, not library(), so that checking a name never creates a session. Until
// one is open only the form of the name is tested, and a driver constant is not recognised as
// such.
bool Plug::isValidName(const char* text) const {
    if (session_ && session_->isOpen()) return const_cast<PlugDvr*>(session_)->library()->isValidName(text);
    return text && SymbolicExpr::isValidNameIsIO(text, false);
}

Plug* Plug::ignoreCautionsFromTransactions(bool on) {
    ignoreCautions_ = on;
    return this;
}

// Closing must not create a session, hence no call to driver() here.
void Plug::doCloseIfNeeded() {
    if (session_) session_->doCloseIfNeeded();
}

IOTrans* Plug::parse(const char* text) { return PlugTrans::parse(text); }
IOTrans* Plug::defaultTransaction() { return parse("func()"); }

TransList* Plug::insertTransAt(int index) {
    // An index equal to the count is allowed and names the place after the last transaction. The
    // check comes before the chooser, so the user is not asked in vain.
    if (index < 0 || index > numTransactions()) errorNumber(431);
    PlugTrans* t = chooseNewFP();
    return t ? insertTransactionAt(t, index) : nullptr;
}

PlugTrans* Plug::chooseNewFP() { return chooserHook() ? chooserHook()(this) : nullptr; }

Plug* Plug::insertBlankTransAt(int index) {
    if (index < 0 || index > numTransactions()) errorNumber(431);
    insertTransactionAt(parse("func()"), index);
    return this;
}

// Tries the check for real and frees the transaction it yields. A raise means no, and its error is
// cleared so that a refused text leaves none behind.
bool Plug::pasteAllowed(const char* text) {
    const char* body = text ? text : "";
    if (std::strncmp(body, "/NOP/ ", 6) == 0) body += 6;
    bool ok = true;
    escGuard([&] { PlugTrans::checkFunctionCall(body, this)->free(); },
             [&](int) {
                 ok = false;
                 errClear();
             });
    return ok;
}

int Plug::childOffsetForFunc(const char* name) {
    PPLib* lib = library();
    // With no child libraries the answer can only be the driver's own, so the panels are not
    // searched and a function without a panel does not raise here.
    if (lib->numChildren() == 0) return -1;
    // Offset -1 is the driver's own library, so it wins over its children. With two children the
    // order is -1, 0, 1.
    for (int offset = -1; offset < lib->numChildren(); ++offset)
        if (panelIn(lib->libraryAt(offset)->fp(), name)) return offset;
    errAddInfo("Error in Driver or program");
    errAddInfo("Program file does not match .fp file.");
    errAddInfo("Function is in Qel program but is not in .fp file");
    errAddInfo("Possibly mismatched program/driver");
    errorNumberWithStrWithStr(602, name, "()");
}

std::string Plug::libNameForFunc(const char* name) {
    const int offset = childOffsetForFunc(name);
    return offset < 0 ? prefixName() : library()->prefixNameForChild(offset);
}

// The panel files decide which library to ask, then the header must supply the function. A name
// missing from the panels can therefore raise 602 already in childOffsetForFunc, with other
// explaining lines.
DLLFunc* Plug::symFuncForFuncName(const char* name) {
    DLLFunc* f = library()->symFuncNamed(name, childOffsetForFunc(name));
    if (!f) {
        errAddInfo("Error in Driver:");
        errAddInfo(".h file does not match .fp file.");
        errAddInfo("Function is in .fp file but is NOT in .h file.");
        errorNumberWithStrWithStr(602, name, "()");
    }
    return f;
}

// Searches the driver's own library even when it has no children, and answers null where
// childOffsetForFunc would raise.
const FpPanel* Plug::fpPanelNamed(const char* name) {
    PPLib* lib = library();
    for (int offset = -1; offset < lib->numChildren(); ++offset)
        if (const FpPanel* p = panelIn(lib->libraryAt(offset)->fp(), name)) return p;
    return nullptr;
}

// Pins are numbered from 1, names compare without regard to case, and outputs that are not data
// pins do not count.
bool Plug::hasDataOutputNamed(const char* name) const {
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (OutputTerm* pin = outputAt(n); pin->isDataPin() && strcasecmp(pin->name(), name) == 0) return true;
    return false;
}

bool Plug::dataTypeIdOkForReturnType(int id) {
    if (id == 0 || id == 1 || id == 4 || id == 5) return true;
    // The library is asked only for ids from 1000 up; other ids outside the four above are refused
    // without a lookup.
    return id >= 1000 && userDataTypeForId(id) == 21;
}

int Plug::userDataTypeForId(int id) { return library()->userDataTypeForId(id); }

// Running.

void Plug::updatePlugSymbols() {
    // Has to come first: it may refill the table, and the fill count compared below shows whether
    // the constants are still in it.
    refreshInputSymbols();
    // The header's constants stay in the table from one run to the next: looking each up
    // again every run costs a driver's thousands of constants times as many compares.
    const CDefines& constants = library()->definesList();
    // Either a refilled table or a changed set of header constants calls for adding them again.
    if (constantsFill_ != symbolsFills() || constantsStamp_ != constants.stamp()) {
        TermSymTab* table = symbolTable();
        // A name already in the table is left alone, so a pin hides a header constant of the same
        // name.
        for (const auto& [name, value] : constants.entries())
            if (!table->nameExists(name.c_str()))
                table->addNameValueOwnedDirtyRemove(name.c_str(), constantValue(value), 1, 0, 0);
        constantsFill_ = symbolsFills();
        constantsStamp_ = constants.stamp();
    }
    // Checked after the table is ready but before any call, so an empty pin raises 400 without the
    // driver having run part of the list.
    for (std::int16_t n = 1; n <= numInputs(); ++n)
        if (InputTerm* pin = inputAt(n); pin->isDataPin() && !pin->signal()) {
            errAddInfo("Input Terminal has nil signal");
            errAddInfo("Must have a value to send to the plug&play function.");
            errorNumberWithStr(400, pin->name());
        }
}

// Goes on from currentTrans_, which execute sets to 0, and leaves it at the failing line when a
// call raises.
void Plug::callAll() {
    for (; currentTrans_ < numTransactions(); ++currentTrans_) {
        auto* t = static_cast<PlugTrans*>(transAt(currentTrans_));
        showRunning(currentTrans_);
        // Set before the call so that returnValueAt answers for this line while it runs. A call
        // that yields no status counts as 0.
        returnIndex_ = currentTrans_;
        returnValue_ = t->evalWith(symbolTable(), this).value_or(0);
        if (returnValue_ < 0) driver()->callErrorMessage(returnValue_, childOffsetForFunc(t->functionName().c_str()));
        if (returnValue_ > 0) {
            if (ignoreCautions_) {
                // An ignored caution becomes 0, which also skips the handling below: a status of 5
                // then simply leads on to the next transaction.
                returnValue_ = 0;
            } else {
                char line[200];
                addCautionInfo("Caution occurred while calling a VXIplug&play Driver.");
                std::snprintf(line, sizeof line, "Call returning a caution was transaction number %d", currentTrans_ + 1);
                addCautionInfo(line);
                // The 150 character limit keeps the line within its buffer: 25 before the text,
                // 150 of it, a quote and the ending zero make 177 of 200.
                std::snprintf(line, sizeof line, "Transaction was calling '%.150s'", t->str());
                addCautionInfo(line);
            }
        }
        if (returnValue_ != 0) PlugDvr::handleErrorCaution(returnValue_, 815);
    }
}

void Plug::execute() {
    returnValue_ = 0;
    returnIndex_ = -1;
    currentTrans_ = 0;
    escGuard(
        [&] {
            // Symbols come before the driver's initialisation, so a missing input value is
            // reported without starting up the instrument.
            updatePlugSymbols();
            driver()->doInitIfNeeded();
            callAll();
        },
        [&](int code) {
            // The failing line stays highlighted, execution flow shown or not.
            changedAt(Change::currentTransaction, currentTrans_);
            // With an empty list there is no transaction to quote, and transAt would be asked for
            // an index out of range.
            if (code != 0 && currentTrans_ < numTransactions()) {
                char line[200];
                addErrorInfo("Error occurred while calling a VXIplug&play Driver.");
                std::snprintf(line, sizeof line, "Erroring call was in transaction number %d", currentTrans_ + 1);
                addErrorInfo(line);
                std::snprintf(line, sizeof line, "Transaction was calling '%.150s'", transAt(currentTrans_)->str());
                addErrorInfo(line);
                if (code == 604) {
                    addErrorInfo("Error in Driver:");
                    addErrorInfo("Shared library does not match .fp and .h files.");
                    addErrorInfo("Function is in .fp and .h file, but not in shared library.");
                } else if (code == 603) {
                    addErrorInfo("You may wish to add an appropriate input or output terminal");
                    addErrorInfo("See the Variables tab on the erroring transaction to see what it needs for terminals");
                }
            }
            // Raised again so that the caller sees the error. The resets below are thus reached
            // only after a good run, and the failing transaction's status stays readable through
            // returnValueAt.
            escRaise(code);
        });
    returnIndex_ = -1;
    showRunning(-1);
}

NPortDevice* Plug::postRun(bool endedInError) {
    // At debug level 0 sessions stay open from one run to the next.
    if (errorState.debugLevel >= 1) doCloseIfNeeded();
    return super::postRun(endedInError);
}

// Saved form.

void Plug::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    std::string prefix;
    escGuard(
        [&] {
            // The attached session is preferred, then the configured settings. A raise while
            // looking them up is cleared so that the object can still be saved.
            if (session_) prefix = session_->prefixName();
            else if (const auto settings = pnpSettingsOf(deviceName_.c_str())) prefix = settings->prefix;
        },
        [&](int) {
            prefix.clear();
            errClear();
        });
    // A program opened where the instrument is not configured is thus saved with the prefix it
    // came with.
    if (prefix.empty()) prefix = readPrefix_;
    // Must be written before "ioDev": reading that entry may create a default device, which takes
    // the prefix read just before.
    if (!prefix.empty()) writer->atPutName(at, "prefix")->putStr(prefix.c_str())->closeBlock();
    writer->atPutName(at, "ioDev")->putStr(deviceName_.c_str())->closeBlock();
    // Written only when cautions are ignored; a missing entry leaves them reported.
    if (ignoreCautions_) writer->atPutNameValue(at, "caution", "off");
}

void Plug::getComponentFrom(const char* key, Stream* reader) {
    if (std::strcmp(key, "prefix") == 0) {
        const char* word = reader->nextArg();
        readPrefix_ = defaultPrefix() = word ? word : "";
    } else if (std::strcmp(key, "ioDev") == 0) {
        ioDeviceName(reader->nextArg());
        // A device already known under this name is kept as it is; only an unknown one is created,
        // with the prefix last read.
        if (!IOPath::atName(deviceName_.c_str()))
            createDefaultDriverDefaultDirectory(deviceName_.c_str(), defaultPrefix().c_str());
    } else if (std::strcmp(key, "createFromMenu") == 0) {
        // Clears a prefix left by an object read earlier, which would otherwise be given to the
        // new session. The device name must be set by now, since both the session and the title
        // use it.
        defaultPrefix().clear();
        driver();
        name(("To/From " + deviceName_).c_str());
    } else if (std::strcmp(key, "caution") == 0) {
        // The word is read only to move past it: the entry's presence alone turns cautions off.
        reader->nextArg();
        ignoreCautions_ = true;
    } else {
        super::getComponentFrom(key, reader);
    }
}

}  // namespace qel
