/*
 * Edits one transaction of a Sequencer through buffer_, which has a slot for each field. prepare
 * loads the transaction into the buffer and pushes it into the fields; updateDialog pulls the
 * fields back, places those the present choices call for and checks the names in them; on OK
 * transEditAt pulls once more and stores the buffer. The fields are made once and reused, so free
 * must release those that have no parent at the time. sequencer_ is set only while a transaction
 * is being edited or printed, and updateDialog does nothing without it.
 */
#include "editor/seqdlg.h"

#include <algorithm>
#include <string>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "kinds/seqtrans.h"
#include "kinds/sequencer.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(SeqDlg, nullptr);

namespace {

using Slot = SeqTransBuffer::Slot;

constexpr Slot textSlots[] = {Slot::name,        Slot::enableExpr,   Slot::procName,     Slot::specMin,    Slot::specMax,
                              Slot::specNominal, Slot::specMinTol,   Slot::specMaxTol,   Slot::passProcName,
                              Slot::passReturn,  Slot::passGoto,     Slot::passRepeat,   Slot::passError,
                              Slot::passEvaluate, Slot::failProcName, Slot::failReturn,  Slot::failGoto,
                              Slot::failRepeat,  Slot::failError,    Slot::failEvaluate, Slot::comment};

// Choices whose change moves nothing.
bool follows(Slot s) { return s != Slot::logEnable && s != Slot::specMaxOp && s != Slot::specMinOp && s != Slot::specLimitOp; }

// Where the dialog was last closed: the next one opens there.
struct LastPlace {
    // False until a first edit has closed; before that origin means nothing.
    bool known = false;
    PackedPoint origin;
};

LastPlace& lastPlace() {
    static LastPlace place;
    return place;
}

}  // namespace

Object* SeqDlg::initialize() {
    super::initialize();
    // A second initialize would otherwise make every field again and lose the first set.
    if (built_) return this;
    build();
    built_ = true;
    return this;
}

void SeqDlg::build() {
    title("Sequence Transaction");
    removeAllButtons();
    addOKButton();
    addCancelButton();
    // The codes go to and from the buffer unchanged, so they must equal SeqTrans's: addOperand
    // compares them with SeqTrans::ret to SeqTrans::evaluate.
    const std::initializer_list<std::pair<const char*, int>> nextOps = {
        {"THEN CONTINUE", 0}, {"THEN RETURN:", 1}, {"THEN GOTO:", 2}, {"THEN REPEAT", 3}, {"THEN ERROR:", 4}, {"THEN EVALUATE:", 5}};
    // Both range operators read left to right, low value to high, so the less-than forms suffice:
    // "2 <= ... < 5".
    const std::initializer_list<std::pair<const char*, int>> rangeOps = {{"<", 12}, {"<=", 14}};
    makeChoice(Slot::mode, false, "Sequence Transaction Type", {{"TEST:", 0}, {"EXEC:", 1}});
    makeChoice(Slot::enable, true, "Enable Condition Type",
               {{"ENABLED", 0}, {"DISABLED", 1}, {"ENABLED IF:", 2}, {"DISABLED IF:", 3}});
    makeChoice(Slot::logEnable, false, "Logging", {{"LOGGING DISABLED", 0}, {"LOGGING ENABLED", 1}});
    makeChoice(Slot::specType, true, "Spec Type", {{"RANGE:", 2}, {"LIMIT:", 1}, {"TOLERANCE:", 3}, {"%TOLERANCE:", 4}});
    makeChoice(Slot::specMaxOp, false, "Spec Range Comparison", rangeOps);
    makeChoice(Slot::specMinOp, false, "Spec Range Comparison", rangeOps);
    makeChoice(Slot::specLimitOp, true, "Spec Limit Comparison",
               {{">", 13}, {">=", 15}, {"<", 12}, {"<=", 14}, {"==", 11}, {"!=", 10}});
    makeChoice(Slot::passOp, false, "Pass Operation", {{"IF PASS", 0}, {"IF PASS CALL:", 1}});
    makeChoice(Slot::passNext, true, "Next Operation", nextOps);
    makeChoice(Slot::failOp, false, "Fail Operation", {{"IF FAIL", 0}, {"IF FAIL CALL:", 1}});
    makeChoice(Slot::failNext, true, "Next Operation", nextOps);
    for (Slot s : textSlots) makeText(s);
    // Stands in the logging field's place for EXEC, so that the real choice keeps its setting in
    // its own field.
    noLogging_ = EnumCycField::new_();
    noLogging_->name("Logging");
    noLogging_->addEnumStrValue("LOGGING DISABLED", 0);
    initEditFieldDependent(noLogging_, false);
    // "%" and "MAX TIMES:" come twice, since the dialog can show two of them at once and a view
    // has only one place.
    for (const char* text : {"FUNCTION:", "SPEC NOMINAL:", "...", "+", "-", "%", "%", "MAX TIMES:", "MAX TIMES:", "DESCRIPTION:"})
        makeLabel(text);
}

