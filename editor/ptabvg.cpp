/*
 * Runs an object's property pages and decides which of its fields and input events stay open to
 * the user. For the dialog, addPropertiesTo builds the pages and start groups and holds them in
 * members; setPropertiesFrom writes them into the object and ends in cancelledPropertiesFrom,
 * which forgets them. Setters called outside that span find null groups and do nothing.
 * Separately, change notices from the model lead to feedFields, which locks the field behind an
 * input pin and unlocks it when the pin goes.
 */
#include "editor/ptabvg.h"

#include <cstring>

#include "editor/devcarrier.h"
#include "editor/framecolors.h"
#include "editor/numformatvg.h"
#include "editor/propdlg.h"
#include "editor/propgroups.h"
#include "kinds/clearable.h"
#include "kinds/constant.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/rolodex.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PTabVG, nullptr, QEL_METHOD("notImported", &PTabVG::notImported));
QEL_DEFINE_CLASS(PTabVGnf, nullptr);

namespace {

// Null and empty text count as the same name.
bool ptabvgSameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The number page edits the view's object through this.
class ViewFormat final : public FormatClient {
public:
    // Keeps a plain pointer to the view, so it must not be used after the view is gone.
    explicit ViewFormat(PTabVG* view) : view_(view) {}
    Formatter* ownFormat() override { return view_->ownNumberFormat(); }
    void ownFormat(Formatter* f) override { view_->ownNumberFormat(f); }

private:
    PTabVG* view_;
};

}  // namespace

Object* PTabVG::initialize() {
    super::initialize();
    const FrameColors& fc = frameColors();
    // Font and text colour go straight into the members, so no override of their setters runs
    // during initialization; the background goes through its setter.
    fontIndex_ = fc.textFont;
    borderWidth(1);
    onDetailView_ = true;
    foregroundColor_ = fc.text;
    backgroundColorIndex(fc.object);
    return this;
}

// The cast is unchecked: whatever is set as model of such a view must be an NPortDevice. Without a
// model the result is null, which most callers test.
NPortDevice* PTabVG::device() const { return static_cast<NPortDevice*>(model()); }

void PTabVG::fitFrame() {
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    // A view can sit in a frame without being its client view; then only the view itself is
    // resized.
    if (frame && frame->clientView() == this)
        frame->setDefaultExtent();
    else
        setDefaultExtent();
}

PTabVG* PTabVG::setModified() {
    if (device()) device()->setModified();
    return this;
}

// A view without an object counts as not imported.
bool PTabVG::notImported() const { return !device() || !device()->isImported(); }

View* PTabVG::foregroundColorIndex(ColorIndex c) {
    // The view's own copy answers the getter and colours the fields that attachField adds later.
    foregroundColor_ = c;
    return super::foregroundColorIndex(c);
}

View* PTabVG::font(FontIndex f) {
    fontIndex_ = f;
    return super::font(f);
}

ColorIndex PTabVG::defaultFgIndex() { return frameColors().text; }
FontIndex PTabVG::defaultFontIndex() { return frameColors().textFont; }

// Property pages

void PTabVG::addStartGroupsTo(PropDlg* dialog) {
    // Without a main tab no group is made, and setInitGroup and setExecutionGroup then leave the
    // object alone.
    if (!dialog->hasMainTab()) return;
    NPortDevice* m = device();
    // Clearable is tested before Constant here and in setInitGroup; the two orders must agree, or
    // boxes of one meaning would be written to settings of the other.
    if (auto* c = dynamic_cast<Clearable*>(m)) {
        initGroup_ = InitClearVG::new_();
        initGroup_->setStateInitPrerunCB(c->clearAtPrerun())->setStateInitActivateCB(c->clearAtActivate());
    } else if (auto* k = dynamic_cast<Constant*>(m)) {
        initGroup_ = InitVG::new_();
        initGroup_->setStateInitPrerunCB(k->initializeAtPrerun())->setStateInitActivateCB(k->initializeAtActivate());
        executionGroup_ = ExecutionVG::new_();
        executionGroup_->setStateAutoExecuteCB(k->isAutoTrigger())->setStateWaitForEventCB(k->waitForEvent());
        // An array value is never sent on entry; a compiled program holds the node these
        // settings choose until it stops.
        Container* value = k->dataContainer();
        if ((value && value->isArray()) || (isCompilerEnabled() && (isRunning() || isPaused())))
            executionGroup_->disableEditing();
    }
}

// The groups the kind's own page did not take stand in a row above it.
void PTabVG::placeStartGroupsIn(PropDlg* dialog) {
    ViewGroup* row = nullptr;
    for (ViewGroup* g : {static_cast<ViewGroup*>(initGroup_), static_cast<ViewGroup*>(executionGroup_)}) {
        // A group with a superView was already placed by privateMainVG, so this must run after it.
        if (!g || g->superView()) continue;
        if (!row) {
            // Made for the first group left over, so that no empty row appears in the tab.
            row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
            dialog->addToMainTab(row);
        }
        g->attachTo(row);
    }
}

