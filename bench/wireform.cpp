// A 1,000,000-element Real array through the wire form of values: encoding into a
// message and decoding a value from the bytes, each against memcpy of the same data
// bytes measured in the same iterations (ratio = wire time / memcpy time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/netmsg.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t count = 1000000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Container* ramp() {
    static Container* value = [] {
        msgStartRuntime(0, 0);
        std::vector<double> v(count);
        for (std::int32_t i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = i * 0.5;
        return Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, v.data()));
    }();
    return value;
}

void report(benchmark::State& state, double wire, double copy) {
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(sizeof(double)));
    state.counters["wire_ms"] = benchmark::Counter(wire * 1e3 / static_cast<double>(state.iterations()));
    state.counters["memcpy_ms"] = benchmark::Counter(copy * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(copy > 0 ? wire / copy : 0);
}

// Encoding into a new message, whose buffer grows as it does in use.
void BM_EncodeRealArray(benchmark::State& state) {
    Container* value = ramp();
    std::vector<double> target(count);
    double wire = 0, copy = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        NetMsg* msg = NetMsg::new_();
        msg->appendValue(value);
        benchmark::DoNotOptimize(msg->rawBits());
        msg->free();
        const auto middle = Clock::now();
        std::memcpy(target.data(), value->rawBits(), count * sizeof(double));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        wire += seconds(middle - start);
        copy += seconds(Clock::now() - middle);
    }
    report(state, wire, copy);
}

// Decoding a received message into a new value, against copying its data into a
// block of the same size made for it.
void BM_DecodeRealArray(benchmark::State& state) {
    NetMsg* sent = NetMsg::new_();
    sent->appendValue(ramp())->writeHeader();
    const unsigned char* payload = sent->rawBits() + NetMsg::headerSize;
    NetMsg* in = NetMsg::new_()->takeReceived(sent->rawBits(), payload, sent->payloadLength());
    const std::size_t dataOffset = static_cast<std::size_t>(sent->payloadLength()) - count * sizeof(double);
    double wire = 0, copy = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        in->clear();
        Container* back = in->nextValue();
        benchmark::DoNotOptimize(back->rawBits());
        back->free();
        const auto middle = Clock::now();
        QDC* block = qdcCreateDouble1DArray(count, nullptr);
        std::memcpy(block->data, payload + dataOffset, count * sizeof(double));
        benchmark::DoNotOptimize(block->data);
        benchmark::ClobberMemory();
        qdcFree(block);
        wire += seconds(middle - start);
        copy += seconds(Clock::now() - middle);
    }
    report(state, wire, copy);
    in->free();
    sent->free();
}

BENCHMARK(BM_EncodeRealArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRealArray)->Unit(benchmark::kMillisecond);

}  // namespace
