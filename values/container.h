#pragma once

// The object face of one data container and the base of every value class: name,
// shape and dimensions, mappings, element access, text forms, conformance, type and
// shape names, conversions and alternates (cached converted copies).

#include <cstddef>
#include <cstdint>

#include "values/contmath.h"
#include "values/exprop.h"

struct AccessPathElement;
struct SubArraySpec;
struct qeldata;

namespace qel {

class ClassRecord;
class Collection;
class Formatter;
class NetMsg;
class Stream;

// Evaluation types: which value class a value is.
enum EvalType : std::int16_t {
    EVAL_ANY = 0,
    EVAL_TEXT = 1,
    EVAL_ENUM = 2,
    EVAL_INT16 = 14,
    EVAL_INT32 = 15,
    EVAL_REAL = 21,
    EVAL_COMPLEX = 31,
    EVAL_PCOMPLEX = 33,
    EVAL_COORD = 40,
    EVAL_WAVEFORM = 50,
    EVAL_SPECTRUM = 51,
    EVAL_RECORD = 60,
    EVAL_OBJECT = 200,
    EVAL_LIBRARY = 201,
    EVAL_QDC = 997,
    EVAL_QELDATA = 998,
    EVAL_NIL = 999
};

// Shapes: scalar or array of how many dimensions.
enum Shape : std::int16_t {
    SHAPE_SCALAR = 0,
    SHAPE_ARRAY_1D = 1,
    SHAPE_ARRAY_2D = 2,
    SHAPE_ARRAY_3D = 3,
    SHAPE_ARRAY = 4,
    SHAPE_ANY = 5
};

class Container : public ContMath {
    QEL_CLASS(Container, ContMath)
public:
    // Creation, copying, freeing.
    static Container* ofType(std::int16_t evaltype);
    static Container* ofTypeStr(const char* text);
    static Container* makeContainerWrapperFor(QDC* qdc);
    static ClassRecord* ClassFor(const VS* vs);
    // The value class of an evaluation type; nil for none.
    static ClassRecord* classForType(std::int16_t evaltype);
    // The evaluation type of a value class (of its nearest ancestor that has one).
    static std::int16_t evaltypeOfClass(const ClassRecord* cls);
    virtual Container* newScalar() const;
    Object* copy() const override;
    // A copy whose elements are all zero, made without copying them.
    Container* zeroedCopy() const;
    Object* copyFrom(const Object* other) override;
    Object* free() override;
    std::size_t allocatedSize() const override;
    virtual Container* checkQD();

    // Access to the data container. The const accessors read; the writable ones count a
    // change, so that alternates made before it are rebuilt at their next request. Finish
    // writing through what they hand out before the receiver is next converted.
    const QDC* qdp() const { return handle_; }
    QDC* writableQdp() {
        noteChange();
        return handle_;
    }
    Container* qdp(QDC* qdc);
    VS* vsp() const;
    const void* rawBits() const;
    void* writableBits();
    std::uint64_t changeCount() const { return changes_; }
    void noteChange() { ++changes_; }
    std::int32_t rawBitsSize() const;
    void* copyRawbits() const;
    std::int32_t elementSize() const;
    const char* name() const override;
    Container* name(const char* text);
    // The name given to the value itself; nil where it answers its class's.
    const char* ownName() const { return name_; }

    // Type tests; each value class answers true for its own.
    bool isContainer() const { return true; }
    bool isHetero() const { return false; }
    int isIndirect() const { return 0; }
    virtual bool isNumeric() const { return false; }
    virtual bool isCString() const { return false; }
    virtual bool isShortInt() const { return false; }
    virtual bool isLongInt() const { return false; }
    virtual bool isReal() const { return false; }
    virtual bool isComplex() const { return false; }
    virtual bool isPComplex() const { return false; }
    virtual bool isRecord() const { return false; }
    virtual bool isComObject() const { return false; }
    virtual bool isLibCont() const { return false; }
    virtual bool isWaveform() const { return false; }
    virtual bool isSpectrum() const { return false; }
    virtual bool isCoord() const { return false; }
    virtual bool isEnum() const { return false; }
    virtual bool isLibrary() const { return false; }
    virtual bool isUserFunction() const { return false; }
    virtual bool isBuiltInFunc() const { return false; }
    bool isScalar() const;
    bool isArray() const;
    bool isVector() const;
    bool isMatrix() const;
    bool isMapped() const;

