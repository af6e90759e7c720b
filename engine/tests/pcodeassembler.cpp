/*
 * Reads a listing line by line and finds the words of each instruction by trial: every row of the
 * opcode table is tried in turn until one accepts the whole text. For a row, walkOperands asks a
 * sink for the operands in order, and the sink consumes their text and appends their words. A
 * mismatch is thrown as NoMatch and simply moves on to the next row; a line that no row accepts
 * ends the assembly with an error. The word index printed on a line must equal the number of words
 * gathered so far.
 */
#include "engine/tests/pcodeassembler.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/opcodetable.h"

namespace qel {

namespace {

// Signals that the text is not the instruction being tried; tryInstruction catches it, so it does
// not reach the caller of assembleListing.
struct NoMatch {};

// Holds a view of the text and references to the symbols and the word list, all of which must
// outlive it. The cursor at_ moves forward as text is matched.
class AsmSink : public OperandSink {
public:
    AsmSink(std::string_view text, std::size_t at, const AsmSymbols& symbols, std::vector<PCodeWord>& words)
        : text_(text), at_(at), symbols_(symbols), words_(words) {}

    PCodeWord field(const Field& f) override {
        PCodeWord v = 0;
        switch (f.kind) {
        case FieldKind::Selector:
            v = symbols_.controlSelector;
            break;
        case FieldKind::DimCode:
            // The form is judged by looking ahead without consuming, since the operands that
            // follow match this text themselves.
            v = rest().starts_with("*") ? pcodetag::wholeDim : rest().starts_with("val ") ? pcodetag::singleIndex
                                                                                          : pcodetag::range;
            break;
        case FieldKind::DimEnd:
            v = rest().starts_with("*") ? pcodetag::wholeDim : pcodetag::singleIndex;
            break;
        case FieldKind::LeftMark:
            // The mark has no text of its own here, so the cursor stays where it is.
            v = pcodetag::localLeftSide;
            break;
        case FieldKind::Object:
            expect(f.prefix);
            v = symbols_.ref(upTo(f.suffix));
            expect(f.suffix);
            break;
        case FieldKind::FuncRow:
            expect(f.prefix);
            // The printed row number is read past and dropped; the word comes from looking up the
            // quoted name.
            number();
            expect(" '");
            v = symbols_.ref(upTo("'"));
            expect("'");
            break;
        default:
            expect(f.prefix);
            v = number();
            expect(f.suffix);
            // Kept so the printed destination can be checked once all operands are read.
            if (f.kind == FieldKind::Branch) branch_ = v;
        }
        words_.push_back(v);
        return v;
    }
    void literal(const char* text) override { expect(text); }
    PCodeWord peekLeftSide() override { return rest().starts_with("lhs qdc:") ? pcodetag::localLeftSide : 0; }
    void realLiteral(const char* prefix) override {
        expect(prefix);
        // strtod needs a terminated string, which a view does not promise.
        const std::string tail(rest());
        char* end = nullptr;
        const double value = std::strtod(tail.c_str(), &end);
        if (end == tail.c_str()) throw NoMatch{};
        at_ += static_cast<std::size_t>(end - tail.c_str());
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // The low half goes first: 1.5 has the bits 0x3FF8000000000000 and becomes the words 0 and
        // 0x3FF80000.
        words_.push_back(static_cast<PCodeWord>(static_cast<std::uint32_t>(bits)));
        words_.push_back(static_cast<PCodeWord>(static_cast<std::uint32_t>(bits >> 32)));
    }
    void textChars(PCodeWord length) override {
        // The negative case is tested first, because the cast would turn it into a huge size.
        if (length < 0 || static_cast<std::size_t>(length) > rest().size()) throw NoMatch{};
        // Each character takes one word, widened as signed: the byte 0xE9 becomes -23.
        for (PCodeWord i = 0; i < length; ++i) words_.push_back(static_cast<signed char>(text_[at_++]));
    }
    void invalid() override { throw NoMatch{}; }

    std::optional<PCodeWord> branch() const { return branch_; }
    std::string_view rest() const { return text_.substr(at_); }
    void expect(std::string_view s) {
        if (!rest().starts_with(s)) throw NoMatch{};
        at_ += s.size();
    }
    PCodeWord number() {
        const std::string tail(rest());
        char* end = nullptr;
        const long v = std::strtol(tail.c_str(), &end, 10);
        if (end == tail.c_str()) throw NoMatch{};
        at_ += static_cast<std::size_t>(end - tail.c_str());
        return static_cast<PCodeWord>(v);
    }

private:
    // Stops in front of the end text without consuming it; the caller matches that with expect.
    std::string upTo(std::string_view end) {
        const std::size_t stop = text_.find(end, at_);
        if (stop == std::string_view::npos) throw NoMatch{};
        std::string s(text_.substr(at_, stop - at_));
        at_ = stop;
        return s;
    }

    std::string_view text_;
    std::size_t at_;
    const AsmSymbols& symbols_;
    std::vector<PCodeWord>& words_;
    std::optional<PCodeWord> branch_;
};

// The words of one instruction at word index pc, or nothing when the text is not it.
std::optional<std::vector<PCodeWord>> tryInstruction(const OpInfo& info, std::string_view text, PCodeWord pc,
                                                     const AsmSymbols& symbols) {
    std::vector<PCodeWord> words{static_cast<PCodeWord>(info.op)};
    try {
        AsmSink sink(text, 0, symbols, words);
        sink.expect(info.head);
        walkOperands(info, sink);
        if (sink.branch()) {
            sink.expect(" (dest:");
            // A branch word is an offset from the instruction's own index: at word 10 an offset of
            // -4 must be printed with destination 6. The sum is made in 64 bits so it cannot
            // overflow.
            if (sink.number() != static_cast<std::int64_t>(pc) + *sink.branch()) return std::nullopt;
            sink.expect(")");
        }
        // Text left over rejects the row, so an instruction whose name merely begins another's is
        // not taken for it.
        if (!sink.rest().empty()) return std::nullopt;
    } catch (const NoMatch&) {
        return std::nullopt;
    }
    return words;
}

}  // namespace

std::vector<PCodeWord> assembleListing(const std::string& listing, const AsmSymbols& symbols) {
    std::vector<PCodeWord> code;
    std::istringstream in(listing);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        // Always throws, so the code after a failed check can rely on that check, as the use of
        // words below does.
        const auto fail = [&](const char* why) {
            throw std::runtime_error("line " + std::to_string(lineNo) + ": " + why + ": " + line);
        };
        const std::size_t colon = line.find(": ");
        // Four spaces and an index of at least three characters put the colon at position 7 or
        // later, as in "    000: nop".
        if (line.compare(0, 4, "    ") != 0 || colon == std::string::npos || colon < 7) fail("no word index");
        // After a one-word and a two-word instruction the next line must say 003; a missing or
        // miscounted line shows up here.
        if (std::atoi(line.c_str() + 4) != static_cast<int>(code.size())) fail("word index out of step");
        const std::string_view text = std::string_view(line).substr(colon + 2);
        std::optional<std::vector<PCodeWord>> words;
        // The first row that accepts the line wins, and the search stops there.
        for (const OpInfo* info = opTableBegin(); info != opTableEnd() && !words; ++info)
            words = tryInstruction(*info, text, static_cast<PCodeWord>(code.size()), symbols);
        if (!words) fail("no instruction reads so");
        code.insert(code.end(), words->begin(), words->end());
    }
    return code;
}

}  // namespace qel
