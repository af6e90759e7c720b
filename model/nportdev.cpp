// The object base: life cycle, identity, the messages to the context, flags and
// highlights.

#include "model/nportdev.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "model/editcount.h"
#include "model/editorlinks.h"
#include "model/keptviews.h"
#include "model/modelhooks.h"
#include "model/modelsession.h"
#include "model/runengine.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

// Methods listed here can be reached by selector, as messages. Where getter and setter share a C++
// name, the cast picks the overload: the selector with the colon takes the setter.
QEL_DEFINE_CLASS(NPortDevice, "**@@@iiiiCssss@@@CCCCCCCCCCCC@",
                 QEL_METHOD("componentNamed:", &NPortDevice::componentNamed),
                 QEL_METHOD("execute", &NPortDevice::execute), QEL_METHOD("preRun", &NPortDevice::preRun),
                 QEL_METHOD("inferTypes", &NPortDevice::inferTypes), QEL_METHOD("uncompile", &NPortDevice::uncompile),
                 // A formula finds the names of its object's context through it.
                 QEL_METHOD("context", static_cast<NPortDevice* (NPortDevice::*)() const>(&NPortDevice::context)),
                 // The handlers of the base's properties.
                 QEL_METHOD("name", static_cast<const char* (NPortDevice::*)() const>(&NPortDevice::name)),
                 QEL_METHOD("name:", static_cast<NPortDevice* (NPortDevice::*)(const char*)>(&NPortDevice::name)),
                 QEL_METHOD("defaultName", &NPortDevice::defaultName),
                 QEL_METHOD("breakpoint", static_cast<bool (NPortDevice::*)() const>(&NPortDevice::breakpoint)),
                 QEL_METHOD("breakpoint:", static_cast<NPortDevice* (NPortDevice::*)(bool)>(&NPortDevice::breakpoint)),
                 QEL_METHOD("helpLink", static_cast<const char* (NPortDevice::*)() const>(&NPortDevice::helpLink)),
                 QEL_METHOD("helpLink:", static_cast<NPortDevice* (NPortDevice::*)(const char*)>(&NPortDevice::helpLink)),
                 QEL_METHOD("description", static_cast<StrArray* (NPortDevice::*)() const>(&NPortDevice::description)),
                 QEL_METHOD("description:",
                            static_cast<NPortDevice* (NPortDevice::*)(StrArray*)>(&NPortDevice::description)),
                 QEL_METHOD("indexNumber", &NPortDevice::indexNumber), QEL_METHOD("boolNO", &NPortDevice::boolNO),
                 QEL_METHOD("boolYES", &NPortDevice::boolYES), QEL_METHOD("xyPosn:", &NPortDevice::xyPosn));

// Life cycle

Object* NPortDevice::initialize() {
    DepObject::initialize();
    addSequencePins();
    return this;
}

Object* NPortDevice::free() {
    // The error state holds a bare pointer to the object an error is reported at. Freeing that
    // object would leave the pointer dangling, so outside a raise the free is refused before
    // anything has been torn down.
    if (errorState.errorSource == this) {
        // A raise in this object's name that frees it on the way out (a kind's initialize
        // that fails) cannot be refused: the report loses its source instead.
        if (std::uncaught_exceptions() > 0)
            errorState.errorSource = nullptr;
        else
            raiseNamed(this, NamedError::freeOfErrorSource);
    }
    // Receivers are told first, while the name, context and pins can still be read through the
    // pointer they get.
    sendOnFreeNotifications();
    forgetViewBlocks(this);
    // Only the engine's threads set an owner, so its hook is filled.
    if (orderLink_.owner) modelHooks().interp.leaveExecutionOrder(this);
    // Needs the context and the variable's name, so it comes before the object leaves its context.
    undeclareVariableContainer();
    name_.reset();
    if (description_) description_ = static_cast<StrArray*>(description_->free());
    if (context_) context_->removeDevice(this);
    freePins();
    helpLink_.reset();
    return DepObject::free();
}

Object* NPortDevice::copy() const { notImplemented("copy"); }

