/*
 * Turns the text of a C header into CPrototype records by recursive descent with one token of
 * lookahead. Characters pass through get(), which joins continued lines; advance() drops comments,
 * runs directives and skips inactive sections, leaving one token in tok_; declaration() and
 * parameter() consume these tokens and append finished prototypes. The constants table is shared
 * by both ends: define() fills it and word() substitutes from it, so a constant must be defined
 * above its use. Errors leave through fail() or tooLong(), which report by number.
 */
#include "extcall/cheader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "runtime/asciichar.h"
#include "runtime/errors.h"
#include "runtime/scfile.h"

namespace qel {

// One counter serves every table in the process, atomic so that threads building tables at once
// get different numbers. It is incremented before use, so the first stamp is 1 and 0 is not handed
// out.
std::uint64_t CDefines::nextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// A linear scan from the oldest entry, which is what keeps the first definition of a name in force
// although add() also appends later ones. The returned pointer points into entries_, so an add()
// may invalidate it.
const std::string* CDefines::find(std::string_view name) const {
    // Lengths are compared first because a string_view need not end in a null, and because
    // strncasecmp alone would accept a mere prefix.
    for (const auto& [key, value] : entries_)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return &value;
    return nullptr;
}

namespace {

// Tok::end has two uses: the end of input when advance() sets it, and "line skipped, read on" when
// word() does.
enum class Tok {
    end, ident, number, lparen, rparen, star, comma, semi, lbracket, rbracket, other,
    tChar, tFloat, tDouble, tLong, tShort, tInt, tQDC, tQeldata, tVoid,
    hidden, input, constant, output, cdecl_, pascal, stdcall, export_, far
};

struct Keyword {
    const char* word;
    Tok token;
};

// Spellings with one meaning share a token, so the grammar knows only the meaning. Matching is
// case-sensitive, unlike the lookup of constants, and _VI_PTR simply reads as a '*'.
constexpr Keyword keywords[] = {
    {"char", Tok::tChar},        {"float", Tok::tFloat},        {"double", Tok::tDouble},
    {"long", Tok::tLong},        {"short", Tok::tShort},        {"int", Tok::tInt},
    {"QDC", Tok::tQDC},          {"qeldata", Tok::tQeldata},    {"void", Tok::tVoid},
    {"_hidden", Tok::hidden},    {"_input", Tok::input},        {"const", Tok::constant},
    {"_output", Tok::output},    {"_cdecl", Tok::cdecl_},       {"__cdecl", Tok::cdecl_},
    {"_pascal", Tok::pascal},    {"__pascal", Tok::pascal},     {"_stdcall", Tok::stdcall},
    {"__stdcall", Tok::stdcall}, {"_VI_FUNC", Tok::stdcall},    {"VISAFN", Tok::stdcall},
    {"_export", Tok::export_},   {"__export", Tok::export_},    {"_far", Tok::far},
    {"__far", Tok::far},         {"_VI_FAR", Tok::far},         {"_VI_PTR", Tok::star},
};

// A VISA name stands for a whole type: base, direction and pointer levels together. ViPInt32, for
// example, reads as '_output' with one level over a 32-bit integer.
struct VisaType {
    const char* name;
    std::int16_t type;
    std::int16_t qualifier;
    std::int16_t levels;
    std::int8_t width = 0;  // 0: the type's own
};

// The ViA names are arrays, with one level and no direction. Most ViP names are output only, but
// ViPRsrc, ViPChar and ViPUInt8 leave the direction open.
constexpr VisaType visaTypes[] = {
    {"ViReal64", cTypeReal, 0, 0},   {"ViPReal64", cTypeReal, passOutputOnly, 1},
    {"ViAReal64", cTypeReal, 0, 1},  {"ViInt16", cTypeInt16, 0, 0},
    {"ViPInt16", cTypeInt16, passOutputOnly, 1}, {"ViAInt16", cTypeInt16, 0, 1},
    {"ViInt32", cTypeInt32, 0, 0},   {"ViPInt32", cTypeInt32, passOutputOnly, 1},
    {"ViPStatus", cTypeInt32, passOutputOnly, 1}, {"ViAInt32", cTypeInt32, 0, 1},
    {"ViBoolean", cTypeInt16, 0, 0, 2}, {"ViPBoolean", cTypeInt16, passOutputOnly, 1, 2},
    {"ViABoolean", cTypeInt16, 0, 1, 2}, {"ViSession", cTypeInt32, 0, 0},
    {"ViPSession", cTypeInt32, passOutputOnly, 1}, {"ViASession", cTypeInt32, 0, 1},
    {"ViStatus", cTypeInt32, 0, 0},  {"ViRsrc", cTypeText, passInputOnly, 1},
    {"ViPRsrc", cTypeText, 0, 1},    {"ViPUInt16", cTypeInt16, passOutputOnly, 1},
    {"ViPUInt32", cTypeInt32, passOutputOnly, 1}, {"ViChar", cTypeText, 0, 0},
    {"ViChar255", cTypeText, passOutputOnly, 0}, {"ViString", cTypeText, passInputOnly, 1},
    {"ViPString", cTypeText, passOutputOnly, 1}, {"ViPChar", cTypeText, 0, 1},
    {"ViPUInt8", cTypeText, 0, 1},   {"time_t", cTypeInt32, 0, 0, sizeof(long)},
    {"ViUInt8", cTypeText, 0, 0},    {"ViInt8", cTypeText, 0, 0},
    {"ViUInt16", cTypeInt16, 0, 0},  {"ViUInt32", cTypeInt32, 0, 0},
};

// Gives check() the C word for its messages, so that a VISA type is reported by the plain type it
// stands for.
const char* typeWord(std::int16_t type) {
    switch (type) {
    case cTypeText: return "char";
    case cTypeInt16: return "short";
    case cTypeInt32: return "long";
    case cTypeReal: return "double";
    case cTypeQDC: return "QDC";
    case cTypeQeldata: return "qeldata";
    default: return "void";
    }
}

// Bytes of one element of a base type in C.
std::int8_t widthOf(std::int16_t type) {
    switch (type) {
    case cTypeText: return 1;
    case cTypeInt16: return 2;
    case cTypeInt32: return 4;
    case cTypeReal: return 8;
    case cTypeVoid: return 0;
    // QDC and qeldata count with the size of a pointer.
    default: return sizeof(void*);
    }
}

// The type being read.
struct TypeSpec {
    // Stays 0 until type() knows better: a long or a VISA entry may set its own width, otherwise
    // widthOf() fills it in from the base.
    std::int8_t width = 0;
    std::int16_t base = 0;
    std::int16_t levels = 0;
    std::int16_t qualifier = 0;
    bool visa = false;
    // Levels fill the low three bits and the qualifiers are 16 and 32, so the two never overlap:
    // '_output long *' gives 1 | 32 = 33.
    std::int16_t passBy() const { return static_cast<std::int16_t>(levels | qualifier); }
};

// Declared array sizes only size the buffers a call hands over; larger ones count as this.
constexpr std::int64_t maxDeclaredCount = 1 << 20;

// Scanner and grammar over one text. It keeps only a view of the text and the bare path pointer,
// so both must outlive it.
class Parser {
public:
    Parser(std::string_view text, const char* path, bool collect, CDefines& defines)
        : text_(text), path_(path ? path : ""), collect_(collect), defines_(defines) {}

