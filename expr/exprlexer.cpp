/*
 * Cuts formula text into tokens, one per lex() call. setInput loads the text and resets the
 * position; lex skips blanks and // comments, picks a scanner from the next one or two bytes, and
 * leaves the token's text, number or keyword in value_, where a later token may overwrite it.
 * Parses share the one lexer from exprLexer(), so its input, position and mode flags are shared
 * state, and a new setInput drops whatever scan was under way.
 */
#include "expr/exprlexer.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "expr/keywordtable.h"
#include "runtime/asciichar.h"
#include "runtime/errors.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/realtext.h"

namespace qel {

namespace {

int digitValue(unsigned char c) {
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above every base used here, so any other byte ends a number.
    return 99;
}

int singleByteToken(unsigned char c) {
    switch (c) {
    case '^': return T_POWER;
    case '@': return T_AT;
    case '+': return T_PLUS;
    case '-': return T_MINUS;
    case '*': return T_STAR;
    case '/': return T_SLASH;
    case '.': return T_DOT;
    case '>': return T_GT;
    case '<': return T_LT;
    case '?': return T_QUESTION;
    case ':': return T_COLON;
    case ';': return T_SEMICOLON;
    case '(': return T_LEFTPAREN;
    case ')': return T_RIGHTPAREN;
    case ',': return T_COMMA;
    case '[': return T_LEFTSQUARE;
    case ']': return T_RIGHTSQUARE;
    case '{': return T_LEFTBRACE;
    case '}': return T_RIGHTBRACE;
    case '!': return T_NOT;
    default: return 0;
    }
}

[[noreturn]] void tooLong() { errNumberWithStr(620, "256"); }

}  // namespace

std::size_t utf8LetterLength(const char* p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    std::size_t n = 0;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    // Stops at the first byte that is not a continuation byte. The closing NUL is one such, so a
    // character cut short at the end is not read past: C3 A9 gives 2, C3 alone gives 0.
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 0;
    return n;
}

void ExprLexer::setInput(const char* text) {
    input_ = text ? text : "";
    input_ += '\n';
    position = lineStart = 0;
    lineNumber = 1;
}

int ExprLexer::lex() {
    for (;;) {
        unsigned char c = at(position);
        while (c == ' ' || c == '\t' || c == '\r') {
            if (c == '\r') {
                ++lineNumber;
                lineStart = position + 1;
            }
            c = at(++position);
        }
        if (position >= input_.size()) return T_END;
        // The comment stops short of the line end, so the line feed still comes out as T_NEWLINE
        // and closes the statement.
        if (c == '/' && at(position + 1) == '/') {
            while (position < input_.size() && at(position) != '\n' && at(position) != '\r') ++position;
            continue;
        }
        break;
    }
    const unsigned char c = at(position), next = at(position + 1);
    if (c == '"') {
        lexString();
        return T_STRING;
    }
    // A dot starts a number only before a digit: .5 is one token, while .x begins with T_DOT.
    if (isAsciiDigit(c) || c == '#' || (c == '.' && isAsciiDigit(next))) return lexNumber();
    if (isAsciiLetter(c) || utf8LetterLength(input_.c_str() + position)) return lexName();
    static const struct {
        char a, b;
        int token;
    } pairs[] = {{'>', '=', T_GE}, {'<', '=', T_LE}, {'<', '>', T_NE}, {'!', '=', T_NE}, {'=', '=', T_EQ},
                 {'~', '=', T_ALMOSTEQ}, {'*', '*', T_POWER}, {'&', '&', T_AND}, {'|', '|', T_OR}};
    // Pairs are tried before single bytes, or >= would be cut into T_GT and a loose =.
    for (const auto& p : pairs)
        if (c == static_cast<unsigned char>(p.a) && next == static_cast<unsigned char>(p.b)) {
            position += 2;
            return p.token;
        }
    ++position;
    if (c == '\n') {
        ++lineNumber;
        return T_NEWLINE;
    }
    // Without assignmentAllowed a lone = has no token of its own and reaches the parser as the
    // byte itself.
    if (c == '=' && assignmentAllowed) return T_ASSIGN;
    if (const int token = singleByteToken(c)) return token;
    return c;
}

void ExprLexer::lexString() {
    // The limit holds for the text the literal stands for: a literal printed back spells
    // quotes and control bytes as escapes (up to four bytes for one) and must read back.
    constexpr std::size_t maxSpelled = 4 * maxTextBytes;
    std::string collected;
    ++position;
    for (;;) {
        const unsigned char c = at(position);
        // A doubled quote stands for one quote, so only a quote without another after it closes:
        // "a""b" gives a"b.
        const bool closing = c == '"' && at(position + 1) != '"';
        // The closing quote is exempt, so a literal that has collected exactly 1024 bytes can
        // still end.
        if (collected.size() >= maxSpelled && !closing) tooLong();
        if (position >= input_.size()) errNumber(623);
        if (closing) {
            ++position;
            break;
        }
        // Escapes are taken as pairs and left undecoded for revertFromQStr, so the quote in \"
        // cannot close the literal.
        if (c == '\\') {
            if (position + 1 >= input_.size()) errNumber(623);
            collected += input_[position];
            collected += input_[position + 1];
            position += 2;
        } else if (c == '"') {
            collected += '"';
            position += 2;
        } else {
            collected += input_[position++];
        }
    }
    value_.text = CString::revertFromQStr(collected.c_str());
    if (value_.text.size() > maxTextBytes) tooLong();
}

int ExprLexer::lexNumber() {
    const std::size_t start = position;
    const unsigned char first = at(position);
    bool integral = true;
    double number = 0;
    // Reads digits as a 32-bit pattern: #HFF gives 255 and #HFFFFFFFF gives -1. Past 32 bits v is
    // held at 2^32, which cannot wrap however many digits follow, and the result is again all
    // ones, -1.
    auto based = [&](unsigned base) {
        std::uint64_t v = 0;
        while (digitValue(at(position)) < static_cast<int>(base)) {
            v = v * base + static_cast<unsigned>(digitValue(at(position++)));
            if (v > UINT32_MAX) v = UINT32_MAX + std::uint64_t{1};
        }
        const std::uint32_t bits = v > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(v);
        number = static_cast<std::int32_t>(bits);
    };
    if (first == '#') {
        const unsigned char letter = at(position + 1);
        const unsigned base = letter == 'B' || letter == 'b' ? 2 : letter == 'Q' || letter == 'q' ? 8
                              : letter == 'H' || letter == 'h'  ? 16 : 0;
        if (!base) {
            char bytes[3];
            std::snprintf(bytes, sizeof bytes, "%c%c", first, letter);
            errNumberWithStrStr(600, "-- Illegal Base specified: ", bytes);
        }
        position += 2;
        based(base);
    } else if (first == '0' && (at(position + 1) == 'x' || at(position + 1) == 'X') &&
               digitValue(at(position + 2)) < 16) {
        // Reached only with a hex digit after the x; otherwise the 0 is read as a decimal number
        // and the x is left.
        position += 2;
        based(16);
    } else {
        std::string digits;
        auto take = [&](bool keep) {
            const char ch = input_[position++];
            digits += keep ? ch : 'e';
        };
        while (isAsciiDigit(at(position))) take(true);
        if (at(position) == '.') {
            integral = false;
            take(true);
            while (isAsciiDigit(at(position))) take(true);
        }
        const unsigned char e = at(position);
        if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
            std::size_t p = position + 1;
            if (at(p) == '+' || at(p) == '-') ++p;
            // An exponent needs at least one digit. In 2e+ nothing after the 2 is taken here, so
            // the e stays for the scale letter or the next token.
            if (isAsciiDigit(at(p))) {
                integral = false;
                // Writes e for whichever letter was used, as strtod does not read d: 1d3 is
                // converted as 1e3.
                take(false);
                while (position < p) take(true);
                while (isAsciiDigit(at(position))) take(true);
            }
        }
        errno = 0;
        number = std::strtod(digits.c_str(), nullptr);
        if (errno == ERANGE) {
            char line[64];
            if (std::isinf(number)) std::snprintf(line, sizeof line, "Maximum %s is %.16G", "Real", DBL_MAX);
            else std::snprintf(line, sizeof line, "Minimum %s is %.16G", "Real", DBL_MIN);
            errAddInfo(line);
            errNumberWithStr(403, "Real");
        }
        // The test is strict: 2147483646 can be an integer, 2147483647 is a real number.
        if (!(number < 2147483647.0)) integral = false;
    }
    if (const double factor = scaleLetterFactor(static_cast<char>(at(position))); factor != 0) {
        ++position;
        number *= factor;
        integral = false;
    }
    value_.number = number;
    // The text keeps the literal as typed, scale letter included, while number holds the scaled
    // value.
    value_.text.assign(input_, start, position - start);
    return integral && is50CompatMode() ? T_INTNUM : T_REALNUM;
}

