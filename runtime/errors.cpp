/*
 * Keeps the process-wide error state, finds the message template for an error number and lets code
 * that has no object of its own raise errors. The raise, caution and clearing wrappers forward to
 * the class record of Object; escRaiseUserError instead fills the message buffer itself and calls
 * escRaise. Template lookup translates a negated errno, finds the built-in row and then lets a
 * language text replace its template. Messages may sit in static buffers, so a caller that keeps
 * one must copy it.
 */
#include "runtime/errors.h"

#include <cerrno>
#include <map>

#include "runtime/classrecord.h"
#include "runtime/errortexttable.h"
#include "runtime/escapeframe.h"
#include "runtime/printfformat.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {

// The fields not named here take the defaults from the header. The reporter comes from a call made
// during static initialization, before main.
ErrorState errorState{.errorReporter = Object::classRecord()};

namespace {

std::map<int, std::string>& languageTexts() {
    static std::map<int, std::string> texts;
    return texts;
}

}  // namespace

void errAppendLine(StrArray*& lines, const char* text) {
    if (!lines) lines = StrArray::new_();
    lines->addStr(text);
}

void errReleaseLines(StrArray*& lines) {
    if (lines) lines->free();
    lines = nullptr;
}

// The texts are copied, so the exception stays readable after the array is freed. Without an array
// the result is empty.
std::vector<std::string> errorInfoLines() {
    std::vector<std::string> lines;
    if (errorState.errorInfo)
        for (int i = 0; i < errorState.errorInfo->size(); ++i) lines.emplace_back(errorState.errorInfo->strAt(i));
    return lines;
}

// Replaces the whole set instead of adding to it; where a number occurs twice, the later text
// wins.
void errSetLanguageTexts(std::vector<std::pair<int, std::string>> texts) {
    languageTexts().clear();
    for (auto& [n, text] : texts) languageTexts()[n] = std::move(text);
}

// The result points to one static buffer that the next successful lookup overwrites. Nil means
// that no text is loaded for the number.
const char* errLoadText(int n) {
    static char buffer[256];
    auto it = languageTexts().find(n);
    if (it == languageTexts().end()) return nullptr;
    sc_strncpytobuf(buffer, it->second.c_str(), sizeof buffer);
    return buffer;
}

// An errno without an entry comes back negated, which keeps it apart from the positive numbers of
// the table: ENOENT gives 700, an unlisted 200 gives -200.
int errErrnoToNumber(int e) {
    static const std::map<int, int> table = {
        {EPERM, 702},  {ENOENT, 700}, {EIO, 811},     {ENXIO, 800},   {E2BIG, 620},   {ENOEXEC, 716},
        {EBADF, 727},  {EAGAIN, 912}, {ENOMEM, 910},  {EACCES, 702},  {EFAULT, 971},  {EBUSY, 721},
        {EEXIST, 712}, {EXDEV, 722},  {ENODEV, 800},  {ENOTDIR, 713}, {EISDIR, 714},  {EINVAL, 630},
        {ENFILE, 723}, {EMFILE, 723}, {ENOTTY, 802},  {EFBIG, 724},   {ENOSPC, 725},  {ESPIPE, 726},
        {EROFS, 702},  {EMLINK, 728}, {EDOM, 500},    {ERANGE, 500},  {ENAMETOOLONG, 620},
        {ENOTEMPTY, 715},
        // Beyond the run-time library's table: the errors Linux adds for the same faults.
        {ELOOP, 728},  {EINTR, 913},  {EDQUOT, 725},  {ETXTBSY, 720}, {EOVERFLOW, 724}, {EPIPE, 920}};
    auto it = table.find(e);
    return it == table.end() ? -e : it->second;
}

const char* errMessageFor(int n) {
    static char fallback[errorMessageSize];
    // Numbers from -255 to -1 are negated errnos: on Linux -2 is ENOENT and becomes 700. One
    // without an entry stays negative.
    if (n >= -255 && n <= -1) n = errErrnoToNumber(-n);
    const ErrorText* row = errorRowFor(n);
    if (!row) {
        const char* unknown = unknownErrorRow().text;
        sc_strncpytobuf(fallback, printfText(unknown, {std::to_string(n).c_str()}).value_or(unknown).c_str(),
                        sizeof fallback);
        return fallback;
    }
    // Only a number with a built-in row gets this far, so a language text can replace a template
    // but cannot add a number.
    const char* translated = errLoadText(n);
    // A translation comes from outside and must not steer the formatter.
    const bool usable = translated && printfAccepts(translated, {PrintfKind::text, PrintfKind::text, PrintfKind::text},
                                                     PrintfUse::leading);
    return usable ? translated : row->text;
}

