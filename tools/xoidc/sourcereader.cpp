/*
 * Cuts driver source into tokens. next() calls scan(), which drops blanks, commas and comments,
 * then hands the first character to word(), number() or string(), or matches a symbol itself.
 * Characters come from get(), which loads a line through readLine() when the current one is used
 * up. The position fields also feed the line display of the diagnostics, so they are brought up to
 * date before an error is raised.
 */
#include "tools/xoidc/sourcereader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "runtime/asciichar.h"

namespace qel::xoidc {

// text_ is a view, so the source text must outlive the reader.
SourceReader::SourceReader(std::string_view text, Diagnostics& diagnostics)
    : text_(text), diagnostics_(diagnostics) {
    diagnostics_.attach(this);
}

bool SourceReader::readLine() {
    // A final '\n' in the text does not produce an extra empty line.
    if (next_ >= text_.size()) {
        ended_ = true;
        return false;
    }
    const std::size_t end = text_.find('\n', next_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    lineStart_ = next_;
    line_.assign(text_.substr(next_, stop - next_));
    next_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++lineNumber_;
    pos_ = 0;
    tokenStart_ = 0;
    if (lineNumber_ == 1) numbered_ = !line_.empty() && isAsciiDigit(line_[0]);
    const bool tooLong = line_.size() > static_cast<std::size_t>(kMaxLine);
    // The last line gets a '\n' too, even if the text lacks one. Tokens therefore end within their
    // line, and unget() need not step back into an earlier one.
    line_ += '\n';
    if (tooLong) {
        // Puts lastRead() at index 256, the first character beyond the limit.
        pos_ = kMaxLine + 1;
        diagnostics_.error(1, {std::to_string(kMaxLine)});
    }
    if (numbered_) {
        // In a numbered file even a blank line needs its '!'. For "10!PANEL" reading starts at
        // index 3; a later '!' on the line opens a comment.
        const std::size_t bang = line_.find('!');
        if (bang == std::string::npos) {
            pos_ = static_cast<int>(line_.size()) - 1;
            diagnostics_.error(2);
        }
        pos_ = static_cast<int>(bang) + 1;
    }
    return true;
}

int SourceReader::get() {
    if (ended_) return -1;
    if (lineNumber_ == 0 || pos_ >= static_cast<int>(line_.size())) {
        if (!readLine()) return -1;
    }
    // The cast keeps bytes from 128 up positive, so none is mistaken for the -1 of the end.
    return static_cast<unsigned char>(line_[pos_++]);
}

std::string SourceReader::lineText() const {
    if (shown_ == nullptr) return line_;
    // The reader may have moved on to another line, so the token's line is cut from the whole text
    // again.
    const std::size_t end = text_.find('\n', shown_->lineStart);
    return std::string(text_.substr(shown_->lineStart, end == std::string_view::npos ? end : end - shown_->lineStart));
}

Token SourceReader::next() {
    // An error raised during the scan must show the line being read, not the token pointed at
    // before.
    shown_ = nullptr;
    Token t = scan();
    if (t.kind != Tok::End) {
        t.column = tokenStart_;
        t.last = pos_ - 1;
        t.lineStart = lineStart_;
    }
    return t;
}

Token SourceReader::scan() {
    int c = get();
    for (;;) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
            c = get();
        } else if (c == '!') {
            // Skipping to the line's end makes the next get() load a new line.
            pos_ = static_cast<int>(line_.size());
            c = get();
        } else {
            break;
        }
    }
    Token t;
    if (c < 0) return t;
    tokenStart_ = pos_ - 1;
    t.line = lineNumber_;
    if (isAsciiLetter(c)) return word(c);
    if (isAsciiDigit(c) || c == '.' || c == '-' || c == '+') return number(c);
    if (c == '"' || c == '\'') return string(c);
    switch (c) {
    case '(': t.kind = Tok::LParen; break;
    case ')': t.kind = Tok::RParen; break;
    case ';': t.kind = Tok::Semi; break;
    case '*': t.kind = Tok::Star; break;
    case ':': t.kind = Tok::Colon; break;
    case '[': t.kind = Tok::LBracket; break;
    case ']': t.kind = Tok::RBracket; break;
    case '=': t.kind = Tok::Eq; break;
    case '/': t.kind = Tok::Slash; break;
    case '@': t.kind = Tok::At; break;
    case '<': {
        const int d = get();
        t.kind = d == '=' ? Tok::Le : d == '>' ? Tok::Ne : Tok::Lt;
        // The character after '<' belongs to the next token unless it made "<=" or "<>".
        if (t.kind == Tok::Lt) unget();
        break;
    }
    case '>': {
        const int d = get();
        t.kind = d == '=' ? Tok::Ge : Tok::Gt;
        if (t.kind == Tok::Gt) unget();
        break;
    }
    default: diagnostics_.error(18, {std::to_string(c)});
    }
    return t;
}

Token SourceReader::word(int first) {
    Token t;
    t.line = lineNumber_;
    int c = first;
    // Letters are stored in upper case, so names and keywords match in either case. The 26th
    // character raises message 17.
    while (std::isalnum(c) || c == '_') {
        if (t.text.size() == static_cast<std::size_t>(kMaxWord)) diagnostics_.error(17, {std::to_string(kMaxWord)});
        t.text += static_cast<char>(std::toupper(c));
        c = get();
    }
    unget();
    t.kind = lookUpKeyword(t.text, t.keyword) ? Tok::Keyword : Tok::Ident;
    return t;
}

Token SourceReader::number(int first) {
    Token t;
    t.line = lineNumber_;
    int c = first;
    // Signs are collected wherever they stand: "5-3" is one text, which strtod() leaves half read,
    // hence message 14, while "5 - 3" gives three tokens. A sign on its own is an operator.
    while (isAsciiDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e') {
        t.text += static_cast<char>(c);
        c = get();
    }
    unget();
    if (t.text == "-" || t.text == "+") {
        t.kind = t.text == "-" ? Tok::Minus : Tok::Plus;
        return t;
    }
    // strtod() sets errno on a range error but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    t.number = std::strtod(t.text.c_str(), &end);
    if (errno == ERANGE) diagnostics_.error(13);
    if (end != t.text.c_str() + t.text.size()) diagnostics_.error(14);
    t.kind = Tok::Number;
    return t;
}

Token SourceReader::string(int quote) {
    Token t;
    t.line = lineNumber_;
    t.kind = Tok::String;
    // Either quote may enclose the other. Commas, blanks and '!' are kept, and a string must close
    // on its own line.
    for (int c = get(); c != quote; c = get()) {
        if (c == '\n' || c < 0) diagnostics_.error(15);
        t.text += static_cast<char>(c);
    }
    return t;
}

}  // namespace qel::xoidc
