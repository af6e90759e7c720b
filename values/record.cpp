/*
 * Implements record values: building them from other values, reading, summing and editing fields,
 * merging, sorting, converting, and taking a schema from saved text or another descriptor. A value
 * is a descriptor plus one data block, in which element r starts at r times the size of one record
 * and a field lies at its offset from there. Edits that change the layout build the new descriptor
 * or handle aside and swap it in once the steps that can fail are done. Texts inside a record are
 * separate allocations that its bytes point to, so the code tracks whether bytes are moved, copied
 * deeply or freed. A schema may be installed only while the record has no data, or a schema of no
 * bytes.
 */
#include "values/record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/selectionsort.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/qdc.h"
#include "values/conutilstext.h"
#include "values/exprop.h"
#include "values/hal.h"

namespace qel {

QEL_DEFINE_CLASS(Record, nullptr, QEL_METHOD("numFields", &Record::numFields),
                 QEL_METHOD("mergeRecord:", &Record::mergeRecord),
                 QEL_CLASS_METHOD("evaltype", &Record::evaltypeClass));

namespace {

// The handles of the values, which stay their owners'.
std::vector<QDC*> handlesOf(std::int16_t count, Container* const* values) {
    std::vector<QDC*> handles;
    // A null array or a null entry becomes a null handle, so that handle i still belongs to name
    // i.
    for (std::int16_t i = 0; i < count; ++i) handles.push_back(values && values[i] ? values[i]->writableQdp() : nullptr);
    return handles;
}

Record* wrapRecord(QDC* qdc) {
    // The handle is held here until the record takes it, so it is freed if creating the object
    // throws. newNoInit skips initialize, which would otherwise create an empty record first.
    QdcPtr handle(qdc);
    auto* record = static_cast<Record*>(Record::classRecord()->newNoInit());
    record->qdp(handle.release());
    return record;
}

// Sorting key of one field of one element: only the sign of the answer counts.
struct FieldOrder {
    const VS* field;
    // Byte distance of the field from the start of its element; compare gets pointers to element
    // starts.
    std::int32_t offset;
    bool caseSensitive;

    int compare(const unsigned char* a, const unsigned char* b) const {
        return compareValues(field, a + offset, b + offset, caseSensitive);
    }
};

// Quicksort over whole elements; small or deep ranges go to a selection sort where
// the last of equal candidates wins.
class ElementSort {
public:
    ElementSort(unsigned char* data, std::int32_t size, FieldOrder order, bool descending)
        : data_(data), size_(size), order_(order), descending_(descending), swap_(size), pivot_(size) {}