// Copies the boxes without comparing them first. A Constant needs both groups because
// addStartGroupsTo makes them together; with either missing nothing is written.
void PTabVG::setInitGroup() {
    NPortDevice* m = device();
    if (auto* c = dynamic_cast<Clearable*>(m); c && initGroup_) {
        c->clearAtPrerun(initGroup_->isInitPrerunCBActive());
        c->clearAtActivate(initGroup_->isInitActivateCBActive());
    } else if (auto* k = dynamic_cast<Constant*>(m); k && initGroup_ && executionGroup_) {
        k->initializeAtPrerun(initGroup_->isInitPrerunCBActive());
        k->initializeAtActivate(initGroup_->isInitActivateCBActive());
    }
}

void PTabVG::setExecutionGroup() {
    auto* k = dynamic_cast<Constant*>(device());
    if (!k || !initGroup_ || !executionGroup_) return;
    // The object offers only toggles here, so each box is compared with the present state. Both
    // comparisons come before the first toggle, so neither can be affected by it. With both boxes
    // unchanged the object is neither marked modified nor uncompiled.
    const bool wait = executionGroup_->isWaitForEventCBActive() != k->waitForEvent();
    const bool autoRun = executionGroup_->isAutoExecuteCBActive() != k->isAutoTrigger();
    if (wait) k->toggleWaitForEvent();
    if (autoRun) k->toggleAutoTrigger();
    if (!wait && !autoRun) return;
    k->setModified();
    // The compiled node of the object changes between plain and waiting.
    if (isCompilerEnabled() && k->context()) k->context()->uncompile();
}

// The order matters: the start groups must exist before privateMainVG, which may take them into
// its page, and the row of leftovers is added before that page so that it stands above it. When
// claimKindPages answers false, the start groups and the number page are left out, but the main,
// font and colour pages are still asked for.
PTabVG* PTabVG::addPropertiesTo(PropDlg* dialog) {
    const bool kindPages = dialog->claimKindPages();
    if (kindPages) addStartGroupsTo(dialog);
    mainPage_ = privateMainVG();
    if (kindPages) placeStartGroupsIn(dialog);
    if (mainPage_) dialog->addToMainTab(mainPage_);
    if ((fontsPage_ = privateFontsVG())) dialog->addToFontTab(fontsPage_);
    if ((colorsPage_ = privateColorsVG())) dialog->addToColorTab(colorsPage_);
    if (kindPages && hasNumberFormat()) {
        numberPage_ = NumFormatVG::new_();
        dialog->roloDex()->addTabVg(NumFormatVG::defaultTabName(), numberPage_);
        numberPage_->formatView(new ViewFormat(this));
    }
    return this;
}

// Applied in the reverse of the adding order.
PTabVG* PTabVG::setPropertiesFrom(PropDlg*) {
    if (numberPage_) numberPage_->accept();
    // A kind that answers true must call both setters from its own setPrivateMain, or the boxes
    // have no effect.
    if (!pageAppliesStartGroups()) {
        setInitGroup();
        setExecutionGroup();
    }
    if (colorsPage_) setPrivateColors(colorsPage_);
    if (fontsPage_) setPrivateFonts(fontsPage_);
    if (mainPage_) setPrivateMain(mainPage_);
    // The dialog passed on is null, so an override of cancelledPropertiesFrom must not use it
    // without a test.
    return cancelledPropertiesFrom(nullptr);
}

// Drops the pointers without freeing the pages. It serves both cancelling and the end of applying.
PTabVG* PTabVG::cancelledPropertiesFrom(PropDlg*) {
    colorsPage_ = mainPage_ = fontsPage_ = nullptr;
    numberPage_ = nullptr;
    initGroup_ = nullptr;
    executionGroup_ = nullptr;
    return this;
}

// A kind whose canBeDefaultButton answers true has to override these four, because the base has no
// role to report or store.
bool PTabVG::isEnterButton() { subclassResponsibility("isEnterButton"); }
bool PTabVG::isEscapeButton() { subclassResponsibility("isEscapeButton"); }
PTabVG* PTabVG::isEnterButton(bool) { subclassResponsibility("isEnterButton:"); }
PTabVG* PTabVG::isEscapeButton(bool) { subclassResponsibility("isEscapeButton:"); }

// Fields

View* PTabVG::fieldNamed(const char* text) {
    Collection* list = fields();
    for (int i = 0; text && list && i < list->size(); ++i) {
        auto* f = static_cast<View*>(list->at(i));
        if (f->name() && std::strcmp(f->name(), text) == 0) return f;
    }
    return nullptr;
}

