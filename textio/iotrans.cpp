/*
 * Holds the state of one transaction and the operations that change it. Plain settings sit in s_,
 * while expressions, texts and names live in owned slots where null or an empty optional means
 * that the line has no such clause. The parser's builder fills an object through exprTree, text
 * and the count methods; the editor exchange uses exprText and text. Dropping a part or copying
 * over it frees the old one, so a pointer got from expr must not be kept across such a change.
 */
#include "textio/iotrans.h"

#include <array>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "textio/iotranscodes.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(IOTrans, nullptr, QEL_METHOD("mode", &IOTrans::mode),
                 QEL_METHOD("transactionFormat", &IOTrans::transactionFormat),
                 QEL_METHOD("transactionEncoding", &IOTrans::transactionEncoding),
                 QEL_METHOD("isEnabled", &IOTrans::isEnabled), QEL_METHOD("isBogus", &IOTrans::isBogus),
                 QEL_METHOD("numDimsInReadEntry", &IOTrans::numDimsInReadEntry),
                 QEL_METHOD("numCallees", &IOTrans::numCallees), QEL_METHOD("reparse", &IOTrans::reparse));

// The true selects transaction mode, as it does in the reparseIsIO calls of exprText and reparse.
bool IOTrans::isValidName(const char* text) { return SymbolicExpr::isValidNameIsIO(text, true); }

Object* IOTrans::initialize() {
    super::initialize();
    // Puts every setting at 0 first, so a field not named below, such as isArray, readToEnd or
    // bogus, starts at 0.
    s_ = IOTransSettings{};
    s_.mode = IO_WRITE;
    s_.format = FORMAT_TEXT;
    s_.encoding = ENCODING_DEFAULT;
    s_.enabled = 1;
    s_.eol = 1;
    s_.addressType = 1;
    s_.endFlag = 1;
    // The slot is filled without freeing what it held, so initialize expects an object whose slots
    // are still null.
    exprs_[ExprList] = SymbolicExpr::new_();
    return this;
}

// Lets go of the owned parts before the base class frees the object. The result of each free()
// goes back into its slot, where the rest of the class reads null as absent.
Object* IOTrans::free() {
    for (SymbolicExpr*& e : exprs_)
        if (e) e = static_cast<SymbolicExpr*>(e->free());
    for (CString** t : {&stateCommand_, &tokenChars_, &prefixText_})
        if (*t) *t = static_cast<CString*>((*t)->free());
    for (TransText which : {TransText::DeviceName, TransText::ReadRegName, TransText::WriteRegName,
                            TransText::ReadMemName, TransText::WriteMemName})
        name(which).reset();
    readNames_ = ReadNames{};
    return super::free();
}

Object* IOTrans::copy() const {
    // The twin stays owned until release, so a copyFrom that throws does not leak it.
    Owned<IOTrans> twin(IOTrans::new_());
    twin->copyFrom(this);
    return twin.release();
}

Object* IOTrans::copyFrom(const Object* other) {
    const auto* from = dynamic_cast<const IOTrans*>(other);
    if (!from) return super::copyFrom(other);
    if (from == this) return this;
    // Every part is copied before any of the receiver's is let go, so a failed copy
    // leaves the receiver as it was.
    std::array<Owned<Object>, numExprSlots> exprs;
    for (int i = 0; i < numExprSlots; ++i)
        if (from->exprs_[i]) exprs[i].reset(from->exprs_[i]->copy());
    Owned<Object> state(from->stateCommand_ ? from->stateCommand_->copy() : nullptr);
    Owned<Object> token(from->tokenChars_ ? from->tokenChars_->copy() : nullptr);
    Owned<Object> prefix(from->prefixText_ ? from->prefixText_->copy() : nullptr);
    // The indexes 0 to 4 below read the names back in this order, so the two places must change
    // together.
    const auto names =
        std::array{from->readRegName_, from->writeRegName_, from->readMemName_, from->writeMemName_, from->deviceName_};
    // The old parts are freed here because the assignments below overwrite the raw pointers.
    // readNames_ is left alone: it carries the text it was read from, which shows whether it still
    // fits.
    for (SymbolicExpr*& e : exprs_)
        if (e) e = static_cast<SymbolicExpr*>(e->free());
    for (CString** t : {&stateCommand_, &tokenChars_, &prefixText_})
        if (*t) *t = static_cast<CString*>((*t)->free());
    s_ = from->s_;
    for (int i = 0; i < numExprSlots; ++i) exprs_[i] = static_cast<SymbolicExpr*>(exprs[i].release());
    stateCommand_ = static_cast<CString*>(state.release());
    tokenChars_ = static_cast<CString*>(token.release());
    prefixText_ = static_cast<CString*>(prefix.release());
    readRegName_ = names[0];
    writeRegName_ = names[1];
    readMemName_ = names[2];
    writeMemName_ = names[3];
    deviceName_ = names[4];
    return this;
}