void SeqDlg::makeChoice(Slot s, bool dropDown, const char* name,
                        std::initializer_list<std::pair<const char*, int>> entries) {
    View* v = nullptr;
    if (dropDown) {
        EnumField* f = EnumField::new_();
        f->name(name);
        for (auto [text, code] : entries) f->addEnumStrValue(text, code);
        v = f;
    } else {
        EnumCycField* f = EnumCycField::new_();
        f->name(name);
        for (auto [text, code] : entries) f->addEnumStrValue(text, code);
        v = f;
    }
    initEditFieldDependent(v, follows(s));
    fields_[std::size_t(s)] = v;
}

void SeqDlg::makeText(Slot s) {
    GenField* f = GenField::new_();
    f->fieldWidth(6);
    initEditFieldDependent(f, true);
    fields_[std::size_t(s)] = f;
}

void SeqDlg::makeLabel(const char* text) {
    GenField* f = GenField::new_();
    f->str(text);
    f->disableEditing();
    f->borderWidth(0);
    f->fieldWidth(int(std::string(text).size()));
    labels_.push_back(f);
}

GenField* SeqDlg::label(const char* text, int nth) const {
    // nth is counted down only at a label whose text matches: for "%" and 1 the first match is
    // passed over and the second returned.
    for (GenField* f : labels_)
        if (f->str() && std::string(f->str()) == text && nth-- == 0) return f;
    return nullptr;
}

GenField* SeqDlg::textField(Slot s) const { return dynamic_cast<GenField*>(field(s)); }

Enum* SeqDlg::choice(Slot s) const {
    if (auto* f = dynamic_cast<EnumField*>(field(s))) return f->enumModel();
    if (auto* f = dynamic_cast<EnumCycField*>(field(s))) return f->enumModel();
    return nullptr;
}

// Fields still in a view are left for that view to free; the rest are freed here.
Object* SeqDlg::free() {
    clearLines();
    for (View*& v : fields_)
        if (v && !v->superView()) v->free();
    fields_.fill(nullptr);
    for (GenField* f : labels_)
        if (!f->superView()) f->free();
    labels_.clear();
    if (noLogging_ && !noLogging_->superView()) noLogging_->free();
    noLogging_ = nullptr;
    return super::free();
}

// ---- The buffer and the fields

void SeqDlg::push() {
    for (int s = 0; s < SeqTransBuffer::numSlots; ++s) {
        if (Enum* e = choice(Slot(s))) e->enumValue(buffer_[Slot(s)].code);
        else if (GenField* f = textField(Slot(s))) f->str(buffer_[Slot(s)].text.c_str());
    }
}

// Takes in the fields that aren't on a line too, so a lower end typed under RANGE is still there
// after a switch to LIMIT and back.
void SeqDlg::pull() {
    for (int s = 0; s < SeqTransBuffer::numSlots; ++s) {
        if (Enum* e = choice(Slot(s))) {
            buffer_[Slot(s)].code = std::int16_t(e->enumValue());
        } else if (GenField* f = textField(Slot(s))) {
            const char* t = f->str();
            buffer_[Slot(s)].text = t ? t : "";
        }
    }
}

// ---- The edit

void SeqDlg::prepare(Sequencer* sequencer, int index) {
    // Null until the fields are filled: a change reported during push could otherwise run
    // updateDialog, whose pull would overwrite the buffer from fields still to be set.
    sequencer_ = nullptr;
    clearLines();
    const Slot sized[] = {Slot::passOp, Slot::passProcName, Slot::passNext, Slot::passReturn};
    for (Slot s : sized) field(s)->setDefaultExtent();
    const int h = std::max(field(Slot::passOp)->defaultExtent().y(), field(Slot::passProcName)->defaultExtent().y());
    // A pass line with a called procedure and a return value sets the width: fields of 100, 60,
    // 120 and 60 give 74 + 340 = 414.
    int widths = 74;
    for (Slot s : sized) widths += field(s)->defaultExtent().x();
    beginLayout(h + smallGap);
    maxExtent(lineArea()->outsideOrigin() + PackedPoint(widths, 6 * lineHeight()));
    // A fresh buffer, so that no slot keeps a value of the transaction edited before.
    buffer_ = SeqTransBuffer();
    sequencer->getTransAt(buffer_, index);
    push();
    sequencer_ = sequencer;
    needsResize(true);
    updateDialog();
}

