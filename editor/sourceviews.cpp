/*
 * Supplies the row tables of several settings views, plus the few exceptions each kind makes to
 * the shared labelled view. A rows() list names components of the device, and the hooks beside it
 * choose labels, enabled rows, relays and the footnote. No setting is held here: the device is
 * cast to its kind at each use, and the casts also cover having no device. The aliasing check
 * alone spans a dialog: privateMainVG makes the box, then setPrivateMain applies it or
 * cancelledPropertiesFrom drops it.
 */
#include "editor/sourceviews.h"

#include <cstring>

#include "editor/clearmenu.h"
#include "editor/dialogparts.h"
#include "kinds/bivarregr.h"
#include "kinds/vfuncgen.h"
#include "kinds/vpulsegen.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"
#include "values/int.h"

namespace qel {

QEL_DEFINE_CLASS(PRandValue, nullptr);
QEL_DEFINE_CLASS(AliasCheckView, nullptr);
QEL_DEFINE_CLASS(PVFuncGen, nullptr);
QEL_DEFINE_CLASS(PVPulseGen, nullptr);
QEL_DEFINE_CLASS(PVNoiseGen, nullptr);
QEL_DEFINE_CLASS(PArbWave, nullptr);
QEL_DEFINE_CLASS(PRVecColl, nullptr, QEL_METHOD("clear", &PRVecColl::clear));
QEL_DEFINE_CLASS(PToWf, nullptr);
QEL_DEFINE_CLASS(PBiVarRegr, nullptr);

namespace {

using Field = LabeledFieldsView::Field;

// Both names serve as component, as label and as the key that valueOf compares, so rows() and
// valueOf must go on sharing these constants.
constexpr const char* fitRow = "Fit Type";
constexpr const char* orderRow = "Order";

}  // namespace

std::vector<LabeledFieldsView::Row> PRandValue::rows() {
    return {{"Low", Field::value, "Range from"}, {"High", Field::value, "Range to"}};
}

// ---- The aliasing check

bool AliasCheckView::errorOnAlias() {
    // A device of neither generator kind reads as off.
    if (auto* f = dynamic_cast<VFuncGen*>(device())) return f->errorOnAlias();
    if (auto* p = dynamic_cast<VPulseGen*>(device())) return p->errorOnAlias();
    return false;
}

void AliasCheckView::toggleErrorOnAlias() {
    const bool on = !errorOnAlias();
    if (auto* f = dynamic_cast<VFuncGen*>(device())) f->errorOnAlias(on);
    if (auto* p = dynamic_cast<VPulseGen*>(device())) p->errorOnAlias(on);
    setModified();
}

ViewGroup* AliasCheckView::privateMainVG() {
    ViewGroup* page = ViewGroup::vertical()->edge(false)->canStretchX(false)->canStretchY(false);
    // The box starts at the device's present setting, so setPrivateMain can detect a change by
    // comparing the two.
    aliasBox_ = addBox<CheckBox>("Error On Aliasing", errorOnAlias(), addTitledGroup("Error Checking", page));
    return page;
}

void AliasCheckView::setPrivateMain(ViewGroup*) {
    // A toggle happens only on a difference: box on and device off gives one toggle to on, while
    // equal states leave the view unmodified. Clearing the pointer makes a second call do nothing
    // until a new box is made.
    if (aliasBox_ && aliasBox_->isActive() != errorOnAlias()) toggleErrorOnAlias();
    aliasBox_ = nullptr;
}

PTabVG* AliasCheckView::cancelledPropertiesFrom(PropDlg* dialog) {
    // The box is forgotten before the base class acts, so its state never reaches the device.
    aliasBox_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

std::vector<LabeledFieldsView::Row> PVFuncGen::rows() {
    return {{"Function", Field::choice},
            {"Frequency"},
            {"Amplitude"},
            {"DcOffset"},
            {"Phase", Field::value, nullptr, "Phase Units"},
            {"Time Span"},
            {"Num Points"}};
}

std::vector<LabeledFieldsView::Row> PVPulseGen::rows() {
    return {{"Frequency"},   {"Pulse Width"},           {"Pulse Delay"},    {"Thresholds", Field::choice},
            {"Rise Time"},   {"Fall Time"},             {"High"},           {"Low"},
            {"Burst Mode", Field::cycle}, {"Burst Count"}, {"Burst Rep Rate"}, {"Time Span"},
            {"Num Points"}};
}

bool PVPulseGen::showsRelayFrom(Object* sender) {
    auto* m = dynamic_cast<VPulseGen*>(device());
    // Burst Mode decides what rowEnabled answers for the two burst rows, so its relays count here.
    return m && sender == m->burstMode();
}

bool PVPulseGen::rowEnabled(const Row& row) {
    auto* m = dynamic_cast<VPulseGen*>(device());
    // Rows are told apart by component text, which must match rows() exactly. Other rows are
    // enabled whatever the device; the two burst rows need a pulse generator whose burst mode has
    // the enum value 1.
    const bool burstSetting = std::strcmp(row.component, "Burst Count") == 0 || std::strcmp(row.component, "Burst Rep Rate") == 0;
    return !burstSetting || (m && m->burstMode()->enumValue() == 1);
}

std::vector<LabeledFieldsView::Row> PVNoiseGen::rows() { return {{"Amplitude"}, {"Time Span"}, {"Num Points"}}; }

std::vector<LabeledFieldsView::Row> PArbWave::rows() { return {{"Num Points"}}; }

std::string PArbWave::labelOf(const Row&, Container*) {
    const char* title = device() ? device()->name() : nullptr;
    // A null name becomes an empty label, since a std::string must not be built from a null
    // pointer.
    return title ? title : "";
}

std::vector<LabeledFieldsView::Row> PRVecColl::rows() { return {{"Array Size"}, {"Trigger Every"}}; }

MenuView* PRVecColl::defaultMenu() { return clearMenu(this, "Clears the contents of the Sliding Collector", false); }

PRVecColl* PRVecColl::clear() {
    clearModelOf(this);
    return this;
}

std::vector<LabeledFieldsView::Row> PToWf::rows() { return {{"Time Span"}}; }

// ---- Regression

std::vector<LabeledFieldsView::Row> PBiVarRegr::rows() {
    auto* m = dynamic_cast<BiVarRegr*>(device());
    // The number of rows varies with the fit: two for a polynomial, otherwise one.
    if (m && m->isPolynomialFit()) return {{fitRow, Field::choice, fitRow}, {orderRow, Field::value, orderRow}};
    return {{fitRow, Field::choice, fitRow}};
}

const char* PBiVarRegr::footnote() {
    auto* m = dynamic_cast<BiVarRegr*>(device());
    return m ? m->regrEqn() : nullptr;
}

DepObject* PBiVarRegr::watchedPart() {
    auto* m = dynamic_cast<BiVarRegr*>(device());
    return m ? m->fitComponent() : nullptr;
}

Container* PBiVarRegr::valueOf(const Row& row) {
    auto* m = dynamic_cast<BiVarRegr*>(device());
    if (!m) return nullptr;
    // Matching by name rather than by position keeps this right whether or not the Order row is
    // present.
    if (std::strcmp(row.component, fitRow) == 0) return m->fitComponent();
    if (std::strcmp(row.component, orderRow) == 0) return m->orderComponent();
    return nullptr;
}

}  // namespace qel