    // The first advance() loads the lookahead; after that each declaration() stops on the first
    // token behind its own text. The prototype is built in a local and moved to out only when
    // complete, so an error never leaves half a record there.
    void parse(std::vector<CPrototype>& out) {
        advance();
        while (tok_ != Tok::end) {
            CPrototype function;
            declaration(function);
            out.push_back(std::move(function));
        }
    }

private:
    // Characters.
    int get() {
        // A character put back was already counted and joined the first time, so it is returned as
        // it is; a returned newline does not raise line_ twice.
        if (pushed_ >= 0) {
            const int c = pushed_;
            pushed_ = -1;
            return c;
        }
        for (;;) {
            if (pos_ >= text_.size()) return 0;
            const int c = static_cast<unsigned char>(text_[pos_++]);
            // A null, 0xFF or 0x1A byte ends the input. Moving pos_ to the end makes every later
            // call answer 0 too.
            if (c == 0 || c == 0xFF || c == 0x1A) {
                pos_ = text_.size();
                return 0;
            }
            // Dropping carriage returns makes CRLF files read like LF files.
            if (c == '\r') continue;
            if (c == '\n') {
                ++line_;
                return c;
            }
            // A backslash before a line end, with or without carriage returns between, joins the
            // two lines. The line is still counted, but callers see no newline, so a #define can
            // run over several lines.
            if (c == '\\' && pos_ < text_.size()) {
                std::size_t next = pos_;
                while (next < text_.size() && text_[next] == '\r') ++next;
                if (next < text_.size() && text_[next] == '\n') {
                    pos_ = next + 1;
                    ++line_;
                    continue;
                }
            }
            return c;
        }
    }
    // There is room for one character only. The end mark 0 is not stored, since get() answers it
    // again by itself.
    void unget(int c) {
        if (c) pushed_ = c;
    }