// The list is taken out of the object before it is walked, so the notices are not sent again when
// an object that was transformed is freed later. Each receiver gets the object's address as
// argument.
void NPortDevice::sendOnFreeNotifications() {
    onFree_.take().forEach(
        [this](const OnFree& e) { e.receiver->performWith(e.selector, reinterpret_cast<Word>(this)); });
}

// Changes the object's class, which may give it another address. Those who asked for a notice on
// free are told first, since the object they knew ends here; then the pins, the context and the
// lines are switched from the former address to the new one.
Object* NPortDevice::transformInto(ClassRecord* target) {
    sendOnFreeNotifications();
    // Kept only as an address to compare with; it must not be read through once the object has
    // been transformed.
    const NPortDevice* former = this;
    auto* result = static_cast<NPortDevice*>(Object::transformInto(target));
    // The cached index belongs to the former class; -1 makes the next question look it up by the
    // new one.
    result->devTypeIndex_ = -1;
    result->hostPinsMovedFrom(former);
    if (result->context_) result->context_->deviceMoved(former, result);
    result->linesMovedFrom(former);
    return result;
}

NPortDevice* NPortDevice::notifyOnFree(Object* receiver, Selector sel) {
    // One entry per receiver: a second request with another selector changes nothing, and the
    // first selector stays in force.
    if (!onFree_.has(receiver)) onFree_.add({receiver, selectorFor(sel)});
    return this;
}

NPortDevice* NPortDevice::cancelNotifyOnFree(Object* receiver) {
    onFree_.remove(receiver);
    return this;
}

// Identity

const char* NPortDevice::name() const { return name_ ? name_->c_str() : defaultName(); }

// A null text removes the object's own name, and name() then falls back to the default one.
NPortDevice* NPortDevice::name(const char* text) {
    if (text)
        name_ = text;
    else
        name_.reset();
    return setModified();
}

const char* NPortDevice::defaultName() const {
    const KindTableHooks& kinds = modelHooks().kindTable;
    // The cached index is used when there is one, otherwise the kind table is asked by class. The
    // hooks may be unfilled: without indexFor the index stays -1, no menu name is found, and the
    // base's name is the answer. Being const, this does not store the index; devTypeIndex() does.
    const int index = devTypeIndex_ >= 0 ? devTypeIndex_ : kinds.indexFor ? kinds.indexFor(class_()) : -1;
    const char* menuName = index >= 0 && kinds.menuNameAt ? kinds.menuNameAt(index) : nullptr;
    return menuName ? menuName : DepObject::name();
}

// Beyond name(), this announces the new title to those that depend on the object.
NPortDevice* NPortDevice::setTitle(const char* text) {
    name(text);
    changed(Change::title);
    return this;
}

NPortDevice* NPortDevice::description(StrArray* lines) {
    // The object owns its description: the former lines are freed, unless the same array is handed
    // in again, which would otherwise be freed while still in use.
    if (description_ && description_ != lines) description_->free();
    description_ = lines;
    return this;
}

NPortDevice* NPortDevice::helpLink(const char* text) {
    if (text)
        helpLink_ = text;
    else
        helpLink_.reset();
    return setModified();
}

// The object's own link comes before that of its kind. Null when neither exists, so callers must
// check.
const char* NPortDevice::helpLinkName() const {
    if (helpLink_) return helpLink_->c_str();
    const KindTableHooks& kinds = modelHooks().kindTable;
    const int index = devTypeIndex_ >= 0 ? devTypeIndex_ : kinds.indexFor ? kinds.indexFor(class_()) : -1;
    return index >= 0 && kinds.helpNameAt ? kinds.helpNameAt(index) : nullptr;
}

NPortDevice* NPortDevice::IDNumber(std::int32_t id) {
    idNumber_ = id;
    return this;
}

