#pragma once

// Numbered errors: the process-wide error state, the message templates and the
// plain-function entries through which code outside the class tree raises errors.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace qel {

class Object;
class StrArray;

using ErrorNumber = std::int16_t;

// What a raise throws. The error state below stays the source of truth for the
// reporters; the exception carries a snapshot so that C++ handlers can read it too.
class RaisedError : public std::exception {
public:
    RaisedError(int code, std::string message, std::vector<std::string> info)
        : code_(code), message_(std::move(message)), info_(std::move(info)) {}
    int code() const { return code_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& info() const { return info_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    std::string message_;
    std::vector<std::string> info_;
};

inline constexpr int errorMessageSize = 200;
inline constexpr int errorSourceNameSize = 100;
inline constexpr int errorHelpFileSize = 259;
inline constexpr int cautionBufferSize = 200;
// The catalogue's refusal of an edit or a file command while a program runs.
inline constexpr int notWhileRunning = 900;

class ClassRecord;

// The program-wide error state: what the last raise and the pending cautions left for
// the reporters. Like every object of the runtime it belongs to the runtime thread.
struct ErrorState {
    char errorMessageBuffer[errorMessageSize] = "Unexpected error";
    Object* errorSource = nullptr;
    char errorSourceClassName[errorSourceNameSize] = "nil";
    StrArray* errorInfo = nullptr;
    StrArray* cautionInfo = nullptr;
    signed char debugLevel = 0;
    char errorHelpFile[errorHelpFileSize + 1] = "";
    std::int32_t errorHelpContext = 0;
    bool mathErrorsSuppressed = false;
    // The class that receives reportError, reportCaution:in: and isInteractive; nil
    // drops reports. Starts as the console reporter of Object.
    ClassRecord* errorReporter = nullptr;
    char cautionBuffer[cautionBufferSize] = "";
    bool cautionDisplay = true;
    bool cautionCancel = true;
    bool resetCautionCancel = true;
    bool cautionAsNotify = false;
};

extern ErrorState errorState;

// Adds a line to errorInfo or cautionInfo, creating the array on first use; releasing
// frees it and leaves nil.
void errAppendLine(StrArray*& lines, const char* text);
void errReleaseLines(StrArray*& lines);

// The errorInfo lines as texts, for the exception that a raise throws.
std::vector<std::string> errorInfoLines();

// Template lookup.
const char* errMessageFor(int n);
const char* errLoadText(int n);
int errErrnoToNumber(int e);
bool errHasHelpTopic(int n);
bool errSeriousError(int n);
bool errIsFatalError(int n);

// Language resource texts keyed by error number; empty until a library is loaded.
void errSetLanguageTexts(std::vector<std::pair<int, std::string>> texts);

void errStartupHook();
void* errBreakHook();

// Raises through the class Object; none of them returns.
[[noreturn]] void errNumber(int n);
[[noreturn]] void errNumberWithStr(int n, const char* s);
[[noreturn]] void errNumberWithStrStr(int n, const char* s1, const char* s2);
[[noreturn]] void errNumberWithStrStrStr(int n, const char* s1, const char* s2, const char* s3);
[[noreturn]] void errNumberWithIntIntInt(int n, long i1, long i2, long i3);
[[noreturn]] void errFromSignal(int signal);

// A fault that only a mistake in Qel can cause, never a program, a file or a device: error
// 999 with up to three texts (50 characters each), after the information line
// internalFaultInfo, by which a report of it is told from a report of a user's error.
inline constexpr const char* internalFaultInfo = "This is a fault in Qel itself, not in the program or its files.";
[[noreturn]] void errInternal(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr);

void errAddInfo(const char* text);
void errAddSystemInfo(long code);
void errClear();
void errClearOnlyInfo();
void errSetHelpFile(const char* path);
void errSetHelpContext(std::int32_t context);

void errCaution(const char* text);
void errAddCautionInfo(const char* text);
void errDisableCautionCancel();

// The error entry handed to compiled user functions: no template, the text as it is.
[[noreturn]] void escRaiseUserError(int code, const char* text);

// The maths error hook: kind of the run-time maths error record.
enum class MathErrorKind { Domain = 1, Singularity, Overflow, Underflow, TotalLoss, PartialLoss };
int errMathError(MathErrorKind kind, const char* function);

}  // namespace qel
