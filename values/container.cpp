/*
 * Forms the common base of the value classes: a handle to a data container, a name, and a list of
 * alternates, which hold the same value as other types. Calls mark the value as changed where
 * needed and pass the work on the handle to the qdc and con functions. alternateFor compares
 * change counts to decide whether a cached conversion must be refreshed through the subclass's
 * updateAlternate. Alternates belong to their owner, which frees them. One table ties evaluation
 * types to names, groups, kinds and classes, and the lookups by type or kind go through it.
 */
#include "values/container.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/inlinescalar.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "values/complex.h"
#include "values/comobject.h"
#include "values/conutils.h"
#include "values/coord.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/int.h"
#include "values/libcont.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/record.h"
#include "values/freqdomain.h"
#include "values/waveform.h"

namespace qel {

// The casts choose one overload each, since name, numDims and curNumElements have both reading and
// setting forms.
QEL_DEFINE_CLASS(Container, "C@*",
                 QEL_METHOD("name:", static_cast<Container* (Container::*)(const char*)>(&Container::name)),
                 QEL_METHOD("numDims", static_cast<std::int16_t (Container::*)() const>(&Container::numDims)),
                 QEL_METHOD("curNumElements",
                            static_cast<std::int32_t (Container::*)() const>(&Container::curNumElements)),
                 QEL_METHOD("isScalar", &Container::isScalar), QEL_METHOD("isArray", &Container::isArray),
                 QEL_METHOD("reset", &Container::reset), QEL_METHOD("conciseString", &Container::conciseString),
                 QEL_METHOD("updateAlternates", &Container::updateAlternates),
                 QEL_METHOD("freeAlternates", &Container::freeAlternates));

namespace {

// The evaluation types: name, type group (0: none), the data-container kind of the
// value class (0: no class) and the class where it is built.
struct TypeRow {
    std::int16_t evaltype;
    const char* name;
    int group;
    std::int32_t kind;
    // Called at lookup time, so the constant table needs no class record to exist beforehand.
    ClassRecord* (*cls)();
};

// Groups rank types for isSuperiorTo: Real with 20 is superior to Int32 with 10, while Int16 and
// Int32 share 10 and neither is superior. Rows with kind 0 have a name for strForType but no value
// class, so ofType returns null for them.
constexpr TypeRow typeRows[] = {
    {EVAL_ANY, "Any", 0, 0, nullptr},
    {EVAL_TEXT, "Text", 80, QEL_STRING, &CString::classRecord},
    {EVAL_ENUM, "Enum", 90, QEL_ENUM, &Enum::classRecord},
    {EVAL_INT16, "Int16", 10, QEL_SHORT, &Int::classRecord},
    {EVAL_INT32, "Int32", 10, QEL_LONG, &LongInt::classRecord},
    {EVAL_REAL, "Real", 20, QEL_DOUBLE, &Real::classRecord},
    {EVAL_COMPLEX, "Complex", 25, QEL_COMPLEX, &Complex::classRecord},
    {EVAL_PCOMPLEX, "PComplex", 30, QEL_PCOMPLEX, &PComplex::classRecord},
    {EVAL_COORD, "Coord", 40, QEL_COORD, &Coord::classRecord},
    {EVAL_WAVEFORM, "Waveform", 60, QEL_WAVEFORM, &Waveform::classRecord},
    {EVAL_SPECTRUM, "Spectrum", 70, QEL_SPECTRUM, &Spectrum::classRecord},
    {EVAL_RECORD, "Record", 100, QEL_RECORD, &Record::classRecord},
    {EVAL_OBJECT, "Object", 200, QEL_OBJECT, &ComObject::classRecord},
    {EVAL_LIBRARY, "Library", 201, QEL_LIBRARY, &LibCont::classRecord},
    {EVAL_QDC, "QEL data container (qdc)", 0, 0, nullptr},
    {EVAL_QELDATA, "DT QELdata", 0, 0, nullptr},
    {EVAL_NIL, "NIL", 0, 0, nullptr},
};

const TypeRow* rowForType(std::int16_t evaltype) {
    for (const TypeRow& row : typeRows)
        if (row.evaltype == evaltype) return &row;
    return nullptr;
}

const TypeRow* rowForKind(std::int32_t kind) {
    // Kind 0 marks rows without a class, so it must not match a descriptor's kind.
    for (const TypeRow& row : typeRows)
        if (row.kind != 0 && row.kind == kind) return &row;
    return nullptr;
}

// Indexed by the shape constants from SHAPE_SCALAR to SHAPE_ANY, and by the number of dimensions
// up to 3, so the order must follow both.
const char* const shapeNames[] = {"Scalar", "Array 1D", "Array 2D", "Array 3D", "Array", "Any"};

// Index lists of scalars and of one-dimensional calls: room for every dimension.
struct Sizes {
    std::int32_t v[QDC_MAX_DIMS] = {};
};

[[noreturn]] void unknownType(long n) {
    raiseNamed(Container::classRecord(), NamedError::unknownDataType, n);
}

}  // namespace

// Creation, copying, freeing

ClassRecord* Container::classForType(std::int16_t evaltype) {
    const TypeRow* row = rowForType(evaltype);
    // Null both for an unknown type and for a known one without a value class, such as EVAL_ANY.
    return row && row->cls ? row->cls() : nullptr;
}

std::int16_t Container::evaltypeOfClass(const ClassRecord* cls) {
    // Climbs from cls to its superclasses until one is in the table, so an unlisted subclass gets
    // the type of its nearest listed ancestor. With none listed, or a null cls, the answer is
    // EVAL_ANY.
    for (; cls; cls = cls->superclass())
        for (const TypeRow& row : typeRows)
            if (row.cls && row.cls() == cls) return row.evaltype;
    return EVAL_ANY;
}

Container* Container::ofType(std::int16_t evaltype) {
    ClassRecord* cls = classForType(evaltype);
    return cls ? static_cast<Container*>(cls->new_()) : nullptr;
}

// An unknown name raises 641 in typeForStr, while a name without a value class, such as "Any",
// gives null.
Container* Container::ofTypeStr(const char* text) { return ofType(typeForStr(text)); }

ClassRecord* Container::ClassFor(const VS* vs) {
    if (!vs) return nullptr;
    // An array is wrapped by the class of its elements: an array of QEL_DOUBLE gives Real, just as
    // a scalar does. An array without an element descriptor gives null.
    const VS* of = vs->kind == QEL_ARRAY ? vs->element : vs;
    const TypeRow* row = of ? rowForKind(of->kind) : nullptr;
    return row && row->cls ? row->cls() : nullptr;
}

Container* Container::makeContainerWrapperFor(QDC* qdc) {
    if (!qdc) return nullptr;
    ClassRecord* cls = ClassFor(qdc->vs);
    if (!cls) return nullptr;  // no value class: the handle stays the caller's
    QdcPtr handle(qdc);        // taken: freed when no wrapper can be made
    // Made without initialize, which in a class such as Complex would build a default container
    // that the next line would overwrite and lose.
    auto* value = static_cast<Container*>(cls->newNoInit());
    value->handle_ = handle.release();
    return value;
}

// Takes only the class from the receiver; its value, name and alternates are not carried over.
Container* Container::newScalar() const { return static_cast<Container*>(class_()->new_()); }

Object* Container::copy() const { return copyOver(qdcCopy(handle_)); }

Container* Container::zeroedCopy() const {
    // With indirect data, or without a descriptor, the value is copied whole and then cleared by
    // zeroDataBlock, which frees the copied element texts. In the other cases copying the data
    // would be wasted work, so just the descriptor is copied and given a new value block.
    if (!handle_ || !handle_->vs || handle_->vs->hasIndirect) return static_cast<Container*>(copy())->zeroDataBlock();
    return copyOver(qdcNewValue(qdcCopyDesc(handle_->vs)).release());
}

Container* Container::copyOver(QDC* taken) const {
    // Ownership is taken at once, so the container is freed if copying the name or the object
    // raises.
    QdcPtr handle(taken);
    // Whatever can raise comes before the copy exists.
    OwnedBlock<char> name(sc_strdup(name_));
    auto* value = static_cast<Container*>(super::copy());
    // The copy gets its own handle and name, is not an alternate even if the source is one, and
    // starts without alternates. Source and copy therefore have nothing in common that both would
    // free.
    value->handle_ = handle.release();
    value->name_ = name.release();
    value->isAlternate_ = 0;
    value->alternates_ = nullptr;
    return value;
}

Object* Container::copyFrom(const Object* other) {
    // Only the value is taken over; the receiver keeps its own name. The classes must be
    // identical, as no conversion is tried here.
    if (isAlternate_) refuseAlternate();
    if (!other) raiseNamed(this, NamedError::otherValueMissing);
    if (other->class_() != class_())
        raiseNamed(this, NamedError::otherValueOfWrongClass, class_()->className());
    if (other != this) {
        // A scalar held alone takes the value in place: no container is made or freed.
        if (assignScalarInPlace(handle_, static_cast<const Container*>(other)->handle_)) {
            noteChange();
            return this;
        }
        // The copy is made before the old container is freed, so the receiver keeps its value if
        // copying raises.
        QDC* copied = qdcCopy(static_cast<const Container*>(other)->handle_);
        qdcFree(handle_);
        handle_ = copied;
        noteChange();
    }
    return this;
}

Object* Container::free() {
    // The flag turns free into a no-op, so whoever really frees an alternate must clear it first,
    // as freeAlternates does.
    if (isAlternate_) return this;  // its owner frees it
    name_ = static_cast<char*>(sc_free(name_));
    qdcFree(handle_);
    handle_ = nullptr;
    freeAlternates();
    return super::free();
}

std::size_t Container::allocatedSize() const {
    std::size_t size = super::allocatedSize();
    // Rounds the name up to steps of 8 with a minimum of 16: 20 characters count as 8 * (35 / 8) =
    // 32 bytes, 3 characters as 16.
    if (name_) size += std::max<std::size_t>(16, 8 * ((std::strlen(name_) + 15) / 8));
    if (alternates_) size += alternates_->allocatedSize();
    return size + (handle_ ? qdcAllocatedSize(handle_) : 0);
}

Container* Container::checkQD() {
    // Tests only that a handle is there. A value class calls this first and then checks its own
    // layout, as Complex does.
    if (!handle_) raiseNamed(this, NamedError::valueHasNoData);
    return this;
}

// Access to the data container

Container* Container::qdp(QDC* qdc) {
    // Only the pointer is replaced: the old container is not freed, so a caller that still needs
    // it must fetch it beforehand.
    noteChange();
    handle_ = qdc;
    return this;
}

VS* Container::vsp() const { return handle_ ? handle_->vs : nullptr; }
const void* Container::rawBits() const { return handle_ ? handle_->data : nullptr; }

void* Container::writableBits() {
    // The change is noted when the pointer is handed out, not when it is written through. Fetch
    // the pointer anew for each round of writing, and use rawBits for reading so that alternates
    // stay current.
    noteChange();
    return handle_ ? handle_->data : nullptr;
}
std::int32_t Container::rawBitsSize() const { return handle_ ? handle_->vs->numBytesRequired : 0; }
void* Container::copyRawbits() const { return qdcCopyValue(nullptr, rawBits(), vsp()); }
std::int32_t Container::elementSize() const { return qdcElementSize(vsp()); }

const char* Container::name() const { return name_ ? name_ : super::name(); }

Container* Container::name(const char* text) {
    // updateAltFrom gives an alternate its owner's name, so a name set here would be lost at the
    // next refresh.
    if (isAlternate_) raiseNamed(this, NamedError::nameOfAlternate);
    noteChange();  // alternates carry the name
    name_ = sc_strassign(name_, text);
    return this;
}

// Type tests

bool Container::isScalar() const { return !qdcIsArrayDesc(vsp()); }
bool Container::isArray() const { return qdcIsArrayDesc(vsp()); }
bool Container::isVector() const { return isArray() && numDims() == 1; }
bool Container::isMatrix() const { return isArray() && numDims() == 2; }
bool Container::isMapped() const { return qdcIsMapped(vsp()); }

// Dimensions and sizes

std::int16_t Container::numDims() const { return qdcGetNumDims(handle_); }

Container* Container::numDims(std::int16_t n) {
    beginChange();
    // Error 433 carries only the limit, so the type and the count asked for go out as an extra
    // line.
    if (n > maxNumDims()) {
        char line[160];
        std::snprintf(line, sizeof line, "Type '%s' does not support arrays of %ld dimensions", typeStr(), long{n});
        addErrorInfo(line);
        errorNumberWithInt(433, maxNumDims());
    }
    // A negative n leaves the dimensions as they are, which fits the -1 that numDimsForShape
    // returns for open shapes.
    if (n >= 0) qdcSetNumDims(handle_, n);
    return this;
}

std::int16_t Container::maxNumDims() const { return qdcMaxNumDims(vsp()); }
std::int16_t Container::minNumDims() const { return qdcMinNumDims(vsp()); }
std::int32_t Container::curNumElements() const { return qdcDescCurNumElements(vsp()); }

Container* Container::curNumElements(std::int32_t n) {
    // The test applies only above 1, so a scalar may be told that its size is 1. For a scalar, 0
    // gets past this line but is refused in dimSizes.
    if (n > 1 && numDims() != 1) raiseNamed(this, NamedError::capacityNeedsOneDim);
    Sizes sizes;
    sizes.v[0] = n;
    return dimSizes(sizes.v);
}

Container* Container::curNumElements(std::int32_t a, std::int32_t b) {
    if (numDims() != 2) raiseNamed(this, NamedError::capacityNeedsTwoDims);
    Sizes sizes;
    sizes.v[0] = a;
    sizes.v[1] = b;
    return dimSizes(sizes.v);
}

Container* Container::dimSizes(const std::int32_t* sizes) {
    beginChange();
    // A scalar accepts a list that starts with 1 and stays unchanged; any other first size raises.
    if (isArray())
        qdcSetDimSizes(handle_, sizes);
    else if (sizes[0] != 1)
        raiseNamed(this, NamedError::dimsOfScalar);
    return this;
}

std::int32_t Container::dimSizeAt(std::int16_t n) const { return qdcDimSize(vsp(), n); }

const std::int32_t* Container::dimOffsets() const {
    // Tested first because the offsets belong to array descriptors.
    if (isScalar()) raiseNamed(this, NamedError::arrayDimsOfScalar);
    return vsp()->dimOffsets;
}

std::int32_t Container::arrayOffsetAt(const std::int32_t* indices) const { return qdcLinearIndex(handle_, indices); }

void Container::maxNumElements() const { raiseNamed(this, NamedError::useCurNumElements); }
void Container::capacity() const { raiseNamed(this, NamedError::useCurNumElements); }
void Container::capacity(std::int32_t) const { raiseNamed(this, NamedError::useCurNumElements); }
void Container::capacity(std::int32_t, std::int32_t) const { raiseNamed(this, NamedError::useCurNumElements); }

Container* Container::numExplicitFields(std::int16_t n) {
    if (n != 1) errorNumberWithInt(434, 1);
    return this;
}

// Mappings

std::int32_t Container::mappingAtDim(std::int16_t dim) const { return qdcMappingTypeAtDim(handle_, dim); }
double Container::lowerLimitAtDim(std::int16_t dim) const { return qdcLowerLimitAtDim(handle_, dim); }
double Container::upperLimitAtDim(std::int16_t dim) const { return qdcUpperLimitAtDim(handle_, dim); }
const double* Container::rangeAtDim(std::int16_t dim) const { return qdcRangeAtDim(handle_, dim); }

Container* Container::atDimPutMapping(std::int16_t dim, std::int16_t type) {
    beginChange();
    qdcAtDimPutMapping(handle_, dim, type);
    return this;
}

Container* Container::atDimPutLowerLimit(std::int16_t dim, double v) {
    beginChange();
    qdcAtDimPutLowerLimit(handle_, dim, v);
    return this;
}

Container* Container::atDimPutUpperLimit(std::int16_t dim, double v) {
    beginChange();
    qdcAtDimPutUpperLimit(handle_, dim, v);
    return this;
}

Container* Container::atDimPutRange(std::int16_t dim, double lower, double upper) {
    beginChange();
    qdcAtDimPutRange(handle_, dim, lower, upper);
    return this;
}

Container* Container::unMap() {
    noteChange();
    qdcUnMap(handle_);
    return this;
}

Container* Container::makeMappingsSame(const Container* other) {
    noteChange();
    qdcMakeMappingsSame(handle_, other->handle_);
    return this;
}

bool Container::areMappingsSame(const Container* other) const { return qdcSameMappings(vsp(), other->vsp()); }

bool Container::areMappingsSameWith(const Container* a, const Container* b) const {
    // One scalar argument settles the answer as true, even when the other is an array mapped
    // unlike the receiver.
    if (a->isScalar() || b->isScalar()) return true;
    return areMappingsSame(a) && areMappingsSame(b);
}

// Values

const void* Container::scalarValue() const {
    if (isArray()) raiseNamed(this, NamedError::containerNotScalar);
    return rawBits();
}

Container* Container::scalarValue(const void*) { subclassResponsibility("scalarValue:"); }

const void* Container::scalarValueAt(const std::int32_t* indices) const {
    if (isArray()) return qdcElementAddress(handle_, qdcLinearIndex(handle_, indices));
    // For a scalar only the first index is looked at, and it must be 0.
    if (indices[0] != 0) errorNumber(430);
    return rawBits();
}

const void* Container::scalarValueAtOffset(std::int32_t i) const {
    if (isArray()) return qdcElementAddress(handle_, i);
    if (i != 0) errorNumber(430);
    return rawBits();
}

Container* Container::scalarValueAt(const void* value, const std::int32_t* indices) {
    if (isArray()) {
        noteChange();
        qdcSetElement(handle_, value, qdcLinearIndex(handle_, indices));
        return this;
    }
    if (indices[0] != 0) errorNumber(430);
    // A scalar is stored by the subclass's scalarValue, which knows the layout of its type; noting
    // the change is left to it, as Complex does through writableBits.
    return scalarValue(value);
}

Container* Container::scalarValueAtOffset(const void* value, std::int32_t i) {
    beginChange();
    if (isArray()) {
        qdcSetElement(handle_, value, i);
        return this;
    }
    if (i != 0) errorNumber(430);
    return scalarValue(value);
}

// Raises 400 for a missing value, 410 for an array and 464 when other cannot become the receiver's
// class. The converted value is other itself or an alternate that other owns, so it is not freed
// here.
Container* Container::put(Container* other) {
    if (!other) errorNumber(400);
    if (!other->isScalar()) errorNumber(410);
    Container* converted = other->as(class_());
    if (!converted) errorNumberWithStrWithStr(464, other->class_()->className(), class_()->className());
    return scalarValue(converted->scalarValue());
}

Container* Container::zeroDataBlock() {
    beginChange();
    if (void* data = handle_ ? handle_->data : nullptr) {
        // The texts are freed while the block still holds their addresses; clearing first would
        // lose them. The range ends at the last index, so 5 elements give 0 to 4.
        qdcFreeElementTexts(vsp(), data, 0, curNumElements() - 1);
        std::memset(data, 0, static_cast<std::size_t>(rawBitsSize()));
    }
    return this;
}

// Element editing

Container* Container::shift(std::int32_t n) {
    beginChange();
    conShift(handle_, n);
    return this;
}

Container* Container::rotate(std::int32_t n) {
    beginChange();
    if (isScalar()) raiseNamed(this, NamedError::dimsOfScalar);
    conRotate(handle_, n);
    return this;
}

Container* Container::deleteFirstValues(std::int32_t n) {
    beginChange();
    conDeleteFirstValues(handle_, n);
    return this;
}

Container* Container::appendScalarValue(const void* value) {
    beginChange();
    conAppendScalarValue(handle_, value);
    return this;
}

Container* Container::insertScalarValueAt(const void* value, std::int32_t index) {
    beginChange();
    conInsertScalarValue(handle_, value, index);
    return this;
}

Container* Container::removeValueAt(std::int32_t index) {
    beginChange();
    conRemoveValueAt(handle_, index);
    return this;
}

Container* Container::removeValuesAt(Container* indices) {
    const std::int32_t n = indices->curNumElements();
    if (n <= 0) return this;
    // Sorts the caller's index value itself, not a copy. The range and repeat tests below rely on
    // ascending order.
    indices->sort(0);
    // Converted after the sort, so that an Int32 alternate holds the sorted order.
    Container* positions = indices->as(LongInt::classRecord());
    if (!positions) errorNumberWithStrWithStr(464, indices->typeStr(), "Int32");
    const auto* at = static_cast<const std::int32_t*>(positions->rawBits());
    // Repeated or outside indices keep the one-at-a-time removal and its errors.
    bool distinct = positions != this && at[0] >= 0 && at[n - 1] < curNumElements();
    for (std::int32_t i = 1; distinct && i < n; ++i) distinct = at[i - 1] < at[i];
    if (distinct) {
        beginChange();
        conRemoveValuesAt(handle_, at, n);
        return this;
    }
    // Each removal moves the later elements down by one, hence the subtraction: for indices 1, 3
    // and 9 the calls get 1, 2 and 7.
    for (std::int32_t i = 0; i < n; ++i) removeValueAt(at[i] - i);
    return this;
}

// Conformance

bool Container::conformsToDegree(const Container* other, std::int16_t level) const {
    // A missing other, or the receiver itself, conforms at any level.
    if (!other || other == this) return true;
    return qdcConforms(vsp(), other->vsp(), level);
}

Container* Container::conformTo(const Container* other) {
    if (other != this) beginChange();
    if (other && other != this) qdcConformTo(handle_, other->handle_);
    return this;
}

// Text forms

const char* Container::str() const { return convertToStr(scalarValue()); }
Container* Container::str(const char* text) { return scalarValue(revertFromStr(text)); }
const char* Container::strAt(const std::int32_t* indices) const { return convertToStr(scalarValueAt(indices)); }

Container* Container::strAt(const char* text, const std::int32_t* indices) {
    return scalarValueAt(revertFromStr(text), indices);
}

const char* Container::convertToStr(const void*) const { subclassResponsibility("convertToStr:"); }

const char* Container::convertToStrUsing(const void*, const char*, int) const {
    subclassResponsibility("convertToStr:using::");
}

const char* Container::convertToStrUsing(const void* value, const char* format, int length, int) const {
    return convertToStrUsing(value, format, length);
}

void* Container::revertFromStr(const char*) { subclassResponsibility("revertFromStr:"); }

int Container::formattedWidthUsing(Formatter*) const { return 10; }

const char* Container::formatValueAtUsingWidth(const std::int32_t* indices, Formatter*, int) const {
    return convertToStr(scalarValueAt(indices));
}

Container* Container::appendValueTo(const void* value, Stream* writer) const {
    writer->putValue(convertToStr(value));
    return const_cast<Container*>(this);
}

// Gives a short text for display in a static string, which the next call overwrites. An array has
// the kind QEL_ARRAY whatever its elements are, so arrays of text or records skip the first two
// cases and show their size.
const char* Container::conciseString() const {
    static std::string text;
    const std::int32_t kind = vsp()->kind;
    if (kind == QEL_RECORD) {
        text = "<Record scalar>";
    } else if (kind == QEL_STRING) {
        const char* s = qdcLoadText(rawBits());
        const std::size_t length = s ? std::strlen(s) : 0;
        text = "\"";
        // From 65 characters on, 61 are kept and three dots added, 66 with the quotes. A text of
        // 64 characters stays whole and also comes to 66.
        text.append(s ? s : "", length >= 65 ? 61 : length);
        if (length >= 65) text += "...";
        text += "\"";
    } else if (isScalar()) {
        text = str();
    } else {
        // A 3 by 4 array shows its size as [3, 4], while a one-dimensional array of 10 shows just
        // 10. dimSizeAt counts dimensions from 1.
        const std::int16_t dims = numDims();
        text = "<";
        text += typeStr();
        text += " Array  Size:";
        if (dims >= 2) text += "[";
        for (std::int16_t k = 1; k <= dims; ++k) {
            if (k > 1) text += ", ";
            text += std::to_string(dimSizeAt(k));
        }
        text += dims >= 2 ? "]>" : ">";
    }
    return text.c_str();
}

// What each value class supplies

std::int16_t Container::evaltype() const { subclassResponsibility("evaltype"); }
const char* Container::defaultFormatStr() const { subclassResponsibility("defaultFormatStr"); }
int Container::maxStrWidth() const { subclassResponsibility("maxStrWidth"); }
Container* Container::updateAlternate(Container*) { subclassResponsibility("updateAlternate:"); }
Container* Container::initWith(Container*) { subclassResponsibility("initWith:"); }
Container* Container::executeWithResult(ExprOp, Container*, Container*) {
    subclassResponsibility("execute:with:result:");
}
Container* Container::sort(int) { subclassResponsibility("sort:"); }

// Type and shape names

const char* Container::strForType(std::int16_t evaltype) {
    const TypeRow* row = rowForType(evaltype);
    if (!row) unknownType(evaltype);
    return row->name;
}

std::int16_t Container::typeForStr(const char* text) {
    // Accepts more than strForType gives out: CString, LongInt, TimeStamp and lower-case text are
    // further spellings, and TimeStamp becomes EVAL_REAL. Apart from that the match is exact in
    // case. Other table names, such as "NIL", raise 641.
    static const struct {
        const char* name;
        std::int16_t evaltype;
    } names[] = {{"Text", EVAL_TEXT},         {"Int32", EVAL_INT32},       {"Real", EVAL_REAL},
                 {"Enum", EVAL_ENUM},         {"Coord", EVAL_COORD},       {"Complex", EVAL_COMPLEX},
                 {"PComplex", EVAL_PCOMPLEX}, {"Record", EVAL_RECORD},     {"Waveform", EVAL_WAVEFORM},
                 {"Spectrum", EVAL_SPECTRUM}, {"Int16", EVAL_INT16},       {"Object", EVAL_OBJECT},
                 {"Library", EVAL_LIBRARY},   {"Any", EVAL_ANY},           {"CString", EVAL_TEXT},
                 {"LongInt", EVAL_INT32},     {"TimeStamp", EVAL_REAL},    {"text", EVAL_TEXT}};
    if (text)
        for (const auto& n : names)
            if (std::strcmp(n.name, text) == 0) return n.evaltype;
    classRecord()->errorNumberWithStrWithStr(641, "data type: ", text ? text : "");
}

const char* Container::strForShape(std::int16_t shape) {
    if (shape < SHAPE_SCALAR || shape > SHAPE_ANY) unknownType(shape);
    return shapeNames[shape];
}

const char* Container::shapeStrClass(std::int16_t numDims) {
    // A negative count, or one above 3, gives the general name "Array".
    return shapeNames[numDims >= 0 && numDims <= 3 ? numDims : std::int16_t{SHAPE_ARRAY}];
}

std::int16_t Container::shapeForStr(const char* text) {
    if (text) {
        // "List" is a second name for "Array 1D", so strForShape does not give it back.
        if (std::strcmp(text, "List") == 0) return SHAPE_ARRAY_1D;
        for (std::int16_t s = SHAPE_SCALAR; s <= SHAPE_ANY; ++s)
            if (std::strcmp(text, shapeNames[s]) == 0) return s;
    }
    classRecord()->errorNumberWithStrWithStr(641, "shape ", text ? text : "");
}

std::int16_t Container::numDimsForShape(std::int16_t shape) {
    // The shapes from scalar to three dimensions equal their number of dimensions. The open
    // shapes, Array and Any, have no fixed number and give -1.
    return shape >= SHAPE_SCALAR && shape <= SHAPE_ARRAY_3D ? shape : -1;
}

std::int16_t Container::shape() const {
    const std::int16_t n = numDims();
    // Above three dimensions the exact count is lost, so the result cannot be turned back by
    // numDimsForShape.
    return n <= 3 ? n : std::int16_t{SHAPE_ARRAY};
}

// Type tests and groups

bool Container::isType(std::int16_t evaltype) const {
    switch (evaltype) {
    case EVAL_ANY: return true;
    case EVAL_TEXT: return isCString();
    case EVAL_ENUM: return isEnum();
    case EVAL_INT16: return isShortInt();
    case EVAL_INT32: return isLongInt();
    case EVAL_REAL: return isReal();
    case EVAL_COMPLEX: return isComplex();
    case EVAL_PCOMPLEX: return isPComplex();
    case EVAL_COORD: return isCoord();
    case EVAL_WAVEFORM: return isWaveform();
    case EVAL_SPECTRUM: return isSpectrum();
    case EVAL_RECORD: return isRecord();
    case EVAL_OBJECT: return isComObject();
    case EVAL_LIBRARY: return isLibCont();
    // Types that are in the table but have no case here, such as EVAL_NIL, raise just like an
    // unknown number.
    default: unknownType(evaltype);
    }
}

// True when the receiver's class is other's class or derives from it, so the test is not
// symmetric. A null other gives false.
bool Container::is(const Container* other) const { return other && isKindOf(other->class_()); }

int Container::evaltypeGroupFor(std::int16_t evaltype) {
    const TypeRow* row = rowForType(evaltype);
    // Group 0 counts as unknown, so EVAL_ANY raises here although strForType has a name for it.
    if (!row || row->group == 0) raiseNamed(classRecord(), NamedError::unknownEvalType, evaltype);
    return row->group;
}

bool Container::isSuperiorTo(const Container* other) const { return evaltypeGroup() > other->evaltypeGroup(); }

// Conversions

Container* Container::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    // The receiver's own class is not handled here: a value class answers that case before it
    // calls up, as Complex::as does. Null means that no conversion exists, and callers such as put
    // turn it into 464.
    if (cls == classForType(EVAL_TEXT) || (cls == classForType(EVAL_COORD) && numDims() >= 1))
        return alternateFor(cls);
    return nullptr;
}

