#pragma once

// The parser of formula and transaction lines: builds the tree of ExprNode and SmplNode
// objects that a line says, or hands a transaction line to the transaction factory.
// Syntax errors raise 601 with the line, column and a caret line under the token.

#include <string>

#include "expr/exprtoken.h"
#include "runtime/owned.h"
#include "values/exprop.h"

namespace qel {

class ExprLexer;
class ExprNode;
class Object;

class ExprParser {
public:
    explicit ExprParser(ExprLexer& lexer) : lexer_(lexer) {}

    // The line the lexer holds: a tree, a transaction, or nil for an empty line.
    Object* parseLine();

    // For the transaction factory: the lookahead token, taking the next one (whose
    // value is then in value()), and the expression forms.
    int peek();
    int next();
    const TokenValue& value() const { return value_; }
    void expect(int token);
    Owned<ExprNode> parseExpr();
    // One or more expressions separated by commas, as one OP_SEQUENCE node.
    Owned<ExprNode> parseExprList();
    bool transactionMode() const;
    [[noreturn]] void syntaxError(const char* message = "Syntax error");

    // Deepest nesting of operands before "Parser stack overflow".
    static constexpr int maxDepth = 150;

private:
    Owned<ExprNode> parseStatement();
    Owned<ExprNode> parseSimpleStatement();
    Owned<ExprNode> parseBinary(int minPower);
    Owned<ExprNode> parsePrefix();
    Owned<ExprNode> parsePrimary();
    Owned<ExprNode> parseRecordAccess();
    Owned<ExprNode> parseNamed(const std::string& name);
    Owned<ExprNode> parseArguments();
    Owned<ExprNode> parseSubscripts();
    Owned<ExprNode> parseParenthesised();
    Owned<ExprNode> number(int token);

    ExprLexer& lexer_;
    int lookahead_ = -1;
    TokenValue lookaheadValue_;
    TokenValue value_;
    int depth_ = 0;
    const ExprNode* lastRecordAccess_ = nullptr;
};

// The parse of the process-wide lexer's input (parserSetInput); raises on an error.
Object* ioParse();

// Measures the first length bytes of a text for the caret line of syntax errors; the
// default counts characters. The application sets one that measures in the error
// dialog's font.
using CaretTextWidth = int (*)(const char* text, int length);
void setCaretTextWidth(CaretTextWidth measure);

}  // namespace qel
