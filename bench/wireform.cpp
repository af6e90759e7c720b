// A 1,000,000-element Real array through the wire form of values: encoding into a
// message and decoding a value from the bytes, each against memcpy of the same data
// bytes measured in the same iterations (ratio = wire time / memcpy time). A 10,000-row
// record array (Int32, Real, Text) makes the round trip against memcpy of its data block.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <cstring>
#include <vector>

#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/netmsg.h"
#include "values/record.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

// Shared by the array, the memcpy sizes and the decode offset, so all of them cover the same
// 8,000,000 data bytes (1,000,000 doubles of 8 bytes).
constexpr std::int32_t count = 1000000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Builds the array on the first call and answers the same pointer afterwards; callers must not
// free it. The classes and the runtime are set up here before the first value is made, so any
// benchmark can run alone if it starts from this function.
Container* ramp() {
    static Container* value = [] {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        std::vector<double> v(count);
        for (std::int32_t i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = i * 0.5;
        return Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, v.data()));
    }();
    return value;
}

// Takes seconds summed over all iterations. 0.02 s over 10 iterations gives 2 ms, while the ratio
// needs no such division because both sums cover the same iterations.
void report(benchmark::State& state, double wire, double copy) {
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(sizeof(double)));
    state.counters["wire_ms"] = benchmark::Counter(wire * 1e3 / static_cast<double>(state.iterations()));
    state.counters["memcpy_ms"] = benchmark::Counter(copy * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(copy > 0 ? wire / copy : 0);
}

// Encoding into a new message, whose buffer grows as it does in use.
void BM_EncodeRealArray(benchmark::State& state) {
    Container* value = ramp();
    // Filled with zeros here, so the pages are already touched before the first timed memcpy.
    std::vector<double> target(count);
    double wire = 0, copy = 0;
    for (auto _ : state) {
        // Making and freeing the message both fall inside the wire time. One reading, middle, ends
        // that span and starts the copy's.
        const auto start = Clock::now();
        NetMsg* msg = NetMsg::new_();
        msg->appendValue(value);
        benchmark::DoNotOptimize(msg->rawBits());
        msg->free();
        const auto middle = Clock::now();
        std::memcpy(target.data(), value->rawBits(), count * sizeof(double));
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as observed before the clock is read again.
        benchmark::ClobberMemory();
        wire += seconds(middle - start);
        copy += seconds(Clock::now() - middle);
    }
    report(state, wire, copy);
}

// Decoding a received message into a new value, against copying its data into a
// block of the same size made for it.
void BM_DecodeRealArray(benchmark::State& state) {
    // Encoded once, outside the timing. This message must outlive the loop, as payload points into
    // its buffer and each iteration's memcpy reads from there.
    NetMsg* sent = NetMsg::new_();
    sent->appendValue(ramp())->writeHeader();
    const unsigned char* payload = sent->rawBits() + NetMsg::headerSize;
    NetMsg* in = NetMsg::new_()->takeReceived(sent->rawBits(), payload, sent->payloadLength());
    // Counts back from the payload's end: a payload of 8,000,040 bytes would give 40. This needs
    // the array's data to be the last thing in the message, so append nothing after the value.
    const std::size_t dataOffset = static_cast<std::size_t>(sent->payloadLength()) - count * sizeof(double);
    double wire = 0, copy = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Each iteration decodes the same received bytes without another takeReceived, so the loop
        // relies on this call to let nextValue start over.
        in->clear();
        Container* back = in->nextValue();
        benchmark::DoNotOptimize(back->rawBits());
        back->free();
        const auto middle = Clock::now();
        // The block is made and freed inside the copy's time because the decoding side also makes
        // and frees its value.
        QDC* block = qdcCreateDouble1DArray(count, nullptr);
        std::memcpy(block->data, payload + dataOffset, count * sizeof(double));
        benchmark::DoNotOptimize(block->data);
        benchmark::ClobberMemory();
        qdcFree(block);
        wire += seconds(middle - start);
        copy += seconds(Clock::now() - middle);
    }
    report(state, wire, copy);
    // Released before sent, since it was handed pointers into sent's buffer.
    in->free();
    sent->free();
}

constexpr std::int32_t rows = 10000;

// Built once and kept, like the array of ramp(); callers must not free it.
Record* recordRows() {
    static Record* value = [] {
        // Called for its setup of classes and runtime, which must come before the containers
        // below; the answer is not needed.
        ramp();
        std::vector<std::int32_t> n(rows);
        std::vector<double> w(rows);
        std::vector<std::string> texts(rows);
        // Holds pointers into the strings of texts. That vector has its full size from the start,
        // so no string moves after its pointer is taken; growing it with push_back could leave
        // dangling pointers.
        std::vector<const char*> names(rows);
        for (std::int32_t i = 0; i < rows; ++i) {
            const auto k = static_cast<std::size_t>(i);
            n[k] = i;
            w[k] = i * 0.25;
            texts[k] = "row " + std::to_string(i);
            names[k] = texts[k].c_str();
        }
        // The columns stand in the same order as fieldNames, and each has rows elements.
        Container* fields[] = {Container::makeContainerWrapperFor(qdcCreateLong1DArray(rows, n.data())),
                               Container::makeContainerWrapperFor(qdcCreateDouble1DArray(rows, w.data())),
                               Container::makeContainerWrapperFor(qdcCreateString1DArray(rows, names.data()))};
        const char* fieldNames[] = {"n", "w", "name"};
        Record* r = Record::buildRecordArray(3, fields, fieldNames);
        for (Container* f : fields) f->free();
        return r;
    }();
    return value;
}

// Encoding a new message and decoding a value from it, against memcpy of the data block.
void BM_RecordArrayRoundTrip(benchmark::State& state) {
    Record* value = recordRows();
    // One size serves the target, the memcpy and the throughput figure. The memcpy moves just this
    // block's bytes and would follow no pointer held in them.
    const auto bytes = static_cast<std::size_t>(value->rawBitsSize());
    std::vector<unsigned char> target(bytes);
    double wire = 0, copy = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        NetMsg* msg = NetMsg::new_();
        // The header is written after the value is appended and before the bytes are handed to the
        // second message.
        msg->appendValue(value)->writeHeader();
        NetMsg* in = NetMsg::new_()->takeReceived(msg->rawBits(), msg->rawBits() + NetMsg::headerSize,
                                                  msg->payloadLength());
        Container* back = in->nextValue();
        benchmark::DoNotOptimize(back->rawBits());
        // The value goes first, then the reading message, then the one whose buffer it was given.
        // All three releases count as wire time.
        back->free();
        in->free();
        msg->free();
        const auto middle = Clock::now();
        std::memcpy(target.data(), value->rawBits(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        wire += seconds(middle - start);
        copy += seconds(Clock::now() - middle);
    }
    // The block's bytes count once per iteration, though the trip both encodes and decodes them.
    // report() would count the size of the Real array instead.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["wire_ms"] = benchmark::Counter(wire * 1e3 / static_cast<double>(state.iterations()));
    state.counters["memcpy_ms"] = benchmark::Counter(copy * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(copy > 0 ? wire / copy : 0);
}

BENCHMARK(BM_EncodeRealArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRealArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordArrayRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
