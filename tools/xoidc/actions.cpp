// The action-list compiler's statement loop and the statements that are one instruction
// with their arguments.

#include "tools/xoidc/actiontables.h"
#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// The limit is tested after the end instruction has been written, so that byte counts too: 32767
// bytes pass and 32768 raise error 87.
constexpr std::size_t kMaxCode = 32767;

}  // namespace

// Tokens that peek() has already read are taken from ahead_ before the reader is asked for a new
// one, so they come back in source order. errorShifts_ drops by one for each token taken and stops
// at zero.
void Parser::advance() {
    if (errorShifts_ > 0) --errorShifts_;
    if (ahead_.empty()) {
        tok_ = reader_.next();
    } else {
        tok_ = std::move(ahead_.front());
        ahead_.pop_front();
    }
    reader_.pointAt(tok_);
}

// n counts from 1, the token just after tok_, so 0 must not be passed. The reference points into
// ahead_ and is good only until advance() takes that token.
const Token& Parser::peek(std::size_t n) {
    while (ahead_.size() < n) ahead_.push_back(reader_.next());
    // Reading ahead has moved the reader past tok_, so it is pointed back at the token being
    // compiled.
    reader_.pointAt(tok_);
    return ahead_[n - 1];
}

// Runs f with code_ switched to a local buffer, so the code it emits is returned to the caller
// instead of landing in the list. The previous buffer is put back afterwards, which lets captures
// nest.
Bytes Parser::capture(const std::function<void()>& f) {
    Bytes* outer = code_;
    Bytes inner;
    code_ = &inner;
    f();
    code_ = outer;
    return inner;
}

// Code goes straight into the list passed in, and the same pointer is returned. The nesting, line
// and case state is reset first because the parser carries it from one list to the next.
ActionList* Parser::compileActions(ActionList* list) {
    code_ = &list->code;
    nests_.clear();
    markedLine_ = 0;
    waitingForCase_ = false;
    while (actionStatement()) {
    }
    if (list->code.size() > kMaxCode) diagnostics_.error(87);
    code_ = nullptr;
    return list;
}

void Parser::lineMarker() {
    if (waitingForCase_ || tok_.line == markedLine_) return;
    markedLine_ = tok_.line;
    code_->u8(op::kLine);
    code_->u16(static_cast<std::uint16_t>(tok_.line));
}

// The statement word at the current token; two-word statements join as SECOND$FIRST.
// Returns the word and how many tokens it spans.
static std::pair<std::string, std::size_t> joinedWord(const Token& first, const Token& second, const Token& third) {
    const std::string& w = first.text;
    // A quoted word never joins, and neither does one of these four when no word follows it.
    if (first.kind == Tok::String || (w != "END" && w != "EXIT" && w != "SKIP" && w != "WAIT") || !second.isWord())
        return {w, 1};
    // END IF becomes IF$END with a span of 2, and WAIT SPOLL BIT becomes BIT$SPOLL$WAIT with a
    // span of 3. The table in statements.def is searched by these joined forms.
    std::string joined = second.text + "$" + w;
    if (joined == "SPOLL$WAIT" && third.isWord() && third.text == "BIT") return {"BIT$" + joined, 3};
    return {joined, 2};
}

// Compiles one statement with its closing semicolon, after skipping empty ones. It returns false
// only for the statement that ends the list, and then leaves the token after that statement's
// words unread for the caller.
bool Parser::actionStatement() {
    while (tok_.kind == Tok::Semi) advance();
    if (!tok_.isWord()) diagnostics_.error(16);
    // The marker has to come before the statement's first instruction, so it is written before the
    // statement is even looked up.
    lineMarker();
    const bool twoWords = tok_.kind != Tok::String &&
                          (tok_.text == "END" || tok_.text == "EXIT" || tok_.text == "SKIP" || tok_.text == "WAIT");
    const Token none;
    const auto [word, span] = joinedWord(tok_, twoWords ? peek(1) : none, twoWords ? peek(2) : none);
    // A quoted word is never a keyword, so a quoted name that matches a statement can still be
    // assigned to.
    const StatementEntry* entry = tok_.kind == Tok::String ? nullptr : findStatement(word);
    if (entry == nullptr) {
        // No token has been taken yet, so assignment() starts at the first token of its target.
        assignment();
    } else {
        for (std::size_t i = 0; i < span; ++i) advance();
        if (entry->form == StatementForm::EndActions) {
            // A block still open when the list ends raises error 26.
            if (!nests_.empty()) diagnostics_.error(26);
            code_->u8(op::kEnd);
            return false;
        }
        simpleStatement(static_cast<int>(entry->form), entry->opcode);
    }
    if (tok_.kind != Tok::Semi) diagnostics_.error(50);
    advance();
    return true;
}

