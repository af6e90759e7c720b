#include "values/record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/conutilstext.h"
#include "values/exprop.h"
#include "values/hal.h"

namespace qel {

QEL_DEFINE_CLASS(Record, nullptr, QEL_METHOD("numFields", &Record::numFields),
                 QEL_METHOD("mergeRecord:", &Record::mergeRecord),
                 QEL_CLASS_METHOD("evaltype", &Record::evaltypeClass));

namespace {

const VS* recordDesc(const VS* vs) { return vs && vs->kind == QEL_ARRAY ? vs->element : vs; }

// The handles of the values, which stay their owners'.
std::vector<QDC*> handlesOf(std::int16_t count, Container* const* values) {
    std::vector<QDC*> handles;
    for (std::int16_t i = 0; i < count; ++i) handles.push_back(values && values[i] ? values[i]->writableQdp() : nullptr);
    return handles;
}

Record* wrapRecord(QDC* qdc) {
    QdcPtr handle(qdc);
    auto* record = static_cast<Record*>(Record::classRecord()->newNoInit());
    record->qdp(handle.release());
    return record;
}

// Sorting key of one field of one element: only the sign of the answer counts.
struct FieldOrder {
    const VS* field;
    std::int32_t offset;
    bool caseSensitive;

    template <class T>
    static int sign(const unsigned char* a, const unsigned char* b) {
        T x;
        T y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x < y ? -1 : (y < x ? 1 : 0);
    }

    int compare(const unsigned char* a, const unsigned char* b) const {
        a += offset;
        b += offset;
        switch (field->kind) {
        case QEL_SHORT: return sign<std::int16_t>(a, b);
        case QEL_LONG: return sign<std::int32_t>(a, b);
        case QEL_FLOAT: return sign<float>(a, b);
        case QEL_DOUBLE: return sign<double>(a, b);
        case QEL_ENUM: return sign<std::int16_t>(a, b);
        case QEL_STRING: {
            const char* x;
            const char* y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return caseSensitive ? sc_strcmp(x ? x : "", y ? y : "") : sc_stricmp(x ? x : "", y ? y : "");
        }
        default: return 0;
        }
    }
};

// Quicksort over whole elements; small or deep ranges go to a selection sort where
// the last of equal candidates wins.
class ElementSort {
public:
    ElementSort(unsigned char* data, std::int32_t size, FieldOrder order, bool descending)
        : data_(data), size_(size), order_(order), descending_(descending), swap_(size), pivot_(size) {}