IOTrans* IOTrans::command(std::int16_t code) {
    s_.command = code;
    s_.mode = IO_EXECUTE;
    return this;
}

IOTrans* IOTrans::enabled(int flag) {
    // Looks at the low byte alone and stores 0 or 1: a flag of 2 gives 1, a flag of 256 gives 0.
    // bogus follows the same rule.
    s_.enabled = (flag & 0xff) != 0;
    return this;
}

IOTrans* IOTrans::bogus(int flag) {
    s_.bogus = (flag & 0xff) != 0;
    return this;
}

// Expressions and texts

SymbolicExpr* IOTrans::exprText(ExprSlot slot, const char* text) {
    // An expression already in the slot is kept and given the new text, and null counts as empty
    // text. The text must be stored before reparseIsIO, which parses what the expression holds.
    // The result still belongs to the transaction.
    if (!exprs_[slot]) exprs_[slot] = SymbolicExpr::new_();
    SymbolicExpr* e = exprs_[slot];
    e->storeTextAt(text ? text : "", 0);
    e->reparseIsIO(true);
    return e;
}

IOTrans* IOTrans::exprTree(ExprSlot slot, ExprNode* tree) {
    // Takes the tree at once, so it is freed if creating the expression throws.
    Owned<ExprNode> taken(tree);
    if (!exprs_[slot]) exprs_[slot] = SymbolicExpr::new_();
    exprs_[slot]->expr(taken.release());
    return this;
}

IOTrans* IOTrans::dropExpr(ExprSlot slot) {
    if (exprs_[slot]) exprs_[slot] = static_cast<SymbolicExpr*>(exprs_[slot]->free());
    return this;
}

// An absent expression and an empty one both read as "", so callers that must tell them apart test
// the slot first.
std::string IOTrans::exprTextOf(ExprSlot slot) const { return exprs_[slot] ? exprs_[slot]->textAt(0) : ""; }

// Returns the pointer itself by reference, so that text can create or free the object in place.
// Anything but the first two cases lands on the prefix, so callers check isFixedText first.
CString*& IOTrans::fixedText(TransText which) {
    switch (which) {
    case TransText::StateCommand: return stateCommand_;
    case TransText::TokenChars: return tokenChars_;
    default: return prefixText_;
    }
}

std::optional<std::string>& IOTrans::name(TransText which) {
    return const_cast<std::optional<std::string>&>(static_cast<const IOTrans*>(this)->name(which));
}

// The default case is the device name, so a fixed text passed here would silently reach
// deviceName_.
const std::optional<std::string>& IOTrans::name(TransText which) const {
    switch (which) {
    case TransText::ReadRegName: return readRegName_;
    case TransText::WriteRegName: return writeRegName_;
    case TransText::ReadMemName: return readMemName_;
    case TransText::WriteMemName: return writeMemName_;
    default: return deviceName_;
    }
}

namespace {

// Splits the texts by how they are stored: these three are CString objects, the others optional
// strings.
bool isFixedText(TransText which) {
    return which == TransText::StateCommand || which == TransText::TokenChars || which == TransText::PrefixText;
}

}  // namespace

const char* IOTrans::text(TransText which) const {
    if (isFixedText(which)) {
        // The cast only lets the const method share fixedText; nothing is changed through it.
        const CString* t = const_cast<IOTrans*>(this)->fixedText(which);
        return t ? t->textAt(0) : nullptr;
    }
    const std::optional<std::string>& n = name(which);
    return n ? n->c_str() : nullptr;
}

