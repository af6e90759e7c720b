// ContextCarrier and RootCarrier: the properties dialog of a context's edit window, the
// pop-up panel switch and the trig mode. The controls of the open dialog are kept here
// between building it and applying it: one such dialog is open at a time.

#include <cstring>

#include "editor/colorfield.h"
#include "editor/contextcarrier.h"
#include "editor/dialogparts.h"
#include "editor/fontfield.h"
#include "editor/labelledgroup.h"
#include "editor/linedialog.h"
#include "editor/panelview.h"
#include "editor/popuppanel.h"
#include "editor/propdlg.h"
#include "editor/radiovg.h"
#include "editor/rootcarrier.h"
#include "expr/symbolicexpr.h"
#include "model/context.h"
#include "model/deviceenvironment.h"
#include "model/library.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tabvg.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

namespace {

// Pointers into the open dialog, which this struct does not own. The addPropertiesTo methods fill
// it, the setPropertiesFrom methods read it, and setProperties clears it before the dialog is
// freed. A null trigMode means that no page was built. The main program's page fills only some of
// the fields, so code shared with it must not count on the others.
struct Controls {
    RadioVG* trigMode = nullptr;
    EditView* popupTitle = nullptr;
    CheckBox* showOnExec = nullptr;
    CheckBox* lockPanel = nullptr;
    CheckBox* titleBar = nullptr;
    CheckBox* border = nullptr;
    CheckBox* filterNAN = nullptr;
    ColorField* panelBg = nullptr;
    ColorField* titleBg = nullptr;
    ColorField* titleFg = nullptr;
    FontField* titleFont = nullptr;
};
Controls controls;

ViewGroup* row() { return ViewGroup::horizontal()->edge(false)->canStretchY(false)->spaceViewsEqually(false); }

TitledVG* titledGroup(const char* title, ViewGroup* in) {
    TitledVG* g = TitledVG::new_();
    g->title(title);
    g->makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    g->attachTo(in);
    return g;
}

// The choice values are the context's own trig mode numbers, so applying the dialog stores the
// chosen value without translating it. A mode that is neither 2 nor 3 shows as Radians, also when
// the window has no context. The buttons are returned rather than the titled group round them;
// callers reach that through superView() to disable the whole.
RadioVG* trigModeButtons(const ContextCarrier* w, ViewGroup* in) {
    TitledVG* g = titledGroup("Trig Mode", in);
    RadioVG* buttons = RadioVG::vertical();
    buttons->addChoice("Degrees", 2)->addChoice("Radians", 1)->addChoice("Gradians", 3);
    buttons->value(w->isGradMode() ? 3 : w->isDegMode() ? 2 : 1);
    buttons->attachTo(g);
    return buttons;
}

// The panel's background: its own colour, else the named colour it will start with.
ColorField* panelBackground(PanelView* panel, ViewGroup* page) {
    LabelledGroup g(page, "Panel View", 15);
    ColorIndex value = 0, byDefault = 0;
    if (panel) {
        value = panel->backgroundColorIndex();
        byDefault = panel->defaultBgIndex();
    } else if (currentDispDriver) {
        // Without a panel the field's value and its default are the same colour; without a display
        // driver both stay 0.
        value = byDefault = currentDispDriver->allocColorByName("Panel View");
    }
    return g.add("Background:", newColorField(byDefault, value));
}

// A second line of a check box's label, standing under the label's text rather than
// under the box.
void underBoxLabel(CheckBox* box, const char* text, ViewGroup* in) {
    ViewGroup* line = ViewGroup::horizontal()->edge(false)->canStretchX(false)->spaceViewsEqually(false);
    line->betweenSpace(0);
    PackedPoint at, size;
    box->labelOriginExtent(*currentDispDriver, &at, &size);
    FixedView* indent = FixedView::new_();
    // The spacer is as large as the label's offset from the box: a label at (30, 4) in a box at
    // (10, 4) gives a spacer 20 wide and 0 high, so the text that follows starts under the label.
    indent->minimumExtent(at - box->origin());
    indent->attachTo(line);
    addLabel(text, line);
    line->attachTo(in);
}

// This can only disable. A view that was disabled earlier stays so even when allowed is true.
void disableUnless(bool allowed, View* v) {
    if (!allowed) v->disableEditing();
}

}  // namespace

// The trig mode is 1 for radians, 2 for degrees and 3 for gradians. Without a context all three
// tests are false.
bool ContextCarrier::isDegMode() const { return contextModel() && contextModel()->trigMode() == 2; }
bool ContextCarrier::isRadMode() const { return contextModel() && contextModel()->trigMode() == 1; }
bool ContextCarrier::isGradMode() const { return contextModel() && contextModel()->trigMode() == 3; }

