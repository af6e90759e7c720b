// Control structures of action lists: IF, SELECT, LOOP, WHILE and FOR, with the forward
// slots their jumps fill in once the target is known.

#include <algorithm>

#include "tools/xoidc/actiontables.h"
#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// Starts at 1 so that the kind 0 of a fresh Nest matches no structure.
enum NestKind { kIf = 1, kSelect, kLoop, kFor, kWhile };
constexpr std::size_t kMaxNesting = 20;
// Written for AUTO and INF as CASE values.
constexpr double kAutoNumber = 3.141592653589793e17;
constexpr double kInfNumber = 9.9e37;

}  // namespace

// A slot is kept as an offset into the code, not as a pointer, because the code goes on growing.
// The zero is a placeholder until patch() fills in the target.
void Parser::emitSlot(std::size_t& slot) {
    slot = code_->size();
    code_->u16(0);
}

void Parser::patch(std::size_t slot, std::size_t value) {
    putU16(code_->at(slot), static_cast<std::uint16_t>(value));
}

// Each slot of a chain holds the position of the one before it; 0 ends the chain.
void Parser::patchChain(std::size_t chain, std::size_t value) {
    while (chain != 0) {
        // The link must be read before patch() overwrites it, low byte first as putU16() stores
        // it. With slots at 20 and 40 the chain is 40, slot 40 holds 20 and slot 20 holds 0.
        // Position 0 can end the chain because an opcode precedes a chained slot.
        const std::size_t previous = code_->data()[chain] | (code_->data()[chain + 1] << 8);
        patch(chain, value);
        chain = previous;
    }
}

// Only the innermost structure counts, so an END IF inside an open LOOP is message 26. The
// reference is valid until nests_ is pushed to or popped.
Parser::Nest& Parser::top(int kind) {
    if (nests_.empty() || nests_.back().kind != kind) diagnostics_.error(26);
    return nests_.back();
}

// Stores a copy, so a slot must be emitted into `n` before the push. The 21st open structure is
// message 25.
void Parser::push(const Nest& n) {
    if (nests_.size() == kMaxNesting) diagnostics_.error(25);
    nests_.push_back(n);
}

void Parser::ifStatement(int formNumber) {
    switch (static_cast<StatementForm>(formNumber)) {
    case StatementForm::If: {
        expression();
        code_->u8(op::kTest);
        Nest n;
        n.kind = kIf;
        emitSlot(n.slot);
        if (!accept(Kw::THEN)) expected("THEN");
        push(n);
        return;
    }
    case StatementForm::Else: {
        Nest& n = top(kIf);
        code_->u8(op::kElse);
        std::size_t slot = 0;
        emitSlot(slot);
        // Patched after ELSE has emitted its own slot, so the IF's jump lands on the first
        // statement of the ELSE part. The new slot takes its place in the Nest and is filled by
        // END IF.
        patch(n.slot, code_->size());
        n.slot = slot;
        return;
    }
    default: {
        const Nest n = top(kIf);
        code_->u8(op::kEndIf);
        // The slot is the IF's own, or the ELSE's if there was one; both lead past the end opcode.
        patch(n.slot, code_->size());
        nests_.pop_back();
        return;
    }
    }
}

void Parser::selectStatement(int formNumber) {
    if (static_cast<StatementForm>(formNumber) == StatementForm::Select) {
        const std::size_t start = code_->size();
        expression(true, true);
        Nest n;
        n.kind = kSelect;
        // The first opcode tells whether the operand is a component itself. If so, its type
        // governs the CASE values; otherwise component stays null and they are read as numbers.
        const std::uint8_t first = code_->data()[start];
        if (first == op::kItself || first == op::kAtItself) {
            n.component = lastComponent_;
            if (n.component != nullptr && n.component->isArray()) diagnostics_.error(31);
        }
        code_->u8(163);
        // caseStatement() compares this with the code size to find statements between SELECT and
        // its first CASE.
        n.position = code_->size();
        push(n);
        waitingForCase_ = true;
        return;
    }
    Nest& n = top(kSelect);
    if (n.cases == 0) diagnostics_.error(35);
    const std::size_t at = code_->size();
    code_->u8(op::kJump);
    // The jump takes three bytes and the end opcode one, so at + 4 is the position after both: a
    // jump at 58 holds 62.
    code_->u16(static_cast<std::uint16_t>(at + 4));
    // After CASE ELSE the slot still belongs to an earlier CASE and already holds its target, or
    // is 0 if there was none, so it must be left alone.
    if (!n.caseElse) patch(n.slot, 0);
    code_->u8(op::kEndSelect);
    patchChain(n.chain, code_->size());
    nests_.pop_back();
}

void Parser::caseStatement() {
    Nest& n = top(kSelect);
    if (n.caseElse) diagnostics_.warning(32);
    if (n.cases == 0) {
        if (code_->size() != n.position) diagnostics_.error(33);
    } else {
        // The previous CASE's statements end with a jump past END SELECT. Its slot joins the
        // chain, and the previous CASE's next-case slot is then pointed behind that jump, at the
        // new CASE.
        code_->u8(op::kJump);
        // emitSlot() overwrites n.chain, so the old head is saved and then stored in the new slot
        // as its link.
        const std::size_t head = n.chain;
        emitSlot(n.chain);
        patch(n.chain, head);
        if (!n.caseElse) patch(n.slot, code_->size());
    }
    waitingForCase_ = false;
    ++n.cases;
    if (accept(Kw::RANGE)) {
        if (n.component != nullptr && n.component->type == cid::kString) diagnostics_.error(34);
        code_->u8(op::kCaseRange);
        emitSlot(n.slot);
        caseValue(false);
        // Matched by text, so ELSE works whatever its token kind, while a quoted 'ELSE' stays a
        // string value.
        caseValue(false);
    } else if (tok_.kind != Tok::String && tok_.text == "ELSE") {
        advance();
        code_->u8(op::kCaseElse);
        n.caseElse = true;
    } else {
        code_->u8(op::kCase);
        emitSlot(n.slot);
        caseValue(true);
    }
}

