/*
 * Keeps a control's type name, its variable and its saved state without creating the control. One
 * container, made in initialize and released in free, stands for the variable throughout; type and
 * name are set on it as they are read. The state bytes are not interpreted: getComponentFrom reads
 * them and saveImplementationToLevel writes them again. preRun leads to the caution that the
 * control could not be loaded.
 */
#include "kinds/comcontrol.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "runtime/comobjrecord.h"
#include "values/comobject.h"

namespace qel {

QEL_DEFINE_CLASS(ComControl, nullptr);

namespace {

// Far past any control's saved state: a count beyond it is damage, not a state.
constexpr std::int32_t maxStateBytes = 1 << 24;

// The hexadecimal form the state is written in.
constexpr int hexEncoding = 13;

}  // namespace

Object* ComControl::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    variable_ = ComObject::new_();
    // The container must know its declaring object and kind before a type or name is set on it.
    variable_->isDeclared(true)->declaringNPort(this)->declaredObjectKind(COM_DECLARED_COM);
    return this;
}

Object* ComControl::free() {
    // The declaration goes first, while the container it refers to still exists.
    undeclareVariableContainer();
    if (variable_) variable_->destroyEventSink()->free();
    variable_ = nullptr;
    return NPortDevice::free();
}

PropertyList* ComControl::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<ComControl>(list.get())
        .add<propText, &ComControl::objectType, &ComControl::objectType>("objectType", "Object Type")
        .add<propText, &ComControl::variableNameText, &ComControl::variableNameText>("variableName", "Variable Name");
    return list.release();
}

// The one container stays declared while the type changes: only its declaration follows.
ComControl* ComControl::objectType(const char* text) {
    objectType_ = text ? text : "";
    // An empty type is passed on as null, meaning no declared type.
    variable_->declaredObjectType(objectType_.empty() ? nullptr : objectType_.c_str());
    return this;
}

const char* ComControl::variableNameText() const {
    const char* name = variableName();
    return name ? name : "";
}

// Read before the object joins its context, which then declares the name.
ComControl* ComControl::variableNameText(const char* text) {
    if (context())
        variableName(text);
    else
        variable_->name(text);
    return this;
}

NPortDevice* ComControl::context(NPortDevice* newContext) {
    // The name must be there before the base class joins the context. Leaving a context, with
    // null, does not touch it.
    if (newContext && !*variableNameText()) variable_->name(defaultVariableName());
    return NPortDevice::context(newContext);
}

Container* ComControl::variableContainer() const { return variable_; }

const char* ComControl::defaultVariableName() const {
    // Splits at the first dot: "Lib.Slider" gives "Slider" and "A.B.C" gives "B.C". The result is
    // kept in a member because the caller gets a pointer into it, good until the next call.
    const std::size_t dot = objectType_.find('.');
    defaultName_ = dot == std::string::npos ? objectType_ : objectType_.substr(dot + 1);
    return defaultName_.c_str();
}

void ComControl::createActiveXControl() {
    if (controlCreated_) return;
    // Set before the caution is raised, so later runs of the same object do not repeat it.
    controlCreated_ = true;
    // No type library loads here, so no class is found; the saved state stays for the
    // next save.
    errAddCautionInfo(variableNameText());
    errAddCautionInfo("");
    errAddCautionInfo("Type Information not found");
    caution("Could not load the following ActiveX control:");
}

NPortDevice* ComControl::preRun() {
    NPortDevice::preRun();
    createActiveXControl();
    return this;
}

void ComControl::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    const auto size = static_cast<std::int32_t>(state_.size());
    // The byte count goes before the bytes because the reader needs it to know how many to take.
    // An empty state is written as a count of 0.
    writer->atPutName(static_cast<std::int16_t>(level), "state")->putLong(size);
    writer->putBytesCountEncoding(state_.data(), size, hexEncoding)->closeBlock();
}

void ComControl::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "state") != 0) return NPortDevice::getComponentFrom(name, reader);
    const std::int32_t count = reader->nextInt32();
    // Checked before any byte is read, so a damaged count cannot ask for a huge block. 16777216 is
    // still accepted; one more raises 642.
    if (count < 0 || count > maxStateBytes) errorNumberWithStrWithStrWithStr(642, "state", "", "");
    // Cleared ahead of the zero test, so a count of 0 leaves an empty state and not an earlier
    // one.
    state_.clear();
    if (count == 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(reader->getBytes(count));
    state_.assign(bytes, bytes + count);
}

}  // namespace qel