// Starts at the first token after the statement words and stops at the semicolon, which
// actionStatement() then checks.
void Parser::simpleStatement(int formNumber, std::uint8_t opcode) {
    const auto form = static_cast<StatementForm>(formNumber);
    auto componentArg = [&] {
        // The word COMPONENT is optional: the result of accept() is ignored and the name compiles
        // the same either way.
        accept(Kw::COMPONENT);
        emitComponent(findComponent(name()));
    };
    switch (form) {
    case StatementForm::Plain: code_->u8(opcode); return;
    case StatementForm::WaitTime:
        // Operand code comes before the opcode that uses it, here and in the other forms that take
        // an expression.
        expression(true, true);
        code_->u8(opcode);
        return;
    case StatementForm::WaitSpoll:
        expression();
        if (accept(Kw::TIMEOUT)) {
            expression();
            code_->u8(op::kWaitTimeout);
        } else {
            code_->u8(opcode);
        }
        return;
    case StatementForm::Fetch:
        if (opcode == 156 || opcode == 157) needRevision2();
        // The bare word LENGTH names a component here, not the function, and the statement
        // then compiles to that component's value alone.
        if (tok_.kind != Tok::String && tok_.isWord() && tok_.text == "LENGTH" && peek(1).kind == Tok::Semi) {
            code_->u8(op::kValue);
            emitComponent(findComponent(name()));
            return;
        }
        expression(true);
        code_->u8(opcode);
        return;
    case StatementForm::Store:
        code_->u8(opcode);
        storeTarget();
        return;
    case StatementForm::SetGet:
        // Looking one token ahead settles which form this is before a byte is written, since the
        // form with @ has its own opcode and puts the name's text before the component.
        if (tok_.isWord() && peek(1).kind == Tok::At) {
            code_->u8(opcode == 26 ? op::kSetAt : op::kGetAt);
            code_->text(name());
            advance();
            componentArg();
        } else {
            code_->u8(opcode);
            componentArg();
        }
        return;
    case StatementForm::ComponentArg:
        code_->u8(opcode);
        componentArg();
        return;
    case StatementForm::Validate:
        if (accept(Kw::ALL)) {
            code_->u8(opcode == 36 ? op::kInvalidateAll : op::kValidateAll);
        } else {
            code_->u8(opcode);
            componentArg();
        }
        return;
    case StatementForm::ShowHide: {
        code_->u8(opcode);
        // Two panel ids are always written. Panels 3 and 7 give 3 then 7, while panel 3 alone
        // gives 0 then 3.
        const Control* first = findPanel(name());
        if (tok_.isWord()) {
            code_->u16(static_cast<std::uint16_t>(first->id));
            code_->u16(static_cast<std::uint16_t>(findPanel(name())->id));
        } else {
            code_->u16(0);
            code_->u16(static_cast<std::uint16_t>(first->id));
        }
        return;
    }
    case StatementForm::UserSub:
        code_->u8(opcode);
        code_->text(name());
        return;
    case StatementForm::CodeGen: {
        code_->u8(opcode);
        // The position in this array is the byte written, PEEK giving 2, so reordering the entries
        // changes the compiled code.
        static constexpr const char* kOperators[] = {"SET", "GET", "PEEK", "POKE", "PUSH"};
        int found = -1;
        for (int i = 0; i < 5; ++i) {
            if (tok_.isWord() && tok_.text == kOperators[i]) found = i;
        }
        if (found < 0) expected("a codegen operator");
        advance();
        code_->u8(static_cast<std::uint8_t>(found));
        componentArg();
        if (tok_.kind == Tok::String) {
            code_->text(tok_.text);
            advance();
        } else {
            // A missing string leaves a lone zero byte, the same as an empty text with its NUL.
            code_->u8(0);
        }
        return;
    }
    case StatementForm::Bits:
        code_->u8(opcode);
        statementOperand();
        statementOperand();
        statementOperand(true);
        return;
    case StatementForm::MatScale:
        code_->u8(opcode);
        statementOperand();
        statementOperand();
        if (tok_.kind == Tok::Semi) {
            // A component left out is stored as 0 and draws warning 60 instead of an error.
            code_->u16(0);
            diagnostics_.warning(60);
        } else {
            componentArg();
        }
        return;
    case StatementForm::Enable: {
        code_->u8(opcode);
        Component* c = existingComponent(name());
        // The component is followed by one index byte for each value named and closed by 255:
        // indexes 0 and 2 give 0, 2, 255.
        emitComponent(c);
        while (tok_.isWord()) code_->u8(static_cast<std::uint8_t>(discreteIndex(c, name())));
        code_->u8(255);
        return;
    }
    case StatementForm::Gosub:
        code_->u8(opcode);
        code_->u16(static_cast<std::uint16_t>(findList(name())->id));
        return;
    // The forms from here on do not use the table's opcode. Where several words share a helper, it
    // gets the form number to tell them apart.
    case StatementForm::Output: output(); return;
    case StatementForm::Enter: enter(); return;
    case StatementForm::If:
    case StatementForm::Else:
    case StatementForm::EndIf: ifStatement(formNumber); return;
    case StatementForm::Select:
    case StatementForm::EndSelect: selectStatement(formNumber); return;
    case StatementForm::Case: caseStatement(); return;
    case StatementForm::Loop:
    case StatementForm::ExitIf:
    case StatementForm::EndLoop:
    case StatementForm::While:
    case StatementForm::EndWhile: loopStatement(formNumber); return;
    case StatementForm::For:
    case StatementForm::Next: forStatement(formNumber); return;
    // actionStatement() returns before it gets here with this form; the case keeps the switch
    // complete without a default.
    case StatementForm::EndActions: return;
    }
}

}  // namespace qel::xoidc
