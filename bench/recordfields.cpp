// A field of a flat record read by name, at 10 to 1,000 fields: the time should not
// grow with the field count. The last field is the one a scan would reach last.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcrecord.h"
#include "values/container.h"
#include "values/record.h"

namespace {

using namespace qel;

struct Flat {
    explicit Flat(int fields) {
        msgStartRuntime(0, 0);
        std::vector<QDC*> values;
        std::vector<std::string> texts;
        for (int i = 0; i < fields; ++i) {
            values.push_back(qdcCreateDoubleScalar(i));
            texts.push_back("Field" + std::to_string(i));
        }
        std::vector<const char*> names;
        for (const std::string& t : texts) names.push_back(t.c_str());
        record = static_cast<Record*>(
            Container::makeContainerWrapperFor(qdcCreateRecord(static_cast<std::int16_t>(fields), values.data(), names.data())));
        for (QDC* v : values) qdcFree(v);
        last = texts.back();
    }
    Record* record;
    std::string last;
};

void BM_FieldIndexByName(benchmark::State& state) {
    const Flat flat(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(flat.record->schemaFieldNdx(flat.last.c_str()));
}
BENCHMARK(BM_FieldIndexByName)->Arg(10)->Arg(100)->Arg(400)->Arg(1000);

void BM_FieldValueByName(benchmark::State& state) {
    const Flat flat(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Container* value = flat.record->getFieldNamed(flat.last.c_str());
        benchmark::DoNotOptimize(value->realValue());
        value->free();
    }
}
BENCHMARK(BM_FieldValueByName)->Arg(10)->Arg(100)->Arg(400)->Arg(1000);

}  // namespace
