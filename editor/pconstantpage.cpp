// The constants' properties page: "Configuration" (shape, size, entry settings) and,
// for the number kinds, "Stepping"; the start groups stand beside them, the initial
// value on top of "Initialization".

#include <algorithm>
#include <cmath>

#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/initialvaluerow.h"
#include "editor/labelledgroup.h"
#include "editor/numformatvg.h"
#include "editor/pconstant.h"
#include "editor/propgroups.h"
#include "editor/spinfield.h"
#include "kinds/constant.h"
#include "model/modelsession.h"
#include "runtime/block.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "values/container.h"
#include "values/runsession.h"

namespace qel {

namespace {

// The values are the button positions, so they must follow the order in which privateMainVG adds
// "Scalar" and "1D Array".
enum ConstantConfigMode { scalarMode = 0, arrayMode = 1 };

}  // namespace

// Needs both a number kind and a single-type value that can be stepped; the shape is not tested
// here, as showConfigMode turns stepping off for arrays.
bool PConstant::offersStepping() const {
    Constant* m = constant();
    return (showReal_ || showInt_) && m && isSteppable(m->dataContainer());
}

// Builds the page from the constant's current settings and keeps its fields in page_, where
// setPrivateMain reads them back. Nothing is written to the constant here. The password and
// stepping fields stay nil for the kinds that don't offer them, so later code must test them.
ViewGroup* PConstant::privateMainVG() {
    Constant* m = constant();
    if (!m) return nullptr;
    Container* value = m->dataContainer();
    const bool array = value && value->numDims() > 0;
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);

    TitledVG* config = addTitledGroup("Configuration", page);
    config->spaceViewsEqually(false);
    page_.mode = ButtonSet::new_();
    page_.mode->addButton("Scalar");
    page_.mode->addButton("1D Array");
    page_.mode->activateButton(array ? arrayMode : scalarMode);
    page_.mode->setDefaultExtent();
    page_.mode->attachTo(config);
    // A scalar has no size to show, so the field offers 10 in case the operator switches to an
    // array.
    page_.size = newIntegerField(array ? value->curNumElements() : 10, 6);
    addLabelledRow("Size: ", page_.size, config, &page_.sizeLabel);
    page_.sizeFixed = addBox<CheckBox>("Size Fixed", m->isSizeFixed(), config);
    page_.indices = addBox<CheckBox>("Enable Indices", m->isIndexingEnabled(), config);
    // A masked number would hide what its format shows.
    if (!showReal_ && !showInt_) page_.password = addBox<CheckBox>("Password Masking", m->isPasswordMaskEnabled(), config);

    if (offersStepping()) {
        page_.stepping = addTitledGroup("Stepping", page);
        page_.stepping->spaceViewsEqually(false);
        page_.stepOn = addBox<CheckBox>("Enable", m->showSpinField(), page_.stepping);
        page_.stepOn->onAction(Block::new_()->receiverSelector(this, Selector("spinFieldOn")));
        page_.stepOn->offAction(Block::new_()->receiverSelector(this, Selector("spinFieldOff")));
        double detent = 0;
        static_cast<const Constant*>(m)->detentSize(&detent);
        page_.detent = newRealField(detent, 8);
        page_.detentRow = addLabelledRow("Detent Size:", page_.detent, page_.stepping);
    }

    if (ExecutionVG* execution = executionGroup()) execution->attachTo(page);
    if (InitVG* init = initGroup()) {
        // A field of the same kind as the view's own, so that the initial value is typed by the
        // same rules as the value itself.
        page_.initial = defaultValueField();
        page_.initial->fieldWidth(10);
        addInitialValueRow(init, page_.initial, m);
        init->attachTo(page);
    }

    // Must come before the lock further down: for an array it enables the size fields, which would
    // undo that lock.
    showConfigMode(array);
    // Set after the first layout of the choice, so that only the operator's changes call.
    page_.mode->dependentMessage(this, Selector("configModeChanged"));
    // A compiled program holds the value's shape until it stops.
    if (isCompilerEnabled() && (isRunning() || isPaused())) config->disableEditing();
    return page;
}

// The choice's own fields; the start groups keep the object's settings until the
// operator changes the choice.
void PConstant::showConfigMode(bool array) {
    for (View* v : {static_cast<View*>(page_.sizeLabel), static_cast<View*>(page_.size),
                    static_cast<View*>(page_.sizeFixed), static_cast<View*>(page_.indices)})
        enableEditingIf(v, array);
    if (page_.stepping) {
        // An array can't be stepped, so the box is cleared. Going from scalar to array and back
        // therefore leaves stepping off until it is ticked again.
        if (array) page_.stepOn->setState(false);
        enableEditingIf(page_.stepping, !array);
        // The row follows the box, not the group, so it is set after the group as a whole.
        if (!array) enableDetentRow(page_.stepOn->isActive());
    }
    enableEditingIf(page_.password, !array);
}

