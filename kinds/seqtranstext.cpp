// The two text forms of a sequence transaction and the reader of the saved one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "expr/symbolicexpr.h"
#include "kinds/seqtrans.h"
#include "runtime/asciichar.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

// Keywords, sorted; the colon belongs to the keyword.
#define QEL_SEQ_KEYWORDS(X)                                                                                         \
    X(callEx, "CALLEX:") X(dsbl, "DSBL") X(dsblIf, "DSBL:") X(enblIf, "ENBL:") X(eq, "EQ") X(execEx, "EXECEX:")      \
    X(failOp, "FAILOP") X(ge, "GE") X(gt, "GT") X(ifEx, "IFEX:") X(le, "LE") X(limitEx, "LIMITEX:") X(logen, "LOGEN") \
    X(lt, "LT") X(ne, "NE") X(passOp, "PASSOP") X(ptolEx, "PTOLEX:") X(rangeEx, "RANGEEX:") X(tErr, "TERR:")         \
    X(testEx, "TESTEX:") X(tEval, "TEVAL:") X(tGoto, "TGOTO:") X(tolEx, "TOLEX:") X(tRpt, "TRPT:") X(tRtn, "TRTN:")

// The keyword tokens come first and in the order of keywordTexts, both being made from the same
// list, so a keyword's index in the table is its Tok. The other tokens must stay after them.
enum class Tok {
#define QEL_TOK(id, text) id,
    QEL_SEQ_KEYWORDS(QEL_TOK)
#undef QEL_TOK
        expr,
    comment,
    errMark,
    nopMark,
    end
};

constexpr std::string_view keywordTexts[] = {
#define QEL_TEXT(id, text) text,
    QEL_SEQ_KEYWORDS(QEL_TEXT)
#undef QEL_TEXT
};
// Found by halving.
static_assert(std::is_sorted(std::begin(keywordTexts), std::end(keywordTexts)));