    [[noreturn]] void fail(const char* message) {
        const std::string where = std::string(message) + " on line " + std::to_string(line_) + " in file ";
        errNumberWithStrStr(601, where.c_str(), path_);
    }
    // Adds the explanation as extra info lines first, because fail() does not return; the numbered
    // error itself then carries only the place.
    [[noreturn]] void failWith(const char* line1, const char* line2 = nullptr) {
        errAddInfo(line1);
        if (line2) errAddInfo(line2);
        fail("");
    }
    // Called after each appended character, so an endless word stops the parse instead of growing
    // in memory.
    void tooLong(const std::string& word) {
        if (word.size() >= static_cast<std::size_t>(cHeaderMaxWord))
            errNumberWithStr(620, std::to_string(cHeaderMaxWord).c_str());
    }

    bool active() const { return sections_[depth_] != 0; }

    // Skips a block comment whose opening was read; false at the end of input.
    void blockComment() {
        int prev = 0;
        for (int c = get(); c; prev = c, c = get())
            if (prev == '*' && c == '/') return;
    }
    // After a '/': a comment is skipped and its second character answered (a line
    // comment takes its newline along), else the character is put back and 0 answered.
    int comment() {
        const int c = get();
        if (c == '/') restOfLine(false);
        else if (c == '*') blockComment();
        else {
            unget(c);
            return 0;
        }
        return c;
    }
    // To the end of the line and past its newline; comments count as skipped text.
    void restOfLine(bool honourComments) {
        // With honourComments set, a block comment that runs over several lines is swallowed
        // whole, and the search for the newline goes on behind it.
        for (int c = get(); c && c != '\n'; c = get())
            if (honourComments && c == '/') {
                // After "//" the rest is text up to the newline. Any other character goes back, so
                // a newline right after a '/' still ends the line.
                const int d = get();
                if (d == '*') blockComment();
                else if (d == '/') honourComments = false;
                else unget(d);
            }
    }

    std::string letters() {
        std::string word;
        int c = get();
        while (isAsciiLetter(c)) {
            word.push_back(static_cast<char>(c));
            tooLong(word);
            c = get();
        }
        unget(c);
        return word;
    }

    // Conditionals are tracked in inactive sections as well, otherwise a nested #endif would close
    // the wrong section. In all cases the line is consumed with its newline, which lets advance()
    // treat what follows as a line start.
    void directive() {
        int c = get();
        while (c == ' ' || c == '\t') c = get();
        unget(c);
        const std::string word = letters();
        if (word == "define" && collect_ && active()) {
            define();
        } else {
            restOfLine(true);
        }
        if (word == "if" || word == "ifdef" || word == "ifndef") {
            // Entry 0 of sections_ is the text outside all conditionals, so 31 nested sections fit
            // into the 32 entries.
            if (depth_ + 1 >= cHeaderMaxSections) failWith("Conditional sections nested too deeply");
            // No condition is evaluated: an #ifndef section is read, which suits include guards,
            // and #if and #ifdef sections are skipped, which hides an 'extern "C"' block under
            // '#ifdef __cplusplus'.
            sections_[++depth_] = word == "ifndef" ? 1 : 0;
        } else if (word == "endif") {
            if (depth_ == 0) failWith("Found '#endif' without matching '#if'");
            --depth_;
        }
    }

    void define() {
        int c = get();
        while (c == ' ' || c == '\t') c = get();
        std::string name;
        while (c && c != ' ' && c != '\t' && c != '\n' && c != '(') {
            name.push_back(static_cast<char>(c));
            tooLong(name);
            c = get();
        }
        // A parenthesis directly after the name makes a macro with parameters, which is skipped.
        // In '#define A (5)' the blank ends the name first, so that is a constant.
        if (c == '(') {
            restOfLine(true);
            return;
        }
        // A name without a value, such as an include guard, is not stored. The newline is already
        // consumed, so nothing is left to skip.
        if (c == '\n' || c == 0) return;
        while (c == ' ' || c == '\t') c = get();
        std::string raw;
        while (c && c != '\n') {
            raw.push_back(static_cast<char>(c));
            tooLong(raw);
            c = get();
        }
        std::string value = cleanValue(raw);
        if (value.empty() || name.empty()) return;
        // A value that names an earlier constant is resolved now: after '#define A 5', '#define B
        // A' stores 5 for B. That is why word() needs only one lookup. The string is copied into
        // the argument of add() before the table can grow and move it.
        if (const std::string* known = defines_.find(value)) {
            defines_.add(name, *known);
            return;
        }
        // The suffix of a long constant goes: 100L is stored as 100.
        if (value.back() == 'L') value.pop_back();
        defines_.add(name, value);
    }

