// A field of a flat record read by name, at 10 to 1,000 fields: the time should not
// grow with the field count. The last field is the one a scan would reach last. Four
// reads: the index alone, a copy of the field, the field read in place, and the formula
// "rec.<field>"; the flatness runs time 10 and 1,000 fields side by side and print the
// ratio of 1,000 to 10. The compiled read of one element of an array field,
// "rec.v[i]", runs the engine's two instructions for it at v of 10 and of 100,000
// elements: the time should not grow with the length of v.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/pcode.h"
#include "engine/pcodeop.h"
#include "engine/valueinstr.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcrecord.h"
#include "values/container.h"
#include "values/fieldview.h"
#include "values/record.h"
#include "values/termsymtab.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

struct Flat {
    explicit Flat(int fields) {
        registerProgramClasses();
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

// The field read where it lies, as a formula's subscript of a field reads it.
double readInPlace(const Flat& flat) {
    FieldView view(*flat.record, flat.record->fieldNdxNamed(flat.last.c_str()), 0);
    return view.value()->realValue();
}

// The formula "rec.<last field>" over a variable holding the record.
struct Formula {
    explicit Formula(int fields) : flat(fields), names(TermSymTab::new_()) {
        names->atNamePutValueOwnedDirty("rec", flat.record, 1, 0);
        tree = static_cast<ExprNode*>(SymbolicExpr::parseIsIOAllowGuzinta(("rec." + flat.last).c_str(), false, true));
    }
    ~Formula() {
        tree->free();
        names->free();
    }
    double read() const {
        Owned<Container> value(tree->evalSingleExprWith(names));
        return value->realValue();
    }
    Flat flat;
    TermSymTab* names;
    ExprNode* tree;
};

void BM_FieldIndexByName(benchmark::State& state) {
    const Flat flat(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(flat.record->schemaFieldNdx(flat.last.c_str()));
}
BENCHMARK(BM_FieldIndexByName)->Arg(10)->Arg(100)->Arg(400)->Arg(1000);

// A copy of the field that the caller owns.
void BM_FieldValueByName(benchmark::State& state) {
    const Flat flat(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Container* value = flat.record->getFieldNamed(flat.last.c_str());
        benchmark::DoNotOptimize(value->realValue());
        value->free();
    }
}
BENCHMARK(BM_FieldValueByName)->Arg(10)->Arg(100)->Arg(400)->Arg(1000);

void BM_FieldReadByName(benchmark::State& state) {
    const Flat flat(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(readInPlace(flat));
}
BENCHMARK(BM_FieldReadByName)->Arg(10)->Arg(100)->Arg(400)->Arg(1000);

void BM_FormulaFieldRead(benchmark::State& state) {
    const Formula formula(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(formula.read());
}
BENCHMARK(BM_FormulaFieldRead)->Arg(10)->Arg(100)->Arg(400)->Arg(1000);

// Reads of a small and a large case in batches side by side in every iteration: the
// ratio of large to small is 1 when the read is flat.
template <class Reader>
void flatness(benchmark::State& state, const Reader& few, const Reader& many, const char* atFewName = "ns_at_10",
              const char* atManyName = "ns_at_1000") {
    constexpr int batch = 1000;
    double atFew = 0, atMany = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(few.read());
        const auto middle = Clock::now();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(many.read());
        atFew += std::chrono::duration<double, std::nano>(middle - start).count();
        atMany += std::chrono::duration<double, std::nano>(Clock::now() - middle).count();
    }
    const double reads = static_cast<double>(state.iterations()) * batch;
    state.counters[atFewName] = benchmark::Counter(atFew / reads);
    state.counters[atManyName] = benchmark::Counter(atMany / reads);
    state.counters["ratio"] = benchmark::Counter(atFew > 0 ? atMany / atFew : 0);
}

struct InPlace {
    explicit InPlace(int fields) : flat(fields) {}
    double read() const { return readInPlace(flat); }
    Flat flat;
};

void BM_FieldReadFlatness(benchmark::State& state) { flatness(state, InPlace(10), InPlace(1000)); }
BENCHMARK(BM_FieldReadFlatness);

void BM_FormulaFieldReadFlatness(benchmark::State& state) { flatness(state, Formula(10), Formula(1000)); }
BENCHMARK(BM_FormulaFieldReadFlatness);

// A record of one Real array field v and the code the formula generator writes for
// "rec.v[i]": the field read, then the index, the record in register 1 and i in 2.
struct CompiledIndex {
    explicit CompiledIndex(int length) : qdcs(5, nullptr) {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        std::vector<double> v(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) v[static_cast<std::size_t>(i)] = i;
        QDC* array = qdcCreateDouble1DArray(length, v.data());
        const char* name = "v";
        qdcs[1] = qdcCreateRecord(1, &array, &name);
        qdcFree(array);
        qdcs[2] = qdcCreateLongScalar(length / 2);
        files.qdcs = qdcs.data();
    }
    ~CompiledIndex() {
        for (QDC* q : qdcs) qdcFree(q);
    }
    double read() const {
        evalRecordSlice(words, files);
        evalArraySlice(words + 5, files);
        return *static_cast<const double*>(qdcs[4]->data);
    }
    std::vector<QDC*> qdcs;
    mutable RegisterFiles files{};
    const PCodeWord words[12] = {opWord(PCodeOp::eval_record_slice), 3, 1, 1, 'v',
                                 opWord(PCodeOp::eval_array_slice),  4, 3, 1, pcodetag::singleIndex,
                                 2,                                  opWord(PCodeOp::end_of_code)};
};

void BM_CompiledFieldIndex(benchmark::State& state) {
    const CompiledIndex compiled(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(compiled.read());
}
BENCHMARK(BM_CompiledFieldIndex)->Arg(10)->Arg(100000);

void BM_CompiledFieldIndexFlatness(benchmark::State& state) {
    flatness(state, CompiledIndex(10), CompiledIndex(100000), "ns_at_10", "ns_at_100000");
}
BENCHMARK(BM_CompiledFieldIndexFlatness);

}  // namespace