    // Sorts the half-open range from first to end. The middle element serves as pivot, which keeps
    // input that is already in order from splitting badly. pivot_ and swap_ are shared by all
    // levels of the recursion; that works because the pivot is back in the data before either
    // recursive call overwrites the buffer.
    void sort(std::int32_t first, std::int32_t end) {
        ++depth_;
        const std::int32_t n = end - first;
        // The depth limit bounds both the stack and the cost of unlucky pivots: the 51st nested
        // level no longer splits, whatever its size.
        if (n <= 16 || depth_ > 50) {
            selection(first, end);
        } else {
            const std::int32_t mid = first + n / 2;
            // The pivot is saved and its slot filled from the first element, which leaves slot
            // first free until the partition ends.
            std::memcpy(pivot_.data(), at(mid), size_);
            std::memcpy(at(mid), at(first), size_);
            std::memcpy(at(first), pivot_.data(), size_);
            std::int32_t j = first + 1;
            std::int32_t i = end - 1;
            for (;;) {
                while (j < end && !stopsLow(at(j))) ++j;
                while (i > first && !stopsHigh(at(i))) --i;
                // Both scans also stop at elements equal to the pivot, so a run of equal keys is
                // divided between the two sides instead of ending up on one.
                if (j >= i) break;
                swap(j, i);
                ++j;
                --i;
            }
            // Slot j - 1 is the last one whose element does not belong after the pivot. If j ends
            // at 9 with first at 0, element 8 moves to slot 0, the pivot goes to slot 8, and slots
            // 0 to 7 and 9 onward are sorted separately.
            std::memcpy(at(first), at(j - 1), size_);
            std::memcpy(at(j - 1), pivot_.data(), size_);
            sort(first, j - 1);
            sort(j, end);
        }
        --depth_;
    }

private:
    // The index is widened first, so the byte offset of a large array does not overflow 32 bits.
    unsigned char* at(std::int32_t i) const { return data_ + std::int64_t{i} * size_; }
    int ordered(const unsigned char* a, const unsigned char* b) const {
        // Negative when a goes before b in the requested direction. Negating is enough for
        // descending order because the comparison answers -1, 0 or 1.
        const int c = order_.compare(a, b);
        return descending_ ? -c : c;
    }
    // The upward scan stops at an element not before the pivot, the downward at one not after it.
    bool stopsLow(const unsigned char* e) const { return ordered(e, pivot_.data()) >= 0; }
    bool stopsHigh(const unsigned char* e) const { return ordered(e, pivot_.data()) <= 0; }
    void swap(std::int32_t a, std::int32_t b) {
        // Elements are exchanged as plain bytes, so texts they point to change place with them and
        // nothing is copied or freed.
        std::memcpy(swap_.data(), at(a), size_);
        std::memcpy(at(a), at(b), size_);
        std::memcpy(at(b), swap_.data(), size_);
    }
    void selection(std::int32_t first, std::int32_t end) {
        selectionSort(
            end - first, true, [&](int i, int j) { return ordered(at(first + i), at(first + j)) < 0; },
            [&](int i, int j) {
                // An element already in its place is skipped; memcpy must not be given overlapping
                // blocks.
                if (i != j) swap(first + i, first + j);
            });
    }