    // Reduces a raw value to one word by cutting a trailing comment, end blanks, enclosing
    // parentheses and a leading cast, in that order. '(ViInt32) 5 // five' becomes '(ViInt32) 5',
    // then ' 5', then '5'; '(12)' becomes '12'.
    static std::string cleanValue(std::string raw) {
        for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
            // From the first quote on, slashes may belong to a literal, so the search for a
            // comment stops there.
            if (raw[i] == '"' || raw[i] == '\'') break;
            if (raw[i] == '/' && (raw[i + 1] == '/' || raw[i + 1] == '*')) {
                raw.resize(i);
                break;
            }
        }
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
        while (raw.size() >= 2 && raw.front() == '(' && raw.back() == ')') raw = raw.substr(1, raw.size() - 2);
        if (!raw.empty() && raw.front() == '(') {
            const std::size_t close = raw.find(')');
            raw.erase(0, close == std::string::npos ? raw.size() : close + 1);
        }
        const std::size_t first = raw.find_first_not_of(" \t");
        raw.erase(0, first == std::string::npos ? raw.size() : first);
        const std::size_t blank = raw.find_first_of(" \t");
        // Only the first word is kept, since word() replaces one word by one word.
        if (blank != std::string::npos) raw.resize(blank);
        return raw;
    }

    // Tokens.
    void advance() {
        // True while only blanks and block comments have been seen on the line, the one place
        // where '#' opens a directive. At the start of the text no newline precedes, hence the
        // test of pos_.
        bool newline = pos_ == 0;
        for (;;) {
            const int c = get();
            if (c == 0) {
                // Sections still open at the end mean that declarations may have been skipped
                // unnoticed, so this is an error.
                if (depth_ > 0) failWith("End of File, missing '#endif'");
                tok_ = Tok::end;
                return;
            }
            if (c == '\n') {
                newline = true;
                continue;
            }
            if (c == ' ' || c == '\t') continue;
            if (c == '/') {
                const int kind = comment();
                // A line comment took its newline along, so the next character starts a line.
                // After a block comment the flag stays as it was. A lone '/' falls through and
                // becomes Tok::other.
                if (kind == '/') newline = true;
                if (kind) continue;
            }
            if (c == '#' && newline) {
                directive();
                newline = true;
                continue;
            }
            newline = false;
            // Comments and directives were handled above, so in a skipped section only ordinary
            // text is thrown away, and it need not be valid.
            if (!active()) continue;
            if (isAsciiLetter(c) || c == '_') {
                word(c);
                // word() skipped a whole line with its newline, so scanning goes on at the start
                // of a line.
                if (tok_ == Tok::end) {
                    newline = true;
                    continue;
                }
                return;
            }
            if (isAsciiDigit(c)) {
                number_ = c - '0';
                int d = get();
                // Clamping at each digit keeps the value far from overflow however many digits
                // follow.
                for (; isAsciiDigit(d); d = get()) number_ = std::min<std::int64_t>(number_ * 10 + d - '0', maxDeclaredCount);
                unget(d);
                tok_ = Tok::number;
                return;
            }
            switch (c) {
            case '(': tok_ = Tok::lparen; return;
            case ')': tok_ = Tok::rparen; return;
            case '*': tok_ = Tok::star; return;
            case ',': tok_ = Tok::comma; return;
            case ';': tok_ = Tok::semi; return;
            case '[': tok_ = Tok::lbracket; return;
            case ']': tok_ = Tok::rbracket; return;
            default: tok_ = Tok::other; return;
            }
        }
    }

