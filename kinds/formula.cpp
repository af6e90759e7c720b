/*
 * Evaluates a held text over the values on the data inputs and hands the results to the data
 * outputs. The text comes in through exprStrs, function or setFormula and is parsed into the tree
 * of expression_; execute then evaluates it against the symbol table. inferTypes and genPCodeInto
 * work from the same tree and pins, so they have to agree with execute on which output receives
 * what. A run leaves assigned names in the symbol table, and restoreSymbols must clear them before
 * the next one.
 */
#include "kinds/formula.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "kinds/outputcopy.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/inlinescalar.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

constexpr const char* resultName = "Result";
constexpr const char* formulaPinName = "Formula";
// The newest save format whose Formulas name their first output freely.
constexpr std::int32_t lastFreeResultRevision = 20000;

bool isResult(const char* name) { return name && std::strcmp(name, resultName) == 0; }

PCodeWord op(PCodeOp o) { return static_cast<PCodeWord>(o); }

// An eval_error the engine raises when it reaches it, naming a pin.
void emitEvalError(PCode& code, PCodeWord kind, const char* name) {
    // The words are the opcode, the kind, the name's length and then one word per character: kind
    // 1 with "AB" gives eval_error, 1, 2, 65, 66. The cast to unsigned char keeps bytes above 127
    // from turning negative.
    std::vector<PCodeWord> words{op(PCodeOp::eval_error), kind, static_cast<PCodeWord>(std::strlen(name))};
    for (const char* c = name; *c; ++c) words.push_back(static_cast<unsigned char>(*c));
    code.emit(words);
}

// "A" .. "Z", "AA" .. "AZ", "BA" ...: the k-th.
std::string outputCandidate(int k) {
    std::string name;
    // Counts in base 26 without a zero digit, which is why 1 is subtracted at each step. k = 0
    // becomes 1 and gives "A"; k = 26 becomes 27, gives 'A' with 1 left over, then another 'A', so
    // "AA".
    for (++k; k > 0; k = (k - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (k - 1) % 26));
    return name;
}

}  // namespace

// setFormula is registered by name because configControlInputNamedAt looks up its selector for the
// "Formula" pin.
QEL_DEFINE_CLASS(Formula, "@@",
                 QEL_METHOD("setFormula", &Formula::setFormula));

Object* Formula::initialize() {
    NPortSym::initialize();
    expression_ = static_cast<SymbolicExpr*>(SymbolicExpr::new_());
    expression_->owningNPort(this);
    if (!label()) expression_->allowGuzinta(true);
    // Makes edits of the expression arrive in updateBecauseChangedAt, which marks the object
    // modified and drops compiled code.
    expression_->addDependent(this);
    return this;
}

Object* Formula::free() {
    if (expression_) expression_->free();
    expression_ = nullptr;
    if (lines_) lines_ = static_cast<StrArray*>(lines_->free());
    return NPortSym::free();
}

PropertyList* Formula::createPropertyList() {
    Owned<PropertyList> list(NPortSym::createPropertyList());
    TypedProps<Formula>(list.get()).add<propTextList, &Formula::exprStrs, &Formula::exprStrs>("expr", "Formula");
    return list.release();
}

const char* Formula::helpLinkName() const { return expression_->helpLinkName(); }

// Find and saving ask every formula for its lines: those of the last asking are given
// again while the expression still reads as they do.
StrArray* Formula::exprStrs() {
    if (!lines_) lines_ = StrArray::new_();
    if (label()) {
        // A kind with a label gives its line as the tree writes it, and the stored text only when
        // there is no tree.
        lines_->clear();
        if (const ExprNode* tree = expression_->exprTree()) lines_->addStr(tree->text().c_str());
        else lines_->addStr(expression_->textAt(0));
        return lines_;
    }
    const std::int32_t n = expression_->curNumElements();
    // The counts are compared first, so strAt is asked only for lines that both sides have. The
    // list handed out is reused: a caller that keeps it sees it change at a later call, once the
    // text differs.
    bool same = lines_->size() == n;
    for (std::int32_t i = 0; same && i < n; ++i) {
        const char* line = lines_->strAt(i);
        same = line && std::strcmp(line, expression_->textAt(i)) == 0;
    }
    if (same) return lines_;
    lines_->clear();
    for (std::int32_t i = 0; i < n; ++i) lines_->addStr(expression_->textAt(i));
    return lines_;
}