    // The record's own data block, sorted in place; the sorter does not own it.
    unsigned char* data_;
    std::int32_t size_;
    FieldOrder order_;
    bool descending_;
    int depth_ = 0;
    std::vector<unsigned char> swap_;
    std::vector<unsigned char> pivot_;
};

}  // namespace

Object* Record::initialize() {
    // A handle that is already there is kept; only a record without one gets an empty record.
    if (!handle_) handle_ = qdcCreateRecord(0, nullptr, nullptr);
    return super::initialize();
}

Container* Record::checkQD() {
    // The general check runs first, then the kind is tested, because qdcCheck alone would not
    // insist on a record. An array passes when its elements are records.
    super::checkQD();
    const VS* vs = recordDesc(vsp());
    if (!vs || vs->kind != QEL_RECORD) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

// For an array this is the descriptor of one element, so its numBytesRequired is the stride
// between elements, while that of vsp() covers the whole value.
VS* Record::schema() const { return const_cast<VS*>(recordDesc(vsp())); }

void Record::checkField(std::int16_t i) const {
    if (i < 0 || i >= numFields()) boundsErrorRange(i, 0, numFields() - 1);
}

// Schema

std::int16_t Record::numFields() const { return schema()->curNumPairs; }

const char* Record::fieldNameAt(std::int16_t i) const {
    checkField(i);
    return schema()->fields[i].name;
}

const char* Record::fieldTypeAt(std::int16_t i) const {
    checkField(i);
    return qdcTypeName(schema()->fields[i].vs);
}

std::int16_t Record::schemaFieldNdx(const char* name) const { return qdcFieldIndex(schema(), name ? name : ""); }

const char* Record::nextFieldName() const {
    static char text[3];
    // A first of -1 stands for no first letter, so the single letters are tried before the pairs.
    // With A to Z taken the next answer is "AA"; 26 + 676 = 702 names can be tried before the text
    // is left empty.
    for (int first = -1; first < 26; ++first) {
        for (int second = 0; second < 26; ++second) {
            int n = 0;
            if (first >= 0) text[n++] = static_cast<char>('A' + first);
            text[n++] = static_cast<char>('A' + second);
            text[n] = '\0';
            if (schemaFieldNdx(text) < 0) return text;
        }
    }
    text[0] = '\0';
    return text;
}

// Field values

Container* Record::getFieldAtOffset(std::int16_t field, std::int32_t element) const {
    return makeContainerWrapperFor(qdcGetFieldOfElement(qdp(), field, element));
}

Container* Record::getFieldAt(std::int16_t field) const { return makeContainerWrapperFor(qdcGetField(qdp(), field)); }

std::int16_t Record::fieldNdxNamed(const char* name) const {
    const std::int16_t field = schemaFieldNdx(name);
    if (field < 0) {
        const std::string which = std::string("with name \"") + (name ? name : "") + "\"";
        errorNumberWithStrWithStr(405, "Record field", which.c_str());
    }
    return field;
}

Container* Record::getFieldNamed(const char* name) const {
    const std::int16_t field = fieldNdxNamed(name);
    // A scalar record gives the field's own value; an array gives the field collected over all
    // elements.
    return isScalar() ? getFieldAtOffset(field, 0) : getFieldAt(field);
}

double Record::sumOfFieldNamed(const char* name) const {
    const std::int16_t field = schemaFieldNdx(name);
    if (field < 0) raiseNamed(this, NamedError::noFieldNamed, name ? name : "");
    const VS* fd = schema()->fields[field].vs;
    const std::int32_t offset = schema()->fields[field].offset;
    const auto* data = qdcBytes(qdp()->data);
    double sum = 0;
    for (std::int32_t r = 0; r < curNumElements(); ++r) {
        // With records of 24 bytes and a field at offset 8, element 2 is read at byte 2 * 24 + 8 =
        // 56. The values are copied out with memcpy, so the address need not be aligned for the
        // type.
        const unsigned char* p = data + std::int64_t{r} * schema()->numBytesRequired + offset;
        switch (fd->kind) {
        case QEL_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, sizeof v);
            sum += v;
            break;
        }
        case QEL_LONG: {
            std::int32_t v;
            std::memcpy(&v, p, sizeof v);
            sum += v;
            break;
        }
        case QEL_FLOAT: {
            float v;
            std::memcpy(&v, p, sizeof v);
            sum += v;
            break;
        }
        case QEL_DOUBLE: {
            double v;
            std::memcpy(&v, p, sizeof v);
            sum += v;
            break;
        }
        // Array, text and other non-numeric fields end up here. The kind is tested inside the
        // loop, so an array without elements answers 0 whatever the field's kind.
        default: raiseNamed(this, NamedError::cannotSumField, name);
        }
    }
    return sum;
}

// Building

Record* Record::buildRecordScalar(std::int16_t count, Container* const* values, const char* const* names) {
    const std::vector<QDC*> handles = handlesOf(count, values);
    return wrapRecord(qdcCreateRecord(count, handles.data(), names));
}

Record* Record::buildRecordArray(std::int16_t count, Container* const* values, const char* const* names) {
    const std::vector<QDC*> handles = handlesOf(count, values);
    return wrapRecord(qdcCreateRecordArray(count, handles.data(), names));
}

// Merging

