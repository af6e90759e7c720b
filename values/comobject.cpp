/*
 * Implements the value that refers to an object: its text, its flags and the access to the fields
 * of its target. The state is one ComObjRec, read through record() and changed through
 * writableRecord(). Field access works only for kind 1, where it is passed on as a message to the
 * target; other kinds raise an error. Creating objects needs automation, which is not available
 * here, so those methods add an explanation and raise an error. Arithmetic and comparisons raise
 * errors as well.
 */
#include "values/comobject.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/comobjrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/printfformat.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/sctext.h"

namespace qel {

// The getter and the setter of a property share one C++ name, so the casts choose the overload.
// The selector with a colon is the one that takes an argument.
QEL_DEFINE_CLASS(ComObject, nullptr,
                 QEL_METHOD("createObjectFromProgID:", &ComObject::createObjectFromProgID),
                 QEL_METHOD("createObjectFromCLSID:", &ComObject::createObjectFromCLSID),
                 QEL_METHOD("getObject:progID:", &ComObject::getObjectProgID),
                 QEL_METHOD("eventsEnabled", static_cast<bool (ComObject::*)() const>(&ComObject::eventsEnabled)),
                 QEL_METHOD("eventsEnabled:", static_cast<ComObject* (ComObject::*)(bool)>(&ComObject::eventsEnabled)),
                 QEL_METHOD("objectKind", static_cast<std::int32_t (ComObject::*)() const>(&ComObject::objectKind)),
                 QEL_METHOD("objectKind:", static_cast<ComObject* (ComObject::*)(std::int32_t)>(&ComObject::objectKind)),
                 QEL_METHOD("isDeclared", static_cast<bool (ComObject::*)() const>(&ComObject::isDeclared)),
                 QEL_METHOD("getFieldNamed:", &ComObject::getFieldNamed),
                 QEL_METHOD("setFieldNamed:to:", &ComObject::setFieldNamedTo),
                 QEL_METHOD("isOfSameTypeAs:", &ComObject::isOfSameTypeAs),
                 QEL_METHOD("isComObject", &ComObject::isComObject), QEL_METHOD("isNonZero", &ComObject::isNonZero));

namespace {

// Stands for the type in error messages, and in the shown text when a record declares no type.
constexpr const char* typeName = "Object";

const char* const adviceLines[] = {
    "The ActiveX Control was not properly created because this ActiveX Control is not installed on this system,",
    "or this ActiveX Control Reference had been deleted.",
    "If this Control is installed, you must delete the ActiveX Control, then in Device->ActiveX Control References, ",
    "add back the ActiveX Control Reference for this type of ActiveX Control, and re-create the Control.",
};

// Said before every failed creation: there is no automation to create objects with.
constexpr const char* noAutomation = "ActiveX automation is not available on this system";

// The result of a message arrives as a word that is used here as a pointer to text. Zero becomes
// an empty string, because a std::string must not be built from a null pointer.
std::string shownText(Word w) { return w ? reinterpret_cast<const char*>(w) : ""; }

}  // namespace

Object* ComObject::initialize() {
    // A handle that is already set is kept; only a value without one gets a new scalar record,
    // before the base class initializes.
    if (!handle_) handle_ = qdcCreateObjectScalar();
    return super::initialize();
}

Container* ComObject::checkQD() {
    // The base class checks first, and the kind is compared before the data is looked at. record()
    // casts without a test and relies on this kind.
    super::checkQD();
    if (vsp()->kind != QEL_OBJECT) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

const ComObjRec* ComObject::record() const { return static_cast<const ComObjRec*>(scalarValue()); }

const char* ComObject::formatComObjPtr(const ComObjRec* record) {
    // The buffer is shared by all calls, so a result holds only until the next one and has to be
    // copied to be kept. Both formats fit: the longer takes at most 50 + 2 + 50 + 1 = 103
    // characters.
    static char text[128];
    auto* target = record ? static_cast<Object*>(record->targetNPort) : nullptr;
    if (target) {
        // Not every target has a variable name, so it is asked for only when the target responds
        // to the message. Otherwise the part before the parenthesis is empty.
        const std::string variable = target->respondsTo("variableName") ? shownText(msgSend(target, "variableName")) : "";
        std::snprintf(text, sizeof text, "%.50s (%.50s)", variable.c_str(), target->name());
    } else {
        // Without type information the declared type names the object.
        const char* type = record && record->declaredObjectType ? record->declaredObjectType : typeName;
        // Without a record, or with a null pointer in it, the text is "Object (0x00000000)" unless
        // a type is declared. The cast shows the low 32 bits of the pointer.
        const auto pointer = record ? reinterpret_cast<std::uintptr_t>(record->iUnknown) : 0;
        std::snprintf(text, sizeof text, "%.50s (0x%08x)", type, static_cast<unsigned>(pointer));
    }
    return text;
}

int ComObject::formattedWidthUsing(Formatter*) const { return maxStrWidth(); }

// The width is that of the text as it would be shown now, so it changes with the target, its
// variable name or the declared type.
int ComObject::maxStrWidth() const { return static_cast<int>(std::strlen(formatComObjPtr(record()))); }

const char* ComObject::formatValueAtUsingWidth(const std::int32_t* indices, Formatter*, int) const {
    // The value is a scalar: either no indices are given or the first one must be 0.
    if (indices && indices[0] != 0) errorNumber(430);
    return formatComObjPtr(record());
}

const char* ComObject::convertToStr(const void* value) const {
    return formatComObjPtr(static_cast<const ComObjRec*>(value));
}

const char* ComObject::convertToStrUsing(const void* value, const char* format, int) const {
    // Static so that the returned pointer stays valid after the return, until the next call.
    static std::string text;
    const char* shown = formatComObjPtr(static_cast<const ComObjRec*>(value));
    std::optional<std::string> printed = printfText(format, {shown});
    // When the format gives no result, the unformatted text is shown.
    text = printed ? *printed : shown;
    return text.c_str();
}

ComObject* ComObject::createObjectFromProgID(const char* progID) {
    // No registry of ProgIDs: none can be turned into a class identifier.
    addErrorInfo(noAutomation);
    // The error call does not return, so this function needs no return statement. The same holds
    // for the other methods here that end in an error call.
    errorNumberWithStr(563, progID);
}

ComObject* ComObject::createObjectFromCLSID(const char*) {
    addErrorInfo(noAutomation);
    errorNumber(557);
}

ComObject* ComObject::getObjectProgID(const char* fileName, const char* progID) {
    addErrorInfo(noAutomation);
    // The message names the ProgID when there is one and the file otherwise.
    errorNumberWithStr(567, progID ? progID : fileName);
}

bool ComObject::eventsEnabled() const { return record()->eventsEnabled != 0; }

ComObject* ComObject::eventsEnabled(bool enabled) {
    // Changes go through writableRecord(), not through the const record() that the getters read.
    // The setters return this so that calls can be chained.
    writableRecord()->eventsEnabled = enabled ? 1 : 0;
    return this;
}

// Events come only from automation objects, which this system never holds.
ComObject* ComObject::setupEventSink() { return this; }
ComObject* ComObject::destroyEventSink() { return this; }

std::int32_t ComObject::objectKind() const { return record()->objectKind; }

ComObject* ComObject::objectKind(std::int32_t kind) {
    writableRecord()->objectKind = kind;
    return this;
}

std::int32_t ComObject::declaredObjectKind() const { return record()->declaredObjectKind; }

ComObject* ComObject::declaredObjectKind(std::int32_t kind) {
    writableRecord()->declaredObjectKind = kind;
    return this;
}

bool ComObject::isDeclared() const { return record()->isDeclared != 0; }

ComObject* ComObject::isDeclared(bool declared) {
    writableRecord()->isDeclared = declared ? 1 : 0;
    return this;
}

const char* ComObject::declaredObjectType() const { return record()->declaredObjectType; }

ComObject* ComObject::declaredObjectType(const char* type) {
    ComObjRec* rec = writableRecord();
    rec->declaredObjectType = sc_strassign(rec->declaredObjectType, type);
    return this;
}

Object* ComObject::declaringNPort() const { return static_cast<Object*>(record()->declaringNPort); }

ComObject* ComObject::declaringNPort(Object* port) {
    writableRecord()->declaringNPort = port;
    return this;
}

Object* ComObject::targetNPort() const { return static_cast<Object*>(record()->targetNPort); }

ComObject* ComObject::targetNPort(Object* port) {
    writableRecord()->targetNPort = port;
    return this;
}

void* ComObject::getIDispatch() const { return record()->iDispatch; }
void* ComObject::getIUnknown() const { return record()->iUnknown; }

// Clears only the two interface pointers. The target, the kinds and the declaration stay, so a
// value of kind 1 still reaches its target afterwards.
ComObject* ComObject::reset() {
    ComObjRec* rec = writableRecord();
    rec->iUnknown = nullptr;
    rec->iDispatch = nullptr;
    return this;
}

// The error text is put together from three parts, and access brings the closing quote. For the
// name Caption read as a field they are "to execute 'Object1.", "Caption" and "', ActiveX Control
// not properly created." A null name is shown as <defaultProperty>.
void ComObject::notProperlyCreated(const char* name, const char* access) const {
    for (const char* line : adviceLines) addErrorInfo(line);
    errorNumberWithStrWithStrWithStr(565, "to execute 'Object1.", name ? name : "<defaultProperty>", access);
}

// Kind 2 needs automation, which is never there: such a value counts as not created.
Container* ComObject::getFieldNamed(const char* name) {
    if (objectKind() != 1) notProperlyCreated(name, "', ActiveX Control not properly created.");
    Object* target = targetNPort();
    // Kind 1 does not promise a target; without one the result is null, which the caller has to
    // expect.
    if (!target) return nullptr;
    return reinterpret_cast<Container*>(msgSend(target, "getPropertyNamed:", reinterpret_cast<Word>(name)));
}

ComObject* ComObject::setFieldNamedTo(const char* name, Container* value) {
    if (objectKind() != 1) notProperlyCreated(name, " = xx', ActiveX Control not properly created.");
    // Without a target nothing is stored and no error is raised.
    if (Object* target = targetNPort())
        msgSend(target, "setPropertyNamed:to:", reinterpret_cast<Word>(name), reinterpret_cast<Word>(value));
    return this;
}

ComObject* ComObject::setFieldNamedToParmsNumParms(const char* name, Container* value, Collection*, int) {
    // The kind is tested here although setFieldNamedTo() tests it again, so that the message shows
    // the form with parentheses. The parameters themselves are not used.
    if (objectKind() != 1) notProperlyCreated(name, "() = xx', ActiveX Control not properly created.");
    return setFieldNamedTo(name, value);
}

Container* ComObject::callMethodParmsNumInParmsNumOutParms(const char* name, Container**, int, int) {
    // Both ways end in an error: kind 1 reports that the operation does not suit the type, other
    // kinds that the object was not created.
    if (objectKind() == 1) errorNumberWithStr(440, typeName);
    notProperlyCreated(name, "()', ActiveX Control not properly created.");
}

bool ComObject::isOfSameTypeAs(Container* other) const {
    if (!other || !other->isComObject()) return false;
    // A value without a declaration, or one declared as any object, accepts every other object
    // value. With a narrower declaration the answer is false.
    if (!isDeclared() || declaredObjectKind() == COM_DECLARED_ANY) return true;
    // Telling an automation object's interface needs its type information, which only
    // automation gives; no object of this system has it.
    return false;
}

Container* ComObject::as(ClassRecord* cls) {
    // For its own class the value itself is returned, not a copy. Other classes are left to the
    // base class.
    if (cls == ComObject::classRecord()) return this;
    return super::as(cls);
}

bool ComObject::canBe(ClassRecord* cls) const {
    // Has to agree with as(): both settle the class itself first and ask the base class about the
    // rest.
    if (cls == ComObject::classRecord()) return true;
    return super::canBe(cls);
}

// The tests and comparisons from here on replace those a value would otherwise offer. Each one
// raises error 440 with the operation in the message, so no result ever comes back to the caller.
bool ComObject::isZero() { errorNumberWithStrWithStr(440, typeName, " for operation isZero"); }
bool ComObject::isNonZero() { errorNumberWithStrWithStr(440, typeName, " for operation isNonZero"); }
bool ComObject::isEqualTo(Container*) { errorNumberWithStrWithStr(440, typeName, " for operation =="); }
bool ComObject::almostEqualTo(Container*) { errorNumberWithStrWithStr(440, typeName, " for operation ~="); }
bool ComObject::isLessThan(Container*) { errorNumberWithStrWithStr(440, typeName, " for operation <"); }
bool ComObject::isGreaterThan(Container*) { errorNumberWithStrWithStr(440, typeName, " for operation >"); }
bool ComObject::isLessThanOrEqual(Container*) { errorNumberWithStrWithStr(440, typeName, " for operation <="); }

bool ComObject::isGreaterThanOrEqual(Container*) {
    errorNumberWithStrWithStr(440, typeName, " for operation >=");
}

// Expressions and function calls raise the same error, but without naming the operation.
Container* ComObject::executeWithResult(ExprOp, Container*, Container*) { errorNumberWithStr(440, typeName); }

Container* ComObject::applyArgsCount(FuncCode, Container**, int) { errorNumberWithStr(440, typeName); }

int ComObject::compareNumExplicitFields(const void*, const void*, std::int16_t) const {
    // Comparing raw elements raises a named error instead of a numbered one.
    raiseNamed(this, NamedError::compareOfObjects);
}

}  // namespace qel