bool Container::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == class_()) return true;
    // Asks isNumeric, which as() does not: there a conversion that raises on a new alternate ends
    // as null in alternateFor.
    if (cls == classForType(EVAL_COORD)) return isNumeric() && numDims() > 0;
    return cls == classForType(EVAL_TEXT);
}

Container* Container::asType(std::int16_t evaltype) {
    if (evaltype == EVAL_ANY) return this;
    const TypeRow* row = rowForType(evaltype);
    // Types without a value class, such as EVAL_QDC, raise here in the same way as unknown ones.
    if (!row || row->kind == 0) unknownType(evaltype);
    // Every typed input asks on each value it takes: the row found is not searched for again.
    return as(row->cls ? row->cls() : nullptr);
}

namespace {

// The receiver as a value of the class, or 464 naming the receiver's type and the word.
Container* convertedFor(Container* value, ClassRecord* cls, const char* word) {
    Container* converted = value->as(cls);
    if (!converted) value->errorNumberWithStrWithStr(464, value->typeStr(), word);
    // Getting the receiver back means its class has not overridden the accessor. Calling it again
    // on the same object would recurse without end, so this raises instead.
    if (converted == value) value->subclassResponsibility(word);
    return converted;
}

}  // namespace

std::int16_t Container::shortValue() { return convertedFor(this, Int::classRecord(), "integer")->shortValue(); }
std::int32_t Container::longValue() { return convertedFor(this, LongInt::classRecord(), "integer")->longValue(); }
double Container::realValue() { return convertedFor(this, Real::classRecord(), "real")->realValue(); }

