/*
 * Serves function calls that a client sends over a message link. initializeService() may load a
 * first library, reports success and stays in messageSwitch(), which takes one request at a time,
 * picks a handler by message code and turns an error raised there into a message to the client.
 * The handlers share the current request, whose fields must be read in the order sent, and the
 * program that holds the loaded libraries by alias. The link and the program must be set before
 * initializeService(); the debugger is needed for debugged calls alone.
 */
#include "extcall/qserv.h"

#include <utility>
#include <vector>

#include "extcall/servicelog.h"
#include "textio/remotereplies.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "runtime/strarray.h"
#include "textio/comlink.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

QEL_DEFINE_CLASS(QServ, nullptr);

namespace {

// The values of one call, inputs then outputs; what is still held when it ends is freed.
struct CallValues {
    std::vector<Container*> slots;
    ~CallValues() {
        for (Container* value : slots)
            if (value) value->free();
    }
};

// The service shows itself busy for as long as the call runs, however it ends.
class BusyDuringCall {
public:
    explicit BusyDuringCall(ServiceDebugger* d) : debugger_(d) {
        if (debugger_) debugger_->busy(true);
    }
    ~BusyDuringCall() {
        if (debugger_) debugger_->busy(false);
    }
    // A copy's destructor would clear the busy mark while the call still runs.
    BusyDuringCall(const BusyDuringCall&) = delete;
    BusyDuringCall& operator=(const BusyDuringCall&) = delete;

private:
    ServiceDebugger* debugger_;
};

// How the service runs its calls, for its log.
const char* modeText() {
    switch (currentCompatMode()) {
    case COMPAT_3X: return " in QEL 3 mode";
    case COMPAT_4X: return " in QEL 4 mode";
    case COMPAT_50: return " in Standard mode";
    default: return " in an unknown execution mode";
    }
}

// Pins count from 1, so two inputs are read at 1 and 2. A pin without a name is sent with an empty
// one.
std::vector<RemotePin> pinsOf(UserFunc* f, bool inputs) {
    std::vector<RemotePin> pins;
    const int n = inputs ? f->numDataInputs() : f->numDataOutputs();
    for (int i = 1; i <= n; ++i) {
        Terminal* pin = inputs ? static_cast<Terminal*>(f->inputAt(static_cast<std::int16_t>(i)))
                               : static_cast<Terminal*>(f->outputAt(static_cast<std::int16_t>(i)));
        pins.push_back({pin->name() ? pin->name() : "", pin->requiredType(), pin->requiredShape()});
    }
    return pins;
}

}  // namespace

Object* QServ::free() {
    if (request_) request_->free();
    request_ = nullptr;
    return super::free();
}

QServ* QServ::link(ComLink* clientLink) {
    link_ = clientLink;
    return this;
}

QServ* QServ::program(RootContext* mainProgram) {
    program_ = mainProgram;
    return this;
}

QServ* QServ::debugger(ServiceDebugger* d) {
    debugger_ = d;
    return this;
}

// Just leaves a mark; executeFunction() looks at it once a debugged call has returned.
void QServ::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (change == Change::executionEnds) stopRequested_ = true;
    super::updateBecauseChangedAt(sender, change, index);
}

void QServ::sendStatus(std::int32_t code, std::int32_t status, std::int32_t tag) {
    Owned<NetMsg> msg(NetMsg::new_());
    msg->msgCode(code)->msgStatus(status)->client(tag);
    link_->sendAMessage(msg.get());
}

// A given path marks an old client: its library is loaded at once under the fixed oldClientAlias,
// and requestAlias() then answers with that alias whatever the request says.
void QServ::initializeService(const char* libraryPath) {
    oldClient_ = libraryPath != nullptr;
    serviceLog("-------------------------------------------------");
    if (oldClient_) {
        serviceLog("Initialize (oldClient) Service called: ", libraryPath);
    } else {
        serviceLog("Initialize Service called");
    }
    // Loaded before success is reported and outside the message loop's guard, so a failure goes to
    // the caller and no success is sent.
    if (oldClient_) loadLibraryNamed(libraryPath, oldClientAlias);
    sendStatus(0, +RemoteStatus::success, 0);
    active_ = true;
    messageSwitch();
}

void QServ::messageSwitch() {
    link_->setTimeOut(requestWait);
    while (active_) {
        // Freed at the start of the next turn, not after the handler, because reportError() still
        // reads the request. Clearing current_ keeps a later error from being blamed on the
        // previous function.
        if (request_) request_->free();
        request_ = nullptr;
        current_ = nullptr;
        request_ = link_->receiveAnyMessage();
        if (!request_) continue;
        escGuard(
            [&] {
                switch (request_->msgCode()) {
                case +RemoteCode::unloadLibrary: unloadLibrary(); break;
                case +RemoteCode::loadLibrary: loadLibrary(); break;
                case +RemoteCode::postrun: postRunFunction(); break;
                case +RemoteCode::initPrerun: preRunFunction(); break;
                case +RemoteCode::killService:
                    active_ = false;
                    serviceLog("KILL SERVICE msg received");
                    break;
                case +RemoteCode::queryLibrary:
                case +RemoteCode::queryAll: replyToQueryLibrary(); break;
                // A code not named above is taken as the index of the function to call.
                default: executeFunction();
                }
            },
            [&](int code) {
                if (code == 951) errAddInfo("Execution Stopped");
                reportError(code);
            });
    }
}

