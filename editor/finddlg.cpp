/*
 * Runs a text search over the program and gathers its hits in a results window that the dialog
 * owns. From the Find button, doButtonFind reads the fields into dialog_, the engine searches and
 * reports back through recordDataFrom, accept ends the modal run, and edit then shows the results.
 * Searches started from code fill internal_ instead and show the window themselves. last_ points
 * at the request that ran last, which lets reFind reopen the dialog on its scope. stopRequested_
 * and dismissed_ tell a stopped search, whose hits are kept, from a cancelled one, whose hits are
 * dropped.
 */
#include "editor/finddlg.h"

#include <cstdlib>
#include <optional>

#include "editor/dialogparts.h"
#include "editor/findresdlg.h"
#include "editor/genfield.h"
#include "editor/propvg.h"
#include "model/findscope.h"
#include "model/library.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/propertylist.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/inputevent.h"
#include "toolkit/rolodex.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"
#include "toolkit/stdcursors.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/runsession.h"

namespace qel {

// The cast picks the setter, because occurrence is also a getter without an argument.
QEL_DEFINE_CLASS(FindDlg, nullptr, QEL_METHOD("doButtonFind", &FindDlg::doButtonFind),
                 QEL_METHOD("stopFind", &FindDlg::stopFind), QEL_METHOD("help", &FindDlg::help),
                 QEL_METHOD("occurrence:", static_cast<FindDlg* (FindDlg::*)(int)>(&FindDlg::occurrence)),
                 QEL_METHOD("reFind", &FindDlg::reFind), QEL_METHOD("advPropSet", &FindDlg::advPropSet),
                 QEL_METHOD("clearAdvancedOptions", &FindDlg::clearAdvancedOptions));

namespace {

// Where the user last left the dialog; empty until then.
std::optional<PackedPoint> keptOrigin;

// Indexed by match mode minus one, so the order has to follow the FindSpec modes from contain to
// endWith.
const char* const occurrenceLabels[] = {"Contain search text", "Exactly match search text", "Begin with search text",
                                        "End with search text"};

// Null when the session has no program or its program is of another class.
RootContext* program() { return dynamic_cast<RootContext*>(processSession().program); }

ViewGroup* finddlgRow() { return ViewGroup::horizontal()->canStretchY(false)->spaceViewsEqually(false); }
ViewGroup* finddlgColumn() { return ViewGroup::vertical()->canStretchY(false)->spaceViewsEqually(false); }

// A label as wide as that many characters, for texts that change: a row lays its views
// out by their default extents, which an empty text would shrink to nothing.
StringView* wideLabel(int characters, ViewGroup* into) {
    StringView* l = addLabel("", into);
    l->leftJustify();
    // With characters 7 units wide, 36 of them reserve 252. The default extent is set afterwards
    // so that it takes this width in.
    l->maxWidth(characters * l->charWidth());
    l->setDefaultExtent();
    return l;
}

}  // namespace

Object* FindDlg::initialize() {
    super::initialize();
    title("Find");
    ViewGroup* top = finddlgRow();
    ViewGroup* labels = finddlgColumn();
    addLabel("Find:", labels);
    addLabel("Search in:", labels);
    labels->attachTo(top);
    ViewGroup* fields = finddlgColumn();
    search_ = GenField::new_();
    search_->str("");
    search_->fieldWidth(40);
    search_->attachTo(fields);
    ViewGroup* where = finddlgRow();
    scope_ = wideLabel(36, where);
    advanced_ = wideLabel(4, where);
    where->attachTo(fields);
    fields->attachTo(top);
    addField(top);

    tabs_ = RoloDex::new_();
    ViewGroup* general = finddlgRow();
    TitledVG* options = addTitledGroup("Options", general);
    matchCase_ = addBox<CheckBox>("Match case", false, options);
    allMatches_ = addBox<CheckBox>("Find all matches on each object", false, options);
    nested_ = addBox<CheckBox>("Search nested UserObjects", true, options);
    TitledVG* occurrences = addTitledGroup("Show occurrences that", general);
    // The boxes are stored in mode order, which is what lets occurrence find the box of a mode at
    // index mode - 1.
    for (int mode = FindSpec::contain; mode <= FindSpec::endWith; ++mode) {
        DiamondBox* d = addBox<DiamondBox>(occurrenceLabels[mode - 1], mode == occurrence_, occurrences);
        d->onAction(Block::new_()->receiverSelectorWith(this, "occurrence:", Word(mode)));
        occurrences_.push_back(d);
    }
    tabs_->addTabVg("General", general);
    ViewGroup* advanced = finddlgRow();
    ViewGroup* conditions = finddlgColumn();
    ViewGroup* heading = finddlgRow();
    addLabel("Property", heading);
    addLabel(std::string(41, ' ').c_str(), heading);
    addLabel("Value", heading);
    heading->attachTo(conditions);
    // The loop variable is a reference to the array slot, so the new row lands in rows_ itself.
    for (PropVG*& r : rows_) {
        r = PropVG::new_();
        r->dependentMessage(this, "advPropSet");
        r->attachTo(conditions);
    }
    conditions->attachTo(advanced);
    Button* reset = Button::new_();
    reset->label(" Reset ");
    reset->onAction(Block::new_()->receiverSelector(this, "clearAdvancedOptions"));
    reset->setDefaultExtent();
    reset->attachTo(advanced);
    tabs_->addTabVg("Advanced", advanced);
    addField(tabs_);
    ViewGroup* statusRow = finddlgRow();
    status_ = wideLabel(50, statusRow);
    addField(statusRow);

    setButtonsVertical();
    // The order of these calls gives the buttons their indices: Find is 0 and Stop is 1, as
    // findButton and stopButton expect.
    addButtonMessageReceiver("Find", "doButtonFind", this);
    addButtonMessageReceiver("Stop", "stopFind", this);
    addButtonMessageReceiver("Help", "help", this);
    setDefaultButton(findButton);
    // Stop has nothing to act on until findStringsIn enables it for the length of a search.
    disableButton(stopButton);
    initialFocusField(search_);

    // Has to wait until the rows and the "Adv" label exist, since it writes to both.
    clearAdvancedOptions();
    results_ = FindResDlg::new_();
    results_->owner(this);
    engine_.findDlgBox(this);
    return this;
}

// The results window belongs to this dialog and is released before the base part. The test covers
// a dialog that has no results window.
Object* FindDlg::free() {
    if (results_) results_->free();
    results_ = nullptr;
    return super::free();
}

// Makes the boxes exclusive: mode 2 switches off the boxes at indices 0, 2 and 3. The chosen box
// is not touched, because the call comes from that box's own action.
FindDlg* FindDlg::occurrence(int mode) {
    occurrence_ = mode;
    for (int m = FindSpec::contain; m <= FindSpec::endWith; ++m)
        if (m != mode) occurrences_[std::size_t(m - 1)]->setState(false);
    return this;
}

// The flag reaches the request at the next getSearchCriteriaFromDlg, as dialog_.advanced.
FindDlg* FindDlg::advPropSet() {
    advancedSet_ = true;
    advanced_->str("Adv");
    return this;
}

FindDlg* FindDlg::clearAdvancedOptions() {
    for (PropVG* r : rows_) r->clear();
    rows_[0]->setPropertyField(PropVG::objectTypeName);
    // Flag and mark are reset after the rows, so that any advPropSet sent while the rows change is
    // undone here.
    advancedSet_ = false;
    advanced_->str("");
    return this;
}

// The text is kept in the request as well as in the label, because the results window later reads
// it from there.
void FindDlg::showScope(FindSpec& request) {
    setSearchScopeStr(request);
    scope_->str(request.scopeText.c_str());
}

// Scope and level are set here because reading the fields at Find leaves both untouched.
FindDlg* FindDlg::findStartingInLevel(Object* scope, int level) {
    dialog_.scope = scope;
    dialog_.scopeLevel = level;
    showScope(dialog_);
    return edit();
}

// The position is kept outside the object, so it also serves a dialog created later.
void FindDlg::rememberOrigin() { keptOrigin = outsideOrigin(); }

FindDlg* FindDlg::edit() {
    stopRequested_ = dismissed_ = false;
    status_->str("");
    hideFindResDlg();
    // The size is settled before the placing below, since centring depends on it.
    setDefaultExtent();
    if (DispDriver* d = currentDispDriver) {
        if (keptOrigin)
            outsideOrigin(*keptOrigin);
        else
            centerWithin(d);
    }
    tabs_->activeOffset(0);
    DlgBox* accepted = DlgBox::edit();
    // A search that was cancelled while running still ends in accept, so the result of the modal
    // run is not enough and dismissed_ has to be tested too. Stop leaves dismissed_ false, and the
    // hits found so far are shown.
    if (accepted && !dismissed_)
        showFindResDlg(&dialog_);
    else
        resetDialogParams();
    return this;
}

// The reset comes first: it lowers the stop flag, which would otherwise end the new search at its
// first poll, and drops the old hits. The results window is not shown here but by edit, once the
// modal run returns.
FindDlg* FindDlg::doButtonFind() {
    resetDialogParams();
    getSearchCriteriaFromDlg();
    engine_.searchStruct(&dialog_);
    last_ = &dialog_;
    return findStringsIn(dialog_);
}

// Only raises the flag; the search ends when the engine next asks wasFindStopButtonHit.
FindDlg* FindDlg::stopFind() {
    stopRequested_ = true;
    rememberOrigin();
    return this;
}

// Raises both flags: one ends a running search, the other makes edit drop its hits.
bool FindDlg::cancel() {
    dismissed_ = stopRequested_ = true;
    rememberOrigin();
    return super::cancel();
}

FindDlg* FindDlg::help() {
    Help::help("Find");
    return this;
}

bool FindDlg::wasFindStopButtonHit() {
    if (stopRequested_) return true;
    // A click on Stop reaches the dialog; any other input waits out the search.
    if (Sensor::eventReady()) {
        Sensor::readEvent();
        if (containsPt(currentEvent.position) && currentDispDriver) currentDispDriver->processEvent();
    }
    // Read again because the event just processed may have run stopFind or cancel.
    return stopRequested_;
}

// Called for each hit while the search runs, so the status line counts along. The table is not
// refilled here but once at the end, by dataChanged.
void FindDlg::recordDataFrom(NPortDevice* object, const char* text, std::int32_t) {
    results_->results().record(object, text);
    status_->str(results_->results().progressText().c_str());
}

std::string FindDlg::statusText() const { return results_->results().statusText(stopRequested_); }

// The title depends on stopRequested_ and the hits, so this has to run before resetDialogParams
// clears them. The request is kept by pointer, both here and in the window, and must outlive that
// use, as the members dialog_ and internal_ do.
FindDlg* FindDlg::showFindResDlg(FindSpec* request) {
    results_->title(("Find Results -- " + statusText()).c_str());
    results_->searchStruct(request);
    last_ = request;
    results_->showTool();
    return this;
}

FindDlg* FindDlg::hideFindResDlg() {
    results_->closeTool();
    return this;
}

bool FindDlg::haveFindResults() const { return results_->results().hitCount() > 0; }

// Takes over the scope alone; text and options stay as the dialog's fields have them. When the
// last request is dialog_ itself, the copying changes nothing.
FindDlg* FindDlg::reFind() {
    dialog_.scopeLevel = last_->scopeLevel;
    dialog_.scope = last_->scope;
    showScope(dialog_);
    return edit();
}

FindDlg* FindDlg::resetDialogParams() {
    // Must come before the clearing: the window works out which objects to stop watching from the
    // rows it still holds.
    results_->cancelNotify();
    results_->results().clear();
    results_->dataChanged();
    status_->str("");
    stopRequested_ = dismissed_ = false;
    return this;
}

// The level decides the text; the scope object matters just for an imported library and for the
// default case. An object of the wrong class gives an empty name or path.
void FindDlg::setSearchScopeStr(FindSpec& request) {
    auto* library = dynamic_cast<Library*>(request.scope);
    auto* context = dynamic_cast<NPortDevice*>(request.scope);
    switch (request.scopeLevel) {
        case FindSpec::localFunctions:
            request.scopeText = " All Local User Functions ";
            return;
        case FindSpec::importedLibrary:
            request.scopeText = std::string("Imported Library: ") + (library && library->name() ? library->name() : "");
            return;
        case FindSpec::importedFunctions:
            request.scopeText = " All Imported User Functions ";
            return;
        case FindSpec::entireProgram:
            request.scopeText = " Entire Program ";
            return;
        default: {
            // The path comes in a malloc buffer that is ours to release, so it is copied first.
            // Freeing null is harmless.
            char* path = context ? context->contextPath() : nullptr;
            request.scopeText = path ? path : "";
            std::free(path);
        }
    }
}

// Scope, level and scope text are left alone, so callers set them themselves.
void FindDlg::initStruct(FindSpec& request) {
    request.searchFor("");
    request.caseMode = FindSpec::ignoreCase;
    request.matchMode = FindSpec::contain;
    request.oneHitPerObject = true;
    request.nestedUserObjects = true;
    request.advanced = false;
}

FindDlg* FindDlg::findStartingInLevelSearchFor(Object* scope, int level, const char* text, bool recurse) {
    // The defaults go in first, as they would overwrite the text and the nesting flag set below.
    initStruct(internal_);
    internal_.searchFor(text ? text : "");
    internal_.scope = scope;
    internal_.scopeLevel = level;
    internal_.nestedUserObjects = recurse;
    showScope(internal_);
    doInternalFind();
    return this;
}

void FindDlg::doInternalFind() {
    StatusBar::displayStr(("Searching program for \"" + internal_.text + "\"...").c_str());
    resetDialogParams();
    // The engine is shared with the dialog and may still be limited to the kinds of an earlier
    // search.
    engine_.allObjectsSearch(true);
    engine_.searchStruct(&internal_);
    last_ = &internal_;
    findStringsIn(internal_);
    StatusBar::displayReady();
    showFindResDlg(&internal_);
}

// The caller prepares internal_ beforehand, since the window takes its search and scope texts from
// it. The objects must not be null, as their names are read.
FindDlg* FindDlg::postFindResults(const std::string& title, const std::vector<NPortDevice*>& objects) {
    resetDialogParams();
    hideFindResDlg();
    for (NPortDevice* o : objects) recordDataFrom(o, o->name(), 0);
    results_->dataChanged();
    results_->searchStruct(&internal_);
    last_ = &internal_;
    results_->title(title.c_str());
    results_->showTool();
    return this;
}

FindDlg* FindDlg::getSearchCriteriaFromDlg() {
    dialog_.searchFor(search_->str() ? search_->str() : "");
    dialog_.nestedUserObjects = nested_->isActive();
    dialog_.advanced = advancedSet_;
    // The box asks for the opposite of the field: ticked means several hits per object.
    dialog_.oneHitPerObject = !allMatches_->isActive();
    dialog_.caseMode = matchCase_->isActive() ? FindSpec::matchCase : FindSpec::ignoreCase;
    dialog_.matchMode = static_cast<std::int16_t>(occurrence_);
    // A row on "Object Type" with some kinds chosen searches those kinds only; "All
    // Types" leaves every object in, the main program and user functions too.
    bool someKinds = false;
    for (PropVG* r : rows_) someKinds = someKinds || (r->isObjectType() && r->restrictsKinds());
    engine_.allObjectsSearch(!someKinds);
    // A row gives either kinds or a condition. With row 0 limited to some kinds and row 1 on a
    // property, conditions_[0] stays empty and conditions_[1] is filled.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        PropVG* r = rows_[i];
        conditions_[i] = {};
        conditionTexts_[i].clear();
        if (r->isObjectType() && r->restrictsKinds()) {
            engine_.objectsToSearch(r->getClassList());
        } else if (const PropDesc* d = r->getPropertyType()) {
            // The condition points into this string, so the string is set first and must stay
            // unchanged until the search is over.
            conditionTexts_[i] = r->stringForConstraint();
            conditions_[i] = {conditionTexts_[i].c_str(), d->internalName};
        }
    }
    return this;
}