Record* Record::mergeRecord(Container* other) {
    if (!other || other->evaltype() != EVAL_RECORD)
        errorNumberWithStrWithStr(418, "-- parameter is not a Record", "");
    // The base class check is called by name because the override would also compare the schemas,
    // and records to be merged normally have different fields.
    if (!Container::conformsToDegree(other, QDC_SAME_MAPPINGS)) errorNumberWithStrWithStr(418, "-- records are not same size and shape", "");
    QDC* qdc = writableQdp();
    const QDC* more = other->qdp();
    qdcDropPendingValue(qdc);

    // The new descriptor and block are this function's until both replace the old ones.
    std::unique_ptr<VS, void (*)(VS*)> desc(qdcCopyDesc(qdc->vs), &qdcReleaseDesc);
    // The code below relies on the receiver's fields coming first: with 2 old fields, added field
    // k becomes merged field 2 + k.
    qdcMergeRecordDesc(desc.get(), more->vs);
    const VS* old = recordDesc(qdc->vs);
    const VS* added = recordDesc(more->vs);
    const VS* merged = recordDesc(desc.get());
    const std::int32_t count = curNumElements();
    // The block must start zeroed: the clean-up after a failed copy also visits fields that were
    // never filled, and their texts have to read as empty. At least one byte is requested so that
    // a record of no size still gets a block.
    OwnedBlock<unsigned char> block(static_cast<unsigned char*>(sc_calloc(1, std::max(desc->numBytesRequired, 1))));
    std::int32_t filled = 0;
    try {
        // The added fields are copied deeply, which can throw, so they go first. The receiver's
        // own bytes are moved only afterwards, in steps that cannot fail, which leaves the
        // receiver intact on error.
        for (; filled < count; ++filled) {
            unsigned char* to = block.get() + std::int64_t{filled} * merged->numBytesRequired;
            const unsigned char* from = qdcBytes(more->data) + std::int64_t{filled} * added->numBytesRequired;
            for (std::int16_t k = 0; k < added->curNumPairs; ++k) {
                const QdcField& f = merged->fields[old->curNumPairs + k];
                qdcCopyValue(to + f.offset, from + added->fields[k].offset, f.vs);
            }
        }
    } catch (...) {
        // Element number filled is included because it may be half copied. Only the added fields
        // are freed, as the receiver's texts still belong to its old block.
        for (std::int32_t r = 0; r <= filled && r < count; ++r)
            for (std::int16_t k = 0; k < added->curNumPairs; ++k) {
                const QdcField& f = merged->fields[old->curNumPairs + k];
                qdcFreeValueTexts(f.vs, block.get() + std::int64_t{r} * merged->numBytesRequired + f.offset);
            }
        throw;
    }
    // The receiver's fields keep their offsets; their bytes (and texts) move as they are,
    // field by field since the appended fields may start inside the old record's padding.
    for (std::int32_t r = 0; r < count; ++r)
        for (std::int16_t k = 0; k < old->curNumPairs; ++k)
            if (const std::int32_t n = old->fields[k].vs->numBytesRequired; n > 0)
                std::memcpy(block.get() + std::int64_t{r} * merged->numBytesRequired + old->fields[k].offset,
                            qdcBytes(qdc->data) + std::int64_t{r} * old->numBytesRequired + old->fields[k].offset, n);
    // Only the block is freed, not the texts: the new block now points to them.
    if (qdc->bytesMalloced > 0) sc_free(qdc->data);
    qdcReleaseDesc(qdc->vs);
    qdc->vs = desc.release();
    qdc->data = block.release();
    qdc->bytesMalloced = std::max(qdc->vs->numBytesRequired, 1);
    return this;
}

// Sorting

Record* Record::sortField(int direction, std::int16_t field, bool caseSensitive) {
    checkField(field);
    // The field index is checked before this, even for a scalar. With fewer than two elements the
    // kind of the field is not tested, so a field that has no order is accepted here.
    if (!isArray() || curNumElements() < 2) return this;
    const VS* record = schema();
    const FieldOrder order{record->fields[field].vs, record->fields[field].offset, caseSensitive};
    // A field of a kind without an order is refused before anything moves.
    order.compare(qdcBytes(qdp()->data), qdcBytes(qdp()->data));
    ElementSort(qdcBytes(qdp()->data), record->numBytesRequired, order, direction != 0).sort(0, curNumElements());
    return this;
}

// Field editing

Record* Record::addFieldNamed(Container* value, const char* name) {
    // An index equal to the number of fields means after the last one.
    return addFieldNamedAtFieldNdx(value, name, numFields());
}

Record* Record::addFieldNamedAtFieldNdx(Container* value, const char* name, std::int16_t index) {
    if (!value) raiseNamed(this, NamedError::noValueForField);
    qdcAddFieldAt(writableQdp(), value->qdp(), name, index);
    return this;
}

Record* Record::deleteField(const char* name) {
    qdcDeleteField(writableQdp(), name);
    return this;
}