void QServ::reportError(int code) {
    const NetMsg* request = request_;
    Owned<NetMsg> msg(NetMsg::new_());
    RemoteErrorReport report;
    // current_ is set once a call has found its function. A call with code 12 from client 7 that
    // finds none fails earlier, so it takes the second branch: code 0, trappedError, client 7.
    if (current_ && request) {
        msg->msgCode(request->msgCode())->msgStatus(+RemoteStatus::entrypointFailed)->client(request->client());
        report.functionName = current_->name() ? current_->name() : "";
    } else if (request && request->client() != 0) {
        msg->msgCode(0)->msgStatus(+RemoteStatus::trappedError)->client(request->client());
    } else {
        msg->msgCode(+RemoteCode::fatalError)->msgStatus(+RemoteStatus::trappedError)->client(0);
    }
    // Text and info lines are gathered before errClear() empties the error state.
    report.text = "Error: " + std::to_string(code) + "  " + errorState.errorMessageBuffer + "\n";
    report.info = errorInfoLines();
    errClear();
    appendErrorReport(msg.get(), report, current_ && request);
    link_->sendAMessage(msg.get());
}

std::string QServ::requestAlias() {
    // Read even for an old client, where it is not used, so that the next read starts at the field
    // after it.
    const std::string alias = readText(request_);
    return oldClient_ ? oldClientAlias : alias;
}

void QServ::loadLibrary() {
    const std::string path = readText(request_);
    const std::string alias = readText(request_);
    loadLibraryNamed(path.c_str(), alias.c_str());
    sendStatus(request_->msgCode(), +RemoteStatus::success, request_->client());
}

void QServ::loadLibraryNamed(const char* path, const char* alias) {
    OwnedBlock<char> expanded(sc_expandpath(path));
    serviceLog("load library named: ", alias);
    serviceLog("load library from : ", expanded.get());
    // A library already under this alias goes first, so loading again replaces it; if the import
    // then fails, the alias names nothing.
    if (program_->getLibraryNamed(alias)) program_->deleteLibraryNamed(alias);
    // Owned here until the program has taken it, so a failed import frees it; release() then gives
    // up this hold.
    Owned<ExtUFLib> library(static_cast<ExtUFLib*>(ExtUFLib::new_()));
    library->name(alias);
    library->importFromFile(expanded.get());
    program_->addLibrary(library.get(), Library::importedUserFunctions);
    Library* added = library.release();
    for (int i = 0; i < added->size(); ++i)
        if (auto* f = dynamic_cast<UserFunc*>(added->at(i))) f->isImported(true);
    escGuard(
        [&] {
            added->switchExecuteEngine();
            if (isCompilerEnabled()) added->inferTypes();
            added->compile();
            added->preRun();
        },
        [&](int code) {
            // A library that could not be made ready to run is removed, so later requests cannot
            // call it.
            program_->deleteLibraryNamed(alias);
            escRaise(code);
        });
}

void QServ::unloadLibrary() {
    const std::string alias = readText(request_);
    // An unknown alias is answered with success too, so a repeated unload gets the same answer.
    if (program_->getLibraryNamed(alias.c_str())) program_->deleteLibraryNamed(alias.c_str());
    serviceLog("unloaded library: ", alias.c_str());
    sendStatus(request_->msgCode(), +RemoteStatus::success, request_->client());
}

void QServ::replyToQueryLibrary() {
    const std::string alias = requestAlias();
    serviceLog("QUERY_LIBRARY called for: ", alias.c_str());
    std::vector<RemoteFunctionInfo> functions;
    if (Library* library = program_->getLibraryNamed(alias.c_str()))
        for (int i = 0; i < library->size(); ++i) {
            auto* f = dynamic_cast<UserFunc*>(library->at(i));
            // Skipped entries still use up an index: with functions at 0 and 2 and something else
            // at 1, the client gets ids 0 and 2, the ones functionAt() looks up.
            if (!f) continue;
            RemoteFunctionInfo info{f->name() ? f->name() : "", {}, i, pinsOf(f, true), pinsOf(f, false)};
            if (StrArray* lines = f->description())
                for (int k = 0; k < lines->size(); ++k) info.description.emplace_back(lines->strAt(k) ? lines->strAt(k) : "");
            functions.push_back(std::move(info));
        }
    Owned<NetMsg> reply(NetMsg::new_());
    reply->msgCode(request_->msgCode())->msgStatus(+RemoteStatus::success)->client(request_->client());
    appendLibraryDescription(reply.get(), functions);
    link_->sendAMessage(reply.get());
    serviceLog("QUERY_LIBRARY finished");
}