void Formula::parse() {
    if (label()) expression_->reparseIsIO(false);
    else expression_->parseFullLine();
}

Formula* Formula::exprStrs(StrArray* lines) {
    // The list is taken over at once. A null list counts as zero lines and empties the text.
    Owned<StrArray> taken(lines);
    const int n = lines ? lines->size() : 0;
    // Zero or one line is stored as a scalar, several as a one-dimensional array. A kind with a
    // label keeps only the first line, so three lines given to it lose the last two.
    if (label() || n <= 1) {
        expression_->numDims(0);
        expression_->storeTextAt(n > 0 ? lines->strAt(0) : "", 0);
    } else {
        expression_->numDims(1);
        expression_->curNumElements(n);
        for (int i = 0; i < n; ++i) expression_->storeTextAt(lines->strAt(i), i);
    }
    // The lines are stored before parsing, so clearing the error here loses no text: a property or
    // a loaded file may hold a formula that does not parse.
    escGuard([&] { parse(); }, [](int) { errClear(); });
    // Files of the 2.0 format and older name the first output freely: it is the answer's.
    OutputTerm* first = numOutputs() > 0 ? outputAt(1) : nullptr;
    if (modelSession().loadingProgram && modelSession().loadRevision <= lastFreeResultRevision && first &&
        first->isDataPin()) {
        // Name and tag are both set because they are looked up separately: execute finds the
        // result by name, dataOutputNames by tag. The pin is unlocked just for the edit.
        first->unlock();
        first->name(resultName);
        first->tag(resultName);
        first->optional(true);
        first->lock();
    }
    return this;
}

Formula* Formula::function(const char* text) {
    Owned<StrArray> line(StrArray::new_());
    line->addStr(text);
    exprStrs(line.release());
    // exprStrs does not call changed() itself, so it is done here. Since exprStrs swallows a
    // syntax error, the object is renamed even when the text did not parse.
    expression_->changed();
    name(text);
    return this;
}

void Formula::configurePinout() {
    const ExprNode* tree = expression_ ? expression_->exprTree() : nullptr;
    // Without a tree there is nothing to derive pins from, and the existing ones stay.
    if (!tree) return;
    addArgumentInputs(expression_);
    // Output 1 goes before the wanted outputs are added from position 1 on. For a tree that wants
    // no result but two outputs, the old pin is removed and the new ones are placed at 1 and 2.
    // Deleting is announced before and after, adding only after.
    if (!tree->wantsResultOutput() && numOutputs() > 0) {
        changedAt(Change::outputDeleting, 1);
        deleteOutput(1);
        changedAt(Change::outputDeleted, 1);
    }
    for (int j = 1; j <= tree->numOutputsWanted(); ++j) {
        const auto n = static_cast<std::int16_t>(j);
        addDataOutputAt(tree->nameOfOutputWantedAt(j).c_str(), n);
        changedAt(Change::outputAdded, n);
    }
}

InputTerm* Formula::formulaInput() const { return inputTagged(formulaPinName); }

void Formula::setFormula() {
    const InputTerm* in = formulaInput();
    Container* value = in ? in->signal() : nullptr;
    // No pin or no value on it leaves the present text in force.
    if (!value) return;
    escGuard(
        [&] {
            const std::int32_t n = value->curNumElements();
            if (label() || n <= 1) {
                expression_->numDims(0);
                // An empty array gives an empty text, except in a kind with a label, which takes
                // the value's str() whatever its element count.
                expression_->storeTextAt(n == 1 || label() ? value->str() : "", 0);
            } else {
                expression_->numDims(1);
                expression_->curNumElements(n);
                for (std::int32_t i = 0; i < n; ++i) expression_->storeTextAt(value->strAt(&i), i);
            }
            parse();
            expression_->changed();
        },
        [&](int code) {
            // The view shows the text that failed.
            if (code == 601) expression_->changed();
            // Unlike exprStrs, which clears a syntax error, this passes it on to the caller.
            propagateError();
        });
}

