// Field reads of records and automation objects. A field is copied into the register,
// except an array field of one record whose only reader is the index that follows:
// that index reads the field where it lies in the record, so reading one element
// costs the same at any length of the field.

#include <string>

#include "engine/opcodetable.h"
#include "engine/valueinstr.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "values/comobject.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {

using namespace valueinstr;

namespace {

// Instructions looked through for the reader: those of an index's subscripts.
constexpr int mostLookedThrough = 16;

// Counts how often one instruction names two registers.
class RegisterScan final : public QdcRegisterWalk {
public:
    RegisterScan(PCodeWord field, PCodeWord record) : field_(field), record_(record) {}

    int fieldNamed = 0;
    int recordNamed = 0;

private:
    void named(PCodeWord reg) override {
        fieldNamed += reg == field_;
        recordNamed += reg == record_;
    }
    PCodeWord field_;
    PCodeWord record_;
};

// Whether the first instruction after the field read at ip that names its destination
// or its record's register is an index of the destination alone, as the generator
// writes rec.v[i]: the subscripts' code runs between, naming neither. Until the index
// has read the field, the record's register then keeps the record alive, and as a
// second holder keeps every writer that honours sharing from changing it in place.
bool indexedNext(const PCodeWord* ip, PCodeWord field, PCodeWord record) {
    const PCodeWord* p = ip + operandWordOf<PCodeOp::eval_record_slice, 2>;
    p += 1 + *p;
    for (int i = 0; i < mostLookedThrough; ++i) {
        const OpInfo* info = opInfo(*p);
        if (!info || info->op == PCodeOp::end_of_code) return false;
        RegisterScan scan(field, record);
        const PCodeWord* next = scan.walk(p);
        if (scan.fieldNamed || scan.recordNamed)
            return info->op == PCodeOp::eval_array_slice && scan.fieldNamed == 1 && !scan.recordNamed &&
                   operand<PCodeOp::eval_array_slice, 1>(p) == field;
        p = next;
    }
    return false;
}

// A handle over the field's bytes in the record. It owns no data, so freeing it
// never touches the record, whether or not the record is still there.
QDC* fieldInPlace(const QDC* record, std::int16_t field) {
    const QdcField& f = record->vs->fields[field];
    ++f.vs->refCount;
    QdcPtr view = qdcNewBare(f.vs);
    view->data = const_cast<unsigned char*>(qdcBytes(record->data) + f.offset);
    return view.release();
}

}  // namespace

void evalRecordSlice(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord from = operand<PCodeOp::eval_record_slice, 1>(ip);
    const PCodeWord to = operand<PCodeOp::eval_record_slice, 0>(ip);
    QDC* record = regs.qdcs[from];
    const std::string field = wordText(ip + 3);
    const std::int32_t kind = record ? qdcDescKind(record->vs) : 0;
    if (kind != QEL_RECORD && kind != QEL_OBJECT) {
        const char* type = record ? qdcTypeName(record->vs) : "nil";
        source()->errorNumberWithStrWithStrWithStr(440, type ? type : "nil",
                                                   ", a Record or Object is required for operation", " 'Rec.field'");
    }
    Owned<Container> value = borrow(record);
    if (kind == QEL_OBJECT) {
        put(slot(regs, to), takeHandle(static_cast<ComObject*>(value.get())->getFieldNamed(field.c_str())));
        return;
    }
    const auto* rec = static_cast<Record*>(value.get());
    const std::int16_t k = rec->fieldNdxNamed(field.c_str());
    if (!rec->isScalar()) {
        put(slot(regs, to), takeHandle(rec->getFieldAt(k)));
        return;
    }
    if (record->vs->kind == QEL_RECORD && to != from && qdcIsArrayDesc(record->vs->fields[k].vs) &&
        indexedNext(ip, to, from)) {
        put(slot(regs, to), fieldInPlace(record, k));
        return;
    }
    put(slot(regs, to), takeHandle(rec->getFieldAtOffset(k, 0)));
}

}  // namespace qel