// The mode is stored in the context, which then sets the run session's environment from its
// settings. A window that is erased is not repainted, and the caller sees to showing it again.
ContextCarrier* ContextCarrier::trigMode(std::int16_t mode, bool repaint) {
    Context* m = contextModel();
    if (!m) return this;
    m->trigMode(mode);
    m->setEnvironment(runSession());
    if (repaint && !erased()) this->repaint();
    return this;
}

bool ContextCarrier::showOnExecAllowed() const { return hasPanelView() && notSecured(); }

bool ContextCarrier::showOnExec() const { return contextModel() && contextModel()->showOnExec(); }

// A pop-up panel the context already has is kept, so a second call makes no other. The switch is
// set only after the panel is in place.
ContextCarrier* ContextCarrier::createPopUpPanel() {
    Context* m = contextModel();
    if (!m) return this;
    if (!m->popupPanel()) m->popupPanel(makePopupPanel(m));
    m->showOnExec(true);
    return this;
}

// Switching off throws the pop-up panel away, and switching on makes a new one from scratch.
// Without a panel view the switch stays off, though the context is marked modified all the same.
ContextCarrier* ContextCarrier::toggleShowOnExec() {
    Context* m = contextModel();
    if (!m) return this;
    if (m->showOnExec()) {
        Object* panel = m->popupPanel();
        // The context lets go of the panel before it is freed, so it does not hold a pointer to a
        // freed object in between.
        m->popupPanel(nullptr);
        if (panel) panel->free();
        m->showOnExec(false);
    } else if (panelView()) {
        createPopUpPanel();
    }
    m->setModified();
    return this;
}

// Only a function's name is checked: user objects may take any title, and null text passes. The
// tests run in order, from the root's default name through the function's present name and the
// rules for a valid name to the names already taken.
void ContextCarrier::verifyTitleStr(const char* text) const {
    const Context* m = contextModel();
    if (!m || m->isUserObject() || !text) return;
    const auto* root = dynamic_cast<const RootContext*>(m->rootContext());
    if (root && sc_strieq(text, root->defaultName())) errNumberWithStrStrStr(621, text, " (function name)", "");
    // The function's present name must pass before the searches below, which would otherwise find
    // the function itself and report its own name as taken.
    if (m->name() && sc_strieq(text, m->name())) return;
    if (!SymbolicExpr::isValidNameIsIO(text, false)) errNumberWithStrStrStr(629, text, "", "");
    // The 5.0 mode's name space knows every name the function's library holds, and says
    // what the taken name stands for; one not built yet knows none, and the functions
    // are asked in every mode.
    if (is50CompatMode()) {
        const auto* function = dynamic_cast<const UserFunc*>(m);
        if (NameSpace* names = function && function->library() ? function->library()->nameSpace() : nullptr)
            names->errorOnDuplicateNameFreeOnError(text, nullptr);
    }
    if (root && root->localFunctionNamed(text)) errNumberWithStrStrStr(621, text, " (function name)", "");
}

// The dialog's title field reaches this form through the "verifyTitleStr:" message that
// setProperties registers. It passes the typed line on to the check above.
ContextCarrier* ContextCarrier::verifyTitleStr(LineEditField* field) {
    if (field) verifyTitleStr(field->line());
    return this;
}

