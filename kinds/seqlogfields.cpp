#include "kinds/seqlogfields.h"

#include "expr/smplnode.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcrecord.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {

namespace {

// The shared scalar descriptors, each asked for once (asking adds a reference), so that
// a field copied from a view shares them as one copied from a value would.
struct SharedDescs {
    VS* real = qdcRealDesc();
    VS* int32 = qdcInt32Desc();
    VS* text = qdcTextDesc();
};

const SharedDescs& sharedDescs() {
    static const SharedDescs descs;
    return descs;
}

}  // namespace

// A number or a text is seen through a scalar container of its own, which the record
// copies.
struct SeqLogFields::Views {
    std::array<const QDC*, 9> values{};
    std::array<QDC, 9> scalars;
};

SeqLogFields::~SeqLogFields() { clear(); }

void SeqLogFields::clear() {
    if (holdsValues_)
        for (std::size_t k = 0; k < count_; ++k)
            if (held_[k] == Held::value) entries_[k].value->free();
    holdsValues_ = false;
    count_ = 0;
}

void SeqLogFields::add(const SimpleValue& value, const char* name) {
    Entry& e = entries_.at(count_);
    Held& held = held_[count_];
    if (value.kind == SimpleValue::Value) {
        if (!value.value) errNumberWithStrStrStr(400, name, "", "");
        // The value may go before the record takes it (a tolerance's reference does).
        e.value = static_cast<Container*>(value.value->copy());
        held = Held::value;
        holdsValues_ = true;
    } else if (value.kind == SimpleValue::Int32) {
        e.i = value.i;
        held = Held::int32;
    } else {
        e.d = value.d;
        held = Held::real;
    }
    e.name = name;
    ++count_;
}

void SeqLogFields::addText(const std::string& text, const char* name) {
    Entry& e = entries_.at(count_);
    e.text = &text;
    e.name = name;
    held_[count_] = Held::text;
    ++count_;
}

void SeqLogFields::gather(Views& views, std::array<const char*, 9>& names) const {
    for (std::size_t k = 0; k < count_; ++k) {
        const Entry& e = entries_[k];
        names[k] = e.name;
        if (held_[k] == Held::value) {
            views.values[k] = e.value->qdp();
            continue;
        }
        // A scalar container seen in place: the record copies from it.
        QDC& view = views.scalars[k];
        view = QDC{};
        view.data = &view.value;
        view.refCount = 1;
        if (held_[k] == Held::text) {
            view.vs = sharedDescs().text;
            view.value.text = const_cast<char*>(e.text->c_str());
        } else if (held_[k] == Held::int32) {
            view.vs = sharedDescs().int32;
            view.value.int32 = e.i;
        } else {
            view.vs = sharedDescs().real;
            view.value.real64 = e.d;
        }
        views.values[k] = &view;
    }
}

void SeqLogFields::addTo(Record* record, VS** layout) {
    if (count_ == 0) return;
    Views views;
    std::array<const char*, 9> names{};
    gather(views, names);
    const auto count = static_cast<std::int16_t>(count_);
    qdcAppendFields(record->writableQdp(), count, views.values.data(), names.data(), layout);
    clear();
}

bool SeqLogFields::refill(Record* record, VS** layout) {
    Views views;
    std::array<const char*, 9> names{};
    gather(views, names);
    const auto count = static_cast<std::int16_t>(count_);
    if (!qdcRefillRecord(record->writableQdp(), count, views.values.data(), names.data(), layout)) return false;
    clear();
    return true;
}

Record* SeqLogFields::newRecord(VS** layout) {
    if (count_ == 0) return static_cast<Record*>(Record::new_());
    Views views;
    std::array<const char*, 9> names{};
    gather(views, names);
    QDC* made = qdcCreateRecordShared(static_cast<std::int16_t>(count_), views.values.data(), names.data(), layout);
    clear();
    return static_cast<Record*>(Container::makeContainerWrapperFor(made));
}

}  // namespace qel