// Answers true when the text fails. A parse may raise its error or leave an error node in the
// tree; evalErrorNode raises the second sort, so both end in the one handler that writes the
// caution. Object and context names are cut to 50 characters.
bool Formula::reparseAllExpressionsIntoCautionInfo() {
    bool failed = false;
    escGuard(
        [&] {
            parse();
            // Outside a load or a run the parser answers the error as a node.
            if (const ExprNode* tree = expression_->exprTree(); tree && tree->op() == ExprOp::ERROR_NODE)
                ExprNode::evalErrorNode(tree->opStr());
        },
             [&](int) {
                 const NPortDevice* where = context();
                 std::string line = std::string("In Object ") + std::string(name()).substr(0, 50) + " in context " +
                                    std::string(where ? where->name() : "").substr(0, 50);
                 addCautionInfo(line.c_str());
                 copyErrorInfoToCautionInfo();
                 addCautionInfo("");
                 // The cautions gathered stay for the report.
                 errClearOnlyInfo();
                 failed = true;
             });
    return failed;
}

StrArray* Formula::controlInputNames() const {
    Owned<StrArray> names(NPortSym::controlInputNames());
    names->addStr(formulaPinName);
    return names.release();
}

void Formula::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (!name || std::string(name) != formulaPinName) return NPortSym::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->unlock();
    pin->tag(formulaPinName);
    // This message ties the pin to setFormula, so an arriving text replaces the held one.
    pin->message(selectorFor("setFormula"));
    pin->requireType(EVAL_TEXT);
    if (label()) pin->requireShape(0);
    pin->lock();
}

StrArray* Formula::dataOutputNames() const {
    Owned<StrArray> names(NPortSym::dataOutputNames());
    // "Result" is sought by tag and the letters by name, so a result output that was renamed but
    // kept its tag is not offered again. With outputs "A" and "B" present, the loop stops at k = 2
    // and offers "C".
    if (!outputTagged(resultName)) names->addStr(resultName);
    for (int k = 0;; ++k) {
        const std::string candidate = outputCandidate(k);
        if (!outputNamed(candidate.c_str())) {
            names->addStr(candidate.c_str());
            break;
        }
    }
    return names.release();
}

OutputTerm* Formula::addOutputAt(std::int16_t n) {
    OutputTerm* pin = NPortSym::addOutputAt(n);
    // The object listens to its own data outputs. Their sender is not expression_, so
    // updateBecauseChangedAt passes such changes to the base class.
    if (pin->isDataPin()) pin->addDependent(this);
    return pin;
}

void Formula::addOutputPlaceholders(TermSymTab* symbols) const {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutputTerm* out = outputAt(n);
        // A name already in the table is skipped, so an output named like an input carries that
        // input's value. New entries hold null, which lets execute tell an output that was never
        // assigned.
        if (!out->isDataPin() || sc_strieq(out->name(), resultName) || symbols->nameExists(out->name())) continue;
        symbols->addNameValueOwnedDirtyRemove(out->name(), nullptr, 0, 0, 1);
    }
}

void Formula::restoreSymbols(TermSymTab* symbols) {
    symbols->clean();
    if (symbols->mayHoldDirty()) {
        int i = 0;
        // i is both the count of data inputs passed and the offset in the table, so the table must
        // begin with the data inputs in pin order. With pins data, control, data, the offsets are
        // 0 and 1; the control pin does not advance i.
        for (std::int16_t n = 1; n <= numInputs() && i < symbols->size(); ++n) {
            InputTerm* in = inputAt(n);
            if (!in->isDataPin()) continue;
            if (symbols->dirtyAtKnownOffset(i))
                symbols->atOffsetPutValueOwnedDirtyRemove(i, in->inSignalIfValid(), 0, 0, 0);
            ++i;
        }
        symbols->settleDirty();
    }
    // The clean above dropped the placeholders, so they are entered again.
    addOutputPlaceholders(symbols);
}

