/*
 * Stores a reference to a library object as the data of a scalar container and shows it by the
 * object's name. The setter puts the bare pointer into the handle and the getter reads it back.
 * Widths and texts all go through convertToStr, so they raise an error while no library is set.
 * Tests, comparisons and computations are overridden only to raise errors.
 */
#include "values/libcont.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"

namespace qel {

// library is both getter and setter, so the casts select the overload for each selector.
QEL_DEFINE_CLASS(LibCont, nullptr,
                 QEL_METHOD("isLibCont", &LibCont::isLibCont), QEL_METHOD("isNonZero", &LibCont::isNonZero),
                 QEL_METHOD("library", static_cast<Object* (LibCont::*)() const>(&LibCont::library)),
                 QEL_METHOD("library:", static_cast<LibCont* (LibCont::*)(Object*)>(&LibCont::library)));

Object* LibCont::initialize() {
    // A handle already present is kept; a new one is made before the superclass initializes, so
    // that it finds one in place.
    if (!handle_) handle_ = qdcCreateLibraryScalar();
    return super::initialize();
}

Container* LibCont::checkQD() {
    super::checkQD();
    if (vsp()->kind != QEL_LIBRARY) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

Object* LibCont::library() const { return static_cast<Object*>(const_cast<void*>(scalarValue())); }

LibCont* LibCont::library(Object* lib) {
    // An array is refused because its data pointer would be overwritten by the library pointer.
    if (isArray()) raiseNamed(this, NamedError::containerNotScalar);
    beginChange();
    // The handle is read after beginChange, so the write reaches whichever handle that call leaves
    // in place.
    handle_->data = lib;
    return this;
}

// The argument is the library pointer itself, not the address of an element holding it.
const char* LibCont::convertToStr(const void* value) const {
    if (!value) raiseNamed(this, NamedError::libraryTextOfNone);
    return static_cast<const Object*>(value)->name();
}

int LibCont::maxStrWidth() const { return static_cast<int>(std::strlen(convertToStr(library()))); }

int LibCont::formattedWidthUsing(Formatter*) const { return maxStrWidth(); }

const char* LibCont::formatValueAtUsingWidth(const std::int32_t* indices, Formatter*, int) const {
    // Null indices are accepted, and only the first index is tested. The width is not applied: the
    // name comes back whole.
    if (indices && indices[0] != 0) errorNumber(430);
    return convertToStr(library());
}

// These bodies return nothing because the error call does not come back.
bool LibCont::isZero() { errorNumberWithStrWithStr(440, typeStr(), " for operation isZero"); }
bool LibCont::isNonZero() { errorNumberWithStrWithStr(440, typeStr(), " for operation isNonZero"); }
bool LibCont::isEqualTo(Container*) { errorNumberWithStrWithStr(440, typeStr(), " for operation =="); }
bool LibCont::almostEqualTo(Container*) { errorNumberWithStrWithStr(440, typeStr(), " for operation ~="); }
bool LibCont::isLessThan(Container*) { errorNumberWithStr(440, typeStr()); }
bool LibCont::isGreaterThan(Container*) { errorNumberWithStr(440, typeStr()); }
bool LibCont::isLessThanOrEqual(Container*) { errorNumberWithStr(440, typeStr()); }
bool LibCont::isGreaterThanOrEqual(Container*) { errorNumberWithStr(440, typeStr()); }
Container* LibCont::executeWithResult(ExprOp, Container*, Container*) { errorNumberWithStr(440, typeStr()); }
Container* LibCont::applyArgsCount(FuncCode, Container**, int) { errorNumberWithStr(440, typeStr()); }

int LibCont::compareNumExplicitFields(const void*, const void*, std::int16_t) const {
    raiseNamed(this, NamedError::compareOfLibraries);
}

}  // namespace qel