UserFunc* QServ::functionAt(const std::string& alias, std::int32_t id) const {
    Library* library = program_->getLibraryNamed(alias.c_str());
    // A missing library, an index outside 0 to size - 1 and an entry that is no UserFunc all end
    // in 867; with 5 entries, 4 is the last valid id. Callers rely on the error call not returning
    // and do not test for null.
    auto* f = library && id >= 0 && id < library->size() ? dynamic_cast<UserFunc*>(library->at(id)) : nullptr;
    if (!f) errorNumberWithStrWithStr(867, std::to_string(id).c_str(), alias.c_str());
    return f;
}

// The caller's run starts: the function starts afresh, as in a run of its own.
void QServ::preRunFunction() {
    // The alias is read first, then the id. No answer goes out on success; a failure is reported
    // through messageSwitch().
    const std::string alias = requestAlias();
    UserFunc* f = functionAt(alias, request_->nextInt32());
    serviceLog("preRun  function: ", f->name());
    f->initPreRun();
    f->preRun();
}

void QServ::postRunFunction() {
    const std::string alias = requestAlias();
    UserFunc* f = functionAt(alias, request_->nextInt32());
    serviceLog("postRun function: ", f->name());
    // The flag follows the id in the message, so it must be read after the lookup above.
    f->postRun(request_->nextInt32() != 0);
}

void QServ::executeFunction() {
    const std::int32_t id = request_->msgCode();
    const std::string alias = requestAlias();
    const bool debugged = request_->nextInt16() != 0;
    // Raised before current_ is set, so the client gets trappedError, not entrypointFailed. Past
    // this check a debugged call is sure to have a debugger_, which is used below without a test.
    if (debugged && !debugger_) {
        addErrorInfo("A service without a window runs calls normally only");
        errorNumberWithStr(997, "Sorry, feature is under construction");
    }
    UserFunc* f = functionAt(alias, id);
    current_ = f;
    serviceLog("Execute function: ", f->name(), modeText());
    const int nIn = f->numDataInputs(), nOut = f->numDataOutputs();
    CallValues values;
    // Inputs come first and outputs from index nIn on: with 2 inputs and 1 output, slots 0 and 1
    // hold the inputs and slot 2 the output. Slots left null are skipped by the cleanup.
    values.slots.assign(static_cast<std::size_t>(nIn + nOut + 1), nullptr);
    for (int i = 0; i < nIn; ++i) values.slots[static_cast<std::size_t>(i)] = request_->nextValue();
    Owned<NetMsg> reply(NetMsg::new_());
    reply->msgCode(id)->msgStatus(+RemoteStatus::success)->client(request_->client());
    // No longer busy by the time the client hears the answer.
    {
        const BusyDuringCall busy(debugger_);
        escGuard(
            [&] {
                if (debugged) {
                    // A Stop left over from an earlier call is not this one's.
                    stopRequested_ = false;
                    debugger_->debugCall(f, values.slots.data(), nIn, nOut);
                    // Stopped by the user: the client hears so, and of no outputs.
                    if (std::exchange(stopRequested_, false)) {
                        reply.reset(NetMsg::new_());
                        reply->msgCode(id)->msgStatus(+RemoteStatus::debugTerminated)->client(request_->client());
                        // Leaves the lambda only: the function is still terminated and
                        // deactivated, and the reply sent, below.
                        return;
                    }
                } else if (isCompilerEnabled()) {
                    f->executeWithArgsInCountOutCount(values.slots.data(), nIn, nOut);
                } else {
                    f->executeWithArgsCount(values.slots.data(), nIn);
                }
                // With the compiler enabled the outputs are taken from the slots; otherwise they
                // are read from the function's own outputs, counted from 1.
                if (isCompilerEnabled()) {
                    for (int n = 0; n < nOut; ++n) reply->appendValue(values.slots[static_cast<std::size_t>(nIn + n)]);
                } else {
                    // An output without a valid value is appended as null, so the later ones keep
                    // their place.
                    for (std::int16_t n = 1; n <= nOut; ++n)
                        reply->appendValue(f->isOutputValidAt(n) ? f->outputSignalAt(n) : nullptr);
                }
            },
            [&](int code) {
                // The same shutdown as after success, then the error goes on to messageSwitch(),
                // which reports it.
                f->terminate();
                f->deactivate();
                escRaise(code);
            });
        // Comes after the outputs are put in the reply, since they may be read from the function
        // itself.
        f->terminate();
        f->deactivate();
    }
    link_->sendAMessage(reply.get());
}

}  // namespace qel