// The result points into the receiver's Complex alternate, so it holds only until that alternate
// is refreshed or freed.
const double* Container::complexValue() {
    return convertedFor(this, classForType(EVAL_COMPLEX), "complex")->complexValue();
}

const double* Container::pcomplexValue() {
    return convertedFor(this, classForType(EVAL_PCOMPLEX), "pcomplex")->pcomplexValue();
}

const double* Container::coordValue() { return convertedFor(this, classForType(EVAL_COORD), "coord")->coordValue(); }

// Alternates

Container* Container::alternateFor(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (alternates_)
        for (int i = 0; i < alternates_->size(); ++i) {
            auto* alternate = static_cast<Container*>(alternates_->at(i));
            // An alternate of a subclass of cls serves as well, so no second one is built for it.
            if (alternate->isKindOf(cls)) {
                if (!alternate->isCurrentFor(this)) {
                    updateAlternate(alternate);
                    // Marked only after the update has succeeded: if it raises, the alternate
                    // stays stale and the next call tries again.
                    alternate->markCurrentFor(this);
                }
                return alternate;
            }
        }
    Owned<Container> alternate(static_cast<Container*>(cls->new_()));
    alternate->isAlternate_ = 1;
    bool failed = false;
    // The guard stops the raised error here, and clearError then drops it, so an impossible
    // conversion reads as null and not as a failure of the program.
    escGuard([&] { updateAlternate(alternate.get()); }, [&](int) { failed = true; });
    alternate->isAlternate_ = 0;  // free frees it until this holds it
    if (failed) {
        clearError();
        return nullptr;
    }
    // Added while the flag is still clear, so that Owned can free the alternate if adding raises.
    // Ownership leaves Owned only at the release below.
    addAlternate(alternate.get());
    alternate->isAlternate_ = 1;
    alternate->markCurrentFor(this);
    return alternate.release();
}

