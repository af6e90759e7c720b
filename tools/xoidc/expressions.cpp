// Action-list expressions (postfix code), statement operands, targets and assignments.

#include <cstring>

#include "tools/xoidc/actiontables.h"
#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// Words that stand for a value of the interpreter rather than a component.
constexpr const char* kValueWords[] = {"STACK",     "SELF", "ADDR",      "SUBADDR", "LIVEMODE",
                                       "PANELMODE", "AUTO", "RECALLING", "TIMEOUT", "INF"};
// This table and kOperandOps run parallel to kValueWords, so the three must keep one order: STACK,
// at index 0, gives 233 inside an expression and 203 as a statement operand.
constexpr std::uint8_t kFactorOps[] = {233, 236, 237, 238, 239, 240, 241, 242, 243, 252};
constexpr std::uint8_t kOperandOps[] = {203, 206, 207, 208, 209, 210, 211, 212, 213, 216};
constexpr const char* kStoreWords[] = {"ADDR", "DEFAULT", "STACK", "SUBADDR", "TIMEOUT"};
constexpr std::uint8_t kStoreOps[] = {207, 202, 203, 208, 213};
constexpr const char* kAssignWords[] = {"STACK", "ADDR", "SUBADDR", "LIVEMODE", "TIMEOUT"};
constexpr std::uint8_t kAssignOps[] = {181, 182, 183, 184, 185};
// Written where a component id would stand when the source says DEFAULT.
constexpr std::uint16_t kDefaultComponent = 0xFFFF;

constexpr int kValueWordCount = 10;

// A word after "( comp )" that continues an expression rather than naming a value.
bool continuesExpression(const Token& t) {
    return t.is(Kw::AND) || t.is(Kw::OR) || t.is(Kw::MOD) || t.is(Kw::IDIV) || t.is(Kw::THEN) || t.is(Kw::TO) ||
           t.is(Kw::STEP);
}

bool valueWord(const Token& t) {
    return t.isWord() && !continuesExpression(t);
}

// Binary operators of one precedence level: a punctuation token or a keyword, and its opcode.
struct Operator {
    // In punctuation rows the keyword is only a filler, since operatorOf compares it for
    // Tok::Keyword alone.
    Tok tok;
    Kw keyword;
    std::uint8_t opcode;
};

constexpr Operator kRelations[] = {{Tok::Eq, Kw::ACTIONS, 79}, {Tok::Ne, Kw::ACTIONS, 80}, {Tok::Gt, Kw::ACTIONS, 81},
                                   {Tok::Ge, Kw::ACTIONS, 82}, {Tok::Lt, Kw::ACTIONS, 83}, {Tok::Le, Kw::ACTIONS, 84}};
constexpr Operator kAddOperators[] = {{Tok::Plus, Kw::ACTIONS, 70}, {Tok::Minus, Kw::ACTIONS, 71}, {Tok::Keyword, Kw::OR, 78}};
constexpr Operator kMulOperators[] = {{Tok::Star, Kw::ACTIONS, 72}, {Tok::Slash, Kw::ACTIONS, 73},
                                      {Tok::Keyword, Kw::IDIV, 74}, {Tok::Keyword, Kw::MOD, 75},
                                      {Tok::Keyword, Kw::AND, 77}};

// The opcode of the operator the token is, 0 when it is none of them.
template <std::size_t N>
std::uint8_t operatorOf(const Token& t, const Operator (&operators)[N]) {
    for (const Operator& o : operators) {
        if (t.kind == o.tok && (o.tok != Tok::Keyword || t.keyword == o.keyword)) return o.opcode;
    }
    return 0;
}

}  // namespace

// On a match, writes the opcode at the word's index and consumes the word. Otherwise nothing is
// written or consumed, so the caller can try another reading of the same token. Quoted strings are
// refused, even when spelled like a word in the table.
bool Parser::special(const char* const* words, int count, const std::uint8_t* opcodes) {
    if (tok_.kind == Tok::String || !tok_.isWord()) return false;
    for (int i = 0; i < count; ++i) {
        if (tok_.text == words[i]) {
            code_->u8(opcodes[i]);
            advance();
            return true;
        }
    }
    return false;
}

// Writes operands before their operator: a + b * c becomes a, b, c, 72, 70. The string setting
// holds for this call and is put back afterwards, because expressions nest through parentheses,
// indices and function arguments.
void Parser::expression(bool single, bool stringsAsNames) {
    const bool outer = stringsAsNames_;
    stringsAsNames_ = stringsAsNames;
    const std::size_t start = code_->size();
    sum();
    // One relation at the most.
    if (const std::uint8_t opcode = operatorOf(tok_, kRelations)) {
        advance();
        sum();
        code_->u8(opcode);
    }
    stringsAsNames_ = outer;
    // The start offset matters because the buffer may already hold earlier code; only bytes
    // written by this call are examined.
    if (!single || code_->size() <= start) return;
    // A lone component stands for the component itself, not its value.
    auto& b = code_->data();
    // A lone component is exactly 3 bytes, the opcode and a two-byte id. Anything longer, such as
    // a + 1, also begins with kValue but must stay a value.
    if (b[start] == op::kValue && b.size() == start + 3) {
        b[start] = op::kItself;
    } else if (b[start] == op::kAtValue) {
        const std::size_t name = std::strlen(reinterpret_cast<const char*>(&b[start + 1]));
        // Opcode, name, terminating zero and two-byte id: a four-letter name makes 8 bytes. A
        // different length means more code follows, and the opcode is left alone.
        if (b.size() == start + 1 + name + 1 + 2) b[start] = op::kAtItself;
    }
}

