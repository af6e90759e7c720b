#include "editor/prefdlg.h"

#include <cstdlib>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/editview.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(PrefDlg, nullptr, QEL_METHOD("savePreferences", &PrefDlg::savePreferences),
                 QEL_METHOD("resetFromQelrc", &PrefDlg::resetFromQelrc));

namespace {

ViewGroup* row() { return ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false); }

TitledVG* titled(const char* title, ViewGroup* into) {
    TitledVG* group = TitledVG::new_();
    group->title(title);
    group->makeVertical()->canStretchX(false)->canStretchY(false);
    group->attachTo(into);
    return group;
}

CheckBox* box(const char* text, ViewGroup* into) {
    CheckBox* b = CheckBox::new_();
    b->label(text);
    b->setDefaultExtent();
    b->attachTo(into);
    return b;
}

}  // namespace

Object* PrefDlg::initialize() {
    super::initialize();
    title("Default Preferences");
    addOKButton();
    addButtonMessageReceiver("Save", "savePreferences", this);
    addButtonMessageReceiver("Reset", "resetFromQelrc", this);
    addCancelButton();
    roloDex_ = RoloDex::new_();
    addField(roloDex_);
    allowUserResize(false);
    return this;
}

PrefDlg* PrefDlg::addGeneralTab() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    roloDex_->addTabVg("General", page);
    ViewGroup* first = row();
    first->attachTo(page);
    TitledVG* environment = titled("Environment", first);
    autoLineRouting_ = box("Auto Line Routing", environment);
    delGlob_ = box("Delete Variables at PreRun", environment);
    saveColorsFonts_ = box("Save Default Colors/Fonts with Program", environment);
    ViewGroup* second = row();
    second->attachTo(page);
    disableDebug_ = box("Disable Debug Features", titled("Debug", second));
    TitledVG* development = titled("Program  Development", second);
    ViewGroup* spacingRow = row();
    spacingRow->attachTo(development);
    StringView* label = StringView::new_();
    label->str("Alignment Spacing:  ");
    label->setDefaultExtent();
    label->attachTo(spacingRow);
    spacing_ = EditView::new_();
    spacing_->textSize(6, 1);
    spacing_->setDefaultExtent();
    spacing_->attachTo(spacingRow);
    binaryRunTime_ = box("Binary RunTime File Format", development);
    return this;
}

PrefDlg* PrefDlg::setFieldValues() {
    if (!settings_ || !autoLineRouting_) return this;
    const GeneralPreferences p = settings_->generalPreferences();
    autoLineRouting_->setState(p.autoLineRouting);
    delGlob_->setState(p.delGlob);
    saveColorsFonts_->setState(p.saveColorsFonts);
    disableDebug_->setState(!p.debuggingEnabled);
    binaryRunTime_->setState(p.binaryRunTime);
    spacing_->editModel()->readFromStr(std::to_string(p.alignmentSpacing).c_str());
    spacing_->repaint();
    return this;
}

GeneralPreferences PrefDlg::fieldValues() const {
    GeneralPreferences p;
    if (!autoLineRouting_) return p;
    p.autoLineRouting = autoLineRouting_->isActive();
    p.delGlob = delGlob_->isActive();
    p.saveColorsFonts = saveColorsFonts_->isActive();
    p.debuggingEnabled = !disableDebug_->isActive();
    p.binaryRunTime = binaryRunTime_->isActive();
    EditModel* text = spacing_->editModel();
    const std::string typed = text && text->size() > 0 && text->strAt(0) ? text->strAt(0) : "";
    char* end = nullptr;
    const long spacing = std::strtol(typed.c_str(), &end, 10);
    const bool valid = !typed.empty() && end && *end == '\0' && spacing >= minSpacing && spacing <= maxSpacing;
    p.alignmentSpacing = valid ? static_cast<std::int16_t>(spacing) : defaultSpacing;
    return p;
}

DlgBox* PrefDlg::accept() {
    if (settings_) settings_->applyGeneralPreferences(fieldValues());
    return super::accept();
}

// Written whatever the apply answered: the file then holds what the session holds.
PrefDlg* PrefDlg::savePreferences() {
    accept();
    if (settings_) settings_->writeSysPreferences();
    return this;
}

PrefDlg* PrefDlg::resetFromQelrc() {
    if (settings_) settings_->readSysPreferences();
    setFieldValues();
    repaint();
    return this;
}

}  // namespace qel