void Record::renameAt(std::int16_t i, const char* name) {
    if (!name || !*name) errorNumberWithStr(628, "''");
    // The descriptor may be shared: the renamed one is a copy that replaces it.
    QDC* qdc = writableQdp();
    std::unique_ptr<VS, void (*)(VS*)> desc(qdcCopyDesc(qdc->vs), &qdcReleaseDesc);
    QdcField& f = const_cast<VS*>(recordDesc(desc.get()))->fields[i];
    // The name is duplicated before any descriptor is released, so the caller may pass a pointer
    // into the old schema. The data block stays as it is, since a name does not affect the layout.
    char* text = sc_strdup(name);
    sc_free(f.name);
    f.name = text;
    qdcReleaseDesc(qdc->vs);
    qdc->vs = desc.release();
}

Record* Record::atRenameField(std::int16_t index, const char* name) {
    if (index < 0 || index >= numFields()) errorNumberWithIntWithInt(431, index, numFields() - 1);
    // Field names stay unique.
    const std::int16_t taken = schemaFieldNdx(name);
    // Finding the field itself is allowed, so a change of case only, such as "age" to "Age", goes
    // through.
    if (taken >= 0 && taken != index) errorNumberWithStr(626, name);
    renameAt(index, name);
    return this;
}

Record* Record::atNameRenameField(const char* oldName, const char* newName) {
    const std::int16_t index = schemaFieldNdx(oldName);
    const std::int16_t taken = schemaFieldNdx(newName);
    // This test comes before the one for a missing old name: when the new name is taken and the
    // old one unknown, the answer is null and no error is raised.
    if (taken >= 0 && taken != index) return nullptr;
    if (index < 0) errorNumberWithStr(431, oldName ? oldName : "");
    renameAt(index, newName);
    return this;
}

std::int16_t Record::typeOfSchemaFieldAt(std::int16_t i) const {
    checkField(i);
    return static_cast<std::int16_t>(schema()->fields[i].vs->kind);
}

Container* Record::schemaFieldAt(std::int16_t i) const {
    checkField(i);
    return makeContainerWrapperFor(qdcNewValue(qdcCopyDesc(schema()->fields[i].vs)).release());
}

bool Record::isNumericSchemaFieldAt(std::int16_t i) const {
    checkField(i);
    return qdcIsNumeric(schema()->fields[i].vs);
}

Record* Record::copyDataBlockFromIntoFieldNdxAtOffset(const Container* value, std::int16_t field, std::int32_t element) {
    checkField(field);
    if (element < 0 || element >= curNumElements()) boundsErrorRange(element, 0, curNumElements() - 1);
    const QdcField& f = schema()->fields[field];
    // Conformance is what makes the copy below valid: the value's bytes are read and written by
    // the field's descriptor, with its size.
    if (!value || !qdcConforms(value->vsp(), f.vs, QDC_SAME_MAPPINGS))
        raiseNamed(this, NamedError::invalidDataForRecord);
    unsigned char* to = qdcBytes(writableQdp()->data) + std::int64_t{element} * schema()->numBytesRequired + f.offset;
    // The new texts are copied before the old ones go, so a failed copy loses nothing.
    std::vector<unsigned char> fresh(static_cast<std::size_t>(f.vs->numBytesRequired));
    qdcCopyValue(fresh.data(), value->rawBits(), f.vs);
    qdcFreeValueTexts(f.vs, to);
    // This hands the new texts to the record; the vector then releases only its own bytes.
    std::memcpy(to, fresh.data(), fresh.size());
    return this;
}

// Class operations

Record* Record::copyRecordWithFields(const Record* record, const StrArray* names) {
    // The list borrows the strings of names, which must outlive the call below. A null names gives
    // an empty list.
    std::vector<const char*> list;
    for (int i = 0; names && i < names->size(); ++i) list.push_back(names->strAt(i));
    return wrapRecord(qdcSelectFields(record->qdp(), list.data(), static_cast<std::int16_t>(list.size())));
}