void Formula::execute() {
    // All NPortSym::execute does is bring the table up to date: asked once.
    TermSymTab* symbols = updatedSymbolTable();
    // Must come before evalWith, or the statements would have no entry to assign to for an output
    // name.
    addOutputPlaceholders(symbols);
    Container* answer = expression_->evalWith(symbols);
    // A kind with a label fills output 1 alone; a subclass such as FromArray fills the others
    // after this returns.
    if (label()) {
        if (OutputTerm* first = numOutputs() > 0 ? outputAt(1) : nullptr) putCopyOnOutput(first, answer);
    } else {
        for (std::int16_t n = 1; n <= numOutputs(); ++n) {
            OutputTerm* out = outputAt(n);
            if (!out->isDataPin()) continue;
            if (isResult(out->name())) {
                putCopyOnOutput(out, answer);
                continue;
            }
            auto* value = dynamic_cast<Container*>(symbols->atName(out->name()));
            // Null covers a name missing from the table as well as a placeholder no statement
            // assigned. The two info lines are added before error 405 is raised, which names the
            // output.
            if (!value) {
                addErrorInfo("Value must be set in formula or be an input.");
                addErrorInfo("Bad combination of Formula expression and output terminals");
                errorNumberWithStrWithStrWithStr(405, "Data value", "for output terminal name ", out->name());
            }
            putCopyOnOutput(out, value);
        }
    }
    // Comes after the copies, because it drops the very values the outputs were copied from.
    restoreSymbols(symbols);
}

bool Formula::canRerunInPlace() {
    // A "Formula" pin could replace the text between runs, and further outputs would need values
    // from the symbol table, which rerunInPlace does not hand out.
    if (label() || numOutputs() != 1 || formulaInput() || !expression_->planAnswers()) return false;
    const OutputTerm* out = outputAt(1);
    return out->isDataPin() && isResult(out->name());
}

// Asked by a user function only while nothing was edited since canRerunInPlace answered
// true: the pins are as that found them.
bool Formula::rerunInPlace() {
    // Needs a value left by an earlier run, since it is overwritten rather than replaced.
    Container* current = outputAt(1)->signal();
    if (!current) return false;
    // The text assigns nothing: the table is left as a run leaves it.
    TermSymTab* symbols = updatedSymbolTable();
    // Straight into the output's value where no other value shares its data: the
    // expression's own answer would only be copied there.
    const QDC* held = current->qdp();
    // A reference count of 1 means no other value shares the data, so writing into it changes
    // nothing elsewhere.
    if (held && held->refCount == 1 && expression_->planEvalWith(symbols, current)) return true;
    Container* answer = expression_->planEvalWith(symbols);
    // The old container is kept, so an answer of another class cannot be stored in it.
    if (!answer || answer == current || answer->class_() != current->class_()) return false;
    // The cheap scalar store is tried first, except on an alternate; where it declines, the whole
    // value is copied. The scalar store writes the data directly, so noteChange has to follow it.
    if (current->isAlternate() || !assignScalarInPlace(const_cast<QDC*>(current->qdp()), answer->qdp()))
        current->copyFrom(answer);
    else
        current->noteChange();
    return true;
}

void Formula::findAndBindToSymFunc() {
    // With a "Formula" pin the tree counts as absent here and in numCallees, allCallees and
    // inferTypes, because the text may be replaced at run time.
    if (ExprNode* tree = formulaInput() ? nullptr : expression_->exprTree()) tree->findAndBindToSymFunc(updatedSymbolTable());
}

int Formula::numCallees() const {
    const ExprNode* tree = formulaInput() ? nullptr : expression_->exprTree();
    return tree ? tree->numCallees() : 0;
}

Collection* Formula::allCallees() const {
    const ExprNode* tree = formulaInput() ? nullptr : expression_->exprTree();
    return tree ? tree->allCalleesInto(Collection::new_()) : nullptr;
}