    // Dimensions and sizes; dimension numbers count from 1.
    std::int16_t numDims() const;
    virtual Container* numDims(std::int16_t n);
    std::int16_t maxNumDims() const;
    std::int16_t minNumDims() const;
    std::int32_t curNumElements() const;
    std::int32_t size() const { return curNumElements(); }
    Container* curNumElements(std::int32_t n);
    Container* curNumElements(std::int32_t a, std::int32_t b);
    Container* dimSizes(const std::int32_t* sizes);
    std::int32_t dimSizeAt(std::int16_t n) const;
    const std::int32_t* dimOffsets() const;
    std::int32_t arrayOffsetAt(const std::int32_t* indices) const;
    [[noreturn]] void maxNumElements() const;
    [[noreturn]] void capacity() const;
    [[noreturn]] void capacity(std::int32_t n) const;
    [[noreturn]] void capacity(std::int32_t a, std::int32_t b) const;
    virtual std::int16_t numExplicitFields() const { return 1; }
    virtual Container* numExplicitFields(std::int16_t n);
    std::int16_t numImplicitFields() const { return numDims(); }
    std::int16_t numFields() const { return numImplicitFields() + numExplicitFields(); }

    // Mappings.
    std::int32_t mappingAtDim(std::int16_t dim) const;
    double lowerLimitAtDim(std::int16_t dim) const;
    double upperLimitAtDim(std::int16_t dim) const;
    const double* rangeAtDim(std::int16_t dim) const;  // static pair, valid until the next call
    Container* atDimPutMapping(std::int16_t dim, std::int16_t type);
    Container* atDimPutLowerLimit(std::int16_t dim, double v);
    Container* atDimPutUpperLimit(std::int16_t dim, double v);
    virtual Container* atDimPutRange(std::int16_t dim, double lower, double upper);
    Container* unMap();
    Container* makeMappingsSame(const Container* other);
    bool areMappingsSame(const Container* other) const;
    bool areMappingsSameWith(const Container* a, const Container* b) const;

    // Values; indices are one per dimension.
    const void* scalarValue() const;
    virtual Container* scalarValue(const void* value);
    const void* scalarValueAt(const std::int32_t* indices) const;
    const void* scalarValueAtOffset(std::int32_t i) const;
    // The element's slot for writing in place; counts a change like writableBits.
    void* writableValueAtOffset(std::int32_t i) {
        noteChange();
        return const_cast<void*>(scalarValueAtOffset(i));
    }
    Container* scalarValueAt(const void* value, const std::int32_t* indices);
    Container* scalarValueAtOffset(const void* value, std::int32_t i);
    Container* put(Container* other);
    virtual Container* reset() { return zeroDataBlock(); }
    Container* zeroDataBlock();

    // Element editing of one-dimensional containers.
    Container* shift(std::int32_t n);
    Container* rotate(std::int32_t n);
    Container* deleteFirstValues(std::int32_t n);
    Container* appendScalarValue(const void* value);
    Container* insertScalarValueAt(const void* value, std::int32_t index);
    Container* removeValueAt(std::int32_t index);
    Container* removeValuesAt(Container* indices);

    // Sub-arrays (subarray.cpp). The subscripts come from formulas: each is checked
    // before use, and the operations fill in first and last of an "all" subscript.
    // The selected elements into the destination, or into a new value when it is nil.
    Container* copySubArrayTo(SubArraySpec* spec, Container* destination);
    // The source's elements into the selected ones; the source is of the receiver's type.
    Container* copyIntoSubArrayFrom(SubArraySpec* spec, const Container* source);
    // The source, converted to the type the path reaches, into the place it selects. The
    // converted value (the source or its alternate) is handed back; the source owns it.
    Container* copyIntoSubArrayRecordNumSubsFromSourceAlt(AccessPathElement* path, int count, Container* source,
                                                          Container** converted);

    // Conformance.
    virtual bool conformsToDegree(const Container* other, std::int16_t level) const;
    virtual Container* conformTo(const Container* other);

    // Text forms.
    const char* str() const override;
    Container* str(const char* text);
    const char* strAt(const std::int32_t* indices) const;
    Container* strAt(const char* text, const std::int32_t* indices);
    virtual const char* convertToStr(const void* value) const;
    virtual const char* convertToStrUsing(const void* value, const char* format, int length) const;
    const char* convertToStrUsing(const void* value, const char* format, int length, int unused) const;
    virtual void* revertFromStr(const char* text);
    virtual int formattedWidthUsing(Formatter* format) const;
    virtual const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const;
    Container* appendValueTo(const void* value, Stream* writer) const;
    const char* conciseString() const;