PConstant* PConstant::configModeChanged() {
    // page_ is emptied when the page is cancelled, so a call after that does nothing.
    if (!page_.mode) return this;
    const bool array = page_.mode->activeButton() == arrayMode;
    showConfigMode(array);
    if (ExecutionVG* execution = executionGroup()) {
        // An array turns the execution group off. Going back to scalar turns it on again, except
        // while a compiled program runs or is paused.
        if (array)
            execution->executionGroupOff();
        else if (!(isCompilerEnabled() && (isRunning() || isPaused())))
            execution->executionGroupOn();
    }
    return this;
}

void PConstant::enableDetentRow(bool flag) { enableEditingIf(page_.detentRow, flag); }

PConstant* PConstant::spinFieldOn() { return enableDetentRow(true), this; }
PConstant* PConstant::spinFieldOff() { return enableDetentRow(false), this; }

// For an integer value 2.5 becomes 3 and 0.4 becomes 0; for a real both are kept. Anything below 0
// becomes 0. The constant stores the step, and a stepping field that exists already takes it too;
// one made later reads it from the constant.
PConstant* PConstant::setNewDetent(double x) {
    Constant* m = constant();
    if (!m) return this;
    if (x < 0) x = 0;
    Container* value = m->dataContainer();
    if (value && value->evaltype() == EVAL_INT32) x = std::round(x);  // halves away from zero
    const double step = x;
    m->detentSize(&step);
    if (spinField_) spinField_->detentSize(x);
    return this;
}

// Writes the page back to the constant. Shape and entry settings are compared first and announced
// together by one configuration change at the end, while stepping has its own change. The constant
// is marked modified even if nothing differed.
void PConstant::setPrivateMain(ViewGroup*) {
    Constant* m = constant();
    if (!m || !page_.mode) return;
    Container* value = m->dataContainer();
    const bool array = page_.mode->activeButton() == arrayMode;
    bool changed = false;
    if (page_.initial) takeInitialValue(m, page_.initial);
    if (page_.sizeFixed->isActive() != m->isSizeFixed()) {
        m->isSizeFixed(page_.sizeFixed->isActive());
        changed = true;
    }
    if (array) {
        auto* sizeValue = static_cast<Container*>(page_.size->model());
        // A size of 0 or less becomes 1, so an array made here has at least one element.
        const std::int32_t size = std::max<std::int32_t>(sizeValue->longValue(), 1);
        // With five elements and 8 typed, the value is reshaped to one dimension of 8. An
        // unchanged size leaves the value alone.
        if (!value || value->numDims() != 1 || value->curNumElements() != size) {
            m->changeNumDimsToNewSize(1, size);
            changed = true;
        }
        if (page_.indices->isActive() != m->isIndexingEnabled()) {
            m->isIndexingEnabled(page_.indices->isActive());
            changed = true;
        }
    } else if (value && value->numDims() > 0) {
        // Only a value that has dimensions is reduced; one that is a scalar already is not
        // touched.
        m->changeNumDimsToNewSize(0, 1);
        changed = true;
    }
    if (page_.stepping) {
        // An array is never stepped.
        const bool stepping = !array && page_.stepOn->isActive();
        if (stepping != m->showSpinField()) {
            m->showSpinField(stepping);
            m->changed(Change::stepping);
        }
        // Comes after the stepping change: if a stepping field was made in answer to it with the
        // old step, setNewDetent updates that field as well. For an array the stored step is kept.
        if (!array) setNewDetent(static_cast<Container*>(page_.detent->model())->realValue());
    }
    // Without a password box, or for an array, the mask counts as off, so a mask left on the
    // constant is cleared here.
    const bool mask = page_.password && !array && page_.password->isActive();
    if (mask != m->isPasswordMaskEnabled()) {
        m->isPasswordMaskEnabled(mask);
        changed = true;
    }
    if (changed) m->changed(Change::configuration);
    m->setModified();
}

PTabVG* PConstant::addPropertiesTo(PropDlg* dialog) {
    super::addPropertiesTo(dialog);
    if (NumFormatVG* number = numberPage()) {
        number->edgeTopBottomLeftRight(10, 5, 5, 5);
        // The kind flags go in before configurePanel, which sets the panel up from them.
        number->showInt(showInt_)->showReal(showReal_)->configurePanel();
    }
    return this;
}

PTabVG* PConstant::cancelledPropertiesFrom(PropDlg* dialog) {
    // Dropped before the base class ends the page, so that configModeChanged and setPrivateMain
    // find no page and return.
    page_ = PageFields{};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