bool errHasHelpTopic(int n) {
    switch (n) {
    case 300: case 811: case 601: case 906: case 810: case 910: case 851: case 935:
    case 937: case 938: case 939: case 940: case 941: case 553: case 557:
        return true;
    default:
        return false;
    }
}

bool errSeriousError(int n) {
    const ErrorText* row = errorRowFor(n);
    return row && row->kind == ErrorKind::internal;
}

bool errIsFatalError(int n) { return errIsSignalError(n) || n == 950 || n == 951; }

void errStartupHook() {}
void* errBreakHook() { return nullptr; }

void errNumber(int n) { Object::classRecord()->errorNumber(n); }
void errNumberWithStr(int n, const char* s) { Object::classRecord()->errorNumberWithStr(n, s); }
void errNumberWithStrStr(int n, const char* s1, const char* s2) {
    Object::classRecord()->errorNumberWithStrWithStr(n, s1, s2);
}
void errNumberWithStrStrStr(int n, const char* s1, const char* s2, const char* s3) {
    Object::classRecord()->errorNumberWithStrWithStrWithStr(n, s1, s2, s3);
}
void errNumberWithIntIntInt(int n, long i1, long i2, long i3) {
    Object::classRecord()->errorNumberWithIntWithIntWithInt(n, i1, i2, i3);
}
void errInternal(const char* s1, const char* s2, const char* s3) {
    Object::classRecord()->raiseInternal(s1, s2, s3);
}
void errFromSignal(int signal) { Object::classRecord()->errorNumberWithInt(errSignalToNumber(signal), signal); }

void errAddInfo(const char* text) { Object::classRecord()->addErrorInfo(text); }
void errAddSystemInfo(long code) { Object::classRecord()->addSystemErrorInfo(code); }
void errClear() { Object::classRecord()->clearError(); }
void errClearOnlyInfo() { Object::classRecord()->clearOnlyErrorInfo(); }
void errSetHelpFile(const char* path) {
    sc_strncpytobuf(errorState.errorHelpFile, path, sizeof errorState.errorHelpFile);
}
void errSetHelpContext(std::int32_t context) { errorState.errorHelpContext = context; }

void errCaution(const char* text) { Object::classRecord()->caution(text); }
void errAddCautionInfo(const char* text) { Object::classRecord()->addCautionInfo(text); }
void errDisableCautionCancel() { Object::classRecord()->disableCautionCancel(); }

// The text must be in the buffer before escRaise, which copies it into the exception. Null and
// empty texts get the default; the source and the information lines stay as earlier calls left
// them.
void escRaiseUserError(int code, const char* text) {
    if (!text || !*text) text = "User Generated Error";
    sc_strncpytobuf(errorState.errorMessageBuffer, text, errorMessageSize);
    escRaise(code);
}

// Returns 1 while maths errors are suppressed and after a partial loss, which is only a caution;
// the other kinds raise. The raising calls do not return, so no case runs on into the next.
int errMathError(MathErrorKind kind, const char* function) {
    if (errorState.mathErrorsSuppressed) return 1;
    Object* object = Object::classRecord();
    switch (kind) {
    case MathErrorKind::Domain:
    case MathErrorKind::Singularity: object->errorNumberWithStr(500, function);
    case MathErrorKind::Overflow: object->errorNumberWithStr(514, function);
    case MathErrorKind::Underflow: object->errorNumberWithStr(515, function);
    case MathErrorKind::TotalLoss:
        object->addErrorInfo("Total loss of precision in calculation");
        object->errorNumberWithStr(403, function);
    case MathErrorKind::PartialLoss:
        object->cautionWithStr("Partial loss of precision in %s", function);
        return 1;
    }
    object->errorNumberWithStr(510, function);
}

}  // namespace qel