    void sort(std::int32_t first, std::int32_t end) {
        ++depth_;
        const std::int32_t n = end - first;
        if (n <= 16 || depth_ > 50) {
            selection(first, end);
        } else {
            const std::int32_t mid = first + n / 2;
            std::memcpy(pivot_.data(), at(mid), size_);
            std::memcpy(at(mid), at(first), size_);
            std::memcpy(at(first), pivot_.data(), size_);
            std::int32_t j = first + 1;
            std::int32_t i = end - 1;
            for (;;) {
                while (j < end && !stopsLow(at(j))) ++j;
                while (i > first && !stopsHigh(at(i))) --i;
                if (j >= i) break;
                swap(j, i);
                ++j;
                --i;
            }
            std::memcpy(at(first), at(j - 1), size_);
            std::memcpy(at(j - 1), pivot_.data(), size_);
            sort(first, j - 1);
            sort(j, end);
        }
        --depth_;
    }

private:
    unsigned char* at(std::int32_t i) const { return data_ + std::int64_t{i} * size_; }
    int ordered(const unsigned char* a, const unsigned char* b) const {
        const int c = order_.compare(a, b);
        return descending_ ? -c : c;
    }
    // The upward scan stops at an element not before the pivot, the downward at one not after it.
    bool stopsLow(const unsigned char* e) const { return ordered(e, pivot_.data()) >= 0; }
    bool stopsHigh(const unsigned char* e) const { return ordered(e, pivot_.data()) <= 0; }
    void swap(std::int32_t a, std::int32_t b) {
        std::memcpy(swap_.data(), at(a), size_);
        std::memcpy(at(a), at(b), size_);
        std::memcpy(at(b), swap_.data(), size_);
    }
    void selection(std::int32_t first, std::int32_t end) {
        for (std::int32_t i = first; i < end; ++i) {
            std::int32_t best = i;
            for (std::int32_t j = i + 1; j < end; ++j)
                if (ordered(at(j), at(best)) <= 0) best = j;
            if (best != i) swap(i, best);
        }
    }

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
    if (!handle_) handle_ = qdcCreateRecord(0, nullptr, nullptr);
    return super::initialize();
}

Container* Record::checkQD() {
    super::checkQD();
    const VS* vs = recordDesc(vsp());
    if (!vs || vs->kind != QEL_RECORD) errorNumberWithStr(999, "bad type/qdp combo");
    qdcCheck(qdp());
    return this;
}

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

Container* Record::getFieldNamed(const char* name) const {
    const std::int16_t field = schemaFieldNdx(name);
    if (field < 0) errorNumberWithStrWithStr(405, "Record field", name ? name : "");
    return isScalar() ? getFieldAtOffset(field, 0) : getFieldAt(field);
}

double Record::sumOfFieldNamed(const char* name) const {
    const std::int16_t field = schemaFieldNdx(name);
    if (field < 0) errorNumberWithStrWithStr(999, "no field named:", name ? name : "");
    const VS* fd = schema()->fields[field].vs;
    const std::int32_t offset = schema()->fields[field].offset;
    const auto* data = qdcBytes(qdp()->data);
    double sum = 0;
    for (std::int32_t r = 0; r < curNumElements(); ++r) {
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
        default: errorNumberWithStrWithStr(999, "can't sum this field:", name);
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
    if (!conformsToDegree(other, 3)) errorNumberWithStrWithStr(418, "-- records are not same size and shape", "");
    QDC* qdc = writableQdp();
    const QDC* more = other->qdp();
    qdcDropPendingValue(qdc);

    // The new descriptor and block are this function's until both replace the old ones.
    std::unique_ptr<VS, void (*)(VS*)> desc(qdcCopyDesc(qdc->vs), &qdcReleaseDesc);
    qdcMergeRecordDesc(desc.get(), more->vs);
    const VS* old = recordDesc(qdc->vs);
    const VS* added = recordDesc(more->vs);
    const VS* merged = recordDesc(desc.get());
    const std::int32_t count = curNumElements();
    OwnedBlock<unsigned char> block(static_cast<unsigned char*>(sc_calloc(1, std::max(desc->numBytesRequired, 1))));
    std::int32_t filled = 0;
    try {
        for (; filled < count; ++filled) {
            unsigned char* to = block.get() + std::int64_t{filled} * merged->numBytesRequired;
            const unsigned char* from = qdcBytes(more->data) + std::int64_t{filled} * added->numBytesRequired;
            for (std::int16_t k = 0; k < added->curNumPairs; ++k) {
                const QdcField& f = merged->fields[old->curNumPairs + k];
                qdcCopyValue(to + f.offset, from + added->fields[k].offset, f.vs);
            }
        }
    } catch (...) {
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
    if (!isArray() || curNumElements() < 2) return this;
    const VS* record = schema();
    const FieldOrder order{record->fields[field].vs, record->fields[field].offset, caseSensitive};
    ElementSort(qdcBytes(qdp()->data), record->numBytesRequired, order, direction != 0).sort(0, curNumElements());
    return this;
}

// Field-wise operators

std::int32_t Record::pairedCount(ExprOp op, const Record* partner) const {
    if (!partner) return curNumElements();
    const bool conforming = partner->isScalar() || isScalar()
                                ? qdcRecordsConform(partner->schema(), schema(), 2)
                                : conformsToDegree(partner, 2) && qdcRecordsConform(partner->schema(), schema(), 2);
    if (!conforming) errorNumberWithStrWithStr(417, "for math operation ", exprOpText(op));
    return partner->isArray() && isScalar() ? partner->curNumElements() : curNumElements();
}

bool Record::compareForFunc(ExprOp op, Container* other) {
    if (!other) errorNumberWithStr(999, "Other is nil");
    const Record* partner = other->isRecord() ? static_cast<Record*>(other) : nullptr;
    const std::int32_t count = pairedCount(op, partner);
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int16_t j = 0; j < numFields(); ++j) {
            Owned<Container> field(getFieldAtOffset(j, isScalar() ? 0 : i));
            Owned<Container> paired(partner ? partner->getFieldAtOffset(j, partner->isScalar() ? 0 : i) : nullptr);
            Owned<Container> holds(Hal::executeWith(op, field.get(), partner ? paired.get() : other));
            if (holds->isZero()) return false;
        }
    }
    return true;
}

Container* Record::applyArgsCount(FuncCode code, Container** args, int count) {
    if (curNumElements() == 0 && code != FuncCode::TOTSIZE) errorNumber(400);
    if (code != FuncCode::SORT) return super::applyArgsCount(code, args, count);
    const int descending = count >= 1 && args[0] && args[0]->isZero() ? 1 : 0;
    std::int16_t field = 0;
    if (count == 2 && args[1]) {
        Container* which = args[1];
        if (!which->isScalar()) errorNumber(410);
        if (which->isCString()) {
            field = schemaFieldNdx(which->str());
            if (field < 0) errorNumberWithStrWithStr(405, "Record field", which->str());
        } else {
            const std::int32_t n = which->longValue();
            if (n < 0 || n >= numFields()) boundsErrorRange(n, 0, numFields() - 1);
            field = static_cast<std::int16_t>(n);
        }
    }
    return sortField(descending, field);
}


Container* Record::executeWithResult(ExprOp op, Container* right, Container* result) {
    if (curNumElements() == 0) errorNumber(400);
    switch (op) {
    case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD: case ExprOp::SUBTRACT:
    case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO: case ExprOp::DIV:
        return executeGuts(op, right, result);
    default: errorNumberWithStr(440, typeStr());
    }
}

Container* Record::executeGuts(ExprOp op, Container* other, Container* result) {
    if (!result || !result->isRecord()) errorNumberWithStrWithStr(464, "target", typeStr());
    if (!other) {
        if (result != this) result->copyFrom(this);
        return result;
    }
    const Record* partner = other->isRecord() ? static_cast<Record*>(other) : nullptr;
    const bool widened = partner && partner->isArray() && isScalar();
    const std::int32_t count = pairedCount(op, partner);
    // The answer is built aside and replaces the result's container at the end, so the
    // receiver may be the result and an error leaves the result as it was.
    QdcPtr out(qdcCopy(widened ? partner->qdp() : qdp()));
    const VS* record = recordDesc(out->vs);
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int16_t j = 0; j < numFields(); ++j) {
            Owned<Container> field(getFieldAtOffset(j, isScalar() ? 0 : i));
            Owned<Container> paired(partner ? partner->getFieldAtOffset(j, partner->isScalar() ? 0 : i) : nullptr);
            Container* right = partner ? paired.get() : other;
            Container* answer = Hal::executeWith(op, field.get(), right);
            Owned<Container> computed(answer != field.get() && answer != right ? answer : nullptr);
            const QdcField& f = record->fields[j];
            ClassRecord* fieldClass = ClassFor(f.vs);
            Container* converted = fieldClass ? answer->as(fieldClass) : nullptr;
            if (!converted) errorNumberWithStrWithStr(464, answer->typeStr(), qdcTypeName(f.vs));
            if (!qdcConforms(converted->vsp(), f.vs, 3))
                errorNumberWithStrWithStrWithStr(416, "", "", "");
            unsigned char* to = qdcBytes(out->data) + std::int64_t{i} * record->numBytesRequired + f.offset;
            qdcFreeValueTexts(f.vs, to);
            std::memset(to, 0, f.vs->numBytesRequired);
            qdcCopyValue(to, converted->rawBits(), f.vs);
        }
    }
    QDC* old = result->writableQdp();
    result->qdp(out.release());
    qdcFree(old);
    result->updateAlternates();
    return result;
}

// Saved text

void Record::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "schema") != 0) {
        super::getFrom(keyword, reader);
        return;
    }
    QDC* qdc = writableQdp();
    // Only a schema of no bytes may go with data already there: it holds no texts.
    if (qdc->data && schema()->numBytesRequired > 0)
        errorNumberWithStr(999, "unable to re-assign record schema, data for record already exists.");
    VS* record = conReadRecordSchema(reader);
    if (qdc->bytesMalloced > 0) sc_free(qdc->data);
    qdc->data = nullptr;
    qdc->bytesMalloced = 0;
    if (qdc->vs->kind == QEL_ARRAY) {
        qdcReleaseDesc(qdc->vs->element);
        qdc->vs->element = record;
    } else {
        qdcReleaseDesc(qdc->vs);
        qdc->vs = record;
    }
    qdcLayoutRecord(qdc->vs);
    // Zeroed, so the texts of the elements start empty until the data block fills them.
    if (qdc->vs->numBytesRequired > 0 && !qdcResizeData(qdc, 0, qdc->vs->numBytesRequired))
        errorNumberWithStr(999, "out of memory for record data");
}

}  // namespace qel
