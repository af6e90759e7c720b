// OUTPUT and ENTER: the instrument transfers of action lists, free-field, through an
// image, through a table of names, or binary.

#include "tools/xoidc/actiontables.h"
#include "tools/xoidc/image.h"
#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// Pairs a format keyword with the code byte that is written for it.
struct BinaryFormat {
    Kw keyword;
    std::uint8_t code;
};

constexpr BinaryFormat kBinaryFormats[] = {
    {Kw::ASCII, 1}, {Kw::INT16, 2}, {Kw::INT32, 4}, {Kw::REAL32, 5}, {Kw::REAL64, 8},
};

// Added to the code of a format when EOI follows an ENTER: INT16 with EOI is written as 2 + 100 =
// 102.
constexpr std::uint8_t kEoiFormat = 100;

// Gives an entry of the static table, or null when the token is no format word; the callers turn
// null into their own error.
const BinaryFormat* binaryFormat(const Token& t) {
    for (const BinaryFormat& f : kBinaryFormats) {
        if (t.is(f.keyword)) return &f;
    }
    return nullptr;
}

}  // namespace

void Parser::output() {
    // The opcode goes ahead of the operand but depends on what follows it in the source. The
    // operand is therefore captured here and written by head() once the form is known.
    const Bytes operand = capture([&] { statementOperand(); });
    auto head = [&](std::uint8_t opcode) {
        code_->u8(opcode);
        code_->raw(operand.data());
    };
    if (tok_.kind == Tok::Semi) {
        head(op::kOutput);
        // A zero word in the place of an image means free-field.
        code_->u16(0);
        return;
    }
    if (accept(Kw::FORMAT)) {
        if (tok_.kind != Tok::String) expected("a string");
        const auto image = compileImage(tok_.text);
        // The call must not return, since the image is dereferenced below. It comes before
        // advance() while the string is still the current token.
        if (!image) diagnostics_.error(12);
        advance();
        head(op::kOutput);
        code_->raw(image->bytes);
        return;
    }
    if (accept(Kw::TABLE)) {
        std::vector<std::string> names;
        do names.push_back(name());
        while (tok_.kind != Tok::Semi);
        head(op::kOutputTable);
        code_->u8(static_cast<std::uint8_t>(names.size()));
        for (const std::string& n : names) code_->text(n);
        return;
    }
    const BinaryFormat* format = binaryFormat(tok_);
    if (format == nullptr) expected("a valid output specifier");
    advance();
    // One or two operands may follow the format. A single one gets the number 1.0 written ahead of
    // it, so the code holds two in either case: INT16 X becomes 2, 1.0, X and the END byte.
    const Bytes first = capture([&] { statementOperand(); });
    const bool two = tok_.kind != Tok::Semi && !tok_.is(Kw::END);
    const Bytes second = two ? capture([&] { statementOperand(); }) : Bytes();
    const bool end = accept(Kw::END);
    head(op::kOutputBinary);
    code_->u8(format->code);
    if (!two) {
        code_->u8(op::kOpNumber);
        code_->f64(1.0);
    }
    code_->raw(first.data());
    code_->raw(second.data());
    code_->u8(end ? 1 : 0);
}

void Parser::enter() {
    const Bytes target = capture([&] { storeTarget(); });
    auto head = [&](std::uint8_t opcode) {
        code_->u8(opcode);
        code_->raw(target.data());
    };
    if (tok_.kind == Tok::Semi) {
        head(op::kEnter);
        code_->u16(0);
        return;
    }
    if (accept(Kw::FORMAT)) {
        if (tok_.kind != Tok::String) expected("a string");
        // Copied because advance() moves on to another token and the text is needed again below.
        const std::string text = tok_.text;
        const auto image = compileImage(text);
        if (!image) diagnostics_.error(12);
        advance();
        head(op::kEnter);
        // The image 'K' is written just like an ENTER without FORMAT. Other images are followed by
        // their source text, which OUTPUT does not write.
        if (text == "K") {
            code_->u16(0);
        } else {
            code_->raw(image->bytes);
            code_->text(text);
        }
        return;
    }
    // A string at this point most likely lacks its FORMAT, so the message asks for that word.
    if (tok_.kind == Tok::String) expected("FORMAT");
    const BinaryFormat* format = binaryFormat(tok_);
    if (format == nullptr) syntaxError();
    advance();
    std::vector<Bytes> operands;
    // Two or three operands are taken. With two, the number 1.0 goes between them, in the place
    // that the middle one of three would have.
    while (operands.size() < 3 && tok_.kind != Tok::Semi && !tok_.is(Kw::EOI))
        operands.push_back(capture([&] { statementOperand(); }));
    if (operands.size() < 2) syntaxError();
    const bool eoi = accept(Kw::EOI);
    head(op::kEnterBinary);
    code_->u8(static_cast<std::uint8_t>(format->code + (eoi ? kEoiFormat : 0)));
    code_->raw(operands[0].data());
    if (operands.size() == 2) {
        code_->u8(op::kOpNumber);
        code_->f64(1.0);
    }
    code_->raw(operands[1].data());
    if (operands.size() == 3) code_->raw(operands[2].data());
}

}  // namespace qel::xoidc