    // Saved text: definition blocks, then the "data" block; the owner has opened the
    // block and wrote the type name.
    void saveToLevel(Stream* writer, int level) override;
    Container* saveDefinitionToLevel(Stream* writer, std::int16_t level);
    Container* saveDataToLevel(Stream* writer, std::int16_t level);
    using super::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    Container* getDataFrom(Stream* reader);

    // The wire form inside a remote-call message.
    Container* serialize(NetMsg* msg);
    // A new value, or nil for a Nil value, for a Library and for an absent message.
    static Container* deserialize(NetMsg* msg);

    // What each value class supplies.
    virtual std::int16_t evaltype() const;
    virtual const char* defaultFormatStr() const;
    virtual int maxStrWidth() const;
    virtual Container* updateAlternate(Container* alternate);
    virtual Container* initWith(Container* source);
    virtual Container* executeWithResult(ExprOp op, Container* right, Container* result);
    virtual Container* sort(int descending);

    // Type and shape names.
    static const char* strForType(std::int16_t evaltype);
    static std::int16_t typeForStr(const char* text);
    const char* typeStr() const { return strForType(evaltype()); }
    static const char* typeStrClass(const ClassRecord* cls) { return strForType(evaltypeOfClass(cls)); }
    static const char* strForShape(std::int16_t shape);
    static const char* shapeStrClass(std::int16_t numDims);
    const char* shapeStr() const { return shapeStrClass(numDims()); }
    static std::int16_t shapeForStr(const char* text);
    static std::int16_t numDimsForShape(std::int16_t shape);
    std::int16_t shape() const;

    // Type tests and groups.
    bool isType(std::int16_t evaltype) const;
    bool is(const Container* other) const;
    static int evaltypeGroupFor(std::int16_t evaltype);
    int evaltypeGroup() const { return evaltypeGroupFor(evaltype()); }
    bool isSuperiorTo(const Container* other) const;

    // Conversions: a value of the class (nil when there is none); the answer may be an
    // alternate that the receiver owns, or the receiver itself.
    virtual Container* as(ClassRecord* cls);
    Container* asIndependent(ClassRecord* cls) { return as(cls); }
    virtual bool canBe(ClassRecord* cls) const;
    Container* asType(std::int16_t evaltype);
    virtual std::int16_t shortValue();
    virtual std::int32_t longValue();
    virtual double realValue();
    virtual const double* complexValue();
    virtual const double* pcomplexValue();
    virtual const double* coordValue();

    // Records for compiled functions (values/qeldata.h). Packing without copying shares
    // the value's data; such a record is never given to freeDTQeldata.
    static qeldata* allocDTQeldataStruct();
    qeldata* packDTQeldataCopyRawbits(Container* value, std::int16_t copy);
    // A new value, nil for a null record or one of no type.
    static Container* unpackDTQeldata(const qeldata* record);
    static void freeDTQeldata(qeldata* record);
    static std::int16_t externalTypeToInternalType(std::int16_t type);
    static std::int16_t internalTypeToExternalType(std::int16_t evaltype);

    // Alternates.
    Container* alternateFor(ClassRecord* cls);
    Container* independentAltFor(ClassRecord* cls);
    Container* addAlternate(Container* alternate);
    Container* updateAlternates();
    Container* freeAlternates();
    virtual Container* updateAltFrom(const Container* owner);
    bool isAlternate() const { return isAlternate_ != 0; }
    Container* isAlternate(bool flag);
    Collection* alternates() const { return alternates_; }

protected:
    // Raises 999 "invalid operation -- container is alternate" on an alternate.
    void refuseAlternate() const;
    // Refuses an alternate, then counts the change about to be made.
    void beginChange() {
        refuseAlternate();
        noteChange();
    }

private:
    // A copy of the receiver but for its data container, which is taken (freed should
    // the copy fail).
    Container* copyOver(QDC* taken) const;
    // Whether the alternate was refreshed from the owner as it is now.
    bool isCurrentFor(const Container* owner) const;
    void markCurrentFor(const Container* owner);

    unsigned char isAlternate_ = 0;
    std::uint64_t changes_ = 0;
    // An alternate's owner's change count and its own at its last refresh.
    std::uint64_t ownerChangesSeen_ = 0;
    std::uint64_t changesSeen_ = 0;
    Collection* alternates_ = nullptr;
    char* name_ = nullptr;
};

}  // namespace qel