bool SeqDlg::transEditAt(Sequencer* sequencer, int index) {
    bool accepted = false;
    escGuard(
        [&] {
            prepare(sequencer, index);
            initialFocusField(isPlaced(field(Slot::name)) ? field(Slot::name) : nullptr);
            if (lastPlace().known) outsideOrigin(lastPlace().origin);
            accepted = edit() != nullptr;
            // Remembered on Cancel as on OK, but not when the edit ends in an escape.
            lastPlace() = {true, outsideOrigin()};
            if (accepted) {
                // The buffer may be older than the fields: a change in a choice that moves nothing
                // need not have run updateDialog.
                pull();
                sequencer->putTransAt(buffer_, index);
            }
        },
        [&](int) {
            // Cleared before the error goes on, since the dialog must not keep a pointer to a
            // Sequencer it no longer edits.
            sequencer_ = nullptr;
            propagateError();
        });
    sequencer_ = nullptr;
    return accepted;
}

// Only fills the buffer and the fields: sequencer_ isn't set and nothing is laid out.
void SeqDlg::transParseTestAt(Sequencer* sequencer, int index) {
    // The list holds nothing but sequence transactions: only their values can fail to show.
    buffer_ = SeqTransBuffer();
    sequencer->transAt(index)->loadTransBuffer(buffer_);
    push();
}

void SeqDlg::transPrintDlgFor(Sequencer* sequencer, int index, PrintLayout* layout) {
    // The index counts from 0, the caption from 1: index 0 prints as number 1.
    const std::string caption = "Sequencer Name: " + std::string(sequencer->name() ? sequencer->name() : "") +
                                ", Transaction Number: " + std::to_string(index + 1);
    printUnderCaption(caption, layout, [&] { prepare(sequencer, index); }, [&] { sequencer_ = nullptr; });
}

// ---- Layout

int SeqDlg::myLeftEdge() { return lineArea()->outsideOrigin().x(); }

void SeqDlg::addOperand(Line& line, Slot next) {
    const std::int16_t action = std::int16_t(choice(next)->enumValue());
    // THEN CONTINUE needs no operand, so nothing is added to the line.
    if (action < SeqTrans::ret || action > SeqTrans::evaluate) return;
    // The pass and fail lines may both repeat, so each has its own label. The flag goes with the
    // first view added: the label here, the field otherwise.
    if (action == SeqTrans::repeat) line.push_back({label("MAX TIMES:", next == Slot::passNext ? 0 : 1), true});
    line.push_back({field(SeqTransBuffer::operandSlot(next, action)), action != SeqTrans::repeat});
}

