#pragma once

// Call Function: calls a function by name, a user function of the program or of an
// imported program file, or a compiled function, with the values of its data inputs
// in order, and puts the function's results on its data outputs in order. The name is
// looked up at the first call and the function kept until the name changes or the
// function goes or is renamed, which unbinds the object.

#include <cstdint>
#include <string>
#include <vector>

#include "expr/symfunccaller.h"
#include "model/nportdev.h"

namespace qel {

class Container;
class RPCFunc;
class UserFunc;

class Call : public NPortDevice, public SymFuncCaller {
    QEL_CLASS(Call, NPortDevice)
public:
    // How a compiled function's one-level char * parameter counts: an output too (rev30
    // and rev2x_30rules), or an input only (rev2x_22rules, which the object leaves for
    // rev2x_30rules when that is what makes the outputs agree).
    enum ParmMode : std::int16_t { rev30 = 1, rev2x22 = 2, rev2x30 = 3 };

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    const char* function() const { return functionName_.c_str(); }
    Call* function(const char* name);
    std::int16_t parmMode() const { return parmMode_; }
    const char* parmModeStr() const;
    Call* parmModeStr(const char* text);
    bool isLocked() const { return locked_; }
    // Any value locks it: nothing unlocks it.
    Call* isLocked(bool);
    bool moreDataInputsAllowed() const { return !locked_ && NPortDevice::moreDataInputsAllowed(); }
    bool moreDataOutputsAllowed() const { return !locked_ && NPortDevice::moreDataOutputsAllowed(); }

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // 629 for a name that is not a valid (dotted) name.
    void pingFunctionName();
    // The Print input: the function of that name prints itself (a user function its
    // panel; compiled and remote functions have nothing to print); 517 when none has it.
    void printObject();

    // The function the object is bound to; nil while unbound.
    Object* symFunc() const { return symFunc_; }
    // Binds the object to the function its name stands for, if any.
    void findAndBindToSymFunc() override;
    void unbind();
    void unbindFromSymFunc() override;
    int numCallees() const override { return 1; }
    Collection* allCallees() const override;
    // The data pins follow the function's parameters: pins whose names the function
    // does not have go, pins it lacks are made, and every data pin takes the name (and an
    // input the type and shape) of the parameter at its place. Pins that keep their
    // names keep their lines. Without a function nothing but the notices is changed.
    void configurePinout();
    // 517 for a name nothing has (440 naming what the 5.0 mode found instead), 309 when the function's outputs and the object's
    // differ, and what the function raises.
    void execute() override;

    // In the 3.x mode a user function runs as tasks of the caller's engine, at a
    // priority above the caller's, while the object waits: a breakpoint inside it holds
    // the run there, and stepping walks into it.
    bool callsFuncs() const override { return true; }
    ControlCode executeWith(InterpThread* thread) override;
    bool isReady() override;
    void unblock() override;
    NPortDevice* abort() override;
    NPortDevice* preRun() override;

    // In the compiled modes the code enters a user function as a frame of the running
    // thread, as it enters a user object; callers take turns at the function. A compiled
    // or remote function runs whole within the object's poll, and its callers take turns
    // around that.
    NPortDevice* calledFunction() const override;
    NPortDevice* executeCallStart(void* registers) override;
    bool waitsItsTurn() const override;
    int executeAsyncStart() override;
    int executeAsyncPoll() override;
    void executeAsyncStop() override;
    void queryOutputPinsState(std::uint8_t* fired) const override;

protected:
    // Bound to the function itself rather than to what a name stands for; nil unbinds.
    void bindTo(Object* function);
    // The values a user function is called with in the 3.x mode, the caller's own: copies
    // of the data inputs' values, in order.
    virtual std::vector<Container*> callArguments();
    // 309 when the function's outputs and the object's differ.
    virtual void checkOutputs(const char* name, int functionOutputs) const;

private:
    // The bound function, bound first when the object is not; nil when none.
    Object* boundFunction() const;
    // Leaves the function's callers, compiling nothing again.
    void dropBinding();
    void callCompiled(Object* function);
    void callRemote(RPCFunc* function);
    void callUserFunction(Object* function);
    [[noreturn]] void raiseNoFunction() const;
    ControlCode startUserFunction(UserFunc* function, InterpThread* thread);
    ControlCode finishUserFunction(InterpThread* thread);

    std::string functionName_ = "myFunction";
    std::int16_t parmMode_ = rev2x22;
    bool locked_ = false;
    // Kept as the function's caller, which unbinds it when it goes: the binding is a
    // look-up's result, so the const questions may bind too.
    mutable Object* symFunc_ = nullptr;
    // The function whose tasks run for this object in the 3.x mode; nil when none.
    UserFunc* waitingFor_ = nullptr;
};

}  // namespace qel
