#include "runtime/prettyprinter.h"

#include <string>
#include <utility>

#include "runtime/blocktoken.h"
#include "runtime/blocktokenizer.h"

namespace qel {

namespace {

constexpr std::size_t kLineLimit = 80;

}  // namespace

std::string PrettyPrinter::run(std::string_view text) {
    // The first pass checks the text and measures the result, so that the second holds
    // the result at its own size and no more: a large input is held beside it.
    measuring_ = true;
    size_ = 0;
    layOut(text);
    measuring_ = false;
    out_.clear();
    out_.reserve(size_);
    layOut(text);
    return std::move(out_);
}

bool PrettyPrinter::isIndented(std::string_view text) {
    try {
        BlockTokenizer tokens(text);
        for (auto kind = tokens.next(); kind != BlockTokenizer::Kind::End; kind = tokens.next())
            if (kind == BlockTokenizer::Kind::Open && tokens.indented()) return true;
    } catch (const BlockTextError&) {
    }
    return false;
}

void PrettyPrinter::layOut(std::string_view text) {
    column_ = 0;
    openLines_.clear();
    spacePending_ = false;
    seenOpen_ = false;
    wordOpen_ = false;

    BlockTokenizer tokens(text);
    counted_ = Counted::No;
    for (auto kind = tokens.next(); kind != BlockTokenizer::Kind::End; kind = tokens.next()) {
        const Counted before = counted_;
        counted_ = Counted::No;
        switch (kind) {
        case BlockTokenizer::Kind::Open:
            if (openLines_.size() == maxBlockDepth)
                throw BlockTextError("Lists are nested deeper than " + std::to_string(maxBlockDepth), tokens.line());
            openList();
            openLines_.push_back(tokens.line());
            counted_ = Counted::Opened;
            break;
        case BlockTokenizer::Kind::Close:
            if (openLines_.empty()) throw BlockTextError("Closing parenthesis without an opening one", tokens.line());
            openLines_.pop_back();
            closeList();
            break;
        case BlockTokenizer::Kind::Comma:
            // A comma right after a word would end the word instead of standing alone.
            if (!wordOpen_) spacePending_ = false;
            put(tokens.text(), true);
            break;
        case BlockTokenizer::Kind::Word:
            counted_ = before;
            word(tokens);
            break;
        default:
            put(tokens.text(), true);
            break;
        }
        // Counted lines after a word end its line: a comma then stands alone.
        wordOpen_ = kind == BlockTokenizer::Kind::Word && tokens.text().back() != ',' && column_ > 0;
    }
    if (!openLines_.empty()) throw BlockTextError("Opening parenthesis is never closed", openLines_.back());
    emit("\n");
}

void PrettyPrinter::word(BlockTokenizer& tokens) {
    const std::string& text = tokens.text();
    put(text, true);
    const bool number = text.find_first_not_of("0123456789") == std::string::npos;
    if (counted_ == Counted::Opened && text == countedLinesKey) {
        counted_ = Counted::Keyed;
    } else if ((counted_ == Counted::Keyed || counted_ == Counted::Numbered) && number) {
        // The first number is the count; a longer one than any file holds is damaged, and
        // the block's closing ends its lines.
        if (counted_ == Counted::Keyed) lineCount_ = text.size() > 9 ? 999999999L : std::stol(text);
        counted_ = Counted::Numbered;
        std::string_view lines;
        if (!tokens.takeLines(lineCount_, lines)) return;
        emit("\n");
        emit(lines);
        column_ = 0;
        spacePending_ = false;
        counted_ = Counted::No;
    } else {
        counted_ = Counted::No;
    }
}

void PrettyPrinter::emit(std::string_view piece) {
    if (measuring_) size_ += piece.size();
    else out_.append(piece);
}

void PrettyPrinter::emitSpaces(std::size_t count) {
    if (measuring_) size_ += count;
    else out_.append(count, ' ');
}

void PrettyPrinter::openList() {
    if (seenOpen_) {
        emit("\n");
        startLine();
    } else {
        // Whatever precedes the first list is left on its line; the list counts from column 0.
        seenOpen_ = true;
        column_ = 0;
    }
    spacePending_ = false;
    put("(", false);
}

void PrettyPrinter::closeList() {
    spacePending_ = false;
    put(")", false);
}

void PrettyPrinter::put(std::string_view token, bool isText) {
    const std::size_t space = spacePending_ ? 1 : 0;
    if (column_ > 0 && column_ + token.size() + space >= kLineLimit) {
        emit("\n");
        startLine();
        spacePending_ = false;
    }
    if (spacePending_) {
        emit(" ");
        ++column_;
    }
    emit(token);
    column_ += token.size();
    spacePending_ = isText;
}

void PrettyPrinter::startLine() {
    const std::size_t width = indent_ ? 2 * openLines_.size() : 0;
    emitSpaces(width);
    column_ = width;
}

}  // namespace qel