// Converts like alternateFor, but neither lists nor flags the result. The caller owns it and must
// free it, and later changes of the receiver do not reach it.
Container* Container::independentAltFor(ClassRecord* cls) {
    if (!cls) return nullptr;
    Owned<Container> value(static_cast<Container*>(cls->new_()));
    bool failed = false;
    escGuard([&] { updateAlternate(value.get()); }, [&](int) { failed = true; });
    if (!failed) return value.release();
    clearError();
    return nullptr;
}

Container* Container::addAlternate(Container* alternate) {
    if (!alternate) return this;
    if (!alternates_) alternates_ = Collection::new_();
    // Only lists the alternate; setting its flag and its change marks is left to the caller.
    alternates_->add(alternate);
    return this;
}

Container* Container::updateAlternates() {
    if (alternates_)
        for (int i = 0; i < alternates_->size(); ++i) {
            auto* alternate = static_cast<Container*>(alternates_->at(i));
            updateAlternate(alternate);
            alternate->markCurrentFor(this);
        }
    return this;
}

Container* Container::freeAlternates() {
    if (!alternates_) return this;
    for (int i = alternates_->size() - 1; i >= 0; --i) {
        auto* alternate = static_cast<Container*>(alternates_->at(i));
        // With the flag still set, free would return without freeing anything.
        alternate->isAlternate_ = 0;
        alternate->free();
    }
    alternates_->free();
    // Reset so that a second call returns at once and the next alternateFor starts a new list.
    alternates_ = nullptr;
    return this;
}