// Null removes the text, whereas "" keeps it present but empty, so text(which) then returns a
// pointer and not null.
IOTrans* IOTrans::text(TransText which, const char* value) {
    if (!isFixedText(which)) {
        if (value) name(which) = value;
        else name(which).reset();
        return this;
    }
    CString*& t = fixedText(which);
    if (!value) {
        if (t) t = static_cast<CString*>(t->free());
        return this;
    }
    if (!t) t = CString::new_();
    t->strValue(value);
    return this;
}

// Dimensions

IOTrans* IOTrans::countValueOneIsScalar(ExprNode* tree, bool oneIsScalar) {
    // Splits a leading splat off the dimension list and records it as readToEnd, leaving the other
    // dimensions in ArrayExpr. A lone splat gives readToEnd 1 and no ArrayExpr; a splat followed
    // by 3 gives readToEnd 1 and a list of just 3. isArray is cleared for the scalar case but not
    // set here, so the caller has to set it.
    Owned<ExprNode> list(tree);
    s_.readToEnd = 0;
    if (list && list->op() == ExprOp::OP_SEQUENCE) {
        ExprNode* first = list->childNode();
        const int n = list->numOpsInSequence();
        // With oneIsScalar, a list of just "1" means a single value and not an array of one
        // element.
        if (oneIsScalar && n == 1 && first && first->text() == "1") {
            s_.isArray = 0;
            dropExpr(ArrayExpr);
            return this;
        }
        if (first && first->op() == ExprOp::ARRAY_SPLAT) {
            s_.readToEnd = 1;
            if (n == 1) {
                list.reset();
            } else {
                // The list must take the splat's sibling as its head before that link is cut, and
                // the cut comes before the free so that freeing the splat cannot reach the
                // dimensions that stay.
                list->child(first->sibling());
                first->sibling(nullptr);
                first->free();
            }
        }
    }
    if (list) return exprTree(ArrayExpr, list.release());
    return dropExpr(ArrayExpr);
}

// The dimension that is read to the end is not in ArrayExpr and is added here: readToEnd with one
// listed dimension gives 2. A negative count from the expression stands for one dimension.
int IOTrans::numDimsInReadEntry() const {
    int n = s_.readToEnd ? 1 : 0;
    if (const SymbolicExpr* dims = exprs_[ArrayExpr]) {
        const int listed = dims->numOpsInSequence();
        n += listed < 0 ? 1 : listed;
    }
    return n;
}

// Asks the expression list alone; a variable used in the dimensions or the address does not count.
bool IOTrans::referencesVariable(const char* name) const {
    return s_.mode == IO_READ && exprs_[ExprList] && exprs_[ExprList]->referencesVariable(name);
}

// The callee protocol

int IOTrans::numCallees() const {
    // Walks the same slots as allCalleesInto and skips the empty ones, so a new expression slot
    // joins both by being added before numExprSlots.
    int n = 0;
    for (const SymbolicExpr* e : exprs_)
        if (e) n += e->numCallees();
    return n;
}

IOTrans* IOTrans::allCalleesInto(Object* collector) {
    for (SymbolicExpr* e : exprs_)
        if (e) e->allCalleesInto(collector);
    return this;
}

IOTrans* IOTrans::findAndBindToSymFunc(Object* symTab) {
    for (SymbolicExpr* e : exprs_)
        if (e) e->findAndBindToSymFunc(symTab);
    return this;
}

IOTrans* IOTrans::owningNPort(Object* owner) {
    for (SymbolicExpr* e : exprs_)
        if (e) e->owningNPort(owner);
    return this;
}

IOTrans* IOTrans::reparse() {
    for (SymbolicExpr* e : exprs_)
        if (e) e->reparseIsIO(true);
    return this;
}

Word IOTrans::spoll() { return doesNotRecognize("spoll"); }

Word IOTrans::downloadStateFromNumBytes(Object*, int) { return doesNotRecognize("downloadStateFrom:numBytes:"); }

Word IOTrans::downloadStateFromNumBytesCmnd(Object*, int, const char*) {
    return doesNotRecognize("downloadStateFrom:numBytes:cmnd:");
}

}  // namespace qel
