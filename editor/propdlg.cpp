/*
 * Builds the General tab of a properties dialog entry by entry and, on OK, carries the entries
 * back to what they describe. The carrier, panel frame or context window has to be set before
 * entries are added, as their first values are read from it, and addMainTab has to come first,
 * since without it the entries are left out. Each entry's field is kept in a member that stays
 * null when the entry was not added. setProperties relies on this: it looks only at fields that
 * exist and compares them with the present values before it writes them.
 */
#include "editor/propdlg.h"

#include <cstring>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/devcarrier.h"
#include "editor/linedialog.h"
#include "editor/panelcarrier.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/editmodel.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

// addHelpButton names this method by the same string.
QEL_DEFINE_CLASS(PropDlg, nullptr, QEL_METHOD("help", &PropDlg::help));

namespace {

ViewGroup* fixedVertical() {
    return ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
}

StringView* propLabel(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    s->setDefaultExtent();
    return s;
}

// A one-line text field of the given width in characters; Return, Tab and Escape are
// the dialog's.
LineEditField* textField(const char* text, int columns) {
    LineEditField* field = LineEditField::new_();
    field->textSize(columns, 1);
    field->editModel()->readFromStr(text ? text : "");
    field->setDefaultExtent();
    return field;
}

// Reads the first line only; a field without a model or without lines gives an empty text.
const char* fieldText(EditView* field) {
    EditModel* m = field->editModel();
    return m && m->size() > 0 ? m->strAt(0) : "";
}

// Null and empty count as the same text, so a field left blank for an unset value is no change.
bool propdlgSameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

EditView* PropDlg::newTextField(const char* text, int columns) { return textField(text, columns); }

const char* PropDlg::textOf(EditView* field) { return fieldText(field); }

Object* PropDlg::initialize() {
    super::initialize();
    addOKButton();
    addCancelButton();
    roloDex_ = RoloDex::new_();
    addField(roloDex_);
    allowUserResize(false);
    return this;
}

PropDlg* PropDlg::addHelpButton() {
    addButtonMessageReceiver("Help", "help", this);
    return this;
}

PropDlg* PropDlg::help() {
    // A carrier without a device is not asked for help.
    if (carrier_ && carrier_->device()) carrier_->help();
    if (window_) window_->help();
    return this;
}

ViewGroup* PropDlg::tabPage(const char* name) {
    ViewGroup* page = fixedVertical();
    roloDex_->addTabVg(name, page);
    return page;
}

PropDlg* PropDlg::addMainTab() {
    ViewGroup* page = tabPage("General");
    mainTabGroup_ = fixedVertical()->edge(false);
    mainTabGroup_->attachTo(page);
    return this;
}

PropDlg* PropDlg::addToMainTab(ViewGroup* group) {
    // Goes into the page that holds mainTabGroup_, not into the group itself, so it stays apart
    // from the standard entries.
    if (mainTabGroup_) group->attachTo(mainTabGroup_->superView());
    return this;
}

PropDlg* PropDlg::prepareTitleVGs() {
    // Each title entry calls this, and only the first call builds the row. The three columns are
    // independent stacks, so every entry has to add exactly one view to each of them, an empty
    // label if need be, or the lines below no longer match up.
    if (titleRow_ || !mainTabGroup_) return this;
    titleRow_ = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    titleRow_->attachTo(mainTabGroup_);
    for (ViewGroup** column : {&titleLabelColumn_, &titleFieldColumn_, &titleInfoColumn_}) {
        *column = ViewGroup::vertical();
        (*column)->attachTo(titleRow_);
    }
    return this;
}

NPortDevice* PropDlg::object() const {
    // The window decides alone when there is one: if its context is gone the answer is null, even
    // with a carrier set.
    if (window_) return window_->contextModel();
    return carrier_ ? carrier_->device() : frame_ ? frame_->device() : nullptr;
}

PropDlg* PropDlg::addTitleToMain() {
    if (!mainTabGroup_) return this;
    prepareTitleVGs();
    NPortDevice* m = object();
    propLabel("Title:")->attachTo(titleLabelColumn_);
    // Without a device the carrier's own name is shown, and without a carrier an empty text.
    titleField_ = textField(m ? m->name() : carrier_ ? carrier_->name() : "", 30);
    titleField_->attachTo(titleFieldColumn_);
    std::string info = " Object index: ";
    if (m) {
        // The id string is the caller's to release; OwnedBlock does so at the end of the block.
        OwnedBlock<char> id(m->IDNumberStr());
        info += id ? id.get() : "";
    }
    propLabel(info.c_str())->attachTo(titleInfoColumn_);
    return this;
}

PropDlg* PropDlg::addPopUpTitleToMain() {
    if (!mainTabGroup_) return this;
    prepareTitleVGs();
    const Context* m = window_ ? window_->contextModel() : nullptr;
    propLabel("Execution Window Title:")->attachTo(titleLabelColumn_);
    popUpTitleField_ = textField(m ? m->popupTitle() : "", 30);
    popUpTitleField_->attachTo(titleFieldColumn_);
    propLabel("")->attachTo(titleInfoColumn_);
    return this;
}

PropDlg* PropDlg::addVariableNameToMain() {
    if (!mainTabGroup_) return this;
    prepareTitleVGs();
    NPortDevice* m = object();
    propLabel("Name:")->attachTo(titleLabelColumn_);
    variableNameField_ = textField(m ? m->variableName() : "", 30);
    variableNameField_->attachTo(titleFieldColumn_);
    propLabel("")->attachTo(titleInfoColumn_);
    return this;
}

ViewGroup* PropDlg::optionsRow() {
    // Created by the first group that needs it, so a dialog without options shows no empty row.
    // Callers check mainTabGroup_ beforehand, as it is used here unchecked.
    if (!optionsRow_) {
        optionsRow_ = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
        optionsRow_->attachTo(mainTabGroup_);
    }
    return optionsRow_;
}

TitledVG* PropDlg::openViewGroup() {
    if (!openViewGroup_) {
        openViewGroup_ = TitledVG::new_();
        openViewGroup_->title("Open View");
        openViewGroup_->makeVertical()->canStretchX(false)->canStretchY(false);
        openViewGroup_->attachTo(optionsRow());
    }
    return openViewGroup_;
}

CheckBox* PropDlg::addBox(ViewGroup* group, const char* text, bool state) {
    CheckBox* box = CheckBox::new_();
    box->label(text);
    box->setState(state);
    box->setDefaultExtent();
    box->attachTo(group);
    return box;
}

PropDlg* PropDlg::addShowTitleBarToMain() {
    if (mainTabGroup_ && (carrier_ || frame_))
        showTitleBarBox_ = addBox(openViewGroup(), "Show Title Bar",
                                  carrier_ ? carrier_->openViewHasTitleBar() : frame_->hasTitleBar());
    return this;
}

PropDlg* PropDlg::addShowTerminalsToMain() {
    // A panel frame has no such entry; only a carrier does.
    if (mainTabGroup_ && carrier_)
        showTerminalsBox_ = addBox(openViewGroup(), "Show Terminals", carrier_->terminalsDisplayed());
    return this;
}

PropDlg* PropDlg::addBreakpointToMain() {
    if (!mainTabGroup_ || !carrier_) return this;
    debugGroup_ = TitledVG::new_();
    debugGroup_->title("Debug");
    debugGroup_->makeVertical()->canStretchX(false)->canStretchY(false);
    debugGroup_->attachTo(optionsRow());
    breakpointBox_ = addBox(debugGroup_, "Breakpoint Enabled", carrier_->isBreakpointSet());
    return this;
}

PropDlg* PropDlg::disableTitleFieldEditing() {
    // This also keeps startEdit from giving the field the keyboard and accept from checking its
    // text, as both ask editEnabled.
    if (titleField_) titleField_->disableEditing();
    return this;
}

PropDlg* PropDlg::disableViewsVG() {
    if (optionsRow_) optionsRow_->disableEditing();
    return this;
}

PropDlg* PropDlg::disableEditingForImportedUF() {
    // Reaches only the pages present now, so it belongs after all tabs are added. The debug group
    // lies on one of these pages and is enabled again afterwards; the other way round the loop
    // would switch it off.
    for (int i = 0; roloDex_->vgList() && i < roloDex_->vgList()->size(); ++i)
        static_cast<View*>(roloDex_->vgList()->at(i))->disableEditing();
    if (debugGroup_) debugGroup_->enableEditing();
    return this;
}

void PropDlg::startEdit() {
    if (titleField_ && titleField_->editEnabled() && currentDispDriver) {
        // The display driver and the dialog each learn of the new focus, and both before the base
        // class starts editing.
        currentDispDriver->setFocus(titleField_);
        superViewNotifyCode(titleField_, notifyTookFocus);
    }
    super::startEdit();
}

DlgBox* PropDlg::accept() {
    // Returning without the base class's accept is what keeps the dialog up. A title that cannot
    // be edited is not put to the dependent.
    if (titleField_ && titleField_->editEnabled() && !titleField_->sendDependentMessage()) return this;
    return super::accept();
}

PropDlg* PropDlg::setProperties() {
    // A context window has only its titles to apply; the carrier and frame entries below do not
    // concern it.
    if (window_) {
        applyContextTitles();
        return this;
    }
    if (!carrier_ && !frame_) return this;
    NPortDevice* m = object();
    if (titleField_ && m) {
        const char* text = fieldText(titleField_);
        // A missing name counts as different even from an empty field, so null becomes "" here and
        // the change is announced.
        if (!m->name() || std::strcmp(m->name(), text) != 0) {
            m->name(text);
            m->changed(Change::title);
        }
    }
    if (variableNameField_ && m && !propdlgSameText(fieldText(variableNameField_), m->variableName()))
        m->variableName(fieldText(variableNameField_));
    // The frame's branch ends in a return, and the test above let through only a carrier or a
    // frame, so carrier_ is not null below this block.
    if (frame_) {
        if (showTitleBarBox_ && showTitleBarBox_->isActive() != frame_->hasTitleBar()) frame_->toggleTitleBar();
        applyLooks();
        frame_->setModified();
        return this;
    }
    // The calls mostly toggle, so each is made only when box and state differ: box on and bar off
    // toggles once, while box on and bar on must not, or the bar would vanish. For an icon the
    // state is set outright instead.
    if (showTitleBarBox_ && showTitleBarBox_->isActive() != carrier_->openViewHasTitleBar()) {
        if (carrier_->clientType() == clientIcon)
            showTitleBarBox_->isActive() ? carrier_->enableTitleBar() : carrier_->disableTitleBar();
        else
            carrier_->toggleTitleBar();
    }
    if (showTerminalsBox_ && showTerminalsBox_->isActive() != carrier_->terminalsDisplayed())
        carrier_->toggleShowTerminals();
    if (breakpointBox_ && breakpointBox_->isActive() != carrier_->isBreakpointSet()) carrier_->toggleBreakpoint();
    applyLooks();
    // Marked modified on every OK, whether or not an entry differed; applyContextTitles marks only
    // real changes.
    carrier_->setModified();
    return this;
}

// A context's name is its title; the main program's is the file's, and only its
// execution window's title is the user's.
void PropDlg::applyContextTitles() {
    Context* m = window_->contextModel();
    if (!m) return;
    if (titleField_) {
        const char* text = fieldText(titleField_);
        if (!m->name() || std::strcmp(m->name(), text) != 0) {
            m->name(text);
            m->changed(Change::title);
            m->setModified();
        }
    }
    // An unset title and an empty field are equal here, so pressing OK on an untouched dialog does
    // not mark the context modified.
    if (popUpTitleField_ && !propdlgSameText(fieldText(popUpTitleField_), m->popupTitle())) {
        m->popupTitle(fieldText(popUpTitleField_));
        m->setModified();
    }
}

}  // namespace qel
