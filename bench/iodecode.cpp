// Decoding 1,000,000 comma-separated reals from an I/O path's buffer (a READ TEXT REAL
// transaction to the end of the data) against a plain strtod loop over the same bytes, and
// writing them back as text against a plain snprintf loop, timed in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "textio/iopath.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {

// A device that sends one text and keeps what is written.
class BenchPath : public IOPath {
    QEL_CLASS(BenchPath, IOPath)
public:
    // The path borrows the string rather than copying it, so the text must outlive the path. Call
    // this before any read, since both reading methods dereference input_, which starts null;
    // calling it again rewinds to the first byte.
    BenchPath* over(const std::string* bytes) {
        input_ = bytes;
        at_ = 0;
        return this;
    }
    // With 10 bytes left and a count of 64 it copies 10, and the next call returns 0. A negative
    // count is raised to 0 before the cast, which would otherwise turn it into a huge size.
    int getBytesIntoCount(void* destination, int count) override {
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), input_->size() - at_);
        std::memcpy(destination, input_->data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    // Adds one line per call, newline included, and flags the end only on a call that finds
    // nothing left. The benchmark text has its single newline at the very end, so one call appends
    // all the numbers.
    int getBufferedText() override {
        dropConsumed();
        if (at_ == input_->size()) {
            eofFound(true);
            return length();
        }
        const std::size_t end = input_->find('\n', at_);
        const std::size_t n = end == std::string::npos ? input_->size() - at_ : end + 1 - at_;
        const std::size_t from = at_;
        at_ += n;
        appendInput(input_->data() + from, static_cast<int>(n));
        return length();
    }
    // Counts the bytes and drops them, so the write benchmark's time holds no device cost.
    IOBuffer* writeDataLengthEnd(const void*, int length, bool) override {
        sent += length;
        return this;
    }
    int getSizeHint() override { return 4096; }
    std::size_t sent = 0;

private:
    const std::string* input_ = nullptr;
    std::size_t at_ = 0;
};

QEL_DEFINE_CLASS(BenchPath, nullptr);

}  // namespace qel

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t count = 1'000'000;

struct Data {
    Data() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        char number[40];
        for (std::int32_t i = 0; i < count; ++i) {
            // Signs alternate and the scale switches between 1e-6 and 1e3, so the texts vary in
            // length and form: i = 0 gives 1e-06 and i = 1 gives -(0.37 + 0.5) * 1000 = -870.
            const double x = (i % 2 ? -1.0 : 1.0) * (i * 0.37 + 1.0 / (1 + i % 97)) * (i % 5 == 0 ? 1e-6 : 1e3);
            std::snprintf(number, sizeof number, "%.15g", x);
            text += number;
            text += i + 1 < count ? ',' : '\n';
        }
    }
    std::string text;
};

// Built on the first call and shared by both benchmarks, so the text is made once and outside the
// timed spans.
Data& data() {
    static Data d;
    return d;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[gnu::noinline]] double plainDecode(const std::string& text, std::vector<double>& out) {
    out.clear();
    const char* p = text.c_str();
    char* end = nullptr;
    for (;;) {
        const double x = std::strtod(p, &end);
        if (end == p) break;
        out.push_back(x);
        // Steps over one separator but never past the terminating null. After the last number p
        // stands on that null, strtod converts nothing, end equals p and the loop ends.
        p = *end ? end + 1 : end;
    }
    return out.empty() ? 0 : out.back();
}

[[gnu::noinline]] std::size_t plainWrite(const std::vector<double>& values, std::string& out) {
    out.clear();
    char number[40];
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The longest %.16G result, such as -1.234567890123456E-300, has 23 characters, so it fits
        // the buffer and n is the length really written.
        const int n = std::snprintf(number, sizeof number, "%.16G", values[i]);
        out.append(number, static_cast<std::size_t>(n));
        if (i + 1 < values.size()) out += ',';
    }
    return out.size();
}

void BM_DecodeReals(benchmark::State& state) {
    const std::string& text = data().text;
    std::vector<double> plainValues;
    double path = 0, plain = 0;
    std::int32_t decoded = 0;
    for (auto _ : state) {
        Owned<BenchPath> p(BenchPath::new_());
        p->over(&text);
        Owned<Container> value(Container::ofTypeStr("Real"));
        // The path and the value are made before the clock starts. The reading at middle both
        // closes the path's span and opens the strtod span.
        const auto start = Clock::now();
        p->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
            value.get(), ENCODING_REAL, 1, ANGLE_RAD, 0, 20, "", nullptr, true, false);
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(plainDecode(text, plainValues));
        path += seconds(middle - start);
        plain += seconds(Clock::now() - middle);
        decoded = value->curNumElements();
    }
    // Looks at the last iteration's counts, so that a decode which stopped early is not reported
    // as a fast one.
    if (decoded != count || plainValues.size() != static_cast<std::size_t>(count)) state.SkipWithError("count differs");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["path_ms"] = benchmark::Counter(path * 1e3 / state.iterations());
    state.counters["strtod_ms"] = benchmark::Counter(plain * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? path / plain : 0);
}
BENCHMARK(BM_DecodeReals)->Unit(benchmark::kMillisecond);

void BM_WriteReals(benchmark::State& state) {
    Owned<BenchPath> reader(BenchPath::new_());
    reader->over(&data().text);
    Owned<Container> value(Container::ofTypeStr("Real"));
    reader->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
        value.get(), ENCODING_REAL, 1, ANGLE_RAD, 0, 20, "", nullptr, true, false);
    const auto* first = static_cast<const double*>(value->rawBits());
    const std::vector<double> values(first, first + value->curNumElements());
    std::string plainText;
    double path = 0, plain = 0;
    for (auto _ : state) {
        Owned<BenchPath> p(BenchPath::new_());
        p->arraySep(",")->arrayFormat(false);
        const auto start = Clock::now();
        p->writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(
            value.get(), ENCODING_REAL, NOTATION_STANDARD, SIGN_MINUS_ONLY, ANGLE_RAD, false, 0, false, 0,
            JUSTIFY_RIGHT, value->curNumElements());
        // Inside the timed span, so that the path's figure covers sending the buffered text as
        // well as formatting it.
        p->writeBufferContents(true);
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(plainWrite(values, plainText));
        path += seconds(middle - start);
        plain += seconds(Clock::now() - middle);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["path_ms"] = benchmark::Counter(path * 1e3 / state.iterations());
    state.counters["snprintf_ms"] = benchmark::Counter(plain * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? path / plain : 0);
}
BENCHMARK(BM_WriteReals)->Unit(benchmark::kMillisecond);

}  // namespace
