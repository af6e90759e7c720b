/*
 * Turns one line of tokens from the lexer into a tree by recursive descent, with precedence
 * climbing for two-operand operators. parseLine is the entry: it sends a line that starts a
 * transaction to the installed factory, which reads on through the same parser, and other lines
 * through parseStatement down to parsePrimary. The methods share one token of lookahead, the value
 * of the token last taken and a nesting count. Errors leave by raising, while Owned holds the
 * nodes not yet linked into a tree.
 */
#include "expr/exprparser.h"

#include <cmath>
#include <cstdio>

#include "expr/exprlexer.h"
#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/smplnode.h"
#include "expr/transactionfactory.h"
#include "runtime/errors.h"
#include "values/compatmode.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

TransactionFactory* installedFactory = nullptr;

// Counts the bytes that are not UTF-8 continuation bytes (0x80 to 0xBF), so the two bytes C3 A9
// count as one character.
int countCharacters(const char* text, int length) {
    int n = 0;
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Never null: setCaretTextWidth puts countCharacters back for a null argument, so syntaxError
// calls it without a test.
CaretTextWidth caretWidth = countCharacters;

Owned<ExprNode> makeNode(ExprOp op) { return Owned<ExprNode>(ExprNode::new_()->op(op)); }
Owned<ExprNode> makeSmpl(ExprOp op) { return Owned<ExprNode>(SmplNode::new_()->op(op)); }

// The node with both operands as its children.
Owned<ExprNode> withOperands(Owned<ExprNode> node, Owned<ExprNode> left, Owned<ExprNode> right) {
    // The sibling link is made while left still holds its node, because release() gives the
    // pointer up.
    left->sibling(right.release());
    node->child(left.release());
    return node;
}

Owned<ExprNode> withChild(Owned<ExprNode> node, Owned<ExprNode> child) {
    node->child(child.release());
    return node;
}

struct Binary {
    int power;  // 0: not a two-operand operator
    ExprOp op;
    bool simple;
};

// Binding powers: OR XOR 1, AND 2, (NOT 3), relations 4, + - 5, * / MOD DIV 6,
// (unary + - 7), ^ 8. Every two-operand level is left-associative.
Binary binaryFor(int token) {
    switch (token) {
    case T_OR: return {1, ExprOp::OR, false};
    case T_XOR: return {1, ExprOp::XOR, false};
    case T_AND: return {2, ExprOp::AND, false};
    case T_GT: return {4, ExprOp::GT, false};
    case T_LT: return {4, ExprOp::LT, false};
    case T_GE: return {4, ExprOp::GE, false};
    case T_LE: return {4, ExprOp::LE, false};
    case T_NE: return {4, ExprOp::NE, false};
    case T_EQ: return {4, ExprOp::EQ, false};
    case T_ALMOSTEQ: return {4, ExprOp::AEQ, false};
    case T_PLUS: return {5, ExprOp::ADD, true};
    case T_MINUS: return {5, ExprOp::SUBTRACT, true};
    case T_STAR: return {6, ExprOp::MULTIPLY, true};
    case T_SLASH: return {6, ExprOp::DIVIDE, true};
    case T_MOD: return {6, ExprOp::MODULO, false};
    case T_DIV: return {6, ExprOp::DIV, false};
    case T_POWER: return {8, ExprOp::EXPON, false};
    // Power 0 is below every minPower passed to parseBinary, so a comma, a closing bracket or the
    // line end stops the operator loop.
    default: return {0, ExprOp{0}, false};
    }
}

// A prefix operator parses its operand one power above its own. NOT a == b AND c reads as (NOT (a
// == b)) AND c, since == has 4 and AND has 2.
constexpr int notPower = 3, unaryPower = 7;

const char* castText(int type) {
    switch (type) {
    case 1: return "asText";
    case 14: return "asInt16";
    case 15: return "asInt32";
    case 21: return "asReal";
    case 31: return "asComplex";
    case 33: return "asPComplex";
    case 40: return "asCoord";
    case 50: return "asWaveform";
    case 51: return "asSpectrum";
    default: return "cast";
    }
}

bool startsTransaction(int token) {
    return token == T_READ || token == T_WRITE || token == T_WAIT || token == T_EXECUTE || token == T_SEND;
}

// Counts nesting for the stack limit.
class Nesting {
public:
    explicit Nesting(ExprParser& parser, int& depth) : depth_(depth) {
        // The count is put back before raising because a destructor does not run when its
        // constructor throws. Each active parseBinary holds one level, so a number in 149 nested
        // parentheses reaches 150 and passes, and one more pair raises the error.
        if (++depth_ > ExprParser::maxDepth) {
            --depth_;
            parser.syntaxError("Parser stack overflow");
        }
    }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

}  // namespace

TransactionFactory* transactionFactory() { return installedFactory; }
// The pointer is stored as it is and must stay valid while lines are parsed. With null, a line
// that starts a transaction is a syntax error.
void setTransactionFactory(TransactionFactory* factory) { installedFactory = factory; }
void setCaretTextWidth(CaretTextWidth measure) { caretWidth = measure ? measure : countCharacters; }

int ExprParser::peek() {
    // A negative lookahead_ means that no token is pending. value_ is left alone here, so the
    // value of the token last taken survives a peek().
    if (lookahead_ < 0) {
        lookahead_ = lexer_.lex();
        lookaheadValue_ = lexer_.value();
    }
    return lookahead_;
}

int ExprParser::next() {
    const int token = peek();
    lookahead_ = -1;
    // value_ now belongs to the token just taken; the old value left in lookaheadValue_ is
    // overwritten when peek() next reads the lexer.
    std::swap(value_, lookaheadValue_);
    return token;
}

void ExprParser::expect(int token) {
    if (peek() != token) syntaxError();
    next();
}

bool ExprParser::transactionMode() const { return lexer_.transactionMode; }

Object* ExprParser::parseLine() {
    // An error raised in an earlier parse can leave a token pending, so the state is reset for
    // each line.
    depth_ = 0;
    lookahead_ = -1;
    lastRecordAccess_ = nullptr;
    if (peek() == T_NEWLINE) {
        next();
        expect(T_END);
        return nullptr;
    }
    Owned<Object> result;
    // No expression starts with a slash: outside transaction mode the error is then at the
    // name that follows it.
    if (peek() == T_SLASH || (lexer_.transactionMode && startsTransaction(peek()))) {
        int mark = 0;
        if (peek() == T_SLASH) {
            next();
            // The mark is remembered and applied once the factory has built the object. A
            // transaction keyword must follow the second slash, so an expression cannot be marked.
            mark = peek();
            if (mark != T_ERR && mark != T_NOP) syntaxError();
            next();
            expect(T_SLASH);
        }
        TransactionFactory* factory = installedFactory;
        if (!startsTransaction(peek()) || !factory) syntaxError();
        result.reset(factory->parseTransaction(*this));
        if (mark == T_ERR) factory->markBogus(result.get());
        if (mark == T_NOP) factory->disable(result.get());
    } else {
        result = parseStatement();
    }
    // The whole line must be used up: whatever the parse stopped at, such as the second = in a = b
    // = c, is reported here.
    expect(T_NEWLINE);
    expect(T_END);
    return result.release();
}

Owned<ExprNode> ExprParser::parseStatement() {
    Owned<ExprNode> first = parseSimpleStatement();
    // A line separates its statements with commas or with semicolons, not both: a, b; c stops at
    // the semicolon and a; b, c at the comma, and parseLine then raises the error.
    if (peek() == T_COMMA) {
        Owned<ExprNode> list = makeNode(ExprOp::OP_SEQUENCE);
        ExprNode* last = first.get();
        list->child(first.release());
        while (peek() == T_COMMA) {
            next();
            ExprNode* item = parseSimpleStatement().release();
            last->sibling(item);
            last = item;
        }
        return list;
    }
    Owned<ExprNode> list;
    ExprNode* last = first.get();
    while (peek() == T_SEMICOLON) {
        next();
        // Empty statements are skipped, so a;;b gives two statements. The list node is made when a
        // second statement turns up, so a; returns the bare statement.
        if (peek() == T_SEMICOLON || peek() == T_NEWLINE) continue;
        Owned<ExprNode> item = parseSimpleStatement();
        if (!list) {
            list = makeNode(ExprOp::STATEMENT_LIST);
            list->child(first.release());
        }
        last->sibling(item.get());
        last = item.release();
    }
    return list ? std::move(list) : std::move(first);
}

Owned<ExprNode> ExprParser::parseSimpleStatement() {
    if (peek() == T_SET) {
        next();
        expect(T_NAME);
        Owned<ExprNode> name = makeSmpl(ExprOp::NAMECONST);
        // The name must be handed over before expect(T_ASSIGN), which replaces value_.
        name->opStr(value_.text.c_str());
        expect(T_ASSIGN);
        return withOperands(makeNode(ExprOp::SET_ASSIGN), std::move(name), parseExpr());
    }
    Owned<ExprNode> left = parseExpr();
    // The pointer test holds when the whole left side is one name path. In a + b = 1 the last
    // access is b but left is the ADD node, so left is returned and parseLine rejects the =.
    if (peek() != T_ASSIGN || left.get() != lastRecordAccess_) return left;
    next();
    return withOperands(makeNode(ExprOp::ASSIGN), std::move(left), parseExpr());
}

Owned<ExprNode> ExprParser::parseExpr() { return parseBinary(1); }

Owned<ExprNode> ExprParser::parseBinary(int minPower) {
    Nesting nesting(*this, depth_);
    Owned<ExprNode> left = parsePrefix();
    for (;;) {
        const Binary b = binaryFor(peek());
        if (b.power < minPower || b.power == 0) return left;
        next();
        // Reading the right operand one power higher groups equal powers to the left: in a - b - c
        // the call for b gets minPower 6 and stops at the second minus (5), giving (a - b) - c. In
        // a + b * c the same call accepts * (6) and returns b * c.
        Owned<ExprNode> right = parseBinary(b.power + 1);
        left = withOperands(b.simple ? makeSmpl(b.op) : makeNode(b.op), std::move(left), std::move(right));
    }
}

Owned<ExprNode> ExprParser::parsePrefix() {
    const int token = peek();
    if (token == T_NOT) {
        next();
        return withChild(makeNode(ExprOp::LNOT), parseBinary(notPower + 1));
    }
    if (token != T_MINUS && token != T_PLUS) return parsePrimary();
    next();
    // The operand takes ^ before the sign applies, so -2 ^ 2 comes back as EXPON and gets a UMINUS
    // above it. An INTCONST also gets a separate sign node.
    Owned<ExprNode> operand = parseBinary(unaryPower + 1);
    if (operand->op() != ExprOp::REALCONST)
        return withChild(makeNode(token == T_MINUS ? ExprOp::UMINUS : ExprOp::UPLUS), std::move(operand));
    // A real literal takes the sign itself.
    const std::string text = (token == T_MINUS ? "-" : "+") + std::string(operand->opStr() ? operand->opStr() : "");
    operand->opStr(text.c_str());
    // -2.5 becomes one REALCONST with both text and value negative, while a plus sign changes the
    // text alone. PI is a REALCONST too, so -PI folds in the same way.
    if (token == T_MINUS)
        if (auto* value = dynamic_cast<Real*>(operand->child())) value->realValue(-value->realValue());
    return operand;
}

// Reads value_, so the token must already be taken, as next() does in the call from parsePrimary.
// Outside the 5.0 mode an integer literal such as 7 is stored as a Real.
Owned<ExprNode> ExprParser::number(int token) {
    const bool integral = token == T_INTNUM && is50CompatMode();
    Owned<ExprNode> node = makeSmpl(integral ? ExprOp::INTCONST : ExprOp::REALCONST);
    node->opStr(value_.text.c_str());
    if (integral) node->child(LongInt::new_()->longValue(static_cast<std::int32_t>(std::trunc(value_.number))));
    else node->child(Real::new_()->realValue(value_.number));
    return node;
}

Owned<ExprNode> ExprParser::parsePrimary() {
    switch (peek()) {
    case T_NAME: return parseRecordAccess();
    case T_INTNUM: case T_REALNUM: return number(next());
    case T_STRING: {
        next();
        Owned<ExprNode> node = makeNode(ExprOp::STRCONST);
        node->opStr(value_.text.c_str());
        return node;
    }
    case T_PI: {
        next();
        Owned<ExprNode> node = makeSmpl(ExprOp::REALCONST);
        node->opStr(value_.text.c_str());
        node->child(Real::new_()->realValue(3.141592653589793));
        return node;
    }
    case T_LEFTPAREN: return parseParenthesised();
    case T_LEFTSQUARE: {
        next();
        // At least one element is needed: for [] the closing bracket reaches parsePrimary and is a
        // syntax error.
        Owned<ExprNode> list = parseExprList();
        expect(T_RIGHTSQUARE);
        return withChild(makeNode(ExprOp::ARRAY_BUILD), std::move(list));
    }
    case T_CAST: {
        next();
        // Saved now because the expect() that follows replaces value_.
        const int type = value_.keyword;
        expect(T_LEFTPAREN);
        Owned<ExprNode> operand = parseExpr();
        expect(T_RIGHTPAREN);
        Owned<ExprNode> node = makeNode(ExprOp::CAST);
        node->opVal(static_cast<std::int16_t>(type))->opStr(castText(type));
        return withChild(std::move(node), std::move(operand));
    }
    case T_COORD: {
        next();
        expect(T_LEFTPAREN);
        Owned<ExprNode> list = parseExprList();
        expect(T_RIGHTPAREN);
        static const ArgCountSpec coordCounts{ArgCountSpec::Range, {2, 999}};
        if (!argCountAllowed(coordCounts, list->childNode()->numSiblings())) {
            errAddInfo("Expected 2 or more parameters");
            errNumberWithStr(611, "coord()");
        }
        Owned<ExprNode> node = makeNode(ExprOp::BUILDCOORD);
        node->opStr("coord");
        return withChild(std::move(node), std::move(list));
    }
    case T_XYZZY: next(); errNumberWithStr(997, "I see no cave here!");
    default: syntaxError();
    }
}

// The token after the first expression picks the form: ? gives QUERY, a comma gives a complex
// constant, polar if T_AT follows, and otherwise a PAREN node keeps the parentheses in the tree.
// No other method takes T_QUESTION, so a conditional needs its parentheses.
Owned<ExprNode> ExprParser::parseParenthesised() {
    next();
    Owned<ExprNode> first = parseExpr();
    if (peek() == T_QUESTION) {
        next();
        Owned<ExprNode> then = parseExpr();
        expect(T_COLON);
        Owned<ExprNode> otherwise = parseExpr();
        expect(T_RIGHTPAREN);
        // Linked first, because withOperands adds one link: the children become condition, then,
        // otherwise.
        then->sibling(otherwise.release());
        return withOperands(makeNode(ExprOp::QUERY), std::move(first), std::move(then));
    }
    if (peek() == T_COMMA) {
        next();
        const bool polar = peek() == T_AT;
        if (polar) next();
        Owned<ExprNode> second = parseExpr();
        expect(T_RIGHTPAREN);
        return withOperands(makeNode(polar ? ExprOp::PCOMPLEXCONST : ExprOp::COMPLEXCONST), std::move(first),
                            std::move(second));
    }
    expect(T_RIGHTPAREN);
    return withChild(makeSmpl(ExprOp::PAREN), std::move(first));
}

Owned<ExprNode> ExprParser::parseRecordAccess() {
    next();
    Owned<ExprNode> access = parseNamed(value_.text);
    // Slices nest to the left: a.b.c is a RECORD_SLICE of a.b and c.
    while (peek() == T_DOT) {
        next();
        expect(T_NAME);
        Owned<ExprNode> field = parseNamed(value_.text);
        access = withOperands(makeNode(ExprOp::RECORD_SLICE), std::move(access), std::move(field));
    }
    // Set after all parts are parsed, so in a[i] = 1 the access to i is recorded first and then
    // replaced by a[i], which parseSimpleStatement compares.
    lastRecordAccess_ = access.get();
    return access;
}

// Both callers pass value_.text by reference, so name changes as soon as next() runs. peek() is
// harmless, and opStr gets the name before the brackets are parsed. One bracket pair is taken per
// name, so a[1][2] is a syntax error.
Owned<ExprNode> ExprParser::parseNamed(const std::string& name) {
    if (peek() == T_LEFTSQUARE) {
        Owned<ExprNode> node = makeNode(ExprOp::ARRAY_SLICE);
        node->opStr(name.c_str());
        return withChild(std::move(node), parseSubscripts());
    }
    if (peek() == T_LEFTPAREN) {
        Owned<ExprNode> node = makeNode(ExprOp::FUNCTION);
        node->opStr(name.c_str());
        Owned<ExprNode> arguments = parseArguments();
        // f() leaves the FUNCTION node without a child; f(x) gets an OP_SEQUENCE even for one
        // argument.
        if (arguments) node->child(arguments.release());
        return node;
    }
    Owned<ExprNode> node = makeSmpl(ExprOp::NAMECONST);
    node->opStr(name.c_str());
    return node;
}

Owned<ExprNode> ExprParser::parseArguments() {
    next();
    if (peek() == T_RIGHTPAREN) {
        next();
        return nullptr;
    }
    Owned<ExprNode> list = makeNode(ExprOp::OP_SEQUENCE);
    ExprNode* last = nullptr;
    for (;;) {
        Owned<ExprNode> argument;
        // A by-reference argument must be a bare name, and opVal tells it from an ordinary name.
        if (peek() == T_BYREF) {
            next();
            expect(T_NAME);
            argument = makeSmpl(ExprOp::NAMECONST);
            argument->opStr(value_.text.c_str())->opVal(byRefArgument);
        } else {
            argument = parseExpr();
        }
        ExprNode* item = argument.release();
        if (last) last->sibling(item);
        else list->child(item);
        last = item;
        if (peek() != T_COMMA) break;
        next();
    }
    expect(T_RIGHTPAREN);
    return list;
}

Owned<ExprNode> ExprParser::parseSubscripts() {
    Nesting nesting(*this, depth_);
    next();
    Owned<ExprNode> list = makeNode(ExprOp::OP_SEQUENCE);
    ExprNode* last = nullptr;
    for (;;) {
        Owned<ExprNode> item;
        // A * that starts an item is a splat; after an operand it multiplies, as in a[2*3]. A
        // splat may end a range but not begin it, so a[2:*] is accepted and a[*:3] is a syntax
        // error.
        if (peek() == T_STAR) {
            next();
            item = makeNode(ExprOp::ARRAY_SPLAT);
        } else {
            item = parseExpr();
            if (peek() == T_COLON) {
                next();
                Owned<ExprNode> upper;
                if (peek() == T_STAR) {
                    next();
                    upper = makeNode(ExprOp::ARRAY_SPLAT);
                } else {
                    upper = parseExpr();
                }
                item = withOperands(makeNode(ExprOp::ARRAY_RANGE), std::move(item), std::move(upper));
            }
        }
        ExprNode* made = item.release();
        if (last) last->sibling(made);
        else list->child(made);
        last = made;
        if (peek() != T_COMMA) break;
        next();
    }
    expect(T_RIGHTSQUARE);
    return list;
}

Owned<ExprNode> ExprParser::parseExprList() {
    Owned<ExprNode> list = makeNode(ExprOp::OP_SEQUENCE);
    ExprNode* last = nullptr;
    for (;;) {
        ExprNode* item = parseExpr().release();
        if (last) last->sibling(item);
        else list->child(item);
        last = item;
        if (peek() != T_COMMA) return list;
        next();
    }
}

void ExprParser::syntaxError(const char* message) {
    const std::string& text = lexer_.input();
    const long size = static_cast<long>(text.size());
    long line = lexer_.lineNumber;
    long position = static_cast<long>(lexer_.position);
    long start = static_cast<long>(lexer_.lineStart);
    auto isBreak = [&](long i) { return i >= 0 && i < size && (text[i] == '\r' || text[i] == '\n'); };
    // The error belongs to the last line of text, not to the line feed that ends it.
    if (lookahead_ == T_NEWLINE && line > 1) {
        --line;
        --position;
    }
    // If the line start is itself a break, the line is empty, and the loop walks back over the
    // breaks before it. isBreak checks its bounds, so start may drop to -1.
    if (isBreak(start) && start > 0) {
        --start;
        while (isBreak(start) && line > 1) {
            --line;
            --start;
            --position;
        }
    }
    start = 0;
    for (long seen = 1, i = 0; seen < line && i < size; ++i)
        if (text[i] == '\r' || text[i] == '\n') {
            ++seen;
            start = i + 1;
        }
    long end = start;
    while (end < size && !isBreak(end)) ++end;
    long column = position - start;
    if (column < 0) column = size - start;
    if (column == 0) column = 1;
    const std::string offending = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    char where[40], col[40];
    std::snprintf(where, sizeof where, " on or before line %ld", line);
    std::snprintf(col, sizeof col, ", col %ld", column);
    errAddInfo(offending.c_str());
    // The caret line is left out when the column lies beyond the text, so caretWidth is not asked
    // to measure past its end.
    if (column > 0 && static_cast<long>(offending.size()) >= column - 1) {
        const int width = caretWidth(offending.c_str(), static_cast<int>(column - 1));
        const int blank = caretWidth(" ", 1) > 0 ? caretWidth(" ", 1) : 1;
        // The width is rounded up to whole blanks, and one is dropped so that the second caret
        // marks the column. For column 3 with widths of 1 per character, 2 blanks become one space
        // and then ^^.
        const int blanks = (width + blank - 1) / blank;
        const std::string caret = std::string(blanks > 1 ? static_cast<std::size_t>(blanks - 1) : 0, ' ') + "^^";
        errAddInfo(caret.c_str());
    }
    // This raises, so the text and caret lines have to be added before it.
    errNumberWithStrStrStr(601, message, where, col);
}

Object* ioParse() {
    // Each call makes a new parser over the one shared lexer, whose input must be set beforehand.
    ExprParser parser(exprLexer());
    return parser.parseLine();
}

}  // namespace qel
