/*
 * Keeps an error number and a text as two components and raises them as a user error on execution.
 * initialize creates both values, and the accessors, the property list and execute use them
 * without a null test, so it must run first.
 */
#include "kinds/raiseerror.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"
#include "values/int.h"

namespace qel {

QEL_DEFINE_CLASS(RaiseError, "@@");

Object* RaiseError::initialize() {
    FlowMark::initialize();
    maxNumInputs(2);
    code_ = static_cast<Int*>(Int::new_())->shortValue(0);
    code_->name("Code");
    components.add(code_);
    message_ = static_cast<CString*>(CString::new_())->strValue("");
    message_->name("Message");
    components.add(message_);
    return this;
}

PropertyList* RaiseError::createPropertyList() {
    Owned<PropertyList> list(FlowMark::createPropertyList());
    TypedProps<RaiseError>(list.get())
        .add<propInteger, &RaiseError::errorCode, &RaiseError::errorCode>("errorCode", "Error code")
        .add<propText, &RaiseError::errorMsg, &RaiseError::errorMsg>("message", "Message");
    return list.release();
}

std::int32_t RaiseError::errorCode() const { return code_->shortValue(); }

RaiseError* RaiseError::errorCode(std::int32_t code) {
    // The cast narrows to 16 bits: 70000 is held and raised as 4464.
    code_->shortValue(static_cast<std::int16_t>(code));
    return this;
}

const char* RaiseError::errorMsg() const { return message_->str(); }

RaiseError* RaiseError::errorMsg(const char* text) {
    // A null text is stored as the empty message.
    message_->strValue(text ? text : "");
    return this;
}

void RaiseError::execute() {
    // Set before the raise, because nothing after the raise runs.
    setHasExecutedFlag(true);
    escRaiseUserError(code_->shortValue(), message_->str());
}

void RaiseError::getComponentFrom(const char* name, Stream* reader) {
    // The match is on lower-case "code", unlike the component's name "Code"; other names go to the
    // base class.
    if (std::strcmp(name, "code") == 0)
        code_->shortValue(reader->nextInt16());
    else
        FlowMark::getComponentFrom(name, reader);
}

}  // namespace qel