Record* Record::buildErrorRecord(std::int32_t number, const char* message, const StrArray* more, const char* title,
                                 const char* type) {
    std::vector<const char*> lines;
    for (int i = 0; more && i < more->size(); ++i) lines.push_back(more->strAt(i));
    // These wrappers own the five values until buildRecordScalar has copied them. Null texts
    // become empty ones, and a null or empty more gives a text array of no elements.
    Owned<Container> n(makeContainerWrapperFor(qdcCreateLongScalar(number)));
    Owned<Container> m(makeContainerWrapperFor(qdcCreateStringScalar(message ? message : "")));
    Owned<Container> l(makeContainerWrapperFor(
        qdcCreateString1DArray(static_cast<std::int32_t>(lines.size()), lines.empty() ? nullptr : lines.data())));
    Owned<Container> t(makeContainerWrapperFor(qdcCreateStringScalar(title ? title : "")));
    Owned<Container> k(makeContainerWrapperFor(qdcCreateStringScalar(type ? type : "")));
    Container* values[] = {n.get(), m.get(), l.get(), t.get(), k.get()};
    const char* fieldNames[] = {"Number", "Message", "More", "Title", "Type"};
    return buildRecordScalar(5, values, fieldNames);
}

// Conversion and conformance

Record* Record::fieldConformToNamed(Container* value, const char* name) {
    const std::int16_t field = schemaFieldNdx(name);
    if (field < 0) errorNumberWithStrWithStrWithStr(628, "'", name ? name : "", "'");
    if (!value) raiseNamed(this, NamedError::noValueToConformTo);
    ClassRecord* cls = value->class_();
    const std::int16_t count = numFields();
    std::vector<const char*> names;
    for (std::int16_t j = 0; j < count; ++j) names.push_back(fieldNameAt(j));
    // The values of one element, the named field converted to the value's class and shape.
    const auto elementRecord = [&](std::int32_t i) {
        // held keeps the field values alive until qdcCreateRecord has copied them through the bare
        // handles.
        std::vector<Owned<Container>> held;
        std::vector<QDC*> handles;
        for (std::int16_t j = 0; j < count; ++j) {
            Owned<Container> f(getFieldAtOffset(j, i));
            if (j == field) {
                Container* converted = f->as(cls);
                // The conversion may answer the very object f owns, as a record asked for its own
                // class does, so a copy is made before f is replaced. When there is no conversion,
                // the field takes a copy of the value itself and needs no conforming.
                Owned<Container> made(static_cast<Container*>((converted ? converted : value)->copy()));
                if (converted) made->conformTo(value);
                f = std::move(made);
            }
            handles.push_back(f->writableQdp());
            held.push_back(std::move(f));
        }
        return QdcPtr(qdcCreateRecord(count, handles.data(), names.data()));
    };
    QdcPtr out = elementRecord(0);
    if (isArray()) {
        const std::int32_t n = curNumElements();
        // The record made from element 0 supplies the schema and is widened to n elements, for
        // example from one to 5. The loop then fills only elements 1 to 4.
        qdcSetNumDims(out.get(), 1);
        qdcSetDimSizes(out.get(), &n);
        const VS* record = recordDesc(out->vs);
        for (std::int32_t i = 1; i < n; ++i) {
            QdcPtr one = elementRecord(i);
            // Each element is converted on its own, so its schema is compared with that of element
            // 0 before its bytes are written by that descriptor.
            if (!qdcRecordsConform(recordDesc(one->vs), record, QDC_SAME_MAPPINGS))
                errorNumberWithStrWithStrWithStr(416, "", "", "");
            // A deep copy, because one frees its own texts at the end of each pass.
            qdcCopyValue(qdcBytes(out->data) + std::int64_t{i} * record->numBytesRequired, one->data, record);
        }
    }
    // The old handle is freed only after the new one is installed; an error during conversion
    // leaves the record as it was.
    QDC* old = writableQdp();
    qdp(out.release());
    qdcFree(old);
    return this;
}

Container* Record::conformTo(const Container* other) {
    // Without this a record conformed to itself would lose its values, since the result below is
    // an emptied copy.
    if (other == this) return this;
    if (!other || !other->isRecord()) raiseNamed(this, NamedError::notRecord);
    QdcPtr out(qdcCopy(other->qdp()));
    const VS* record = recordDesc(out->vs);
    for (std::int32_t i = 0; i < other->curNumElements(); ++i) {
        unsigned char* e = qdcBytes(out->data) + std::int64_t{i} * record->numBytesRequired;
        // The copied texts are freed before the bytes are cleared, as clearing first would lose
        // the pointers to them.
        qdcFreeValueTexts(record, e);
        std::memset(e, 0, static_cast<std::size_t>(record->numBytesRequired));
    }
    beginChange();
    QDC* old = handle_;
    qdp(out.release());
    qdcFree(old);
    return this;
}

