#pragma once

// One field of one record element read where it lies, without a copy. Its value stands
// over the record's own bytes and, like an alternate, refuses every change (999) and is
// copied by the operators before they compute into it. A reader is done with the view
// before the record next changes, and copies what it keeps.

#include <cstdint>

#include "runtime/qdc.h"

namespace qel {

class Container;
class Record;

class FieldView {
public:
    // 431 for a field or element the record does not have.
    FieldView(const Record& record, std::int16_t field, std::int32_t element);
    ~FieldView();
    FieldView(const FieldView&) = delete;
    FieldView& operator=(const FieldView&) = delete;

    const VS* vsp() const { return handle_.vs; }
    const void* rawBits() const { return handle_.data; }
    // The value object over the field, made at the first request; nil for a field kind
    // without a value class.
    Container* value();

private:
    // Never freed through the core: its descriptor and data are the record's.
    QDC handle_{};
    Container* value_ = nullptr;
};

}  // namespace qel