// Stop is left out, because it has to stay usable while the other controls are locked.
void FindDlg::enableDialogFields(bool on) {
    for (View* v : {static_cast<View*>(search_), static_cast<View*>(matchCase_), static_cast<View*>(allMatches_),
                    static_cast<View*>(nested_)})
        on ? v->enableEditing() : v->disableEditing();
    for (DiamondBox* d : occurrences_) on ? d->enableEditing() : d->disableEditing();
    for (PropVG* r : rows_) on ? r->enableEditing() : r->disableEditing();
    on ? enableButton(findButton) : disableButton(findButton);
}

FindDlg* FindDlg::findStringsIn(FindSpec& request) {
    hideFindResDlg();
    enableButton(stopButton);
    enableDialogFields(false);
    // Kept in a local so that the cursor is pushed and popped on the same driver.
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    // An error during the search would skip the clean-up below, so the handler unlocks the fields
    // and restores the cursor before passing the error on.
    escGuard(
        [&] {
            findAllMatchingStringsIn(request);
            results_->dataChanged();
        },
        [&](int) {
            enableDialogFields(true);
            if (d) d->popCursor();
            propagateError();
        });
    if (d) d->popCursor();
    disableButton(stopButton);
    enableDialogFields(true);
    // Ends the modal run as accepted, which is what makes edit show the results.
    accept();
    rememberOrigin();
    return this;
}

FindDlg* FindDlg::findAllMatchingStringsIn(FindSpec& request) {
    status_->str("Searching . . .");
    // The conditions are the dialog's own: searches without the dialog have none.
    if (&request == &dialog_)
        findInScope(program(), engine_, &conditions_[0], &conditions_[1], &conditions_[2]);
    else
        findInScope(program(), engine_);
    return this;
}

const char* FindDlg::statusFieldText() const { return status_->str(); }
const char* FindDlg::scopeFieldText() const { return scope_->str(); }

}  // namespace qel
