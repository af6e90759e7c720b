#pragma once

// Records the record tests share: mixed fields, rows of a number and a text, and
// pairs of an Int32 a and a Real w.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "values/record.h"
#include "values/tests/valuetesting.h"

namespace qel {

// A scalar record: a Int32 1, b Text "x", c a Real array.
inline Record* mixedRecord() {
    Value a(longScalar(1));
    Value b(textScalar("x"));
    Value c(realArray({0.5, 1.5}));
    Container* values[] = {a.get(), b.get(), c.get()};
    const char* names[] = {"a", "b", "c"};
    return Record::buildRecordScalar(3, values, names);
}

// An array of records: n Int32, name Text, one record per element.
inline Record* rows(std::initializer_list<std::int32_t> numbers, std::initializer_list<const char*> texts) {
    Value n(longArray(numbers));
    Value t(textArray(texts));
    Container* values[] = {n.get(), t.get()};
    const char* names[] = {"n", "name"};
    return Record::buildRecordArray(2, values, names);
}

inline std::vector<std::string> fieldNames(const Record* r) {
    std::vector<std::string> out;
    for (std::int16_t i = 0; i < r->numFields(); ++i) out.emplace_back(r->fieldNameAt(i));
    return out;
}

// Records of an Int32 field a and a Real field w; one element per pair.
inline Record* aw(std::initializer_list<std::int32_t> a, std::initializer_list<double> w) {
    Value av(longArray(a));
    Value wv(realArray(w));
    Container* values[] = {av.get(), wv.get()};
    const char* names[] = {"a", "w"};
    return Record::buildRecordArray(2, values, names);
}

inline Record* awScalar(std::int32_t a, double w) {
    Value av(longScalar(a));
    Value wv(realScalar(w));
    Container* values[] = {av.get(), wv.get()};
    const char* names[] = {"a", "w"};
    return Record::buildRecordScalar(2, values, names);
}

// The a and w fields of every element.
inline std::pair<std::vector<std::int32_t>, std::vector<double>> fieldsOf(Container* value) {
    auto* r = static_cast<Record*>(value);
    if (r->isScalar()) {
        Value a(r->getFieldNamed("a"));
        Value w(r->getFieldNamed("w"));
        return {{a->longValue()}, {w->realValue()}};
    }
    Value a(r->getFieldNamed("a"));
    Value w(r->getFieldNamed("w"));
    return {longs(a.get()), reals(w.get())};
}

}  // namespace qel