// The length at which a comment or an expression is refused: 511 characters pass, 512 raise 620.
constexpr std::size_t maxToken = 512;
constexpr std::size_t longestKeyword =
    std::max_element(std::begin(keywordTexts), std::end(keywordTexts),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
        ->size();

// A word of one to eight characters, upper-cased, as one number: its first character
// highest and zeros after its end, so that numbers sort as their words do.
using PackedWord = std::uint64_t;
// A keyword longer than eight characters would not fit the number. "LIMITEX:" and "RANGEEX:" fill
// it exactly.
static_assert(longestKeyword <= sizeof(PackedWord));
// "le" becomes 'L', 'E' and six zero bytes, 0x4C45000000000000, so keywords match in either case.
// The word must not be empty: the last shift would then be by the full 64 bits, which is
// undefined.
constexpr PackedWord packed(std::string_view word) {
    PackedWord w = 0;
    for (const char c : word) w = w << 8 | static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return w << 8 * (sizeof(PackedWord) - word.size());
}
// The keywords compared as numbers: no call to compare texts for each halving.
constexpr auto packedKeywords = [] {
    std::array<PackedWord, std::size(keywordTexts)> keys{};
    for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = packed(keywordTexts[k]);
    return keys;
}();
// The halving in keywordAt() searches the numbers, so their order is checked as well as that of
// the texts. "DSBL" sorts before "DSBL:" because its padding is zero.
static_assert(std::is_sorted(packedKeywords.begin(), packedKeywords.end()));

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The keyword that starts at p, with its length; none for a run of letters that is not one.
bool keywordAt(const char* p, Tok* tok, std::size_t* length) {
    std::size_t n = 0;
    while (isAsciiLetter(p[n])) ++n;
    if (n > maxToken) errNumberWithStr(620, "512");
    if (n == 0) return false;
    const char after = p[n];
    // A colon belongs to the keyword, so "TESTEX:testFunc(a)" needs no space after it and "DSBL:"
    // differs from "DSBL". Without a colon the run must meet the end, a newline or a space:
    // "test1" stops at the digit and is no keyword.
    if (after == ':') ++n;
    else if (after != 0 && after != '\n' && after != ' ') return false;
    // Keeps the length within the eight characters that packed() can take.
    if (n > longestKeyword) return false;
    // The run holds ASCII letters and a colon only.
    const PackedWord word = packed(std::string_view(p, n));
    const auto* found = std::lower_bound(packedKeywords.begin(), packedKeywords.end(), word);
    if (found == packedKeywords.end() || *found != word) return false;
    *tok = static_cast<Tok>(found - packedKeywords.begin());
    *length = n;
    return true;
}

// Cuts the text into tokens on demand. text() holds the words of the latest comment or expression
// and is cleared by the following next(), so a caller copies it before moving on.
class Lexer {
public:
    explicit Lexer(const char* text) : start_(text), at_(text) {}

    Tok next() {
        while (isBlank(*at_)) ++at_;
        text_.clear();
        if (*at_ == 0) return Tok::end;
        // A newline ends the transaction just as the end of the text does, but it is stepped over,
        // while the terminating zero is not.
        if (*at_ == '\n') {
            ++at_;
            return Tok::end;
        }
        Tok tok;
        std::size_t n;
        if (keywordAt(at_, &tok, &n)) {
            at_ += n;
            return tok;
        }
        // The comment's text is taken as it stands, blanks included, without the two slashes. The
        // newline is left in place so that the next token is the end.
        if (std::strncmp(at_, "//", 2) == 0) {
            const char* p = at_ + 2;
            const char* e = std::strchr(p, '\n');
            if (!e) e = p + std::strlen(p);
            if (static_cast<std::size_t>(e - p) >= maxToken) errNumberWithStr(620, "512");
            text_.assign(p, e);
            at_ = e;
            return Tok::comment;
        }
        // The marks are matched in capitals only, and the second character, E or N, tells them
        // apart.
        if (std::strncmp(at_, "/ERR/", 5) == 0 || std::strncmp(at_, "/NOP/", 5) == 0) {
            const bool err = at_[1] == 'E';
            at_ += 5;
            return err ? Tok::errMark : Tok::nopMark;
        }
        return expression();
    }

    const std::string& text() const { return text_; }
    long column() const { return static_cast<long>(at_ - start_); }

private:
    // Gathers pieces, quoted strings or runs without blanks, until a comment or a keyword starts.
    // From "x + 1 LT 5" it takes "x + 1" and leaves LT for the next token. next() calls it with
    // something other than a blank, an end or a comment ahead, so at least one piece is taken.
    Tok expression() {
        const char* begin = at_;
        const char* p = at_;
        for (;;) {
            const char* q = p;
            while (isBlank(*q)) ++q;
            // Looked for where a piece starts, not inside one, so "a//b" remains a single
            // expression.
            if (*q == 0 || *q == '\n' || std::strncmp(q, "//", 2) == 0) break;
            Tok tok;
            std::size_t n;
            // The first word is exempt: next() has just found that no keyword starts there. A
            // keyword inside quotes is not seen either, since quoted() steps over the whole
            // string.
            if (q != begin && isAsciiLetter(*q) && keywordAt(q, &tok, &n)) break;
            p = q;
            if (*p == '"') p = quoted(p);
            else
                while (*p && !isBlank(*p) && *p != '"') ++p;
        }
        if (static_cast<std::size_t>(p - begin) >= maxToken) errNumberWithStr(620, "512");
        at_ = p;
        const char* e = p;
        while (e > begin && isBlank(e[-1])) --e;
        text_.assign(begin, e);
        return Tok::expr;
    }

    // Past the string that starts at p.
    static const char* quoted(const char* p) {
        // A backslash takes the following character with it, and a doubled quote is part of the
        // string, so "a""b" is read as one. A string that meets the end of the text raises 623.
        for (++p;; ++p) {
            if (*p == 0) errNumber(623);
            if (*p == '\\') {
                if (*++p == 0) errNumber(623);
            } else if (*p == '"') {
                if (p[1] != '"') return p + 1;
                ++p;
            }
        }
    }

    const char* start_;
    const char* at_;
    std::string text_;
};

// The grammar's rules, one function each; the first token out of place ends the parse.
class Parser {
public:
    // Reads the first token at once: each rule expects the token it is to judge in tok_ and leaves
    // the one after its own there. The text is not copied, so it must outlive the parser.
    Parser(const char* text, SeqTrans* t) : source_(text), lex_(text), t_(t) { advance(); }

    // False for a text that holds no transaction.
    bool line() {
        if (tok_ == Tok::end) return false;
        // A line with a comment alone counts as no transaction, like a blank one.
        if (tok_ == Tok::comment) {
            advance();
            expect(Tok::end);
            return false;
        }
        // At most one mark is taken; a second one would stand where the name belongs and raise.
        if (tok_ == Tok::errMark || tok_ == Tok::nopMark) {
            (tok_ == Tok::errMark ? t_->bogus : t_->enabled) = tok_ == Tok::errMark;
            advance();
        }
        // The name runs up to the first keyword, so it is cut by the same rules as any expression.
        t_->name(expr().c_str());
        enable();
        if (accept(Tok::logen)) t_->logEnable = 1;
        else t_->logEnable = 0;
        body();
        if (tok_ == Tok::comment) {
            t_->comment(lex_.text().c_str());
            advance();
        }
        expect(Tok::end);
        return true;
    }

private:
    void advance() { tok_ = lex_.next(); }
    bool accept(Tok tok) {
        if (tok_ != tok) return false;
        advance();
        return true;
    }
    // Adds the offending line, without its final newline, as error information before raising 601.
    // The column is where the lexer stands, which is already past the token that did not fit,
    // hence "around".
    [[noreturn]] void syntaxError() const {
        std::string text = source_;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        errAddInfo(text.c_str());
        errNumberWithStr(601, ("Syntax error around col " + std::to_string(lex_.column())).c_str());
    }
    void expect(Tok tok) {
        if (!accept(tok)) syntaxError();
    }
    std::string expr() {
        if (tok_ != Tok::expr) syntaxError();
        // Copied before advance(), which makes the lexer clear its text.
        std::string text = lex_.text();
        advance();
        return text;
    }
    void exprInto(SeqTrans::Expr which) { t_->expr(which, expr().c_str()); }
    // Gives the operator's code, 10 for NE up to 15 for GE, the form in which the spec fields keep
    // it. Any other token is a syntax error.
    std::int16_t relop() {
        static const struct {
            Tok tok;
            std::int16_t op;
        } ops[] = {{Tok::ne, 10}, {Tok::eq, 11}, {Tok::lt, 12}, {Tok::gt, 13}, {Tok::le, 14}, {Tok::ge, 15}};
        for (const auto& o : ops)
            if (accept(o.tok)) return o.op;
        syntaxError();
    }

    void enable() {
        if (accept(Tok::dsbl)) {
            t_->enable = SeqTrans::disabled;
        } else if (tok_ == Tok::enblIf || tok_ == Tok::dsblIf) {
            t_->enable = tok_ == Tok::enblIf ? SeqTrans::enabledIf : SeqTrans::disabledIf;
            advance();
            exprInto(SeqTrans::enableExpr);
        }
    }

    // After TESTEX: come the optional spec, PASSOP and FAILOP, in that order. EXECEX: allows a
    // next action directly after the procedure, so a spec or a FAILOP there is left over and fails
    // the check for the end in line().
    void body() {
        if (accept(Tok::testEx)) {
            t_->mode = SeqTrans::test;
            exprInto(SeqTrans::procName);
            spec();
            if (accept(Tok::passOp)) branch(t_->pass, SeqTrans::passProcName, SeqTrans::passNextExpr);
            if (accept(Tok::failOp)) branch(t_->fail, SeqTrans::failProcName, SeqTrans::failNextExpr);
        } else if (accept(Tok::execEx)) {
            t_->mode = SeqTrans::exec;
            t_->pass.op = 0;
            exprInto(SeqTrans::procName);
            next(t_->pass, SeqTrans::passNextExpr);
        } else {
            syntaxError();
        }
    }

    // "LIMITEX: x LT 5" stores x as nominal, 12 as operator and 5 as maximum; "RANGEEX: 0 LE x LE
    // 1" has the minimum in front. With no spec keyword the fields stay as they were constructed.
    void spec() {
        if (accept(Tok::limitEx)) {
            t_->specType = SeqTrans::limit;
            exprInto(SeqTrans::specNominal);
            t_->specLimitOp = relop();
            exprInto(SeqTrans::specMax);
        } else if (accept(Tok::rangeEx)) {
            t_->specType = SeqTrans::range;
            exprInto(SeqTrans::specMin);
            t_->specMinOp = relop();
            exprInto(SeqTrans::specNominal);
            t_->specMaxOp = relop();
            exprInto(SeqTrans::specMax);
        } else if (tok_ == Tok::tolEx || tok_ == Tok::ptolEx) {
            t_->specType = tok_ == Tok::tolEx ? SeqTrans::tolerance : SeqTrans::pctTolerance;
            advance();
            exprInto(SeqTrans::specMinTol);
            expect(Tok::lt);
            exprInto(SeqTrans::specNominal);
            expect(Tok::gt);
            exprInto(SeqTrans::specMaxTol);
        }
    }

    void branch(SeqTrans::Branch& b, SeqTrans::Expr call, SeqTrans::Expr operand) {
        // The codes set here, 0 for none, 1 for CALLEX: and 2 for IFEX:, are the indexes
        // appendBranch() uses into its table of words.
        b.op = 0;
        if (tok_ == Tok::callEx || tok_ == Tok::ifEx) {
            b.op = tok_ == Tok::callEx ? 1 : 2;
            advance();
            exprInto(call);
        }
        next(b, operand);
    }

    void next(SeqTrans::Branch& b, SeqTrans::Expr operand) {
        static const struct {
            Tok tok;
            std::int16_t next;
        } kinds[] = {{Tok::tRtn, SeqTrans::ret},
                     {Tok::tGoto, SeqTrans::gotoName},
                     {Tok::tRpt, SeqTrans::repeat},
                     {Tok::tErr, SeqTrans::error},
                     {Tok::tEval, SeqTrans::evaluate}};
        // Without an action word the branch continues, and no operand is read.
        b.next = SeqTrans::cont;
        for (const auto& k : kinds) {
            if (!accept(k.tok)) continue;
            b.next = k.next;
            exprInto(operand);
            return;
        }
    }

    const char* source_;
    Lexer lex_;
    SeqTrans* t_;
    Tok tok_ = Tok::end;
};

// The words of a call and a next action, as the saved form writes them.
void appendBranch(std::string& out, const SeqTrans& t, const SeqTrans::Branch& b, SeqTrans::Expr call,
                  SeqTrans::Expr operand, bool writeOp, const char* side) {
    static const char* const calls[] = {"", "CALLEX:", "IFEX:"};
    static const char* const nexts[] = {"", "TRTN:", "TGOTO:", "TRPT:", "TERR:", "TEVAL:"};
    // False for an EXEC transaction, whose form has no call words. The range checks here and below
    // come before the codes index the tables.
    if (writeOp) {
        if (b.op < 0 || b.op > 2) errNamed(NamedError::unknownTransactionOption, side);
        if (b.op != 0) out += std::string(calls[b.op]) + t.exprText(call) + " ";
    }
    if (b.next == 0) return;
    if (b.next < 0 || b.next > 5) errNamed(NamedError::unknownTransactionNext, side);
    out += std::string(nexts[b.next]) + t.exprText(operand) + " ";
}

}  // namespace

