// Fuzz target of the formula parser: the input is parsed as one line in every
// compatibility mode, with and without transaction mode and assignments, and as a
// formula text. Bad input may raise numbered errors; it must never crash, hang or leak.
// Every line that parses must print a text that parses again to the same text and the
// same constants. Transaction lines go through the transaction grammar into stand-in
// objects.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/exprlexer.h"
#include "expr/exprnode.h"
#include "expr/exprparser.h"
#include "expr/symbolicexpr.h"
#include "expr/transactiongrammar.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace qel {
namespace {

// Kinds, texts and constant values in tree order; walks children by recursion only as
// deep as the parser nests, and chains of siblings in a loop.
void spell(const ExprNode* n, std::string& out, int depth) {
    if (depth > 4 * ExprParser::maxDepth) std::abort();
    for (; n; n = n->sibling()) {
        out += std::to_string(static_cast<int>(n->op())) + "/" + std::to_string(n->opVal()) + ":";
        out += n->opStr() ? n->opStr() : "-";
        if (const ExprNode* c = n->childNode()) {
            out += "(";
            spell(c, out, depth + 1);
            out += ")";
        } else if (auto* v = dynamic_cast<Container*>(n->child())) {
            out += "=" + std::to_string(v->realValue());
        }
        out += ";";
    }
}

// Stand-in transactions: plain objects; expressions given to them are freed.
class StandInBuilder : public TransactionBuilder {
public:
    Object* newTransaction(Kind) override { return Object::new_(); }
    void setInt(Object*, TransInt, int) override {}
    void setExpr(Object*, TransExpr, ExprNode* tree) override {
        if (tree) tree->free();
    }
    void setText(Object*, TransText, const char*) override {}
    void setBogus(Object*) override {}
    void setDisabled(Object*) override {}
};

Object* parseLine(const char* text, bool isIO, bool assignment) {
    ExprLexer& lexer = exprLexer();
    Object* tree = nullptr;
    lexer.transactionMode = isIO;
    lexer.assignmentAllowed = assignment;
    parserSetInput(text);
    escGuard([&] { tree = ioParse(); }, [](int) { errClear(); });
    lexer.transactionMode = lexer.assignmentAllowed = false;
    return tree;
}

// Deep left chains are spelt through their printed form only: that walk is iterative.
void checkRoundTrip(const char* text, bool isIO, bool assignment) {
    Object* line = parseLine(text, isIO, assignment);
    auto* tree = dynamic_cast<ExprNode*>(line);
    if (!tree) {
        if (line) line->free();
        return;
    }
    const std::string printed = tree->text();
    auto* again = static_cast<ExprNode*>(parseLine(printed.c_str(), isIO, assignment));
    if (!again || again->text() != printed) std::abort();
    if (printed.size() < 4096) {
        std::string a, b;
        spell(tree, a, 0);
        spell(again, b, 0);
        if (a != b) std::abort();
    }
    Object* twin = tree->copy();
    if (static_cast<ExprNode*>(twin)->text() != printed) std::abort();
    twin->free();
    again->free();
    tree->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    static qel::StandInBuilder builder;
    static qel::TransactionGrammar grammar(builder);
    qel::setTransactionFactory(&grammar);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::int16_t mode : {qel::COMPAT_3X, qel::COMPAT_4X, qel::COMPAT_50}) {
        qel::setCompatMode(mode);
        for (int flags = 0; flags < 4; ++flags) qel::checkRoundTrip(text.c_str(), flags & 1, flags & 2);
        qel::SymbolicExpr* formula = qel::SymbolicExpr::new_();
        formula->allowGuzinta(true)->exprNoError(text.c_str());
        formula->free();
    }
    qel::setCompatMode(qel::COMPAT_50);
    return 0;
}
