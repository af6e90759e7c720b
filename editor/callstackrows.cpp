/*
 * Turns the state of the run into the status and lines of the call stack. callStackRowsNow settles
 * the stopped, running and unavailable states itself and otherwise picks a start object.
 * callStackRowsFrom then follows callingDevice outwards from it twice, first to count the lines
 * and then to write them, innermost first.
 */
#include "editor/callstackrows.h"

#include <cstdio>
#include <cstring>

#include "editor/runtoollinks.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "toolkit/errorview.h"

namespace qel {

namespace {

// The main program is told by its type alone and is tested before the user object case, so that it
// reads "main()".
bool isMain(const NPortDevice* d) { return dynamic_cast<const RootContext*>(d) != nullptr; }
bool isFrame(const NPortDevice* d) { return isMain(d) || d->isUserFunction() || d->isUserObject(); }
bool isPinBuffer(const NPortDevice* d, const char* which) {
    return std::strcmp(d->class_()->className(), which) == 0;
}
bool isPinBuffer(const NPortDevice* d) { return isPinBuffer(d, "InBuffer") || isPinBuffer(d, "OutBuffer"); }
// An object of no kind the table knows.
bool isUnknown(NPortDevice* d) { return d->devTypeIndex() < 0; }
std::string nameOf(const NPortDevice* d) { return d->name() ? d->name() : ""; }

// The innermost user function or user object from d outwards.
NPortDevice* callingFrame(NPortDevice* d) {
    // The main program is passed over, so an object directly in it has no calling frame and the
    // answer is nil.
    for (; d; d = d->callingDevice())
        if (d->isUserFunction() || (d->isUserObject() && !isMain(d))) return d;
    return nullptr;
}

std::string callText(const NPortDevice* d) {
    const auto* context = dynamic_cast<const Context*>(d);
    return context ? context->decoratedStringForFunc() : nameOf(d) + "()";
}

}  // namespace

// Only the last closing parenthesis and the nearest opening one before it change: "a(b)(c)"
// becomes "a(b)[c]". Text without a closing one comes back unchanged.
std::string translateParensToBrackets(std::string text) {
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return text;
    text[close] = ']';
    const std::size_t open = text.rfind('(', close);
    if (open != std::string::npos) text[open] = '[';
    return text;
}

CallStackRows callStackRowsFrom(NPortDevice* start, bool error) {
    CallStackRows rows;
    const std::string prefix = error ? "  Error Object:  " : "  Next Object:  ";
    // Each line takes its number after a decrement, so main gets 0. A start that is no frame is
    // counted below but writes no line, and beginning at -1 makes up for it.
    int count = start->isUserFunction() || start->isUserObject() ? 0 : -1;
    for (NPortDevice* d = start; d; d = d->callingDevice())
        if (isFrame(d) || d == start || (isUnknown(d) && !isPinBuffer(d))) ++count;
    NPortDevice* inner = nullptr;
    for (NPortDevice* d = start; d; d = d->callingDevice()) {
        std::string line;
        if (isMain(d)) {
            line = "main()";
        } else if (d->isUserFunction()) {
            line = callText(d);
        } else if (d->isUserObject()) {
            line = translateParensToBrackets(callText(d));
        } else if (d == start) {
            rows.statusSet = true;
            if (isPinBuffer(d)) {
                NPortDevice* function = callingFrame(d);
                const char* setting = isPinBuffer(d, "InBuffer") ? " (setting input " : " (setting output ";
                rows.status = prefix + (function ? nameOf(function) : "") + setting + nameOf(d) + ")";
                // A pin buffer is replaced by the function it belongs to, and the test at the end
                // of the loop keeps the buffer from overwriting that.
                inner = function;
            } else if (nameOf(d) == (d->defaultName() ? d->defaultName() : "")) {
                rows.status = prefix + nameOf(d) + "  ";
            } else {
                rows.status = prefix + nameOf(d) + " (" + d->defaultName() + ")  ";
            }
        } else if (isUnknown(d) && !isPinBuffer(d)) {
            line = prefix + nameOf(d) + " (" + d->class_()->className() + ")  ";
        }
        if (!line.empty()) {
            --count;
            char number[16];
            std::snprintf(number, sizeof number, "%2d:  ", count);
            rows.lines.push_back(number + line);
            rows.frameObjects.push_back(inner);
        }
        if (!isPinBuffer(d)) inner = d;
    }
    return rows;
}

CallStackRows callStackRowsNow() {
    CallStackRows rows;
    rows.statusSet = true;
    if (isStopped()) {
        rows.status = " Program is stopped.";
        return rows;
    }
    if (isRunning()) {
        rows.status = " Program is running.";
        return rows;
    }
    // The engine lets go of the failed object once the run has stopped; the run's error
    // dialog still knows it.
    Object* failed = errorState.errorSource ? errorState.errorSource : ErrorView::goToSource();
    NPortDevice* errorObject = errorOccurred() ? dynamic_cast<NPortDevice*>(failed) : nullptr;
    // An error's object wins over the pending one, which is asked for only when an engine exists.
    NPortDevice* start = errorObject ? errorObject : hasExecuteEngine() ? executeEngine()->pendingDevice() : nullptr;
    const auto available = runToolLinks().callStackInfoAvailable;
    if (!start || (available && !available())) {
        rows.status = " Stack Information Unavailable.";
        return rows;
    }
    return callStackRowsFrom(start, errorObject != nullptr);
}

}  // namespace qel
