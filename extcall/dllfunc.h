#pragma once

// A compiled function: one function of a compiled-function library, as its header
// declares it. The parameters decide the pins a caller sees: a parameter passed by value
// or marked input is an input; a pointer the function may write is an output, after
// the return value (output 1 when there is one). Calls go through libffi; each keeps its
// results until the next.

#include <cstdint>
#include <string>
#include <vector>

#include "expr/namescope.h"
#include "extcall/cheader.h"
#include "model/callerturns.h"
#include "runtime/depobject.h"

namespace qel {

class Collection;
class Container;
class DLLLib;

// A pin takes a compiled parameter's value as the nearest type a pin has: the handles
// and records any value.
std::int16_t pinTypeOf(std::int16_t cType);

// A number handed to or answered by a call of numbers only. Left unset when declared:
// a call's arrays of them are set only as far as the call goes.
struct CallNumber {
    double real;
    std::int32_t integer;
    bool isInteger;
};

class DLLFunc : public DepObject, public FormulaCallee, public TurnTaker {
    QEL_CLASS(DLLFunc, DepObject)
public:
    static DLLFunc* fromPrototype(CPrototype prototype);
    Object* free() override;

    const char* name() const override { return proto_.name.c_str(); }
    const char* defaultName() const { return "Compiled Function"; }
    bool isHidden() const { return proto_.hidden; }
    CallConvention convention() const { return proto_.convention; }
    std::int16_t returnType() const { return proto_.returnType; }
    DLLLib* library() const { return library_; }
    // Told at every pre-run; a new library forgets the entry found in the old one.
    void dllLib(DLLLib* library);
    // A run starts with no caller holding the function.
    void initPreRun() { clearTurns(); }
    int numParams() const { return static_cast<int>(proto_.params.size()); }
    const CParam& argAt(int i) const { return proto_.params[i]; }

    // Whether a one-level char * parameter not marked input is also an output.
    bool charStarValid() const { return charStarValid_; }
    void charStarIsValidOutput(bool flag) { charStarValid_ = flag; }
    bool isInputParam(const CParam& p) const;
    bool isOutputParam(const CParam& p) const;
    bool isInputOnlyParam(const CParam& p) const;
    bool isOutputOnlyParam(const CParam& p) const;

    int numInputs() const;
    // 1-based; nil past the end.
    const CParam* inputAt(int n) const;
    int numOutputs() const;
    // "Ret Value" for the return value; empty past the end.
    std::string outputNameAt(int n) const;
    // The value of output n of the last call (1-based), nil when it gave none.
    Container* outputSignalAt(int n) const;

    // "lib.f(Int32 a, Real* b)": each parameter's type, starred when it is an output.
    std::string decoratedString() const;

    // Takes the values over (and frees them) whatever happens; count must be
    // numInputs (640). Loads the entry on first use (604).
    void executeWithArgs(Container** values, int count);

    // The text its loaded library exports under the name with "_desc" after it, as one
    // line; none before the library is loaded or when it exports no such text.
    std::vector<std::string> description() const;

    // The formula nodes bound to it, in the order they bound.
    const std::vector<Object*>& callers() const { return callers_; }
    void bindCaller(Object* caller) override;
    void unbindCaller(Object* caller) override;
    // Every caller looks its name up again.
    void unbindAll();
    Container* callFromFormula(Object* caller, Container** area, int count) override;
    // Functions of numbers passed by value that answer a number, called with numbers
    // that need no rounding: no values are made.
    bool callOnScalars(const QDC* const* args, int count, double* result, bool* integer) override;
    // The same for functions whose parameters are numbers passed by value or pointers
    // to one number the function writes, and whose return is a number: in holds one
    // number per input, out (room for outRoom) gets the return value and then each
    // output in order. False, having called nothing, for any other function, an integer
    // parameter given a real, or outputs past the room.
    bool callOnNumbers(const CallNumber* in, int inCount, CallNumber* out, int outRoom);

private:
    struct CallShape;
    void clearAnswers();
    void* resolveEntry(int argumentBytes);
    // The libffi description of the prototype, made at the first call.
    CallShape* callShape();
    void freeCallShape();

    CPrototype proto_;
    DLLLib* library_ = nullptr;
    void* entry_ = nullptr;
    bool charStarValid_ = true;
    // Element 0 stays nil; then the return value and the outputs in order.
    std::vector<Container*> answers_;
    std::vector<Object*> callers_;
    CallShape* shape_ = nullptr;
};

}  // namespace qel