// The dialog is built under a guard, edited, applied and then taken apart. Errors are held in
// failed so that the cursor, the window and the panel's page are put right before the error goes
// on to the caller.
ContextCarrier* ContextCarrier::setProperties() {
    Context* m = contextModel();
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    Owned<PropDlg> dialog(PropDlg::new_());
    PanelView* panel = nullptr;
    int failed = 0;
    escGuard(
        [&] {
            dialog->title((std::string(m ? m->defaultName() : "") + " Properties").c_str());
            // Both calls are made for their effect: the code below reads the panelView_ field
            // directly, and panelView() is what fills it.
            detailView();
            panelView();
            dialog->contextWindow(this)->setCarrierType(1);
            dialog->addHelpButton();
            dialog->addMainTab();
            // The main program has a pop-up title here instead of a name, so only the other
            // contexts get a title field with the name check attached.
            if (dynamic_cast<RootCarrier*>(this)) {
                dialog->addPopUpTitleToMain();
            } else {
                dialog->addTitleToMain();
                if (LineEditField* title = dialog->titleField()) title->dependentMessage(this, "verifyTitleStr:");
            }
            dialog->addColorsTab();
            dialog->addFontsTab();
            addPropertiesTo(dialog.get());
            // The panel is noted only when its page is about to be added. If building fails before
            // this point, the pointer is still null and the panel is not told of a cancelled page
            // it never had.
            if ((panel = dynamic_cast<PanelView*>(panelView_))) panel->addPropertiesTo(dialog.get());
            if (m && (m->isImported() || m->isLocked())) dialog->disableEditingForImportedUF();
            dialog->setDefaultExtent();
            if (d) dialog->centerWithin(d);
        },
        [&](int code) { failed = code; });
    // The wait cursor goes before the dialog is edited and also when building failed. The driver
    // was read once at the top, so push and pop reach the same one.
    if (d) d->popCursor();
    if (failed) {
        if (panel) panel->cancelledPropertiesFrom(dialog.get());
        escRaise(failed);
    }
    if (dialog->edit()) {
        // The window is off the screen while the changes are made. The repaint that trigMode asks
        // for is therefore passed over, and the window is drawn once when shown again.
        const bool shown = !erased();
        if (shown) erase();
        dialog->setProperties();
        // For an imported context only the dialog's own properties are applied; the window's and
        // the panel's are left as they were.
        if (notImported()) {
            setPropertiesFrom(dialog.get());
            // A picture that cannot be loaded is reported after the window is back.
            escGuard([&] { if (panel) panel->setPropertiesFrom(dialog.get()); }, [&](int code) { failed = code; });
        }
        // Shown again, not only repainted: the erase above marked the window erased.
        if (shown) show();
    }
    // Cancelled, or applied: the page is gone with the dialog.
    if (panel) panel->cancelledPropertiesFrom(dialog.get());
    // These pointers lead into the dialog, so they are cleared before it is freed.
    controls = {};
    dialog.reset();
    syncUpCarbonCopies();
    if (failed) escRaise(failed);
    return this;
}

ContextCarrier* ContextCarrier::addPropertiesTo(PropDlg* dialog) {
    // Pointers left by an earlier dialog are dropped first, so a field this page does not set
    // stays null.
    controls = {};
    Context* m = contextModel();
    const bool stopped = isStopped();
    ViewGroup* general = row();
    controls.trigMode = trigModeButtons(this, general);
    // In a secured context, or while the program is not stopped, neither the trig mode nor the
    // title can be edited, but both are still shown.
    if (!(notSecured() && stopped)) {
        controls.trigMode->superView()->disableEditing();
        dialog->disableTitleFieldEditing();
    }
    TitledVG* popup = titledGroup("Pop-Up Panel", general);
    ViewGroup* titleRow = row();
    addLabel("Panel Title:", titleRow);
    controls.popupTitle = PropDlg::newTextField(m ? m->popupTitle() : "", 20);
    controls.popupTitle->attachTo(titleRow);
    titleRow->attachTo(popup);
    controls.showOnExec = addBox<CheckBox>("Show Panel On Execute", showOnExec(), popup);
    // The box says the reverse of what the context stores: a movable pop-up leaves it unchecked.
    // setPropertiesFrom turns the value round again.
    controls.lockPanel = addBox<CheckBox>("Lock Panel Position", m && !m->popupMoveable(), popup);
    controls.titleBar = addBox<CheckBox>("Show Title Bar", m && m->showPopupTitle(), popup);
    controls.border = addBox<CheckBox>("Show Border", m && m->showPopupBorder(), popup);
    disableUnless(showOnExecAllowed() && stopped, popup);
    dialog->addToMainTab(general);

    auto* panel = dynamic_cast<PanelView*>(panelView_);
    // Without a panel, or while the program is not stopped, the colour and font fields are still
    // built and filled but cannot be edited. setPropertiesFrom can thus read them without testing
    // each for null.
    const bool coloursEditable = panel && stopped;
    ViewGroup* colours = ViewGroup::vertical()->edge(false)->canStretchX(false)->canStretchY(false);
    controls.panelBg = panelBackground(panel, colours);
    disableUnless(coloursEditable, controls.panelBg);
    LabelledGroup titleColours(colours, "Pop-Up Panel", 15);
    controls.titleBg = titleColours.add("Title Background:",
                                    newColorField(Context::defPopupTitleBG(), m ? m->popupTitleBG() : 0));
    controls.titleFg = titleColours.add("Title Text:", newColorField(Context::defPopupTitleFG(), m ? m->popupTitleFG() : 0));
    disableUnless(coloursEditable, titleColours.group());
    dialog->addToColorTab(colours);

    // This group has no parent at first; the fonts tab takes it below, once its field is in place
    // and its editing is settled.
    LabelledGroup font(nullptr, "Pop-Up Panel", 15);
    const FontIndex objectTitle = currentDispDriver ? currentDispDriver->allocFontByPropertyName("Object Title Text") : 0;
    controls.titleFont = font.add("Title Text:", newFontField(objectTitle, m ? m->popupTitleFont() : 0));
    disableUnless(coloursEditable, font.group());
    dialog->addToFontTab(font.group());
    return this;
}

