/*
 * Turns a message number and its arguments into text, prints it to the error stream under the
 * current source line, and hands the same text on as a record. Errors leave by throwing
 * CompileError with that record, so control does not come back to the caller; warnings are
 * collected and compilation goes on. Line and column come from the attached reader and stay 0
 * without one.
 */
#include "tools/xoidc/diagnostics.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "tools/xoidc/sourcereader.h"

namespace qel::xoidc {

namespace {

struct MessageEntry {
    int number;
    bool warning;
    const char* text;
};

constexpr MessageEntry kMessages[] = {
#define XOIDC_MESSAGE(number, warning, text) {number, warning, text},
#include "tools/xoidc/messages.def"
#undef XOIDC_MESSAGE
};

// The messages that carry the system's text for the failed call.
bool withSystemError(int number) {
    return number == 3 || number == 4 || number == 21 || number == 22;
}

}  // namespace

std::string messageText(int number, const std::vector<std::string>& args) {
    const char* text = nullptr;
    for (const MessageEntry& m : kMessages) {
        // The scan does not stop at a match, so a number listed twice yields its last text.
        if (m.number == number) text = m.text;
    }
    if (text == nullptr) return "Internal error, undefined error message";
    std::string out;
    std::size_t arg = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Both markers take the next argument as it stands; when the arguments run out, the marker
        // vanishes. Other percent signs are copied.
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            if (arg < args.size()) out += args[arg++];
            ++p;
        } else {
            out += *p;
        }
    }
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

Diagnostic Diagnostics::place(int number, bool warning, std::string message) const {
    Diagnostic d;
    d.file = file_;
    d.number = number;
    d.warning = warning;
    d.message = std::move(message);
    if (reader_ != nullptr && reader_->showsLine()) {
        d.line = reader_->lineNumber();
        d.column = reader_->tokenStart() + 1;
    }
    return d;
}

void Diagnostics::writeLineDisplay() const {
    if (reader_ == nullptr || !reader_->showsLine()) return;
    std::string text = reader_->lineText();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text) {
        // Each unprintable byte, a tab included, becomes one space so the carets below stay
        // aligned.
        if (!std::isprint(static_cast<unsigned char>(c))) c = ' ';
    }
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Line %5d: ", reader_->lineNumber());
    const int start = reader_->tokenStart();
    // Both ends count: a token from 4 to 6 gets 3 carets, after the prefix's 12 characters and 4
    // spaces.
    const int carets = std::max(1, reader_->lastRead() - start + 1);
    err_ << prefix << text << '\n'
         << std::string(12 + static_cast<std::size_t>(start), ' ') << std::string(static_cast<std::size_t>(carets), '^')
         << '\n';
}

void Diagnostics::error(int number, const std::vector<std::string>& args) {
    // Saved first, because the library calls below may change errno.
    const int systemError = errno;
    std::string message = messageText(number, args);
    if (withSystemError(number)) message += ".  " + std::string(std::strerror(systemError));
    err_ << '\n';
    writeLineDisplay();
    err_ << message << ".\n";
    throw CompileError(place(number, false, message));
}

void Diagnostics::warning(int number, const std::vector<std::string>& args) {
    if (warningLevel_ == 0) return;
    std::string message = messageText(number, args);
    err_ << '\n';
    writeLineDisplay();
    err_ << "Warning: " << message << ".\n";
    warnings_.push_back(place(number, true, message));
}

}  // namespace qel::xoidc