void SeqDlg::updateDialog() {
    if (!sequencer_) return;
    // The layout is decided from the buffer, so it must first have what the fields now show.
    pull();
    const SeqTransBuffer& b = buffer_;
    const bool test = b[Slot::mode].code == SeqTrans::test;
    const auto lbl = [&](const char* text) { return label(text); };
    const auto f = [&](Slot s) { return field(s); };

    beginLayout(lineHeight());
    std::vector<Line> lines(6);
    Line& head = lines[0];
    head = {{f(Slot::mode)}, {f(Slot::name)}, {f(Slot::enable), true}};
    if (b[Slot::enable].code == SeqTrans::enabledIf || b[Slot::enable].code == SeqTrans::disabledIf)
        head.push_back({f(Slot::enableExpr)});

    if (test) {
        Line& spec = lines[1];
        spec = {{lbl("SPEC NOMINAL:")}, {f(Slot::specNominal)}, {f(Slot::specType), true}};
        switch (b[Slot::specType].code) {
        case SeqTrans::limit:
            // The limit is kept in the same slot as the upper end of a range, so the value stays
            // when the type changes between them.
            spec.insert(spec.end(), {{lbl("..."), true}, {f(Slot::specLimitOp)}, {f(Slot::specMax)}});
            break;
        case SeqTrans::range:
            spec.insert(spec.end(), {{f(Slot::specMin), true},
                                     {f(Slot::specMinOp)},
                                     {lbl("...")},
                                     {f(Slot::specMaxOp)},
                                     {f(Slot::specMax)}});
            break;
        case SeqTrans::tolerance:
            spec.insert(spec.end(), {{lbl("+"), true}, {f(Slot::specMaxTol)}, {lbl("-"), true}, {f(Slot::specMinTol)}});
            break;
        case SeqTrans::pctTolerance:
            spec.insert(spec.end(), {{lbl("+"), true},
                                     {f(Slot::specMaxTol)},
                                     {label("%", 0)},
                                     {lbl("-"), true},
                                     {f(Slot::specMinTol)},
                                     {label("%", 1)}});
            break;
        default: spec.clear(); break;
        }
    }

    lines[2] = {{lbl("FUNCTION:")}, {f(Slot::procName)}, {test ? f(Slot::logEnable) : noLogging_, true}};

    Line& passLine = lines[3];
    if (test) {
        passLine.push_back({f(Slot::passOp)});
        if (b[Slot::passOp].code == 1) passLine.push_back({f(Slot::passProcName)});
        passLine.push_back({f(Slot::passNext), true});
    } else {
        // EXEC shows only the next step, kept in the same slot that TEST uses for a pass.
        passLine.push_back({f(Slot::passNext)});
    }
    addOperand(passLine, Slot::passNext);

    if (test) {
        Line& failLine = lines[4];
        failLine.push_back({f(Slot::failOp)});
        if (b[Slot::failOp].code == 1) failLine.push_back({f(Slot::failProcName)});
        failLine.push_back({f(Slot::failNext), true});
        addOperand(failLine, Slot::failNext);
    }

    lines[5] = {{lbl("DESCRIPTION:")}, {f(Slot::comment), false, 24}};
    // A line without fields stays empty, so that the lines below it keep their places.
    placeLines(lines);
    // Comes last, because the checks skip a field that isn't placed.
    checkFields();
}

// ---- Checks

std::string SeqDlg::invalidNamesFor(GenField* f) {
    if (!f || !isPlaced(f)) return {};
    const char* typed = f->str();
    if (!typed || !*typed) return {};
    Object* parsed = nullptr;
    // Text that doesn't parse isn't reported here: its error is cleared and no names come back.
    escGuard([&] { parsed = SymbolicExpr::parseIsIO(typed, false); }, [&](int) { errClear(); });
    auto* tree = dynamic_cast<ExprNode*>(parsed);
    std::string names;
    if (tree) names = tree->invalidNamesFor([](const char* name) { return SeqTrans::isValidName(name); });
    if (parsed) parsed->free();
    return names;
}

void SeqDlg::checkFields() {
    std::string badNames;
    // These hold a bare name, not an expression, so the whole text is tested. Bad ones are
    // gathered into one error: "a-b" and "c-d" give "a-b c-d ".
    for (Slot s : {Slot::name, Slot::passGoto, Slot::failGoto}) {
        GenField* f = textField(s);
        if (!isPlaced(f)) continue;
        const char* t = f->str();
        if (!SeqTrans::isValidName(t ? t : "")) badNames += std::string(t ? t : "") + " ";
    }
    if (!badNames.empty()) {
        errAddInfo("Transaction name must be valid variable name:");
        errAddInfo("Letter followed by letter[s] or number[s],");
        errAddInfo("with no spaces, dashes or underscores.");
        errNumberWithStrStrStr(630, " '", badNames.c_str(), "' or illegal use of reserved word for Transaction name.");
    }
    std::string bad;
    // The expression fields; the description is left out, being free text, and the three name
    // fields are tested above.
    for (Slot s : {Slot::enableExpr, Slot::procName, Slot::specMin, Slot::specMax, Slot::specNominal, Slot::specMinTol,
                   Slot::specMaxTol, Slot::passProcName, Slot::passReturn, Slot::passRepeat, Slot::passError,
                   Slot::passEvaluate, Slot::failProcName, Slot::failReturn, Slot::failRepeat, Slot::failError,
                   Slot::failEvaluate})
        bad += invalidNamesFor(textField(s));
    if (!bad.empty()) {
        errAddInfo("Please pick a different name.");
        errNumberWithStrStrStr(630, "or illegal use of reserved word(s) '", bad.c_str(), "'.");
    }
}

}  // namespace qel