NPortDevice* Formula::inferTypes() {
    ExprNode* tree = formulaInput() ? nullptr : expression_->exprTree();
    Owned<TermSymTab> types(TermSymTab::new_());
    InferredType* answer = nullptr;
    if (tree) {
        for (std::int16_t i = 1; i <= numInputs(); ++i) {
            // Where two inputs share a name, the first one's type is used. An input of unknown
            // type enters as "any".
            if (!inputAt(i)->isDataPin() || types->nameExists(inputAt(i)->name())) continue;
            InferredTypeRef type(inputInferredTypeAt(i));
            if (!type) type.reset(InferredType::newAnyAny());
            types->atNamePutValueOwnedDirty(inputAt(i)->name(), type.release(), 1, 0);
        }
        // Typing the tree also leaves the types of assigned names in the table, where the loop
        // below finds them by output name.
        tree->inferTypesWith(types.get());
        answer = tree->inferredType();
    }
    bool resultTyped = false;
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutputTerm* out = outputAt(n);
        if (!out->isDataPin()) continue;
        InferredType* type = nullptr;
        // The tag decides before the name, and only the first match gets the expression's type.
        if (!resultTyped && isResult(out->tag() ? out->tag() : out->name())) {
            resultTyped = true;
            type = answer;
        } else if (label()) {
            // The other outputs of a kind with a label keep the types its subclass gave them.
            continue;
        } else if (tree) {
            type = dynamic_cast<InferredType*>(types->atName(out->name()));
        }
        // The type belongs to the tree or the table, so the output gets a reference of its own.
        setOutputInferredTypeAtTo(n, type ? type->addRef() : InferredType::newAnyAny());
    }
    return NPortSym::inferTypes();
}

void Formula::genPCodeInto(PCode& code) {
    code.emit({op(PCodeOp::set_current_device), code.refer(this)});
    RegisterTable registers;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* in = inputAt(i);
        if (!in->isDataPin()) continue;
        // A repeated input name does not stop the generation: the error is written into the code
        // and raised when the engine reaches it.
        if (registers.offsetOfName(in->name()) >= 0) emitEvalError(code, 2, in->name());
        registers.atNamePutValue(in->name(), in->qdcReg());
    }
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutputTerm* out = outputAt(n);
        // Register 0 means "no value yet". The names must be entered before the tree is generated,
        // so that its assignments can replace the 0 with a real register.
        if (out->isDataPin() && !sc_strieq(out->name(), resultName) && registers.offsetOfName(out->name()) < 0)
            registers.atNamePutValue(out->name(), 0);
    }
    ExprNode* tree = expression_->exprTree();
    if (tree) ExprGen(code, registers).genPCodeInto(tree);
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* out = outputAt(n);
        if (!out->isDataPin()) continue;
        std::int32_t reg = 0;
        if (isResult(out->name())) {
            reg = tree ? tree->qdcReg() : 0;
        } else {
            reg = registers.atName(out->name());
            // Still 0 after generation: no statement assigned this output. It is the counterpart
            // of error 405 in execute.
            if (reg < 1) emitEvalError(code, 1, out->name());
        }
        out->qdcReg(reg);
    }
}

void Formula::getComponentFrom(const char* name, Stream* reader) {
    if (std::string(name) != "isLocked") return NPortSym::getComponentFrom(name, reader);
    (void)reader->nextArg();
    // The argument is read but ignored: whatever it says, the data inputs present at this point
    // end up unlocked.
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        InputTerm* in = inputAt(i);
        if (!in->isDataPin()) continue;
        in->unlock();
        in->optional(true);
    }
}

void Formula::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender != expression_) return NPortSym::updateBecauseChangedAt(sender, change, index);
    // A text arriving during a run also changes the expression; it must not mark the program
    // modified or discard the code being run.
    if (isRunning()) return;
    setModified();
    // The context's compiled code was made from the old text, so it is dropped.
    if (isCompilerEnabled() && context()) context()->uncompile();
    if (change == Change::expression) dependentsUpdateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