    // A word starting with c; Tok::end for a skipped storage-class line.
    void word(int c) {
        std::string text;
        while (std::isalnum(c) || c == '_') {
            text.push_back(static_cast<char>(c));
            tooLong(text);
            c = get();
        }
        unget(c);
        if (text == "static" || text == "extern" || text == "typedef") {
            restOfLine(true);
            tok_ = Tok::end;
            return;
        }
        // Substitution comes before the keyword search, so a header can rename keywords: after
        // '#define API __stdcall', API reads as the calling convention. The result is not
        // substituted again.
        if (const std::string* value = defines_.find(text)) text = *value;
        for (const Keyword& k : keywords)
            if (text == k.word) {
                tok_ = k.token;
                return;
            }
        tok_ = Tok::ident;
        value_ = text;
    }

    void expect(Tok t) {
        if (tok_ != t) fail("Syntax error");
        advance();
    }

    // Grammar.
    void declaration(CPrototype& function) {
        // check() runs first, so the general faults of a type get their own messages before the
        // stricter rules for return types apply.
        TypeSpec ret = type();
        check(ret);
        if (ret.levels > 0 && !(ret.base == cTypeQeldata || ret.base == cTypeQDC ||
                                (ret.base == cTypeText && ret.levels == 1)))
            failWith("unsupported function return type");
        if (ret.qualifier) failWith("invalid return type qualifier");
        // Modifiers may come in any order between type and name, and the last convention named
        // wins. _cdecl and _export are accepted without effect, which leaves the default C
        // convention.
        for (;; advance()) {
            if (tok_ == Tok::hidden) function.hidden = true;
            else if (tok_ == Tok::pascal) function.convention = CallConvention::pascal;
            else if (tok_ == Tok::stdcall) function.convention = CallConvention::stdcall;
            else if (tok_ != Tok::cdecl_ && tok_ != Tok::export_) break;
        }
        if (tok_ != Tok::ident) fail("Syntax error");
        function.name = value_;
        advance();
        expect(Tok::lparen);
        if (tok_ != Tok::rparen) {
            parameter(function);
            while (tok_ == Tok::comma) {
                advance();
                parameter(function);
            }
        }
        expect(Tok::rparen);
        // The semicolon is optional.
        if (tok_ == Tok::semi) advance();
        // The base is enough to describe the result: the checks above leave exactly one pointer
        // level for text, qeldata and QDC, and none for the others.
        function.returnType = ret.base;
        function.returnWidth = ret.width;
    }

    void parameter(CPrototype& function) {
        TypeSpec t = type();
        CParam param;
        if (tok_ == Tok::ident) {
            param.name = value_;
            advance();
        }
        if (tok_ == Tok::lbracket) {
            // Sizes multiply, so [2][3] declares 6 elements. Once one suffix gives no size the
            // count stays 0, as in [][3]. Both factors are at most maxDeclaredCount, so the 64-bit
            // product cannot overflow before it is clamped.
            std::int64_t count = 1;
            while (tok_ == Tok::lbracket) {
                advance();
                if (tok_ == Tok::number) {
                    count = count ? std::min<std::int64_t>(count * number_, maxDeclaredCount) : 0;
                    advance();
                } else {
                    count = 0;
                }
                expect(Tok::rbracket);
            }
            param.declaredCount = static_cast<std::int32_t>(count);
            // All suffixes together add one level, because an array parameter arrives as one
            // pointer: 'char *names[]' has two levels, 'double m[2][3]' one.
            ++t.levels;
        }
        check(t);
        // A plain void adds no parameter, so 'f(void)' and 'f()' give the same empty list.
        if (t.base == cTypeVoid) return;
        param.type = t.base;
        param.passBy = t.passBy();
        param.width = t.width;
        function.params.push_back(std::move(param));
    }

    // Repeating a direction is harmless, but opposite ones fail. The qualifier already set was
    // written first, which decides the order in the message.
    void qualify(std::int16_t qualifier) {
        if (t_.qualifier && t_.qualifier != qualifier)
            failWith(t_.qualifier == passOutputOnly ? "'_output _input' is not allowed" : "'_input _output' is not allowed");
        t_.qualifier = qualifier;
    }