namespace {

// The object's path of identifiers appended to path.
void appendIDNumber(const NPortDevice* object, std::string& path) {
    if (object->isRootContext()) {
        path.push_back('M');
        return;
    }
    // The main program is "M". In it, object 7 is "M.7" but user function 3 is "F3", without the
    // "M.". Deeper objects extend the path of their context: object 4 in object 7 is "M.7.4", in
    // the function "F3.4". An object without a context gives its bare number.
    const NPortDevice* outer = object->context();
    if (outer && outer->isRootContext()) {
        if (object->isUserFunction()) path.push_back('F');
        else path.append("M.", 2);
    } else if (outer) {
        appendIDNumber(outer, path);
        path.push_back('.');
    }
    // The longest 32-bit number, -2147483648, takes 11 characters. to_chars writes no closing
    // zero, so the length comes from the end it answers.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, object->IDNumber()).ptr;
    path.append(digits, std::size_t(end - digits));
}

}  // namespace

// The text is a fresh copy that the caller must free, unlike that of indexNumber(), which holds
// only until the next call.
char* NPortDevice::IDNumberStr() const {
    std::string path;
    appendIDNumber(this, path);
    return sc_strdup(path.c_str());
}

// Find asks every object for it: the shared text keeps its buffer from one object to
// the next, so no text is allocated per object.
const char* NPortDevice::indexNumber() const {
    static std::string shared;
    shared.clear();
    appendIDNumber(this, shared);
    return shared.c_str();
}

std::int32_t NPortDevice::devTypeIndex() {
    if (devTypeIndex_ < 0) {
        const KindTableHooks& kinds = modelHooks().kindTable;
        if (kinds.indexFor) devTypeIndex_ = kinds.indexFor(class_());
    }
    return devTypeIndex_;
}

NPortDevice* NPortDevice::devTypeIndex(std::int32_t index) {
    devTypeIndex_ = index;
    return this;
}

NPortDevice* NPortDevice::optMask(std::uint32_t mask) {
    optMask_ = mask;
    return this;
}

NPortDevice* NPortDevice::deviceNo(std::int32_t n) {
    deviceNo_ = n;
    return this;
}

int NPortDevice::nameIMatch(const NPortDevice* other) const { return sc_stricmp(name(), other->name()); }

char* NPortDevice::contextPath() const {
    std::vector<const char*> names;
    // Walks outward and collects user objects and user functions only, the object itself included
    // if it is one. The names come innermost first and are joined in reverse: from an object in B,
    // which lies in A, the path is "A/B". With none on the way it is "Main".
    for (const NPortDevice* d = this; d && !d->isRootContext(); d = d->context_)
        if (d->isUserObject() || d->isUserFunction()) names.push_back(d->name());
    if (names.empty()) return sc_strdup("Main");
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return sc_strdup(path.c_str());
}

char* NPortDevice::objectLocation() const {
    OwnedBlock<char> path(contextPath());
    // The path of a user object or function already ends in its own name; adding it again would
    // give "A/B/B" for B. Other objects get theirs appended, as in "A/B/Add".
    if (isUserObject() || isUserFunction()) return path.release();
    return sc_strconcat3(path.get(), "/", name());
}

// Sort order of two objects by the place of their frames: -1 puts this one first, 1 the other. An
// object without a frame counts as lying at 0, 0. An unknown criterion answers 0 and leaves the
// order open.
int NPortDevice::xyPosn(const NPortDevice* other) const {
    const ModelSession& session = modelSession();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (const auto origin = editorLinks().frameOrigin) {
        if (carrier_) origin(carrier_, x1, y1);
        if (other->carrier_) origin(other->carrier_, x2, y2);
    }
    // A grid below one would divide by zero: every position is then its own band.
    const int grid = std::max(session.reorderGrid, 1);
    switch (session.reorderCriterion) {
        case 1: {
            // By distance from the origin, cut to whole units: (30, 40) gives 50 and precedes (60,
            // 10) with 60. Squaring in double keeps large coordinates from overflowing an int.
            const auto d1 = static_cast<long>(std::sqrt(double(x1) * x1 + double(y1) * y1));
            const auto d2 = static_cast<long>(std::sqrt(double(x2) * x2 + double(y2) * y2));
            if (d1 != d2) return d1 < d2 ? -1 : 1;
            return y2 >= y1 ? -1 : 1;
        }
        case 2:
            // By columns one grid wide, then downwards. With a grid of 20, x 45 and x 55 both fall
            // in column 2, so y decides; x 65 is in column 3 and comes later.
            if (x1 / grid != x2 / grid) return x2 >= x1 ? -1 : 1;
            return y2 > y1 ? -1 : 1;
        case 3:
            // The same by rows: y picks the band, and x decides within it.
            if (y1 / grid != y2 / grid) return y2 >= y1 ? -1 : 1;
            return x2 > x1 ? -1 : 1;
        default:
            return 0;
    }
}

