#pragma once

// Test helpers: parse a line under given settings and tell the normal form or the
// error, and spell a tree's structure so that two parses can be compared.

#include <cstdio>
#include <string>

#include "expr/exprlexer.h"
#include "expr/exprnode.h"
#include "expr/exprparser.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace qel {

struct ParseSettings {
    std::int16_t mode = COMPAT_50;
    bool transaction = false;
    bool assignment = false;
};

// The settings the parser tests name: a mode, with assignments ("a") or in a transaction.
inline constexpr ParseSettings v50{COMPAT_50, false, false}, v50a{COMPAT_50, false, true},
    v4x{COMPAT_4X, false, false}, v4xa{COMPAT_4X, false, true}, v3x{COMPAT_3X, false, false},
    io50{COMPAT_50, true, false};

// Sets the compatibility mode for the life of the object.
class ModeScope {
public:
    explicit ModeScope(std::int16_t mode) : old_(currentCompatMode()) { setCompatMode(mode); }
    ~ModeScope() { setCompatMode(old_); }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    std::int16_t old_;
};

struct ParseOutcome {
    Object* tree = nullptr;  // the caller frees it
    int code = 0;
    std::string message;
    std::string info;  // the information lines, each ended by "|"
};

inline ParseOutcome parseWith(const ParseSettings& s, const char* text) {
    ModeScope mode(s.mode);
    ParseOutcome out;
    ExprLexer& lexer = exprLexer();
    lexer.transactionMode = s.transaction;
    lexer.assignmentAllowed = s.assignment;
    parserSetInput(text);
    escGuard([&] { out.tree = ioParse(); },
             [&](int code) {
                 out.code = code;
                 out.message = errorState.errorMessageBuffer;
                 for (const std::string& line : errorInfoLines()) out.info += line + "|";
                 errClear();
             });
    lexer.transactionMode = lexer.assignmentAllowed = false;
    return out;
}

// Kind, extra code, text and constant value of every node, in tree order.
inline std::string structure(const ExprNode* n) {
    std::string out;
    for (; n; n = n->sibling()) {
        char head[64];
        std::snprintf(head, sizeof head, "{%d/%d:", static_cast<int>(n->op()), n->opVal());
        out += head;
        out += n->opStr() ? n->opStr() : "-";
        if (const ExprNode* c = n->childNode()) {
            out += " " + structure(c);
        } else if (auto* v = dynamic_cast<Container*>(n->child())) {
            std::snprintf(head, sizeof head, " =%s %.17g", v->typeStr(), v->realValue());
            out += head;
        }
        out += "}";
    }
    return out;
}

}  // namespace qel
