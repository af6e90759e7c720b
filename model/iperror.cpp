/*
 * Puts a wrapper around an existing error reporter so that an error first gains lines placing it
 * in the running program. Reporter::reportError calls IPError::addProgramLines, which appends to
 * the shared errorState.errorInfo, and then passes control to the wrapped reporter; cautions go
 * straight through.
 */
#include "model/iperror.h"

#include <string>

#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"

namespace qel {

namespace {

constexpr const char* corruptionCaution[] = {
    "CAUTION:  The program currently loaded into Xo Qel may",
    "have been corrupted!  To save any changes to this program,",
    "use a new file name. Then exit and restart Xo Qel. ",
    "",
    "Xo Qel will not let you overwrite any existing file until",
    "you exit and restart Xo Qel.",
    "",
};

// A device may have no name, and a std::string cannot be built from nil, so nil becomes empty
// text.
std::string nameOf(const NPortDevice* device) { return device->name() ? device->name() : ""; }

void addSourceLines(StrArray* lines) {
    // The cast gives nil both for no source and for a source that is not a device; either way no
    // line is added.
    auto* source = dynamic_cast<NPortDevice*>(errorState.errorSource);
    if (!source) return;
    for (NPortDevice* d = source; d; d = d->callingDevice()) d->setErrorHighlight(true);
    if (source->isUserFunction()) {
        lines->addStr(("UserFunction:  " + nameOf(source)).c_str());
    } else {
        lines->addStr(("Object title: " + nameOf(source)).c_str());
        lines->addStr((std::string("Object type: ") + source->defaultName()).c_str());
    }
    // Starts outside the source and stops at the innermost user function, so a source that is
    // itself one is never named twice.
    for (NPortDevice* outer = source->context(); outer; outer = outer->context()) {
        if (!outer->isUserFunction()) continue;
        lines->addStr(("In UserFunction: " + nameOf(outer)).c_str());
        break;
    }
}

class Reporter : public ClassRecord {
public:
    void reportError() override {
        IPError::addProgramLines(shows->isInteractive());
        shows->reportError();
    }
    void reportCautionIn(const char* text, Object* source) override { shows->reportCautionIn(text, source); }
    bool isInteractive() override { return shows->isInteractive(); }

    ClassRecord* shows = nullptr;
};

}  // namespace

ClassRecord* IPError::reporter(ClassRecord* shows) {
    // One wrapper serves every call, so shows must not be this wrapper itself: reportError would
    // then call itself without end.
    static Reporter r;
    r.shows = shows;
    return &r;
}

void IPError::addProgramLines(bool interactive) {
    StrArray* lines = errorState.errorInfo ? errorState.errorInfo : StrArray::new_();
    errorState.errorInfo = lines;
    const int code = escGetCode();
    // The kept error holds the lines while they are gathered, so a raise on the way
    // neither clears them nor replaces the error being reported.
    escCleanUpKeepingError([&] {
        if (interactive && errSeriousError(code))
            for (const char* line : corruptionCaution) lines->addStr(line);
        addSourceLines(lines);
    });
}

}  // namespace qel