void Parser::sum() {
    const bool negate = tok_.kind == Tok::Minus;
    if (negate || tok_.kind == Tok::Plus) advance();
    term();
    // The sign covers the whole first term but not the rest of the sum: -a * b + c gives a, b, 72,
    // negate, c, 70.
    if (negate) code_->u8(op::kNegate);
    // Writing each operator straight after its right operand groups from the left: a - b - c gives
    // a, b, 71, c, 71.
    while (const std::uint8_t opcode = operatorOf(tok_, kAddOperators)) {
        advance();
        term();
        code_->u8(opcode);
    }
}

void Parser::term() {
    factor();
    while (const std::uint8_t opcode = operatorOf(tok_, kMulOperators)) {
        advance();
        factor();
        code_->u8(opcode);
    }
}

// Tells ( comp ) value from a parenthesised expression without consuming anything; the current
// token must be the opening parenthesis. (A) B is a literal, while (A) AND B is not, because AND
// continues an expression. The second form allows for a name, '@' and another name inside the
// parentheses.
bool Parser::discreteLiteralAhead() {
    if (!peek(1).isWord()) return false;
    if (peek(2).kind == Tok::RParen) return valueWord(peek(3));
    return peek(2).kind == Tok::At && peek(3).isWord() && peek(4).kind == Tok::RParen && valueWord(peek(5));
}

// Expects the opening parenthesis to be consumed already and reads through the value's name. The
// plain form is settled here, as the value's index stored as a double. The '@' form keeps both
// names as text around the component, so no index is fixed.
void Parser::discreteLiteral(std::uint8_t plainOp, std::uint8_t atOp) {
    const std::string first = name();
    if (accept(Tok::At)) {
        const Component* c = findComponent(name());
        if (!accept(Tok::RParen)) expected("')'");
        code_->u8(atOp);
        code_->text(first);
        emitComponent(c);
        code_->text(name());
        return;
    }
    Component* c = existingComponent(first);
    if (!accept(Tok::RParen)) expected("')'");
    code_->u8(plainOp);
    code_->f64(discreteIndex(c, name()));
}

void Parser::factor() {
    const Nesting nesting(*this);
    if (tok_.kind == Tok::Number) {
        code_->u8(op::kNumber);
        code_->f64(number());
        return;
    }
    if (tok_.kind == Tok::String && !stringsAsNames_) {
        code_->u8(op::kString);
        code_->text(tok_.text);
        advance();
        return;
    }
    if (tok_.kind == Tok::LParen) {
        // Must be asked before advancing, since the lookahead counts from the parenthesis.
        const bool literal = discreteLiteralAhead();
        advance();
        if (literal) {
            discreteLiteral(op::kNumber, op::kAtLiteral);
            return;
        }
        expression();
        if (!accept(Tok::RParen)) expected("')'");
        return;
    }
    if (!tok_.isWord()) diagnostics_.error(16);
    if (tok_.is(Kw::NOT)) {
        advance();
        // NOT takes just the next factor: NOT a AND b gives a, kNot, b, 77.
        factor();
        code_->u8(op::kNot);
        return;
    }
    // The word STRING forces a text constant even while bare strings are being read as names.
    if (tok_.is(Kw::STRING) && peek(1).kind == Tok::String) {
        advance();
        code_->u8(op::kString);
        code_->text(tok_.text);
        advance();
        return;
    }
    // The order decides what a word means: value words first, then functions, then components. A
    // quoted name skips the first two and is read as a component.
    if (special(kValueWords, kValueWordCount, kFactorOps)) return;
    if (tok_.kind != Tok::String) {
        if (const FunctionEntry* f = findFunction(tok_.text)) {
            advance();
            functionCall(f->opcode, static_cast<int>(f->form));
            return;
        }
    }
    componentValue(op::kValue, op::kAtValue);
}