// Gives null for a null, blank or comment-only text; a malformed line raises instead. The caller
// owns the result.
std::unique_ptr<SeqTrans> SeqTrans::parse(const char* text) {
    auto t = std::make_unique<SeqTrans>();
    Parser parser(text ? text : "", t.get());
    if (!parser.line()) return nullptr;
    return t;
}

// The first token must be an expression, which rules out keywords such as "LT", comments and
// marks; the symbol check then judges the whole text.
bool SeqTrans::isValidName(const char* text) {
    if (!text) return false;
    Lexer lex(text);
    return lex.next() == Tok::expr && SymbolicExpr::isValidNameIsIO(text, false);
}

// Writes the parts in the order Parser expects them, so a change here needs its match there. Tabs
// between the groups are skipped as blanks when the line is read back.
std::string SeqTrans::saveStr() const {
    std::string out;
    // The grammar has room for one mark, so the error mark wins over the disabled one.
    if (bogus) out += "/ERR/ ";
    else if (!enabled) out += "/NOP/ ";
    out += name_ + " ";
    if (enable == disabled) out += "DSBL ";
    else if (enable == enabledIf || enable == disabledIf)
        out += std::string(enable == enabledIf ? "ENBL:" : "DSBL:") + exprText(enableExpr) + " ";
    if (mode == test && logEnable == 1) out += "LOGEN ";
    out += mode == test ? "TESTEX:" : "EXECEX:";
    out += std::string(exprText(procName)) + " \t";
    // A spec that lacks one of its expressions is left out whole: the reader would raise on a
    // keyword with an operand missing.
    const auto has = [this](std::initializer_list<Expr> fields) {
        for (Expr f : fields)
            if (!exprs_[f]) return false;
        return true;
    };
    const auto words = [&](std::initializer_list<const char*> parts) {
        for (const char* p : parts) out += std::string(p) + " ";
        out += "\t";
    };
    if (mode == test) {
        if (specType == limit && has({specNominal, specMax}))
            words({"LIMITEX:", exprText(specNominal), saveStrForRelOp(specLimitOp), exprText(specMax)});
        else if (specType == range && has({specMin, specNominal, specMax}))
            words({"RANGEEX:", exprText(specMin), saveStrForRelOp(specMinOp), exprText(specNominal),
                   saveStrForRelOp(specMaxOp), exprText(specMax)});
        else if ((specType == tolerance || specType == pctTolerance) && has({specMinTol, specNominal, specMaxTol}))
            words({specType == tolerance ? "TOLEX:" : "PTOLEX:", exprText(specMinTol), "LT", exprText(specNominal),
                   "GT", exprText(specMaxTol)});
    }
    // A branch that makes no call and simply continues is not written. PASSOP introduces a TEST
    // branch only, as EXECEX: is followed directly by its action.
    if (pass.op != 0 || pass.next != 0) {
        if (mode == test) out += "PASSOP ";
        appendBranch(out, *this, pass, passProcName, passNextExpr, mode == test, "PASS");
        out += "\t";
    }
    if (mode == test && (fail.op != 0 || fail.next != 0)) {
        out += "FAILOP ";
        appendBranch(out, *this, fail, failProcName, failNextExpr, true, "FAIL");
    }
    if (!comment_.empty()) out += "//" + comment_;
    return out;
}