// One CASE value of the type of the SELECT's component.
void Parser::caseValue(bool withPrefix) {
    const Component* c = nests_.back().component;
    // Without a component the values are read as for a CONTINUOUS one.
    const std::uint8_t type = c != nullptr ? c->type : static_cast<std::uint8_t>(cid::kContinuous);
    auto number = [&](double v) {
        if (withPrefix) code_->u8(op::kOpNumber);
        code_->f64(v);
    };
    if (type == cid::kString) {
        if (tok_.kind != Tok::String) diagnostics_.error(tok_.kind == Tok::Number || tok_.kind == Tok::LParen ? 28 : 29);
        if (withPrefix) code_->u8(op::kOpString);
        code_->text(tok_.text);
        advance();
        return;
    }
    if (type == cid::kDiscrete) {
        // "(M) ON" looks ON up in component M instead of the SELECT's own. A discrete value is
        // written as its index, as a double.
        if (accept(Tok::LParen)) {
            Component* named = existingComponent(name());
            if (!accept(Tok::RParen)) expected("')'");
            number(discreteIndex(named, name()));
            return;
        }
        if (!tok_.isWord() || tok_.kind == Tok::Number) diagnostics_.error(29);
        number(discreteIndex(const_cast<Component*>(c), name()));
        return;
    }
    // The reader takes a sign into the number, so -5 arrives here as one token.
    if (tok_.kind == Tok::Number) {
        number(tok_.number);
    } else if (tok_.is(Kw::AUTO)) {
        number(kAutoNumber);
    } else if (tok_.is(Kw::INF)) {
        number(kInfNumber);
    } else {
        diagnostics_.error(29);
    }
    advance();
}

void Parser::loopStatement(int formNumber) {
    switch (static_cast<StatementForm>(formNumber)) {
    case StatementForm::Loop: {
        code_->u8(op::kLoop);
        Nest n;
        n.kind = kLoop;
        // END LOOP jumps to the position after the loop opcode, whereas END WHILE goes back to the
        // opcode itself.
        n.position = code_->size();
        push(n);
        return;
    }
    case StatementForm::ExitIf: {
        // Searches outwards, so EXIT IF may stand inside an IF or SELECT within the loop. nests_
        // must not change while this iterator is in use.
        auto loop = std::find_if(nests_.rbegin(), nests_.rend(), [](const Nest& n) { return n.kind == kLoop; });
        if (loop == nests_.rend()) diagnostics_.error(26);
        expression();
        code_->u8(op::kExitIf);
        const std::size_t head = loop->chain;
        emitSlot(loop->chain);
        patch(loop->chain, head);
        return;
    }
    case StatementForm::EndLoop: {
        const Nest n = top(kLoop);
        code_->u8(op::kEndLoop);
        code_->u16(static_cast<std::uint16_t>(n.position));
        patchChain(n.chain, code_->size());
        nests_.pop_back();
        return;
    }
    case StatementForm::While: {
        Nest n;
        n.kind = kWhile;
        n.position = code_->size();
        code_->u8(op::kLoop);
        expression();
        code_->u8(op::kTest);
        // Filled at END WHILE with the position after the backward jump.
        emitSlot(n.slot);
        push(n);
        return;
    }
    default: {
        const Nest n = top(kWhile);
        code_->u8(op::kJump);
        code_->u16(static_cast<std::uint16_t>(n.position));
        patch(n.slot, code_->size());
        nests_.pop_back();
        return;
    }
    }
}

void Parser::forStatement(int formNumber) {
    if (static_cast<StatementForm>(formNumber) == StatementForm::For) {
        const Component* v = findComponent(name());
        if (!accept(Tok::Eq)) expected("'='");
        expression();
        code_->u8(op::kToComponent);
        emitComponent(v);
        if (!accept(Kw::TO)) expected("TO");
        expression();
        if (accept(Kw::STEP)) {
            expression();
        } else {
            code_->u8(op::kNumber);
            code_->f64(1.0);
        }
        code_->u8(op::kForSetUp);
        Nest n;
        n.kind = kFor;
        // NEXT jumps back to the opcode emitted here, so the start, limit and step code before it
        // is not run again.
        n.position = code_->size();
        n.component = v;
        code_->u8(op::kFor);
        emitSlot(n.slot);
        emitComponent(v);
        push(n);
        return;
    }
    const Component* v = findComponent(name());
    code_->u8(op::kNext);
    emitComponent(v);
    const Nest n = top(kFor);
    // NEXT must name the variable of the innermost FOR.
    if (n.component != v) diagnostics_.error(26);
    code_->u16(static_cast<std::uint16_t>(n.position));
    patch(n.slot, code_->size());
    nests_.pop_back();
}

}  // namespace qel::xoidc
