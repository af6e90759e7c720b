/*
 * Compiles small drivers and compares the byte code of their first action list with code built by
 * hand. listOf() wraps a list's body in a driver and firstList() compiles it and cuts the list out
 * of the file; the tests for one-line lists call firstList() themselves. The expected bytes
 * include a marker with the source line number, so the line breaks in the sources matter. Jump
 * targets are positions counted from the start of the list's code; the tests note where a slot
 * stands and fill it once the target is reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "tools/xoidc/tests/compiling.h"

namespace qel::xoidc {
namespace {

using Code = std::vector<std::uint8_t>;

// Byte-code builders, little-endian as in the file.
void u16(Code& c, int v) {
    // 258 gives the bytes 2 and 1. Negative ids come out in two's complement.
    c.push_back(static_cast<std::uint8_t>(v & 0xFF));
    c.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void f64(Code& c, double d) {
    std::uint64_t v;
    // Copies the bit pattern; the loop then writes it from the low byte up, so 1.0 ends in 0xF0,
    // 0x3F.
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) c.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void line(Code& c, int n) {
    // Opens the code of a source line: the marker opcode, then the line number.
    c.push_back(229);
    u16(c, n);
}
void text(Code& c, const std::string& t) {
    c.insert(c.end(), t.begin(), t.end());
    // Strings in the code end with a zero byte.
    c.push_back(0);
}

// The code of the first action list of a driver whose only positive records are its
// components (ids 1 and 2: X and Y, INTEGER; 3: M, DISCRETE; 4: S, STRING) and lists.
const std::string kComponents =
    "REVISION 2.0;\n"
    "COMPONENT X; TYPE INTEGER; END COMPONENT;\n"
    "COMPONENT Y; TYPE INTEGER; END COMPONENT;\n"
    "COMPONENT M; TYPE DISCRETE; VALUES OFF ON; END COMPONENT;\n"
    "COMPONENT S; TYPE STRING 8; END COMPONENT;\n";  // lines 1 to 5

Code firstList(const std::string& driver) {
    const Outcome o = compileText(driver);
    EXPECT_TRUE(o.ok) << o.err;
    // An empty result makes the caller's comparison fail too, without reading into a file that was
    // not produced.
    if (!o.ok) return {};
    const auto& b = o.compiled.cid;
    const std::size_t header = cid::kPreambleSize;
    const int components = u16At(b, header + cid::header::kComponents);
    const int records = u16At(b, header + cid::header::kPositiveCount) + u16At(b, header + cid::header::kNegativeCount);
    // The records follow a table with one two-byte size for each. A record takes two bytes more
    // than its size, hence the 2 + in the loop. The components' records are skipped first, which
    // leaves `at` on the list.
    std::size_t at = header + cid::kHeaderSize + 2 * static_cast<std::size_t>(records);
    for (int i = 0; i < components; ++i) at += 2 + u16At(b, header + cid::kHeaderSize + 2 * static_cast<std::size_t>(i));
    const std::size_t size = u16At(b, header + cid::kHeaderSize + 2 * static_cast<std::size_t>(components));
    return Code(b.begin() + static_cast<long>(at + 2 + cid::kActionCode), b.begin() + static_cast<long>(at + 2 + size));
}

Code listOf(const std::string& body) { return firstList(kComponents + "ACTIONS L;\n" + body + "\nEND ACTIONS;\n"); }

TEST(XoidcActions, AnEmptyListIsALineMarkerAndItsEnd) {
    Code want;
    line(want, 8);
    want.push_back(13);
    EXPECT_EQ(listOf(""), want);
}

TEST(XoidcActions, IfJumpsPastItsEnd) {
    Code want;
    line(want, 6);
    want.push_back(244);
    u16(want, 1);
    want.push_back(234);
    f64(want, 1.0);
    want.push_back(81);
    want.push_back(161);
    const std::size_t slot = want.size();
    u16(want, 0);
    line(want, 7);
    want.push_back(234);
    f64(want, 2.0);
    want.push_back(186);
    u16(want, 2);
    line(want, 8);
    want.push_back(44);
    // The target is below 256, so setting the low byte is enough.
    want[slot] = static_cast<std::uint8_t>(want.size());
    line(want, 9);
    want.push_back(13);
    EXPECT_EQ(firstList(kComponents + "ACTIONS L IF X > 1 THEN;\n Y = 2;\n END IF;\nEND ACTIONS;"), want);
}

TEST(XoidcActions, StatementsCompileToTheirCode) {
    struct Case {
        std::string source;
        Code want;  // after the line marker, before the end
    };
    auto code = [](std::initializer_list<int> bytes) {
        Code c;
        for (const int b : bytes) c.push_back(static_cast<std::uint8_t>(b));
        return c;
    };
    Code outputInt16 = code({16, 201, 1, 0, 2, 204});
    f64(outputInt16, 1.0);
    outputInt16.insert(outputInt16.end(), {201, 2, 0, 0});
    Code enterReal = code({23, 201, 1, 0, 108, 204});
    f64(enterReal, 2.0);
    enterReal.push_back(204);
    f64(enterReal, 1.0);
    enterReal.push_back(204);
    f64(enterReal, 8.0);
    // ON is the second of M's values, OFF and ON, so its index is 1.
    Code discrete = code({234});
    f64(discrete, 1.0);
    discrete.insert(discrete.end(), {186, 3, 0});
    Code table = code({14, 201, 3, 0, 2});
    text(table, "A");
    text(table, "B");
    Code at = code({248});
    text(at, "V");
    at.insert(at.end(), {1, 0, 186, 2, 0});
    // The value 5 comes before the index 3, the reverse of their order in the source.
    Code indexed = code({234});
    f64(indexed, 5.0);
    indexed.insert(indexed.end(), {234});
    f64(indexed, 3.0);
    indexed.insert(indexed.end(), {187, 2, 0});
    // The code 89 stands between X and Y, so the minus applies to X alone and the addition
    // follows.
    Code negate = code({244, 1, 0, 89, 244, 2, 0, 70, 181});
    // BIT takes its operands from the code before it, while ISVALID is followed directly by the id
    // of Y.
    Code functions = code({244, 1, 0, 244, 2, 0, 63, 152, 2, 0, 77, 186, 1, 0});
    Code setAt = code({53});
    text(setAt, "R");
    setAt.insert(setAt.end(), {1, 0});
    // The value indexes follow M's id in source order, ON as 1 and OFF as 0, with 255 at the end.
    Code enable = code({116, 3, 0, 1, 0, 255});
    Code stringValue = code({235});
    text(stringValue, "ab");
    stringValue.insert(stringValue.end(), {186, 4, 0});
    const Case cases[] = {
        {"OUTPUT X INT16 Y;", outputInt16},
        {"ENTER X REAL64 2 8 EOI;", enterReal},
        {"M = (M) ON;", discrete},
        {"OUTPUT M TABLE A B;", table},
        {"Y = V @ X;", at},
        {"Y[3] = 5;", indexed},
        {"STACK = - X + Y;", negate},
        {"X = BIT(X Y) AND ISVALID(Y);", functions},
        {"SET R @ X;", setAt},
        {"ENABLE M ON OFF;", enable},
        {"S = 'ab';", stringValue},
        {"FETCH X;", code({247, 1, 0, 158})},
        {"FETCH X + 1;", [] {
             // Within a sum X is fetched with 244; as the whole operand of FETCH X; it is 247.
             Code c = {244, 1, 0, 234};
             f64(c, 1.0);
             c.insert(c.end(), {70, 158});
             return c;
         }()},
        {"FETCH LENGTH;", code({244, 6, 0})},  // LENGTH: the id after the list's
        {"NOTIFY LENGTH;", code({244, 6, 0})},
        {"X = CALL_LIBRARY;", code({186, 1, 0})},
        {"SHOW P; HIDE P Q;", code({40, 0, 0, 0xFF, 0xFF, 41, 0xFF, 0xFF, 0xFE, 0xFF})},
        {"INVALIDATE ALL; VALIDATE X; DONTCARE Y;", code({35, 38, 1, 0, 39, 2, 0})},
        {"GOSUB L;", code({34, 5, 0})},
        {"WAIT SPOLL BIT 6 TIMEOUT 2;", [] {
             // Both operands come first, in source order, and the statement's single opcode last.
             Code c = {234};
             f64(c, 6.0);
             c.push_back(234);
             f64(c, 2.0);
             c.push_back(166);
             return c;
         }()},
        {"SKIP EOL; TRIGGER; CLEAR;", code({118, 30, 32})},
    };
    // Declared after the list, so the statements that name P, Q and LENGTH refer forward. Without
    // these declarations the checks at the end of the input would reject those drivers.
    const std::string panels =
        "PANEL P; END PANEL; PANEL Q; END PANEL;\nCOMPONENT LENGTH; TYPE INTEGER; END COMPONENT;\n";
    for (const Case& c : cases) {
        Code want;
        line(want, 6);
        want.insert(want.end(), c.want.begin(), c.want.end());
        want.push_back(13);
        EXPECT_EQ(firstList(kComponents + "ACTIONS L " + c.source + " END ACTIONS;\n" + panels), want) << c.source;
    }
}

TEST(XoidcActions, SelectJumpsToTheNextCaseAndPastTheEnd) {
    const Code got = listOf("SELECT M; CASE OFF; X = 1; CASE ON; X = 2; END SELECT;");
    Code want;
    line(want, 7);
    want.insert(want.end(), {247, 3, 0, 163, 46});
    // This slot is at 8 and gets 34, where the second CASE begins.
    const std::size_t firstNext = want.size();
    u16(want, 0);
    want.push_back(204);
    f64(want, 0.0);
    want.push_back(234);
    f64(want, 1.0);
    want.insert(want.end(), {186, 1, 0, 50});
    // The jump that ends the first CASE has its slot at 32, which gets 62, the position after the
    // end opcode.
    const std::size_t endSlot = want.size();
    u16(want, 0);
    want[firstNext] = static_cast<std::uint8_t>(want.size());
    want.push_back(46);
    u16(want, 0);  // without CASE ELSE the last CASE's next-case slot stays 0
    want.push_back(204);
    f64(want, 1.0);
    want.push_back(234);
    f64(want, 2.0);
    want.insert(want.end(), {186, 1, 0, 50});
    // The jump opcode is the byte just written, at 58, so the target is 58 + 4 = 62, the same end.
    u16(want, static_cast<int>(want.size()) - 1 + 4);
    want.push_back(43);
    want[endSlot] = static_cast<std::uint8_t>(want.size());
    line(want, 8);
    want.push_back(13);
    EXPECT_EQ(got, want);
}

TEST(XoidcActions, LoopsJumpBackAndExitPastTheirEnd) {
    const Code got = listOf("FOR X = 1 TO 3; LOOP; EXIT IF Y; END LOOP; NEXT X;");
    Code want;
    line(want, 7);
    want.push_back(234);
    f64(want, 1.0);
    want.insert(want.end(), {186, 1, 0, 234});
    f64(want, 3.0);
    // No STEP is given, so a step of 1 is supplied.
    want.push_back(234);
    f64(want, 1.0);
    want.push_back(228);
    // The FOR opcode is at 34, and NEXT jumps back to it. The slot after it gets 54, the position
    // following NEXT.
    const std::size_t forAt = want.size();
    want.push_back(226);
    const std::size_t forSlot = want.size();
    u16(want, 0);
    u16(want, 1);
    want.push_back(121);
    // The loop body starts at 40, behind the loop opcode; END LOOP holds 40, and the slot of EXIT
    // IF gets 49, where NEXT begins.
    const std::size_t loopAt = want.size();
    want.insert(want.end(), {244, 2, 0, 162});
    const std::size_t exitSlot = want.size();
    u16(want, 0);
    want.push_back(123);
    u16(want, static_cast<int>(loopAt));
    want[exitSlot] = static_cast<std::uint8_t>(want.size());
    want.insert(want.end(), {227, 1, 0});
    u16(want, static_cast<int>(forAt));
    want[forSlot] = static_cast<std::uint8_t>(want.size());
    line(want, 8);
    want.push_back(13);
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace qel::xoidc
