/*
 * Builds the open views of the two Execute Program kinds. Each initialize makes the fields, binds
 * their notices to the view and places them with addSetting. Once there is a model, showSettings
 * moves every field from its starting value to the object's own container, so that edits land in
 * the object directly. A copied view has to bind its fields again, which adoptCopies does after
 * exchanging the pointers.
 */
#include "editor/pshellesc.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/subviewcopies.h"
#include "kinds/pcesc.h"
#include "kinds/uxesc.h"
#include "runtime/classrecord.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PShellEsc, nullptr);
QEL_DEFINE_CLASS(PPCEsc, nullptr);

namespace {

// Yes stands for 1 and No for 0. The field starts on Yes and keeps that until showCommandAndWait
// puts it on the object's own value.
EnumCycField* newWaitField() {
    EnumCycField* f = EnumCycField::new_();
    f->addEnumStrValue("Yes", 1);
    f->addEnumStrValue("No", 0);
    f->enumValue(1);
    return f;
}

// Each edit goes into the object's own value, which the object announces; the view
// only marks the object modified.
void bindToView(Object* view, EnumField* choice, EnumCycField* wait, std::initializer_list<GenField*> texts) {
    // Found by name, so it depends on the setModified entry in the class definition of
    // PSettingsTrans.
    const Selector changed("setModified");
    choice->dependentMessage(view, changed);
    wait->dependentMessage(view, changed);
    for (GenField* f : texts) f->dependentMessage(view, changed);
}

// Groups fields into one cell, so that several of them count as a single row beside one label.
ViewGroup* newFieldRow() {
    ViewGroup* row = ViewGroup::horizontal();
    row->edge(false)->canStretchY(false);
    row->stretchViewsToFill(false)->spaceViewsEqually(false)->leftJustify();
    return row;
}

// The command and the wait, shared by both kinds.
void showCommandAndWait(const ShellEsc* m, GenField* command, EnumCycField* wait) {
    PSettingsTrans::showValue(command, m->command());
    PSettingsTrans::showValue(wait, m->waitForProgExit());
}

}  // namespace

// ---- Execute Program (UNIX)

Object* PShellEsc::initialize() {
    super::initialize();
    shell_ = EnumField::new_();
    for (const auto& [text, shell] : {std::pair{"none", UXEsc::NoShell}, std::pair{"sh", UXEsc::Sh},
                                      std::pair{"csh", UXEsc::Csh}, std::pair{"ksh", UXEsc::Ksh}})
        shell_->addEnumStrValue(text, shell);
    shell_->centerJustify();
    wait_ = newWaitField();
    command_ = newSettingField(CString::new_());
    // Needs the shell, wait and command fields, so it comes after all three are made.
    bindFields();
    ViewGroup* first = newFieldRow();
    shell_->attachTo(first);
    StringView* waitLabel = StringView::new_();
    waitLabel->str("    Wait for prog exit:");
    waitLabel->attachTo(first);
    wait_->attachTo(first);
    StringView* shellLabel = StringView::new_();
    shellLabel->str("Shell:");
    // The cell is a group of two fields, hence false and the two addField calls. They run before
    // the command's addSetting, so the fields are added in the order they stand: shell, wait,
    // command.
    addSetting(shellLabel, first, false);
    addField(shell_);
    addField(wait_);
    commandLabel_ = addSetting("Prog with params:", command_);
    addTransactionList();
    createFieldList();
    return this;
}

void PShellEsc::adoptCopies(const SubViewCopies& copies) {
    super::adoptCopies(copies);
    shell_ = copies.of(shell_);
    wait_ = copies.of(wait_);
    commandLabel_ = copies.of(commandLabel_);
    command_ = copies.of(command_);
    // The copied fields must notify this view rather than the one they were copied from.
    bindFields();
}

void PShellEsc::bindFields() { bindToView(this, shell_, wait_, {command_}); }

// Nil without a model or with one of another kind; showSettings then leaves the fields as they
// are.
UXEsc* PShellEsc::program() const { return dynamic_cast<UXEsc*>(model()); }

const char* PShellEsc::commandLabel() const { return commandLabel_->str(); }

// Follows the shell field: NoShell gives "Prog with params:", while Sh, Csh or Ksh gives "Shell
// command: ". The comparison, which takes a missing text as "", avoids a repaint when the label
// already fits.
void PShellEsc::setCommandLabel() {
    const char* label = shell_->enumValue() == UXEsc::NoShell ? "Prog with params:" : "Shell command: ";
    if (std::strcmp(commandLabel_->str() ? commandLabel_->str() : "", label) == 0) return;
    commandLabel_->str(label);
    commandLabel_->repaint();
}

void PShellEsc::showSettings() {
    UXEsc* m = program();
    if (!m) return;
    showValue(shell_, m->shell());
    showCommandAndWait(m, command_, wait_);
    // Comes after the shell field has moved to the object's value, because the label is chosen
    // from what that field holds. When the shell is edited, the object's value notice leads back
    // here and the label follows.
    setCommandLabel();
}

// ---- Execute Program (PC)

Object* PPCEsc::initialize() {
    super::initialize();
    // Replaces the vertical arrangement set by the base; this view has no transaction list to
    // stand below the settings.
    makeHorizontal();
    runStyle_ = EnumField::new_();
    for (const auto& [text, style] :
         {std::pair{"Normal", PCEsc::Normal}, std::pair{"Minimized", PCEsc::Minimized}, std::pair{"Maximized", PCEsc::Maximized}})
        runStyle_->addEnumStrValue(text, style);
    wait_ = newWaitField();
    command_ = newSettingField(CString::new_());
    command_->fieldWidth(20);
    workingDir_ = newSettingField(CString::new_());
    workingDir_->fieldWidth(20);
    bindFields();
    // Style and wait each get a row of their own, unlike in the UNIX view, so both columns end up
    // with four rows: style, wait, program and directory.
    ViewGroup* styleRow = newFieldRow();
    runStyle_->attachTo(styleRow);
    ViewGroup* waitRow = newFieldRow();
    wait_->attachTo(waitRow);
    StringView* styleLabel = StringView::new_();
    styleLabel->str("Run Style:");
    addSetting(styleLabel, styleRow, false);
    addField(runStyle_);
    StringView* waitLabel = StringView::new_();
    waitLabel->str("Wait for prog exit:");
    addSetting(waitLabel, waitRow, false);
    addField(wait_);
    addSetting("Prog with params:", command_);
    addSetting("Working directory:", workingDir_);
    createFieldList();
    return this;
}

// The base exchanges the shared members first; the fields are bound last, when all four pointers
// name the copy's own views.
void PPCEsc::adoptCopies(const SubViewCopies& copies) {
    super::adoptCopies(copies);
    runStyle_ = copies.of(runStyle_);
    wait_ = copies.of(wait_);
    command_ = copies.of(command_);
    workingDir_ = copies.of(workingDir_);
    bindFields();
}

// The working directory is bound along with the command, so editing either text marks the object
// modified.
void PPCEsc::bindFields() { bindToView(this, runStyle_, wait_, {command_, workingDir_}); }

PCEsc* PPCEsc::program() const { return dynamic_cast<PCEsc*>(model()); }

void PPCEsc::showSettings() {
    PCEsc* m = program();
    if (!m) return;
    showValue(runStyle_, m->runStyle());
    // The command and the wait belong to ShellEsc, so both views share this step; the run style
    // and the directory exist only here.
    showCommandAndWait(m, command_, wait_);
    showValue(workingDir_, m->workingDir());
}

}  // namespace qel