NPortDevice* NPortDevice::context(NPortDevice* newContext) {
    // First part of a move: the variable is taken out of the old context while context_ still
    // points to it. With the same context given again, the flag stays set and nothing is declared
    // twice.
    if (isInNamespace() && varDeclared_ && context_ && context_ != newContext) {
        context_->removeDeclaredVariableScope(variableName(), contextScope);
        varDeclared_ = false;
        if (!isRunning()) context_->uncompileAll();
    }
    // Names the object reads are now found along another path.
    if (context_ != newContext) DeclSymTab::namesMoved();
    context_ = newContext;
    if (!isInNamespace() || varDeclared_ || !newContext) return this;
    // A name the new context already has, or none, becomes the next free one.
    const std::string current = variableName();
    // Copies, because the container is renamed below and the name held before is still needed for
    // the comparison.
    std::string chosen = current;
    if (current.empty())
        chosen = newContext->nextUndeclaredName(defaultVariableName());
    else if (newContext->declaredVarEvenNotSet(current.c_str()))
        chosen = newContext->nextUndeclaredName(current.c_str());
    Container* variable = variableContainer();
    variable->name(chosen.c_str());
    // The container must carry its final name by now, since it is declared under that name.
    newContext->declareVariableByRefScope(variable, true, contextScope);
    // The title follows only when the name had to change, so an object that keeps its variable
    // name keeps its title as well.
    if (chosen != current) setTitle((std::string(defaultVariableName()) + ": " + chosen).c_str());
    if (!isRunning()) newContext->uncompileAll();
    // Lets a later move or free know that there is a declaration to take back.
    varDeclared_ = true;
    return this;
}

const char* NPortDevice::variableName() const {
    const Container* variable = variableContainer();
    return variable ? variable->name() : nullptr;
}

NPortDevice* NPortDevice::variableName(const char* text) {
    if (!context_ || sc_strieq(text, variableName())) return this;
    // The old declaration goes while the container still carries the old name; after the renaming
    // it would be looked up under the wrong one. A null text ends here, with nothing declared
    // anew.
    if (const char* current = variableName()) context_->removeDeclaredVariableScope(std::string(current).c_str(), contextScope);
    Container* variable = variableContainer() ? variableContainer() : defaultVariableContainer();
    if (variable) variable->name(text);
    if (text) context_->declareVariableByRefScope(variable, true, contextScope);
    if (!isRunning()) context_->uncompileAll();
    return this;
}

// Does nothing unless a declaration is in force, so free() can call it for every kind of object.
NPortDevice* NPortDevice::undeclareVariableContainer() {
    if (!isInNamespace() || !varDeclared_ || !context_) return this;
    context_->removeDeclaredVariableScope(variableName(), contextScope);
    varDeclared_ = false;
    return this;
}

// Null when the chain of contexts ends before a main program is reached.
NPortDevice* NPortDevice::rootContext() const {
    if (isRootContext()) return const_cast<NPortDevice*>(this);
    return context_ ? context_->rootContext() : nullptr;
}

NPortDevice* NPortDevice::callingDevice() const { return context_; }

bool NPortDevice::isOnCallStackOf(const NPortDevice* other) const {
    // The walk starts at the other object itself, so an object counts as being on its own call
    // stack.
    for (const NPortDevice* d = other; d; d = d->callingDevice())
        if (d == this) return true;
    return false;
}

// Answers the former frame without freeing it; what becomes of it is up to the caller.
Object* NPortDevice::view(Object* frame) {
    Object* former = carrier_;
    carrier_ = frame;
    return former;
}

bool NPortDevice::isImported() const { return context_ && context_->isImported(); }
std::int16_t NPortDevice::trigMode() const { return context_ ? context_->trigMode() : 0; }