    // Reads qualifiers, base and stars into t_, which qualify() and visaType() share, and answers
    // a copy. Const counts as input only. The caller adds array suffixes and then calls check(),
    // since only the full level count can be judged.
    TypeSpec type() {
        t_ = TypeSpec{};
        while (tok_ == Tok::input || tok_ == Tok::constant || tok_ == Tok::output) {
            qualify(tok_ == Tok::output ? passOutputOnly : passInputOnly);
            advance();
        }
        switch (tok_) {
        case Tok::tChar: t_.base = cTypeText; break;
        case Tok::tShort: t_.base = cTypeInt16; break;
        case Tok::tInt: t_.base = cTypeInt32; break;
        case Tok::tLong:
            t_.base = cTypeInt32;
            // A long shares its evaluation type with int but keeps the platform's size, which may
            // be 8 bytes where int has 4.
            t_.width = sizeof(long);
            break;
        case Tok::tDouble: t_.base = cTypeReal; break;
        case Tok::tVoid: t_.base = cTypeVoid; break;
        case Tok::tQeldata: t_.base = cTypeQeldata; break;
        // The handle itself counts as one level, so 'QDC *' reaches two and check() refuses it.
        case Tok::tQDC: t_.base = cTypeQDC; t_.levels = 1; break;
        case Tok::ident: visaType(); break;
        default: fail("Syntax error");
        }
        if (!t_.width) t_.width = widthOf(t_.base);
        advance();
        for (; tok_ == Tok::star || tok_ == Tok::far; advance()) {
            if (tok_ != Tok::star) continue;
            ++t_.levels;
            // More levels than the mask holds would spill out of the low bits of passBy.
            if (t_.levels > passLevelMask) failWith("Too many levels of indirection");
            // A star after a VISA type marks an output: 'ViInt32 *' equals ViPInt32. On a type
            // that is already input only, such as ViRsrc, this fails in qualify().
            if (t_.visa) qualify(passOutputOnly);
        }
        return t_;
    }

    void visaType() {
        for (const VisaType& v : visaTypes)
            if (value_ == v.name) {
                t_.base = v.type;
                t_.levels = v.levels;
                // time_t is in the table but not a VISA name, so a star after it sets no
                // direction.
                t_.visa = value_.compare(0, 2, "Vi") == 0;
                t_.width = v.width;
                if (v.qualifier) qualify(v.qualifier);
                return;
            }
        const std::string line = "'" + value_ + "' is an unknown data type";
        failWith(line.c_str());
    }

    // Judges the complete type, after array suffixes were counted; 'char name[]' passes where
    // 'char name' does not.
    void check(const TypeSpec& t) {
        if (t.base == cTypeText && t.levels == 0)
            failWith("'char' is an unsupported type.", "  use 'char *' or 'char **' instead");
        if (t.base == cTypeQeldata && t.levels != 1)
            failWith("'qeldata' is an invalid type.", "  use 'qeldata *' instead");
        if (t.base == cTypeQDC && t.levels != 1) failWith("'QDC *' is an invalid type.", "  use 'QDC' instead");
        if (t.base == cTypeVoid && t.levels > 0) failWith("'void *' is an unsupported type.");
        const char* word = typeWord(t.base);
        // An output needs a pointer to write through.
        if (t.qualifier == passOutputOnly && t.levels == 0) {
            const std::string a = std::string("'_output ") + word + "' is an invalid parameter type.";
            const std::string b = std::string("  use '_output ") + word + " *' instead";
            failWith(a.c_str(), b.c_str());
        }
        // 'char **' is the one type allowed two levels.
        if (t.levels > 1 && !(t.base == cTypeText && t.levels == 2)) {
            const std::string a = std::string("'") + word + " **' is an invalid parameter type.";
            const std::string b = std::string("  use '") + word + " *' instead";
            failWith(a.c_str(), b.c_str());
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int pushed_ = -1;
    int line_ = 1;
    const char* path_;
    bool collect_;
    CDefines& defines_;
    // One entry per open section, nonzero where its text is read; depth_ indexes the innermost.
    unsigned char sections_[cHeaderMaxSections] = {1};
    int depth_ = 0;
    Tok tok_ = Tok::end;
    std::string value_;
    std::int64_t number_ = 0;
    TypeSpec t_;
};

}  // namespace

void parseCHeaderText(std::string_view text, const char* path, std::vector<CPrototype>& out, bool collect,
                      CDefines& defines) {
    Parser(text, path, collect, defines).parse(out);
}

// Reads the whole file and closes it before parsing starts, so an error in the header cannot leave
// it open.
void parseCHeaderFile(const char* path, std::vector<CPrototype>& out, bool collect, CDefines* defines) {
    std::FILE* file = sc_fopen(path, "r");
    std::string text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    sc_fclose(file);
    CDefines own;
    // Later lines of the header may use its own constants, so without a caller's table they are
    // collected anyway, into one that ends with this call.
    if (!defines) collect = true;
    parseCHeaderText(text, path, out, collect, defines ? *defines : own);
}

}  // namespace qel