bool Container::isCurrentFor(const Container* owner) const {
    // Both counts must match: the owner's, and the alternate's own, since a direct write to the
    // alternate also makes it differ from its owner. Marked at owner 7 and alternate 3, it is
    // stale as soon as either number moves.
    return ownerChangesSeen_ == owner->changes_ && changesSeen_ == changes_;
}

void Container::markCurrentFor(const Container* owner) {
    // Must run after updateAlternate, because filling the alternate raises its own change count,
    // and a mark taken earlier would be out of date at once.
    ownerChangesSeen_ = owner->changes_;
    changesSeen_ = changes_;
}

// Brings over the name and shape of the owner, not its values; the subclass's updateAlternate
// converts those afterwards, as in Complex. A null owner changes nothing.
Container* Container::updateAltFrom(const Container* owner) {
    if (!owner) return this;
    noteChange();
    name_ = sc_strassign(name_, owner->name_);
    conCopyShape(handle_, owner->handle_);
    // The shape copy adds mappings but never removes them: an owner unmapped since the
    // last refresh would leave its alternate mapped.
    if (isArray() && !owner->vsp()->mappings) qdcUnMap(handle_);
    return this;
}

Container* Container::isAlternate(bool flag) {
    // Sets only the flag, without adding the value to an owner's list. While it is set, free does
    // nothing, so someone must hold the value and clear the flag before freeing it.
    isAlternate_ = flag ? 1 : 0;
    return this;
}

void Container::refuseAlternate() const {
    if (isAlternate_) raiseNamed(this, NamedError::alternateChanged);
}

}  // namespace qel