// The function's name is already consumed. Expression arguments are written before the opcode, but
// a single component follows it as an inline id.
void Parser::functionCall(std::uint8_t opcode, int formNumber) {
    const auto form = static_cast<FunctionForm>(formNumber);
    if (form == FunctionForm::None) return;
    if (form == FunctionForm::Bare) {
        code_->u8(opcode);
        return;
    }
    if (!accept(Tok::LParen)) expected("'('");
    switch (form) {
    case FunctionForm::OneComponent:
        code_->u8(opcode);
        accept(Kw::COMPONENT);
        emitComponent(findComponent(name()));
        break;
    // Writes a constant instead of the function's opcode: the plain form becomes the value's
    // index, the '@' form a literal that keeps the names.
    case FunctionForm::Ord: {
        const std::string first = name();
        if (accept(Tok::At)) {
            const Component* c = findComponent(name());
            code_->u8(op::kAtLiteral);
            code_->text(first);
            emitComponent(c);
            code_->text(name());
        } else {
            Component* c = existingComponent(first);
            code_->u8(op::kNumber);
            code_->f64(discreteIndex(c, name()));
        }
        break;
    }
    default: {
        const int args = form == FunctionForm::One ? 1 : form == FunctionForm::Two ? 2 : 3;
        for (int i = 0; i < args; ++i) expression();
        code_->u8(opcode);
        break;
    }
    }
    if (!accept(Tok::RParen)) expected("')'");
}

// Returns 0 to 2, which callers add to an opcode to select the indexed variant. The index code is
// already written by then, so it precedes the component's opcode. A third index fails at the
// closing bracket.
int Parser::indexExpressions() {
    if (!accept(Tok::LBracket)) return 0;
    int count = 0;
    while (count < 2 && tok_.kind != Tok::RBracket) {
        expression();
        ++count;
    }
    if (!accept(Tok::RBracket)) expected("']'");
    return count;
}

// The two opcodes must each be followed by their one-index and two-index variants: a[i] writes the
// code of i, then plainOp + 1, then the id of a.
void Parser::componentValue(std::uint8_t plainOp, std::uint8_t atOp) {
    accept(Kw::COMPONENT);
    if (tok_.is(Kw::DEFAULT)) {
        advance();
        const int indices = indexExpressions();
        code_->u8(static_cast<std::uint8_t>(plainOp + indices));
        code_->u16(kDefaultComponent);
        lastComponent_ = nullptr;
        return;
    }
    const std::string first = name();
    if (accept(Tok::At)) {
        const Component* c = findComponent(name());
        const int indices = indexExpressions();
        code_->u8(static_cast<std::uint8_t>(atOp + indices));
        code_->text(first);
        emitComponent(c);
        lastComponent_ = c;
        return;
    }
    const Component* c = findComponent(first);
    const int indices = indexExpressions();
    code_->u8(static_cast<std::uint8_t>(plainOp + indices));
    emitComponent(c);
    // Set after the indices, because a component inside an index sets lastComponent_ too.
    lastComponent_ = c;
}

// Reads one operand with no operators, using opcodes separate from those of expressions. A
// parenthesis here can only open a discrete literal, so no lookahead is needed.
void Parser::statementOperand(bool stringsAsNames) {
    if (tok_.kind == Tok::Number) {
        code_->u8(op::kOpNumber);
        code_->f64(number());
        return;
    }
    if (tok_.kind == Tok::String && !stringsAsNames) {
        code_->u8(op::kOpString);
        code_->text(tok_.text);
        advance();
        return;
    }
    if (tok_.kind == Tok::LParen) {
        advance();
        discreteLiteral(op::kOpNumber, op::kOpAtLiteral);
        return;
    }
    if (!tok_.isWord()) diagnostics_.error(16);
    if (tok_.is(Kw::STRING) && peek(1).kind == Tok::String) {
        advance();
        code_->u8(op::kOpString);
        code_->text(tok_.text);
        advance();
        return;
    }
    if (tok_.is(Kw::DEFAULT)) {
        // A single byte with no id after it, unlike DEFAULT in an expression.
        code_->u8(op::kOpDefault);
        advance();
        return;
    }
    if (special(kValueWords, kValueWordCount, kOperandOps)) return;
    accept(Kw::COMPONENT);
    componentRef(name());
}

// The component named first; after '@', the component named next, with first kept beside it.
void Parser::componentRef(const std::string& first) {
    if (accept(Tok::At)) {
        const Component* c = findComponent(name());
        code_->u8(op::kOpAt);
        code_->text(first);
        emitComponent(c);
        return;
    }
    code_->u8(op::kOpComponent);
    emitComponent(findComponent(first));
}

void Parser::storeTarget() {
    // These words are tried first, so an unquoted ADDR is the interpreter's value and not a
    // component of that name.
    if (special(kStoreWords, 5, kStoreOps)) return;
    componentRef(name());
}

void Parser::assignment() {
    accept(Kw::COMPONENT);
    // The target comes first in the source but its code must come last, so it is held aside: x[i]
    // = 5 writes 5, then i, then kToComponent + 1 and the id of x.
    Bytes target = capture([&] {
        if (special(kAssignWords, 5, kAssignOps)) return;
        componentValue(op::kToComponent, op::kToAt);
    });
    if (!accept(Tok::Eq)) expected("'='");
    expression();
    // The target's index expressions run after the value.
    code_->raw(target.data());
}

}  // namespace qel::xoidc
