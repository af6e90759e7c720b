// Object's cautions, their information lines and flags, and the console reporter.

#include <cstdio>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/printfformat.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {

namespace {

// Returns a copy of at most width bytes, with nil read as empty, so the caller's text is never
// altered.
std::string cut(const char* text, std::size_t width) {
    std::string s = text ? text : "";
    if (s.size() > width) s.resize(width);
    return s;
}

// Formats into the caution buffer and hands it to the reporter. The template is the
// caller's: one that does not take these arguments (or that the cut has split) is shown
// as it is, the way caution: shows its text.
void reportCaution(const Object* source, const char* fmt, std::size_t width, std::initializer_list<PrintfArg> args) {
    const std::string format = cut(fmt, width);
    const std::optional<std::string> text = printfText(format.c_str(), args, PrintfUse::leading);
    // The buffer is filled even when no reporter is set; the text then stays there unshown.
    sc_strncpytobuf(errorState.cautionBuffer, text ? text->c_str() : format.c_str(), cautionBufferSize);
    if (ClassRecord* reporter = errorState.errorReporter)
        reporter->reportCautionIn(errorState.cautionBuffer, const_cast<Object*>(source));
}

// Takes the pointer by reference so that the shared state itself is set to nil. Otherwise the next
// report would walk a freed list.
void printAndRelease(StrArray*& lines, const char* indent) {
    if (!lines) return;
    for (int i = 0; i < lines->size(); ++i) std::fprintf(stderr, "%s%s\n", indent, lines->strAt(i));
    lines->free();
    lines = nullptr;
}

}  // namespace

void Object::caution(const char* text) const {
    // The text is not treated as a template, so a percent sign in it appears as written.
    sc_strncpytobuf(errorState.cautionBuffer, text, cautionBufferSize);
    if (ClassRecord* reporter = errorState.errorReporter)
        reporter->reportCautionIn(errorState.cautionBuffer, const_cast<Object*>(this));
}

void Object::cautionWithInt(const char* fmt, int i) const { reportCaution(this, fmt, 150, {i}); }
void Object::cautionWithReal(const char* fmt, double r) const { reportCaution(this, fmt, 150, {r}); }
void Object::cautionWithStr(const char* fmt, const char* s) const {
    // The temporary string made by cut() lives until the end of the full expression, so its
    // pointer stays valid throughout reportCaution().
    reportCaution(this, fmt, 100, {cut(s, 99).c_str()});
}
void Object::cautionWithIntWithInt(const char* fmt, int i1, int i2) const { reportCaution(this, fmt, 150, {i1, i2}); }
void Object::cautionWithIntWithReal(const char* fmt, int i, double r) const { reportCaution(this, fmt, 150, {i, r}); }
void Object::cautionWithIntWithStr(const char* fmt, int i, const char* s) const {
    reportCaution(this, fmt, 100, {i, cut(s, 80).c_str()});
}
void Object::cautionWithRealWithInt(const char* fmt, double r, int i) const { reportCaution(this, fmt, 150, {r, i}); }
void Object::cautionWithRealWithReal(const char* fmt, double r1, double r2) const {
    reportCaution(this, fmt, 140, {r1, r2});
}
void Object::cautionWithRealWithStr(const char* fmt, double r, const char* s) const {
    reportCaution(this, fmt, 100, {r, cut(s, 70).c_str()});
}
void Object::cautionWithStrWithInt(const char* fmt, const char* s, int i) const {
    reportCaution(this, fmt, 100, {cut(s, 80).c_str(), i});
}
void Object::cautionWithStrWithReal(const char* fmt, const char* s, double r) const {
    reportCaution(this, fmt, 100, {cut(s, 70).c_str(), r});
}
void Object::cautionWithStrWithStr(const char* fmt, const char* s1, const char* s2) const {
    // Two texts have to share the room, so the template is cut harder here: 79 + 60 + 60 is 199 at
    // most, the same as 100 + 99 in cautionWithStr().
    reportCaution(this, fmt, 79, {cut(s1, 60).c_str(), cut(s2, 60).c_str()});
}

// The line waits in the shared state until the next caution is reported, so it has to be added
// before that caution is raised.
void Object::addCautionInfo(const char* text) const { errAppendLine(errorState.cautionInfo, text); }

void Object::appendCautionInfo(const StrArray* lines) const {
    // A nil list adds nothing. size() is read each turn, so lines must not be cautionInfo itself,
    // or the loop would feed on its own additions.
    for (int i = 0; lines && i < lines->size(); ++i) errAppendLine(errorState.cautionInfo, lines->strAt(i));
}

// errorInfo stays in place and is still printed by a later reportError().
void Object::copyErrorInfoToCautionInfo() const { appendCautionInfo(errorState.errorInfo); }

// These flags live in the shared errorState, so setting one through any object affects cautions
// from all of them.
void Object::enableCautionDisplay() const { errorState.cautionDisplay = true; }
void Object::disableCautionDisplay() const { errorState.cautionDisplay = false; }
void Object::enableCautionCancel() const { errorState.cautionCancel = true; }
void Object::disableCautionCancel() const { errorState.cautionCancel = false; }
void Object::enableResetCautionCancel() const { errorState.resetCautionCancel = true; }
void Object::disableResetCautionCancel() const { errorState.resetCautionCancel = false; }
// Holds for one caution with the console reporter, which clears the flag when it has finished.
void Object::reportCautionAsNotify() const { errorState.cautionAsNotify = true; }

// Shows the text as an error without raising it, so control returns to the caller. The buffer is
// filled first because reportError() takes no argument and reads the message from there.
void Object::testError(const char* text) const {
    sc_strncpytobuf(errorState.errorMessageBuffer, text, errorMessageSize);
    escNoteCode(0);
    if (errorState.errorReporter) errorState.errorReporter->reportError();
}

void ClassRecord::reportError() {
    std::fprintf(stderr, "Error:  %s\n", errorState.errorMessageBuffer);
    // Needs level 2 or more; toggleDebugMode() reaches only 1, so the level must be set some other
    // way.
    if (errorState.debugLevel > 1)
        std::fprintf(stderr, "Class %s (Obj=0x%lx)\n", errorState.errorSourceClassName,
                     reinterpret_cast<unsigned long>(errorState.errorSource));
    // The lines are freed once shown, so they do not turn up again under the next error.
    printAndRelease(errorState.errorInfo, "");
}

void ClassRecord::reportCautionIn(const char* text, Object* source) {
    std::fprintf(stderr, "Caution:  %s\n", text);
    // The indent is ten spaces, the width of "Caution:  ", which lines the information up under
    // the text.
    printAndRelease(errorState.cautionInfo, "          ");
    if (errorState.debugLevel > 1)
        std::fprintf(stderr, "          source:  %s (0x%lx)\n", objectClassName(source),
                     reinterpret_cast<unsigned long>(source));
    // With this flag set, disableCautionCancel() lasts for a single caution and cancelling is
    // allowed again afterwards.
    if (errorState.resetCautionCancel) errorState.cautionCancel = true;
    errorState.cautionAsNotify = false;
    clearError();
}

}  // namespace qel
