#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <vector>

namespace qel::xoidc {

class SourceReader;

// One error or warning as the compiler reported it.
struct Diagnostic {
    std::string file;
    int line = 0;    // 0 when no line was read (usage and file errors)
    int column = 0;  // of the token's first character, from 1
    int number = 0;
    bool warning = false;
    std::string message;  // the message as printed, without the line display
};

// Ends the compilation; the report is already written.
class CompileError : public std::exception {
public:
    explicit CompileError(Diagnostic d) : diagnostic_(std::move(d)) {}
    const char* what() const noexcept override { return diagnostic_.message.c_str(); }
    const Diagnostic& diagnostic() const { return diagnostic_; }

private:
    Diagnostic diagnostic_;
};

// Writes errors and warnings with the line display of the reader's current token.
class Diagnostics {
public:
    Diagnostics(std::ostream& err, std::string file) : err_(err), file_(std::move(file)) {}

    void attach(const SourceReader* reader) { reader_ = reader; }
    void setWarningLevel(int level) { warningLevel_ = level; }

    // Writes the report and throws CompileError. Arguments fill the message's %d and %s in
    // order.
    [[noreturn]] void error(int number, const std::vector<std::string>& args = {});
    // Written only while the warning level is not zero.
    void warning(int number, const std::vector<std::string>& args = {});

    const std::vector<Diagnostic>& warnings() const { return warnings_; }

private:
    Diagnostic place(int number, bool warning, std::string message) const;
    void writeLineDisplay() const;

    std::ostream& err_;
    std::string file_;
    const SourceReader* reader_ = nullptr;
    int warningLevel_ = 1;
    std::vector<Diagnostic> warnings_;
};

// The message's text with its first letter in upper case and its arguments filled in.
std::string messageText(int number, const std::vector<std::string>& args);

}  // namespace qel::xoidc
