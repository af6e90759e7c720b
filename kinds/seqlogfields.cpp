#include "kinds/seqlogfields.h"

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdcrecord.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {

namespace {

// One value of each kind a slot: a field takes a copy of it, so the same ones carry
// every record's numbers and texts.
struct ScratchSlot {
    Real* real = static_cast<Real*>(Real::new_());
    LongInt* int32 = static_cast<LongInt*>(LongInt::new_());
    Container* text = static_cast<Container*>(CString::new_());
};

ScratchSlot& scratchSlot(std::size_t k) {
    static std::array<ScratchSlot, 8> slots;
    return slots[k];
}

}  // namespace

SeqLogFields::~SeqLogFields() { clear(); }

void SeqLogFields::clear() {
    for (std::size_t k = 0; k < count_; ++k)
        if (entries_[k].value.kind == SimpleValue::Value) entries_[k].value.value->free();
    count_ = 0;
}

void SeqLogFields::add(const SimpleValue& value, const char* name) {
    Entry& e = entries_.at(count_);
    if (value.kind == SimpleValue::Value) {
        if (!value.value) errNumberWithStrStrStr(400, name, "", "");
        // The value may go before the record takes it (a tolerance's reference does).
        e.value = SimpleValue{SimpleValue::Value, 0, 0, static_cast<Container*>(value.value->copy())};
    } else {
        e.value = value;
    }
    e.text = nullptr;
    e.name = name;
    ++count_;
}

void SeqLogFields::addText(const std::string& text, const char* name) {
    Entry& e = entries_.at(count_);
    e.value = SimpleValue{};
    e.text = &text;
    e.name = name;
    ++count_;
}

void SeqLogFields::addTo(Record* record, VS** layout) {
    if (count_ == 0) return;
    std::array<const QDC*, 8> values{};
    std::array<const char*, 8> names{};
    for (std::size_t k = 0; k < count_; ++k) {
        const Entry& e = entries_[k];
        ScratchSlot& slot = scratchSlot(k);
        Container* value = e.text                                  ? slot.text->str(e.text->c_str())
                           : e.value.kind == SimpleValue::Value   ? e.value.value
                           : e.value.kind == SimpleValue::Int32   ? static_cast<Container*>(slot.int32->longValue(e.value.i))
                                                                  : slot.real->realValue(e.value.d);
        values[k] = value->qdp();
        names[k] = e.name;
    }
    qdcAppendFields(record->writableQdp(), static_cast<std::int16_t>(count_), values.data(), names.data(), layout);
    clear();
}

}  // namespace qel
