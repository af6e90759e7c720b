/*
 * Turns code words into text one instruction at a time. listCode looks up the opcode, prints its
 * head and lets walkOperands drive a ListingSink, which takes the operand words and appends their
 * text to the same string. The sink's read position then tells listCode where the next instruction
 * starts, so the lines stay aligned only while the walk takes exactly the words an instruction
 * has. Running out of words throws Truncated, which listCode turns into a final " ..." line.
 */
#include "engine/codelister.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/coderefs.h"
#include "engine/opcodetable.h"
#include "model/terminal.h"
#include "runtime/object.h"
#include "values/functable.h"

namespace qel {

namespace {

struct Truncated {};

class ListingSink : public OperandSink {
public:
    ListingSink(std::span<const PCodeWord> code, const CodeRefs& refs, std::string& out, int at)
        : code_(code), refs_(refs), out_(out), opAt_(at), next_(at + 1) {}

    // The word is taken before its kind is looked at, so kinds that print nothing still move the
    // read position. The raw word goes back to the caller for every kind.
    PCodeWord field(const Field& f) override {
        const PCodeWord v = take();
        switch (f.kind) {
        case FieldKind::Selector:
        case FieldKind::DimCode:
        case FieldKind::DimEnd:
        case FieldKind::LeftMark:
            return v;
        case FieldKind::Object:
            out_ += f.prefix;
            out_ += objectName(v);
            break;
        case FieldKind::FuncRow:
            out_ += f.prefix;
            rowText(v);
            break;
        case FieldKind::Branch:
            // Branch offsets count from the opcode's own word, not from the operand: offset 5 in
            // an instruction at word 10 gives 15. The sum is widened so that an extreme offset
            // cannot overflow.
            dest_ = static_cast<long long>(opAt_) + v;
            [[fallthrough]];
        default:
            out_ += f.prefix;
            number(v);
        }
        out_ += f.suffix;
        return v;
    }
    void literal(const char* text) override { out_ += text; }
    // Looks at the next word without taking it; the following read gets the same word.
    PCodeWord peekLeftSide() override {
        if (next_ >= static_cast<int>(code_.size())) throw Truncated{};
        return code_[next_];
    }
    void realLiteral(const char* prefix) override {
        // The low half comes first. Going through unsigned keeps a negative low word from
        // spreading its sign bits over the high half.
        const auto low = static_cast<std::uint32_t>(take());
        const auto high = static_cast<std::uint32_t>(take());
        const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        out_ += prefix;
        out_ += buffer;
    }
    void textChars(PCodeWord length) override {
        // Compares with the words that remain, since adding a huge length to next_ could overflow.
        // The test comes before the loop, so a text that does not fit adds no characters. Each
        // word carries one character in its low byte.
        if (length < 0 || length > static_cast<int>(code_.size()) - next_) throw Truncated{};
        for (PCodeWord i = 0; i < length; ++i) out_ += static_cast<char>(take() & 0xff);
    }
    void invalid() override { throw Truncated{}; }

    int next() const { return next_; }
    std::optional<long long> dest() const { return dest_; }

private:
    PCodeWord take() {
        if (next_ >= static_cast<int>(code_.size())) throw Truncated{};
        return code_[next_++];
    }
    void number(PCodeWord v) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v));
        out_ += buffer;
    }
    std::string objectName(PCodeWord i) const {
        const Object* obj = refs_.object(i);
        // A reference that names no object prints as its index, such as ?7, and the listing goes
        // on.
        if (!obj) return "?" + std::to_string(i);
        const char* name = obj->name();
        // Pins are named A, B ... and X, Y ... as objects often are: say which it is.
        const char* kind = dynamic_cast<const Terminal*>(obj) ? "pin " : "";
        return std::string(kind) + (name ? name : "nil");
    }
    void rowText(PCodeWord i) {
        const FuncTableRow* row = refs_.row(i);
        if (!row) {
            out_ += "? '?'";
            return;
        }
        number(static_cast<PCodeWord>(row->funcCode));
        out_ += " '";
        out_ += row->displayName ? row->displayName : row->lookupName;
        out_ += "'";
    }

    std::span<const PCodeWord> code_;
    const CodeRefs& refs_;
    std::string& out_;
    int opAt_;
    int next_;
    std::optional<long long> dest_;
};

void lineStart(std::string& out, int at) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "    %03d: ", at);
    out += buffer;
}

}  // namespace

std::string listCode(std::span<const PCodeWord> code, const CodeRefs& refs) {
    std::string out;
    int at = 0;
    while (at < static_cast<int>(code.size())) {
        const OpInfo* info = opInfo(code[at]);
        if (!info) {
            lineStart(out, at);
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "unknown p-code opcode (%d)\n", static_cast<int>(code[at]));
            out += buffer;
            // Without table information the instruction's length is unknown, so there is no next
            // opcode to go to.
            break;
        }
        if (info->blankBefore) out += "\n";
        lineStart(out, at);
        out += info->head;
        ListingSink sink(code, refs, out, at);
        try {
            walkOperands(*info, sink);
        } catch (const Truncated&) {
            out += " ...\n";
            break;
        }
        // Added once the operands are printed: a branch at word 12 with offset -4 ends in "
        // (dest:8)".
        if (sink.dest()) {
            char buffer[24];
            std::snprintf(buffer, sizeof buffer, " (dest:%lld)", *sink.dest());
            out += buffer;
        }
        out += "\n";
        if (info->op == PCodeOp::end_of_code) break;
        at = sink.next();
    }
    return out;
}

}  // namespace qel
