#pragma once

// A remote function: one user function of a library that a service on another host
// has loaded, called like any function. The inputs travel to the service in one call
// message; the outputs of the reply are kept until the next call.

#include <cstdint>
#include <string>
#include <vector>

#include "expr/namescope.h"
#include "model/callerturns.h"
#include "runtime/depobject.h"
#include "textio/remotereplies.h"

namespace qel {

class Container;
class RPCLib;

class RPCFunc : public DepObject, public FormulaCallee, public TurnTaker {
    QEL_CLASS(RPCFunc, DepObject)
public:
    Object* free() override;

    // As the service describes it, in the library that made it.
    RPCFunc* describe(const RemoteFunctionInfo& info, RPCLib* library);
    const char* name() const override { return info_.name.c_str(); }
    const char* defaultName() const { return "Remote Function"; }
    std::int32_t entryPointNumber() const { return info_.id; }
    int numInputs() const { return static_cast<int>(info_.inputs.size()); }
    int numOutputs() const { return static_cast<int>(info_.outputs.size()); }
    const std::vector<std::string>& description() const { return info_.description; }
    const std::vector<RemotePin>& inputs() const { return info_.inputs; }
    const std::vector<RemotePin>& outputs() const { return info_.outputs; }
    // "lib.f(A, B)"; "lib.f( )" without inputs.
    std::string decoratedString() const;

    // Seconds a call waits for its reply.
    std::int32_t timeout() const { return timeout_; }
    RPCFunc* timeout(std::int32_t seconds);
    // Calls ask the service to run the function under its debugger.
    bool debugMode() const { return debug_; }
    RPCFunc* debugMode(bool flag);

    // Takes the values over (and frees them) whatever happens; count must be numInputs
    // (640). Waits for the reply within the function's time-out.
    void executeWithArgs(Container** values, int count);
    // Tell the service that the caller's run starts or has ended (no reply comes): the
    // function is prepared afresh there and given its post-run step. Nothing is sent once
    // the service has gone. A run starts with no caller holding the function.
    void initPreRun();
    void postRun(std::int32_t code);
    // The value of output n of the last call (1-based), nil when it gave none.
    Container* outputSignalAt(int n) const;

    // The formula nodes bound to it, in the order they bound.
    const std::vector<Object*>& callers() const { return callers_; }
    void bindCaller(Object* caller) override;
    void unbindCaller(Object* caller) override;
    Container* callFromFormula(Object* caller, Container** area, int count) override;

private:
    void clearResults();
    void decipherStatus(NetMsg* reply) const;
    void sendRunNotice(NetMsg* notice);
    // A service or connection that died is forgotten, with lines telling the user.
    void forgetDeadService(int code);

    RemoteFunctionInfo info_;
    RPCLib* library_ = nullptr;
    std::vector<Container*> results_;
    std::vector<Object*> callers_;
    std::int32_t timeout_ = 60;
    bool debug_ = false;
};

}  // namespace qel