int ExprLexer::lexName() {
    const std::size_t start = position;
    for (;;) {
        const unsigned char c = at(position);
        std::size_t n = isAsciiLetter(c) || isAsciiDigit(c) || c == '_' ? 1 : utf8LetterLength(input_.c_str() + position);
        if (!n) break;
        // Tested before each character is added: 256 ASCII letters pass, a 257th raises.
        if (position - start >= maxTextBytes) tooLong();
        position += n;
    }
    value_.text.assign(input_, start, position - start);
    std::string upper = value_.text;
    // Only the copy used for the lookup is raised to capitals, so keywords match in any case while
    // value_.text keeps the word as typed.
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    // The first table that has the word wins; the later ones are asked only in their mode and only
    // for words not yet found.
    const KeywordRow* row = findKeyword(KeywordSet::Expr, upper.c_str());
    if (!row && transactionMode) row = findKeyword(KeywordSet::Io, upper.c_str());
    if (!row && is50CompatMode()) row = findKeyword(KeywordSet::Arg, upper.c_str());
    if (!row) return T_NAME;
    if (row->value != -2) value_.keyword = row->value;
    // The integer limits keep the word as their literal text (except the largest Int16,
    // whose digits read back as the same constant), so that they print and read back
    // as the same constant: -2147483648 has no literal of its own.
    switch (row->value) {
    case kwMaxInt16:
        value_.number = 32767;
        value_.text = "32767";
        break;
    case kwMinInt16: value_.number = -32768; break;
    case kwMaxInt32: value_.number = 2147483647.0; break;
    case kwMinInt32: value_.number = -2147483648.0; break;
    default: break;
    }
    return row->token;
}

ExprLexer& exprLexer() {
    static ExprLexer lexer;
    return lexer;
}

void parserSetInput(const char* text) { exprLexer().setInput(text); }

int ioLex() { return exprLexer().lex(); }

bool parserIsValidName(const char* text) {
    // Replaces the shared lexer's input, so it must not be called while a parse is still reading.
    ExprLexer& lexer = exprLexer();
    lexer.setInput(text);
    // A nil text ends here too, since setInput turns it into a lone line feed, so the loop below
    // never sees nil.
    if (lexer.lex() != T_NAME) return false;
    // A name token proves only how the text starts: "a b" gets this far and fails at the blank.
    for (const char* p = text; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isAsciiLetter(c) || isAsciiDigit(c) || c == '_') {
            ++p;
        } else if (const std::size_t n = utf8LetterLength(p)) {
            p += n;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace qel
