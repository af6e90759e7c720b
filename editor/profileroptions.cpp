/*
 * Builds the options dialog from one set of options and reads its fields back into another. fill
 * has to run before chosen and chooseFileName, because it creates the fields both use and keeps
 * the given options, to which chosen falls back for a digit count it cannot read. The file name
 * lives only in the button's label: fill puts it there, chooseFileName replaces it and chosen
 * reads it. Nothing here applies the options; chosen only returns them.
 */
#include "editor/profileroptions.h"

#include <cstdlib>

#include "editor/askfile.h"
#include "editor/dialogparts.h"
#include "editor/filedlg.h"
#include "editor/genfield.h"
#include "model/modelsession.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

// fill gives the file button's action the same name as a string, so the two have to change
// together.
QEL_DEFINE_CLASS(ProfilerOptionsDlg, nullptr, QEL_METHOD("chooseFileName", &ProfilerOptionsDlg::chooseFileName));

namespace {

constexpr int mostDigits = 15;

// A label and its field side by side.
ViewGroup* profileroptionsRow(ViewGroup* into) {
    ViewGroup* line = ViewGroup::horizontal()->edge(false)->leftJustify();
    line->spaceViewsEqually(false)->stretchViewsToFill(false)->canStretchY(false);
    line->attachTo(into);
    return line;
}

GenField* profileroptionsDigitsField(const char* label, int digits, ViewGroup* into) {
    ViewGroup* line = profileroptionsRow(into);
    addLabel(label, line);
    GenField* field = GenField::new_();
    field->str(std::to_string(digits).c_str());
    field->setDefaultExtent();
    field->attachTo(line);
    return field;
}

// The whole text has to be one decimal number: end must have moved and must stand at the
// terminator. With otherwise at 2, "7" gives 7, while "", "7x", "-1" and "16" all give 2. A number
// too large for a long comes back from strtol as the largest long and fails the upper limit.
int digitsIn(const GenField* field, int otherwise) {
    const char* text = field->str();
    char* end = nullptr;
    const long n = text ? std::strtol(text, &end, 10) : -1;
    return text && end != text && *end == '\0' && n >= 0 && n <= mostDigits ? int(n) : otherwise;
}

}  // namespace

Object* ProfilerOptionsDlg::free() {
    // The file dialog belongs to this one, so it goes before the base class frees the rest.
    if (fileDialog_) fileDialog_->free();
    fileDialog_ = nullptr;
    return super::free();
}

ProfilerOptionsDlg* ProfilerOptionsDlg::fill(const ProfilerOptions& options) {
    given_ = options;
    title("Profiler Options");
    ViewGroup* fields = ViewGroup::vertical()->edge(true)->leftJustify();
    fields->spaceViewsEqually(false)->stretchViewsToFill(false);
    percent_ = profileroptionsDigitsField("# digits for % Time", options.percentDigits, fields);
    seconds_ = profileroptionsDigitsField("# digits for Time(sec)", options.secondsDigits, fields);
    onlyExecuted_ = addBox<CheckBox>("Show only executed contexts", options.showOnlyExecuted, fields);
    TitledVG* save = addTitledGroup("Save Options", fields);
    ViewGroup* name = profileroptionsRow(save);
    addLabel("Save File Name:", name);
    file_ = Button::new_();
    file_->label(options.saveFileName.c_str());
    file_->action(Block::new_()->receiverSelector(this, "chooseFileName"));
    file_->setDefaultExtent();
    file_->attachTo(name);
    overwrite_ = addBox<CheckBox>("Overwrite data", options.overwrite, save);
    comma_ = addBox<CheckBox>("Comma delimited", options.commaDelimited, save);
    addField(fields);
    addOKButton();
    addCancelButton();
    return this;
}

ProfilerOptions ProfilerOptionsDlg::chosen() const {
    ProfilerOptions o;
    o.percentDigits = digitsIn(percent_, given_.percentDigits);
    o.secondsDigits = digitsIn(seconds_, given_.secondsDigits);
    o.showOnlyExecuted = onlyExecuted_->isActive();
    o.saveFileName = file_->label() ? file_->label() : "";
    o.overwrite = overwrite_->isActive();
    o.commaDelimited = comma_->isActive();
    return o;
}

// Naming a file changes nothing of the program: its modified mark is put back.
ProfilerOptionsDlg* ProfilerOptionsDlg::chooseFileName() {
    const std::string current = file_->label() ? file_->label() : "";
    // Read before the file dialog runs and written back whatever its outcome, so giving up the
    // choice leaves the mark alone too.
    const bool modified = modelSession().modified;
    const std::string name =
        askFileToWrite(fileDialog_, "Save data filename", current.empty() ? nullptr : current.c_str(), "data files", "dat");
    modelSession().modified = modified;
    // An empty name means none was chosen; the button keeps the label it has.
    if (!name.empty()) {
        file_->label(name.c_str());
        file_->repaint();
    }
    return this;
}

}  // namespace qel