// The form for display, which shows the name, the limits and the comment but not the procedure or
// the branches. parse() is not meant for it.
std::string SeqTrans::str() const {
    std::string out;
    if (bogus) out += "/ERR/ ";
    else if (!enabled) out += "/NOP/ ";
    // Three characters in each case, so names line up: blanks for enabled, slashes for disabled,
    // question marks when an expression decides.
    out += enable == enabledAlways ? "   " : enable == disabled ? "// " : "?? ";
    out += name_ + " ";
    const auto t = [this](Expr f) { return std::string(exprText(f)); };
    if (mode == test) {
        switch (specType) {
        case limit:
            out += "(" + t(specNominal) + ") " + strForRelOp(specLimitOp) + " " + t(specMax) + "  ";
            break;
        case range:
            out += t(specMin) + " " + strForRelOp(specMinOp) + " (" + t(specNominal) + ") " + strForRelOp(specMaxOp) +
                   " " + t(specMax) + "  ";
            break;
        // The upper tolerance comes first: nominal .5 with tolerances 1 below and 2 above shows as
        // "(.5) +2 -1".
        case tolerance: out += "(" + t(specNominal) + ") +" + t(specMaxTol) + " -" + t(specMinTol) + "  "; break;
        case pctTolerance: out += "(" + t(specNominal) + ") +" + t(specMaxTol) + "% -" + t(specMinTol) + "%  "; break;
        default: break;
        }
    }
    out += comment_;
    return out;
}

}  // namespace qel
