/*
 * Measures tsParseDate in two ways: on one fixed layout beside strptime with timegm, and on a
 * mixture of eight texts. Both benchmarks pin the time zone before parsing and pass the same
 * constant current time, so results do not depend on the host's zone or the day of the run.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "runtime/classrecord.h"
#include "values/dateparser.h"
#include "values/tsformat.h"

namespace {

using qel::tsParseDate;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const qel::Object* source() { return qel::Object::classRecord(); }

// Day number times 86400 plus seconds into the day: 55230 is 15:20:30.
const double now = qel::tsDayNumber(14, 1, 2026) * 86400.0 + 55230;

void pinZone() {
    // The rule is spelled out in full, so no zone database is needed; tzset makes the C library
    // take up the changed variable.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
}

// One fixed layout, read by the date parser and by the C library's strptime (then
// timegm), side by side in every iteration so that the ratio compares like timings.
void BM_FixedLayoutAgainstStrptime(benchmark::State& state) {
    pinZone();
    constexpr int batch = 1000;
    const char* text = "12/25/1999 10:30";
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(tsParseDate(text, false, now, source()));
        const auto middle = Clock::now();
        for (int i = 0; i < batch; ++i) {
            // Zeroed on every pass because strptime fills only the fields in its format; without
            // this the seconds would be indeterminate when timegm reads them.
            std::tm tm{};
            strptime(text, "%m/%d/%Y %H:%M", &tm);
            benchmark::DoNotOptimize(timegm(&tm));
        }
        ours += seconds(middle - start);
        peer += seconds(Clock::now() - middle);
    }
    const double texts = static_cast<double>(state.iterations()) * batch;
    state.SetItemsProcessed(static_cast<std::int64_t>(texts));
    state.counters["texts_per_s"] = benchmark::Counter(ours > 0 ? texts / ours : 0);
    state.counters["strptime_per_s"] = benchmark::Counter(peer > 0 ? texts / peer : 0);
    // A ratio of times, not of rates: 2 ms against 1 ms gives 2, so lower favours tsParseDate.
    state.counters["ratio"] = benchmark::Counter(peer > 0 ? ours / peer : 0);
}
BENCHMARK(BM_FixedLayoutAgainstStrptime);

// The kinds of text users type: absolute, zoned, relative, day names and spans.
void BM_MixedTexts(benchmark::State& state) {
    pinZone();
    const char* texts[] = {"12/25/1999 10:30", "Dec 25, 1999 10:30:15 PM EST", "3 days ago", "next monday",
                           "2/03:00:00",       "tomorrow 9:00 am",            "Sat 25/Dec/1999 9:05 -0800",
                           "1 month ago"};
    for (auto _ : state)
        for (const char* text : texts) benchmark::DoNotOptimize(tsParseDate(text, false, now, source()));
    // Each iteration parses the whole list, so 100 iterations count as 800 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(texts)));
}
BENCHMARK(BM_MixedTexts);

}  // namespace
