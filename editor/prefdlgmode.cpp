// The preferences dialog's change of compatibility mode: what OK checks before a program
// may enter or leave Standard mode, and what it does once the new mode is in force.

#include <string>

#include "editor/prefdlg.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "toolkit/bistatecontrol.h"

namespace qel {
namespace {

constexpr const char* lastErrorHint = "Access this list of errors with 'View Last Error'.";

}  // namespace

bool PrefDlg::modeChangeAccepted() {
    const int mode = chosenMode();
    // Only crossing the Standard boundary needs checks: COMPAT_3X to COMPAT_4X makes both
    // comparisons false, so it passes at once, as does having no program.
    if (!program_ || (mode == COMPAT_50) == (openingMode_ == COMPAT_50)) return true;
    errClear();
    if (mode == COMPAT_50) {
        // Standard mode keeps one name space: names used twice must go first.
        if (program_->addErrorInfoOnEnabling50Mode() == 0) return true;
        std::string text = "Unable to convert program to Standard Mode:  Duplicate Symbols\n\n";
        for (const std::string& line : errorInfoLines()) text += line + "\n";
        text += std::string("\nStandard Mode does not allow these duplicate symbols\n") + lastErrorHint + "\n";
        // The lines are already copied into text, so the list can be emptied before the box is
        // shown.
        errClear();
        errorBox("Error", text);
        // The opening mode cannot be COMPAT_50 here, so the choice is between the two older modes.
        // Modes count from 1 and modes_ from 0, hence back - 1.
        const int back = openingMode_ == COMPAT_4X ? COMPAT_4X : COMPAT_3X;
        modes_[back - 1]->setState(true);
        modeChosen(back);
        return false;
    }
    const auto& automation = program_->automationRefs();
    const auto& controls = program_->controlRefs();
    if (automation.empty() && controls.empty()) return true;
    std::string text =
        "Unable to convert program out of Standard Mode:  ActiveX References\n\n"
        "ActiveX Automation and Control References are only allowed in Standard Mode.\n";
    auto list = [&](const char* heading, const std::vector<ActiveXRef>& refs) {
        if (refs.empty()) return;
        text += std::string("\n") + heading + "\n";
        // A reference without a description is listed by its libid.
        for (const ActiveXRef& r : refs) text += (r.desc.empty() ? r.libid : r.desc) + "\n";
    };
    list("Automation References:", automation);
    list("Control References:", controls);
    text += std::string("\n") + lastErrorHint + "\n";
    errorBox("Error", text);
    modes_[COMPAT_50 - 1]->setState(true);
    modeChosen(COMPAT_50);
    return false;
}

void PrefDlg::modeChanged(std::int16_t from, std::int16_t to) {
    if (!program_) return;
    if ((from == COMPAT_50) != (to == COMPAT_50)) {
        errClear();
        if (program_->reparseAllExpressionsIntoCautionInfo()) {
            // The new mode is already in force, so Cancel could not take it back; it is disabled
            // before the box comes up.
            disableCautionCancel();
            caution("Parsing problems while changing compatibility mode, program may not execute correctly in new mode");
        }
    }
    // Runs on each call with a program, also between the two older modes, where the reparse is
    // skipped.
    program_->uncompileAll();
}

}  // namespace qel