bool Record::schemaConformsToDegree(const Container* other, std::int16_t level) const {
    if (other == this) return true;
    if (!other) return false;
    return qdcRecordsConform(recordDesc(other->vsp()), schema(), level);
}

bool Record::conformsToDegree(const Container* other, std::int16_t level) const {
    if (!Container::conformsToDegree(other, level)) return false;
    // For a null or a value that is not a record the base class answer stands; schemas are
    // compared only between records.
    return !other || !other->isRecord() || schemaConformsToDegree(other, level);
}

// Asked for its own class, the record answers itself, not a copy.
Container* Record::as(ClassRecord* cls) { return cls == classRecord() ? this : super::as(cls); }

bool Record::canBe(ClassRecord* cls) const { return cls == classRecord() || super::canBe(cls); }

// Saved text

void Record::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "schema") != 0) {
        super::getFrom(keyword, reader);
        return;
    }
    QDC* qdc = writableQdp();
    // Only a schema of no bytes may go with data already there: it holds no texts.
    if (qdc->data && schema()->numBytesRequired > 0)
        raiseNamed(this, NamedError::recordSchemaHasData);
    replaceSchema(conReadRecordSchema(reader));
}

void Record::replaceSchema(VS* record) {
    QDC* qdc = writableQdp();
    // A positive bytesMalloced marks a block this handle allocated. The texts in it are not freed
    // here, so callers must ensure there are none: two refuse when data exists, and getFrom
    // accepts it only with a schema of no bytes.
    if (qdc->bytesMalloced > 0) sc_free(qdc->data);
    qdc->data = nullptr;
    qdc->bytesMalloced = 0;
    // An array keeps its own descriptor, and with it its dimensions; only the element descriptor
    // is exchanged.
    if (qdc->vs->kind == QEL_ARRAY) {
        qdcReleaseDesc(qdc->vs->element);
        qdc->vs->element = record;
    } else {
        qdcReleaseDesc(qdc->vs);
        qdc->vs = record;
    }
    // Offsets and sizes must be worked out for the new schema before numBytesRequired is used to
    // allocate the data.
    qdcLayoutRecord(qdc->vs);
    // Zeroed, so the texts of the elements start empty until the data block fills them.
    if (qdc->vs->numBytesRequired > 0 && !qdcResizeData(qdc, 0, qdc->vs->numBytesRequired))
        raiseNamed(this, NamedError::recordDataOutOfMemory);
}

Record* Record::vsp(VS* descriptor) {
    if (qdp()->data) raiseNamed(this, NamedError::recordSchemaDataAllocated);
    // replaceSchema keeps one reference, so the count is raised for it first. This also keeps the
    // descriptor alive if it is the one being replaced.
    ++descriptor->refCount;
    replaceSchema(descriptor);
    return this;
}

Record* Record::useSchemaFrom(VS* descriptor) {
    if (qdp()->data) raiseNamed(this, NamedError::recordSchemaHasData);
    // As in vsp, the record takes a reference of its own and the giver keeps the one it had.
    ++descriptor->refCount;
    replaceSchema(descriptor);
    return this;
}

Record* Record::zeroDataBlockToEnd() {
    const QDC* qdc = qdp();
    // With 3 elements of 24 bytes in a block of 100, used is 72 and the last 28 bytes are cleared.
    // A scalar record, or a block with no spare bytes, is left untouched.
    const std::int64_t used = std::int64_t{curNumElements()} * schema()->numBytesRequired;
    if (qdc->vs->kind == QEL_ARRAY && qdc->bytesMalloced > used)
        std::memset(qdcBytes(writableQdp()->data) + used, 0, static_cast<std::size_t>(qdc->bytesMalloced - used));
    return this;
}

}  // namespace qel