// Compares identity, not names. A null m finds nothing, so a failed component lookup cannot match
// a field that has no model.
View* PTabVG::fieldWithModel(const Object* m) {
    Collection* list = fields();
    for (int i = 0; m && list && i < list->size(); ++i)
        if (static_cast<View*>(list->at(i))->model() == m) return static_cast<View*>(list->at(i));
    return nullptr;
}

// Unlike fieldNamed, null text is a valid search here: it finds the first field whose model has no
// name or an empty one.
View* PTabVG::fieldWithModelName(const char* text) {
    Collection* list = fields();
    for (int i = 0; list && i < list->size(); ++i) {
        auto* f = static_cast<View*>(list->at(i));
        if (f->model() && ptabvgSameText(f->model()->name(), text)) return f;
    }
    return nullptr;
}

View* PTabVG::attachField(View* f) {
    f->attachTo(this);
    f->backgroundColorIndex(backgroundColorIndex(), 0, 0);
    f->foregroundColorIndex(foregroundColorIndex());
    f->font(font());
    // The field list is made on first need; a view without fields has none, so readers of fields()
    // must allow for null.
    if (!fields()) createFieldList();
    addField(f);
    return f;
}

void PTabVG::setFocus() {
    if (currentDispDriver) currentDispDriver->setFocus(nextEditField());
}

// Input of an imported object: a plain click brings the frame forward and stops there;
// only Shift+Control reaches the fields.
bool PTabVG::processEvent() {
    NPortDevice* m = device();
    if (!m || !m->isImported()) return super::processEvent();
    // In a running program, a view shown on a pop-up panel takes input normally although its
    // object is imported.
    if (!onDetailView_ && m->isRunning())
        for (View* up = superView(); up; up = up->superView())
            if (up->isPopUpPanel()) return super::processEvent();
    switch (currentEvent.kind) {
    case EventKind::leftButtonDown: {
        if (onDetailView_ && superView()) superView()->toFront();
        // Both modifiers are required: with Shift alone the masked value differs from both, and
        // the click ends here. Releases and keys end here whatever the modifiers.
        const int both = modifierShift | modifierControl;
        return (currentEvent.modifiers & both) == both ? super::processEvent() : true;
    }
    case EventKind::leftButtonUp:
    case EventKind::keyboardEvent: return true;
    case EventKind::doubleClick: return allowDoubleClickWhenImported() ? super::processEvent() : true;
    default: return super::processEvent();
    }
}

// Pins count from 1. An untagged pin locks nothing, but when fields are being released its name
// stands in for the tag.
void PTabVG::feedFields(int i, bool editable) {
    NPortDevice* m = device();
    InputTerm* pin = m->inputAt(static_cast<std::int16_t>(i));
    const char* tag = pin->tag() ? pin->tag() : (editable ? pin->name() : nullptr);
    auto set = [&](View* f) {
        if (!f) return;
        if (editable)
            f->enableEditing();
        else
            f->disableEditing();
    };
    if (pin->isDataPin()) {
        // A data pin's tag names a component of the object, and the field showing that component
        // is the one set.
        if (tag) set(fieldWithModel(m->componentNamed(tag)));
    } else if (pin->isControlPin()) {
        // A control pin has no component to look up, so its tag must be among the object's control
        // input names and is then matched with the names of the fields' models. The list belongs
        // to this call, which frees it.
        StrArray* names = m->controlInputNames();
        for (int k = 0; names && tag && k < names->size(); ++k)
            if (ptabvgSameText(names->strAt(k), tag)) set(fieldWithModelName(names->strAt(k)));
        if (names) names->free();
    }
}

void PTabVG::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        NPortDevice* m = device();
        if (change == Change::inputAdded && index > 0) {
            feedFields(index, false);
        } else if (change == Change::newModel) {
            // Only a field can be fed: a view without any leaves the pins unread, which a
            // paste of many objects would otherwise fetch one by one. Nor does it keep an
            // empty field list: adding a field makes one.
            if (!fields() && subViews() && !subViews()->isEmpty()) createFieldList();
            // A new model may arrive with pins already in place, so each one is gone through.
            if (fields() && !fields()->isEmpty())
                for (int i = 1; i <= m->numInputs(); ++i) feedFields(i, false);
        } else if (change == Change::inputDeleting) {
            // feedFields still reads the pin, so this has to be handled while the pin exists.
            feedFields(index, true);
        }
    }
    // Every notice goes on to the base, including those from other senders.
    super::updateBecauseChangedAt(sender, change, index);
}

void PTabVG::saveToLevel(Stream* writer, int level) { saveExtentToLevel(writer, level); }

}  // namespace qel