// Apart from the panel's background, a value is written only when it differs from what the context
// holds. Nothing is done without a context or when no page was built.
ContextCarrier* ContextCarrier::setPropertiesFrom(PropDlg*) {
    Context* m = contextModel();
    if (!m || !controls.trigMode) return this;
    const char* title = PropDlg::textOf(controls.popupTitle);
    // A context without a pop-up title counts as having an empty one, so a field left empty does
    // not store a title.
    if (std::strcmp(title, m->popupTitle() ? m->popupTitle() : "") != 0) m->popupTitle(title);
    // The comparison is needed because the call reverses the switch: made without a difference, it
    // would undo the setting the dialog shows.
    if (controls.showOnExec->isActive() != showOnExec()) toggleShowOnExec();
    if (controls.titleBar->isActive() != m->showPopupTitle()) m->showPopupTitle(controls.titleBar->isActive());
    if (controls.border->isActive() != m->showPopupBorder()) m->showPopupBorder(controls.border->isActive());
    // A checked box on a movable pop-up compares true with false, so popupMoveable(false) is
    // stored; on one already locked both sides are true and nothing happens.
    if (controls.lockPanel->isActive() != !m->popupMoveable()) m->popupMoveable(!controls.lockPanel->isActive());
    if (controls.titleBg->enumValue() != m->popupTitleBG()) m->popupTitleBG(controls.titleBg->enumValue());
    if (controls.titleFg->enumValue() != m->popupTitleFG()) m->popupTitleFG(controls.titleFg->enumValue());
    if (controls.titleFont->fontValue() != m->popupTitleFont()) m->popupTitleFont(controls.titleFont->fontValue());
    if (controls.trigMode->value() != m->trigMode()) trigMode(static_cast<std::int16_t>(controls.trigMode->value()), true);
    if (auto* panel = dynamic_cast<PanelView*>(panelView_)) panel->backgroundColorIndex(controls.panelBg->enumValue());
    return this;
}

// The main program: its execution window, trig mode and binary reads.
ContextCarrier* RootCarrier::addPropertiesTo(PropDlg* dialog) {
    controls = {};
    const Context* m = contextModel();
    const bool stopped = isStopped();
    ViewGroup* general = row();
    TitledVG* execution = titledGroup("Execution Window", general);
    controls.showOnExec = addBox<CheckBox>("Show On Execute", showOnExec(), execution);
    disableUnless(showOnExecAllowed() && stopped, execution);
    controls.trigMode = trigModeButtons(this, general);
    disableUnless(m && !m->isSecured() && stopped, controls.trigMode->superView());
    TitledVG* transactions = titledGroup("Transaction Operations", general);
    // With no space between its views, the label's second line stands directly below the check box
    // it belongs to.
    transactions->betweenSpace(0);
    transactions->stretchViewsToFill(false);
    // This setting belongs to IOPath as a whole and not to this context, so changing it here
    // reaches beyond the main program's window.
    controls.filterNAN = addBox<CheckBox>("Convert Infinity to 9.9E37", IOPath::filterNAN(), transactions);
    underBoxLabel(controls.filterNAN, "on Binary Reads", transactions);
    disableUnless(stopped, transactions);
    dialog->addToMainTab(general);
    // The colour group is added only when there is a panel, so panelBg may stay null;
    // setPropertiesFrom tests it before use.
    if (auto* panel = dynamic_cast<PanelView*>(panelView())) {
        ViewGroup* colours = ViewGroup::vertical()->edge(false)->canStretchX(false)->canStretchY(false);
        controls.panelBg = panelBackground(panel, colours);
        dialog->addToColorTab(colours);
    }
    return this;
}

ContextCarrier* RootCarrier::setPropertiesFrom(PropDlg*) {
    // The trig mode buttons are made on every page built here, so a null pointer means there is no
    // page to read.
    if (!controls.trigMode || !contextModel()) return this;
    if (controls.trigMode->value() != contextModel()->trigMode())
        trigMode(static_cast<std::int16_t>(controls.trigMode->value()), true);
    if (controls.showOnExec->isActive() != showOnExec()) toggleShowOnExec();
    if (controls.filterNAN->isActive() != IOPath::filterNAN()) IOPath::filterNAN(controls.filterNAN->isActive());
    if (auto* panel = dynamic_cast<PanelView*>(panelView_); panel && controls.panelBg)
        panel->backgroundColorIndex(controls.panelBg->enumValue());
    return this;
}

}  // namespace qel
