/*
 * A view borrows a field's bytes inside the record through a handle of its own, and builds a value
 * object over that handle only on request.
 */
#include "values/fieldview.h"

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/qdchandle.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {

FieldView::FieldView(const Record& record, std::int16_t field, std::int32_t element) {
    const VS* vs = record.vsp();
    const VS* schema = vs->kind == QEL_ARRAY ? vs->element : vs;
    if (field < 0 || field >= schema->curNumPairs || element < 0 || element >= record.curNumElements())
        errNumber(431);
    const QdcField& f = schema->fields[field];
    handle_.vs = f.vs;
    // The product is taken in 64 bits; element 2 of 24-byte records with the field at offset 8
    // starts at byte 56.
    handle_.data = const_cast<unsigned char*>(qdcBytes(record.rawBits()) + std::int64_t{element} * schema->numBytesRequired +
                                              f.offset);
    // A second holder: code that writes into a value in place only when it holds it alone
    // copies this one instead.
    handle_.refCount = 2;
}

FieldView::~FieldView() {
    if (!value_) return;
    // Detach handle_ before freeing the value: it is a member of this view, and its data belongs
    // to the record.
    value_->isAlternate(false);
    value_->qdp(nullptr);
    value_->free();
}

Container* FieldView::value() {
    if (value_) return value_;
    ClassRecord* cls = Container::ClassFor(handle_.vs);
    if (!cls) return nullptr;
    auto* made = static_cast<Container*>(cls->newNoInit());
    made->qdp(&handle_);
    made->isAlternate(true);
    value_ = made;
    return value_;
}

}  // namespace qel
