/*
 * Shows a Sequencer's log fields as check boxes and its log procedure as a mode choice with an
 * expression field. configureSequencer comes first: it keeps the pointer that accept writes back
 * through. A null log procedure is the output-pin-only mode; a non-null one, even empty, is the
 * mode that logs each transaction. A mode change runs reLayoutCard, which puts the expression
 * field into the mode group or takes it out.
 */
#include "editor/seqconfigvg.h"

#include "editor/dialogparts.h"
#include "editor/enumcycfield.h"
#include "editor/genfield.h"
#include "kinds/sequencer.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/titledvg.h"

namespace qel {

QEL_DEFINE_CLASS(SeqConfigVG, nullptr, QEL_METHOD("reLayoutCard", &SeqConfigVG::reLayoutCard));

namespace {

// The boxes as they stand, with the log field each sets.
const struct {
    // The place in this table is also the index into boxes_, so both must keep the same order and
    // length.
    const char* label;
    LogField field;
} boxFields[] = {{"Name", LogField::name},           {"Nominal", LogField::nominal},
                 {"Low Limit", LogField::lowLimit},  {"High Limit", LogField::highLimit},
                 {"Result", LogField::result},       {"Pass", LogField::pass},
                 {"Time Stamp", LogField::timeStamp}, {"Description", LogField::description}};

constexpr const char* defaultLogProc = "logTest(thisTest.result)";
constexpr int logEachTransaction = 1;

}  // namespace

Object* SeqConfigVG::initialize() {
    super::initialize();
    makeVertical();
    stretchViewsToFill(false);
    spaceViewsEqually(false);

    TitledVG* fields = TitledVG::new_();
    fields->title("Record Fields To Log");
    fields->makeHorizontal()->canStretchX(false)->canStretchY(false);
    fields->attachTo(this);
    ViewGroup* columns[2];
    for (ViewGroup*& c : columns) {
        c = ViewGroup::vertical();
        c->stretchViewsToFill(false)->spaceViewsEqually(false)->edge(false);
        c->leftJustify();
        c->attachTo(fields);
    }
    // "Name", "Result", "Nominal", "High Limit" on the left; the rest on the right.
    const int left[] = {0, 4, 1, 3}, right[] = {2, 5, 6, 7};
    // Left and right together name each index from 0 to 7 once; a box left out would stay null and
    // break configureSequencer and accept.
    for (int i : left) boxes_[std::size_t(i)] = addBox<CheckBox>(boxFields[i].label, false, columns[0]);
    for (int i : right) boxes_[std::size_t(i)] = addBox<CheckBox>(boxFields[i].label, false, columns[1]);

    modeGroup_ = TitledVG::new_();
    modeGroup_->title("Logging Mode");
    modeGroup_->makeHorizontal()->stretchViewsToFill(false)->spaceViewsEqually(false);
    modeGroup_->canStretchX(false);
    modeGroup_->centerJustify();
    modeGroup_->attachTo(this);
    mode_ = EnumCycField::new_();
    mode_->name("Logging Control:");
    mode_->addEnumStrValue("Log Each Transaction To:", logEachTransaction);
    mode_->addEnumStrValue("Log to Output Pin Only", 0);
    mode_->setDefaultExtent();
    mode_->dependentMessage(this, Selector("reLayoutCard"));
    mode_->attachTo(modeGroup_);
    // Left unattached: configurePanel puts it in when the mode calls for it, and free frees it if
    // it is outside the tree then.
    expression_ = GenField::new_();
    expression_->fieldWidth(24);
    return this;
}

Object* SeqConfigVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

Object* SeqConfigVG::free() {
    if (expression_ && !expression_->superView()) expression_->free();
    expression_ = nullptr;
    return super::free();
}

SeqConfigVG* SeqConfigVG::configureSequencer(Sequencer* sequencer) {
    sequencer_ = sequencer;
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setState(sequencer->logFields().has(boxFields[i].field));
    const char* proc = sequencer->logProc();
    // The default is only shown, ready for a change of mode; accept stores it only if the mode is
    // then to log each transaction.
    expression_->str(proc ? proc : defaultLogProc);
    mode_->enumValue(proc ? logEachTransaction : 0);
    return reLayoutCard();
}

SeqConfigVG* SeqConfigVG::accept() {
    if (!sequencer_) return this;
    // The transaction field has no box: it keeps its setting.
    LogFieldSet set = sequencer_->logFields();
    for (std::size_t i = 0; i < boxes_.size(); ++i) set.set(boxFields[i].field, boxes_[i]->isActive());
    sequencer_->logFields(set);
    const char* typed = expression_->str();
    // An empty expression must go back as "" and not as null, since null would switch the mode at
    // the next configureSequencer.
    sequencer_->logProc(mode_->enumValue() == logEachTransaction ? (typed ? typed : "") : nullptr);
    return this;
}

SeqConfigVG* SeqConfigVG::configurePanel() {
    // Detached on each call, so that a repeated call with the same mode doesn't attach it twice.
    if (expression_->superView()) expression_->removeFromSuperView();
    if (mode_->enumValue() == logEachTransaction) {
        expression_->backgroundColorIndex(modeGroup_->View3d::backgroundColorIndex());
        expression_->foregroundColorIndex(mode_->foregroundColorIndex());
        expression_->font(mode_->font());
        expression_->setDefaultExtent();
        expression_->attachTo(modeGroup_);
    }
    // A card not yet in a dialog has no one to tell.
    if (superView()) superView()->superViewNotifyCode(this, notifyFieldsChanged);
    return this;
}

SeqConfigVG* SeqConfigVG::reLayoutCard() {
    configurePanel();
    extent(outsideExtent());
    reLayout();
    repaint();
    return this;
}

}  // namespace qel