// Outward to the main program, which asks the engine running it.
void NPortDevice::unblockDevice(NPortDevice* device) {
    if (context_)
        context_->unblockDevice(device);
    else if (hasExecuteEngine())
        executeEngine()->unblockDevice(device);
}

void NPortDevice::uncompile() {
    if (context_) context_->uncompile();
}

// Flags, breakpoints and highlights

NPortDevice* NPortDevice::breakpoint(bool flag) {
    breakpoint_ = flag;
    return this;
}

// Unlike breakpoint(false), this announces the change, and only if a breakpoint was set, which
// spares needless repaints.
NPortDevice* NPortDevice::clearBreakpoints() {
    if (!breakpoint_) return this;
    breakpoint_ = false;
    changed(Change::highlight);
    return this;
}

NPortDevice* NPortDevice::specialBreakpoint(bool flag) {
    specialBreakpoint_ = flag;
    return this;
}

NPortDevice* NPortDevice::setErrorHighlight(bool flag) {
    if (errorHighlight_ == flag) return this;
    errorHighlight_ = flag;
    changed(Change::highlight);
    return this;
}

void NPortDevice::clearErrorSource() {
    // The error source serves as the loop variable: each turn clears one highlight and moves the
    // source to the calling object, from the failing object out to the main program. A source that
    // is no NPortDevice ends the walk, as it has neither highlight nor caller.
    while (Object* source = errorState.errorSource) {
        if (!source->isKindOf(NPortDevice::classRecord())) break;
        auto* device = static_cast<NPortDevice*>(source);
        device->setErrorHighlight(false);
        errorState.errorSource = device->callingDevice();
    }
    errorState.errorSource = nullptr;
}

NPortDevice* NPortDevice::setExecHighlight(std::uint8_t value) {
    if (execHighlight_ == value) return this;
    execHighlight_ = value;
    changed(Change::highlight);
    return this;
}

// For callers that do not want the change announced; the new value shows at the next repaint.
NPortDevice* NPortDevice::setExecHighlightNoRepaint(std::uint8_t value) {
    execHighlight_ = value;
    return this;
}

// 3 marks an object as executing and 2 as next to execute; switching either off gives 1, whereas
// clearCurrentHilight() puts a waiting object back to 0.
NPortDevice* NPortDevice::setExecutionHighlight(bool flag) { return setExecHighlight(flag ? 3 : 1); }
NPortDevice* NPortDevice::setNextToExecuteHighlight(bool flag) { return setExecHighlight(flag ? 2 : 1); }

NPortDevice* NPortDevice::haveExecutionHighlight(bool flag) {
    execHighlight_ = flag ? 3 : 1;
    return this;
}

NPortDevice* NPortDevice::updateExecutedHighlight() {
    if (hasExecuted_) changed(Change::highlight);
    return this;
}

NPortDevice* NPortDevice::updateAllExecutedHighlight() { return updateExecutedHighlight(); }

NPortDevice* NPortDevice::clearCurrentHilight() {
    // From this object outward through its callers: one waiting to execute loses its mark, one
    // that was executing is noted as having executed.
    for (NPortDevice* d = this; d; d = d->callingDevice()) {
        if (d->haveNextToExecuteHighlight())
            d->setExecHighlight(0);
        else if (d->haveExecutionHighlight())
            d->setHasExecutedFlag(true);
    }
    return this;
}

NPortDevice* NPortDevice::clearHilight() {
    for (NPortDevice* d = this; d; d = d->callingDevice()) d->clearExecutedHighlight();
    return clearExecutedHighlight();
}

bool NPortDevice::isModified() const { return modelSession().modified; }

NPortDevice* NPortDevice::setModified() {
    // The flag belongs to the session, not to the object, so every object gives the same answer to
    // isModified().
    modelSession().modified = true;
    ++editCount;
    return this;
}

NPortDevice* NPortDevice::clearModified() {
    // The edit count is left alone: it only grows, so comparing it with an earlier value still
    // shows edits made before a save cleared the flag.
    modelSession().modified = false;
    return this;
}

}  // namespace qel
