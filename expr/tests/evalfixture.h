#pragma once

// Test helpers: a formula's symbol table and enclosing context, and evaluation of a
// formula text in a compatibility mode to its value text or its error.

#include <cstdint>
#include <map>
#include <string>

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "expr/symbolicexpr.h"
#include "expr/tests/parsecase.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/termsymtab.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

// A formula in a compatibility mode and the text of what it gives (of its last statement).
struct FormulaCase {
    std::int16_t mode;
    const char* formula;
    const char* expected;
};

// A formula's symbol table: names with values the table owns (a nil value is a name
// that holds nothing).
class EvalNames {
public:
    EvalNames() : table_(TermSymTab::new_()) {}
    ~EvalNames() { table_->free(); }
    EvalNames(const EvalNames&) = delete;
    EvalNames& operator=(const EvalNames&) = delete;

    void set(const char* name, Container* value) { table_->atNamePutValueOwnedDirty(name, value, 1, 0); }
    Container* at(const char* name) const { return dynamic_cast<Container*>(table_->atName(name)); }
    TermSymTab* table() const { return table_; }

private:
    TermSymTab* table_;
};

// An enclosing context: declared variables and user functions by name.
class EvalScope : public Object, public NameScope {
    QEL_CLASS(EvalScope, Object)
public:
    std::map<std::string, Container*> declared;   // owned; nil: declared, not set
    std::map<std::string, Container*> constants;  // owned; read-only built-in constants
    std::map<std::string, Object*> functions;     // not owned

    bool findClosestItemNamedInto(const char* name, NsItem* item) override {
        *item = NsItem{};
        if (auto it = declared.find(name); it != declared.end()) {
            *item = {it->second, NS_CONTEXT_DECLARED, it->second != nullptr, true, true};
            return true;
        }
        if (auto it = constants.find(name); it != constants.end()) {
            *item = {it->second, NS_BUILTIN_CONSTANT, true, true, false};
            return true;
        }
        if (auto it = functions.find(name); it != functions.end()) {
            *item = {it->second, NS_USER_FUNCTION, true, true, false};
            return true;
        }
        return false;
    }
    Container* findClosestVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) override {
        auto it = declared.find(name);
        *found = it != declared.end();
        *notSetYet = *found && !it->second;
        return *found ? it->second : nullptr;
    }
    bool setClosestDeclaredVariable(const char* name, Container* value) override {
        auto it = declared.find(name);
        if (it == declared.end()) return false;
        if (it->second) it->second->free();
        it->second = value;
        return true;
    }
    Container* declaredValueOf(const char* name) override {
        auto it = declared.find(name);
        return it == declared.end() ? nullptr : it->second;
    }
    Object* symFuncNamed(const char* name) override {
        auto it = functions.find(name);
        return it == functions.end() ? nullptr : it->second;
    }
    Object* free() override {
        for (auto* table : {&declared, &constants}) {
            for (auto& [name, value] : *table)
                if (value) value->free();
            table->clear();
        }
        return Object::free();
    }
};

// The scope as every node's root context for the life of the object.
class ScopeAsRoot {
public:
    explicit ScopeAsRoot(Object* scope) {
        root() = scope;
        ExprNode::setWorkspaceHooks(&ScopeAsRoot::answer, nullptr);
    }
    ~ScopeAsRoot() {
        ExprNode::setWorkspaceHooks(nullptr, nullptr);
        root() = nullptr;
    }
    ScopeAsRoot(const ScopeAsRoot&) = delete;
    ScopeAsRoot& operator=(const ScopeAsRoot&) = delete;

private:
    static Object*& root() {
        static Object* r = nullptr;
        return r;
    }
    static Object* answer() { return root(); }
};

// Sets the angle unit for the life of the object.
class TrigScope {
public:
    explicit TrigScope(std::int16_t unit) : old_(runSession().angleUnit) { runSession().angleUnit = unit; }
    ~TrigScope() { runSession().angleUnit = old_; }
    TrigScope(const TrigScope&) = delete;
    TrigScope& operator=(const TrigScope&) = delete;

private:
    std::int16_t old_;
};

// "Type e1, e2, ...": the elements through the class's own conversion.
inline std::string valueText(const Container* value) {
    if (!value) return "nil";
    std::string out = value->typeStr();
    for (std::int32_t i = 0; i < value->curNumElements(); ++i) {
        out += i ? ", " : " ";
        out += value->convertToStrUsing(value->scalarValueAtOffset(i), value->defaultFormatStr(), 200);
    }
    return out;
}

// "Type text" of the value, or "error N: message" followed by "|" and each
// information line.
inline std::string evaluated(std::int16_t mode, const char* text, Object* symTab = nullptr) {
    ModeScope scope(mode);
    std::string out;
    escGuard(
        [&] {
            Owned<Object> tree(SymbolicExpr::parseIsIOAllowGuzinta(text, false, true));
            auto* node = dynamic_cast<ExprNode*>(tree.get());
            Owned<Container> value(node ? node->evalSingleExprWith(symTab) : nullptr);
            out = valueText(value.get());
        },
        [&](int code) {
            out = "error " + std::to_string(code) + ": " + errorState.errorMessageBuffer;
            for (const std::string& line : errorInfoLines()) out += "|" + line;
            errClear();
        });
    return out;
}

}  // namespace qel
