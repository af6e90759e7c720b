#pragma once

// The service loop of a service started for one client: it answers that client's
// requests on the link the start-up made (the service connected out to the client, so
// nobody else can reach it) until the client says goodbye. Libraries of user functions
// are imported into the main program under the client's aliases; a call runs the
// function with the values the request carries and answers its outputs. An error in a
// request goes back to the client as a report, and the loop goes on.

#include <cstdint>
#include <string>

#include "runtime/depobject.h"

namespace qel {

class ComLink;
class Container;
class NetMsg;
class RootContext;
class UserFunc;

// Runs a call under the environment's debugger, and shows the service busy during every
// call; a service with a window offers one.
class ServiceDebugger {
public:
    // Runs f on the values (nIn inputs, then nOut slots) until the user has stepped or
    // run it to its end or pressed Stop. In a compiled mode the outputs land in the
    // slots after the inputs; otherwise they stay at f's pins. Raises when the call
    // failed or was aborted, after the user saw why.
    virtual void debugCall(UserFunc* f, Container** values, int nIn, int nOut) = 0;
    // true before every call, debugged or not, and false once it has ended, however it
    // ended: the service's window shows meanwhile that the service is busy.
    virtual void busy(bool on) = 0;

protected:
    ~ServiceDebugger() = default;
};

class QServ : public DepObject {
    QEL_CLASS(QServ, DepObject)
public:
    // The alias every request names when the service was started with a library.
    static constexpr const char* oldClientAlias = "OldClientLib";
    // Seconds a wait for the next request lasts before the service waits again.
    static constexpr double requestWait = 304;

    Object* free() override;
    // Neither is owned.
    QServ* link(ComLink* clientLink);
    QServ* program(RootContext* mainProgram);
    // Not owned; without one a call that asks for the debugger is refused.
    QServ* debugger(ServiceDebugger* d);
    // Made a dependent of the Stop button: its change 2 marks a debugged call stopped,
    // which the client hears as such, without outputs.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // Loads the start library when a path is given, sends the ready message and serves
    // requests until the client's goodbye. A failure of the link itself ends it raised.
    void initializeService(const char* libraryPath);
    void messageSwitch();

    // Sends the client the report of the current error: for a failed call status 293
    // with the function's name, else 258 with the request's tag, or code -50 and tag 0
    // when no request is in hand.
    void reportError(int code);

private:
    void loadLibrary();
    void loadLibraryNamed(const char* path, const char* alias);
    void unloadLibrary();
    void replyToQueryLibrary();
    void preRunFunction();
    void postRunFunction();
    void executeFunction();
    std::string requestAlias();
    UserFunc* functionAt(const std::string& alias, std::int32_t id) const;
    void sendStatus(std::int32_t code, std::int32_t status, std::int32_t tag);

    ComLink* link_ = nullptr;
    RootContext* program_ = nullptr;
    NetMsg* request_ = nullptr;  // owned for its turn
    UserFunc* current_ = nullptr;
    ServiceDebugger* debugger_ = nullptr;
    bool active_ = false;
    bool oldClient_ = false;
    bool stopRequested_ = false;
};

}  // namespace qel
