#pragma once

// One call of a plug-and-play driver function, written as a function call over the
// owning object's pin names and the driver's constants ("qsdvm_read(instrHandle,
// reading)"). Running it evaluates the arguments, passes the session where the
// function's panel expects one, calls the function and leaves each output parameter
// written as a plain name in the object's table under that name. "/NOP/ " before the
// text disables it. The first call binds the transaction to its function; a call of
// numbers only then makes no values but the outputs it hands on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "expr/symfunccaller.h"
#include "textio/iotrans.h"

namespace qel {

class DLLFunc;
class ExprNode;
class Plug;
class PPLib;
class TermSymTab;

class PlugTrans : public IOTrans, public SymFuncCaller {
    QEL_CLASS(PlugTrans, IOTrans)
public:
    // A parameter given a fresh buffer of size elements instead of its argument's value
    // (when flag is set and size is not 0).
    struct ParmInfo {
        std::int32_t size = 5000;
        bool flag = true;
    };

    static PlugTrans* parse(const char* text);
    Object* free() override;
    // A twin with its own parse of the text and the same parameter buffers.
    Object* copy() const override;
    // A new call text, unbound; the parameter buffers stay.
    PlugTrans* parseNewStr(const char* text);
    // The text, after "/NOP/ " when disabled.
    const char* str() const override;
    // The called function's name; 999 for a text that calls nothing.
    std::string functionName() const;
    // Every entry {5000, set}.
    void numParms(int n) { parmInfos_.assign(static_cast<std::size_t>(n), ParmInfo{}); }
    int numParms() const { return static_cast<int>(parmInfos_.size()); }
    std::vector<ParmInfo>& parmInfos() { return parmInfos_; }
    const ExprNode* tree() const { return tree_; }
    // The argument expressions of a parsed call, in order.
    static std::vector<ExprNode*> argumentsOf(const ExprNode* call);
    // The arguments the text gives.
    int numArguments() const { return static_cast<int>(arguments_.size()); }
    // The function the transaction called last, nil before a call or once it went.
    DLLFunc* boundFunc() const { return boundFunc_; }
    // Sent by the function as it goes.
    void unbindFromSymFunc() override;

    // The parsed call when it fits the owner's function of its name (600 otherwise); the
    // caller frees it.
    static ExprNode* checkFunctionCall(const char* text, Plug* owner);
    // Calls the function; the status it returned, none when disabled.
    std::optional<std::int32_t> evalWith(TermSymTab* table, Plug* owner);

private:
    void takeTree(ExprNode* tree);
    void unbind();
    // The function of the call in the owner's driver, bound at the first call and again
    // when the owner's driver library is another.
    DLLFunc* bind(Plug* owner);
    // The argument names that may name output pins, found again when the session opens
    // or closes: whether a name is the driver's constant depends on it.
    void findPinNames(Plug* owner, bool sessionOpen);
    // Puts output n (from 2 on) in the table under its pin's name.
    template <class OutputAt>
    void putOutputs(TermSymTab* table, Plug* owner, std::size_t first, OutputAt outputAt);

    std::string text_;
    ExprNode* tree_ = nullptr;
    std::vector<ExprNode*> arguments_;
    std::vector<ParmInfo> parmInfos_;
    DLLFunc* boundFunc_ = nullptr;
    PPLib* boundLibrary_ = nullptr;
    bool passesSession_ = false;
    std::vector<const char*> pinNames_;
    std::optional<bool> pinsForOpenSession_;
};

}  // namespace qel
