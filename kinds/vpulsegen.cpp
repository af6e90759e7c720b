/*
 * Builds a train of trapezoidal pulses, singly or in bursts, and saves, loads and documents its
 * settings. One table of keys and components drives both saving and loading, so the two stay in
 * step. execute checks the settings against each other first, then walks once through the samples,
 * filling segment after segment: low, rising edge, top, falling edge, low. The checks for too
 * coarse a sampling follow, when the waveform is already filled.
 */
#include "kinds/vpulsegen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(VPulseGen, "@@@@@@@@@@@@@C");

namespace {

// The saved block's keys in their order, and the component each names.
struct Entry {
    const char* key;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer;
    // the component is looked up on the object passed in.
    Container* (*of)(const VPulseGen*);
};
// Saved blocks are matched by these keys, so renaming one would leave earlier blocks unread for
// that setting. The order is the order of writing; loading accepts the keys in any order.
const Entry entries[] = {
    {"thresholds", [](const VPulseGen* g) -> Container* { return g->thresholds(); }},
    {"riseTime", [](const VPulseGen* g) -> Container* { return g->riseTime(); }},
    {"pulseWidth", [](const VPulseGen* g) -> Container* { return g->pulseWidth(); }},
    {"pulseDelay", [](const VPulseGen* g) -> Container* { return g->pulseDelay(); }},
    {"fallTime", [](const VPulseGen* g) -> Container* { return g->fallTime(); }},
    {"frequency", [](const VPulseGen* g) -> Container* { return g->frequency(); }},
    {"high", [](const VPulseGen* g) -> Container* { return g->high(); }},
    {"low", [](const VPulseGen* g) -> Container* { return g->low(); }},
    {"burstMode", [](const VPulseGen* g) -> Container* { return g->burstMode(); }},
    {"burstRate", [](const VPulseGen* g) -> Container* { return g->burstRate(); }},
    {"burstCount", [](const VPulseGen* g) -> Container* { return g->burstCount(); }},
    {"numPoints", [](const VPulseGen* g) -> Container* { return g->numPoints(); }},
    {"interval", [](const VPulseGen* g) -> Container* { return g->interval(); }},
};

// Edge times are given between threshold levels; the full edge is this much longer.
double edgeFactor(const Object* source, std::int32_t thresholds) {
    // Between 10% and 90% lies 80% of the edge, so the full edge is 1 / 0.8 = 1.25 times as long;
    // between 20% and 80% it is 1 / 0.6. A 10%-90% time of 4 thus means a full edge of 5.
    switch (thresholds) {
        case 0: return 1;
        case 1: return 1.25;
        case 2: return 1.6666666666666667;
        default: raiseNamed(source, NamedError::unknownPulseDefinition);
    }
}

}  // namespace

Object* VPulseGen::initialize() {
    NPortDevice::initialize();
    maxNumInputs(14);
    maxNumOutputs(1);
    // The order of the names offered for new inputs.
    frequency_ = components.addReal("Frequency", 1.0);
    width_ = components.addReal("Pulse Width", 0.005);
    delay_ = components.addReal("Pulse Delay", 0.0);
    high_ = components.addReal("High", 1.0);
    low_ = components.addReal("Low", 0.0);
    thresholds_ = components.addEnum("Thresholds", {{"0%-100%", 0}, {"10%-90%", 1}, {"20%-80%", 2}}, 0);
    rise_ = components.addReal("Rise Time", 1e-06);
    fall_ = components.addReal("Fall Time", 1e-06);
    burstMode_ = components.addEnum("Burst Mode", {{"OFF", 0}, {"ON", 1}}, 0);
    // Lets updateBecauseChangedAt hear of changes to the mode; free takes the registration back.
    burstMode_->addDependent(this);
    burstRate_ = components.addReal("Burst Rep Rate", 150.0);
    burstCount_ = components.addLong("Burst Count", 2);
    span_ = components.addReal("Time Span", 0.02);
    points_ = components.addLong("Num Points", 256);
    return this;
}

Object* VPulseGen::free() {
    // Unregisters before the base class frees its part. The null test covers an object whose
    // initialize never ran, and clearing the pointer keeps a later notice from matching it.
    if (burstMode_) burstMode_->removeDependent(this);
    burstMode_ = nullptr;
    return WaveSource::free();
}

void VPulseGen::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Testing sender first keeps a null sender from matching burstMode_ once free has cleared it.
    if (sender && sender == burstMode_) dependentsUpdateBecauseChangedAt(sender, change, index);
    WaveSource::updateBecauseChangedAt(sender, change, index);
}

VPulseGen* VPulseGen::errorOnAlias(bool on) {
    aliasCheck_ = on;
    return this;
}

void VPulseGen::documentTo(Stream* stream) {
    NPortDevice::documentTo(stream);
    const auto line = [stream](const char* label, Container* value, const char* unit = "") {
        std::string text = std::string(label) + " " + value->str();
        if (*unit) text += std::string(" ") + unit;
        stream->atPutValue(1, text.c_str())->newLine();
    };
    line("Frequency:", frequency_);
    line("Pulse width:", width_, "sec");
    line("Pulse delay:", delay_, "sec");
    line("Thresholds:", thresholds_);
    line("Rise time:", rise_, "sec");
    line("Fall time:", fall_, "sec");
    line("High:", high_);
    line("Low: ", low_);
    line("Burst mode:", burstMode_);
    line("Burst count:", burstCount_, "pulses");
    line("Burst repeat rate:", burstRate_);
    line("Time span:", span_, "sec");
    line("Num points:", points_);
    stream->atPutValue(1, aliasCheck_ ? "Error On Alias: yes" : "Error On Alias: no")->newLine();
}

void VPulseGen::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    for (const Entry& e : entries) {
        Container* c = e.of(this);
        writer->atPutName(at, e.key);
        // Enum values are written with putStr and the others with putValue, though both start from
        // the component's text.
        c->isEnum() ? writer->putStr(c->str()) : writer->putValue(c->str());
        writer->closeBlock();
    }
    // The flag is not a component, so it stands outside the table and is written here and read by
    // name in getComponentFrom.
    writer->atPutName(at, "errorOnAlias")->putLong(aliasCheck_ ? 1 : 0)->closeBlock();
}

void VPulseGen::getComponentFrom(const char* name, Stream* reader) {
    for (const Entry& e : entries) {
        if (std::strcmp(name, e.key) != 0) continue;
        // A key without an argument yields null, which is turned into an empty text before it
        // reaches the component.
        const char* text = reader->nextArg();
        e.of(this)->str(text ? text : "");
        return;
    }
    if (std::strcmp(name, "errorOnAlias") == 0)
        aliasCheck_ = reader->nextBool();
    else
        NPortDevice::getComponentFrom(name, reader);
}

NPortDevice* VPulseGen::preRun() {
    NPortDevice::preRun();
    keepWaveform("pulseWF", "Pulse");
    return this;
}

void VPulseGen::execute() {
    Waveform* wave = waveform();
    const std::int32_t n = sizeTo(wave, points_);
    const double span = spanTo(wave, span_);
    const double dt = span / n;
    double rise = positive(rise_);
    const double width = width_->realValue(), delay = delay_->realValue();
    if (width < 0) errorNumberWithStrWithStr(402, "Pulse Width", "> 0");
    if (delay < 0) errorNumberWithStrWithStr(402, "Pulse Delay", "> 0");
    double fall = positive(fall_);
    const double lo = low_->realValue(), hi = high_->realValue();
    const double f = positive(frequency_), period = 1 / f;
    const bool bursts = burstMode_->enumValue() == 1;
    // Without bursts the rate is the frequency and the count 1, so the spacing equals the period
    // and the same loops serve both modes. The burst rate is checked only when bursts are on.
    const double rate = bursts ? positive(burstRate_) : f;
    const std::int32_t count = bursts ? burstCount_->longValue() : 1;
    const double spacing = 1 / rate;
    const double factor = edgeFactor(this, thresholds_->enumValue());
    rise *= factor;
    fall *= factor;
    // The width is measured between the middles of the edges, so half of each edge lies outside
    // it. A rise of 2, a width of 10 and a fall of 4 give a total of 13: up until 2, flat until 9,
    // down until 13.
    const double halfEdges = fall * 0.5 + rise * 0.5, total = halfEdges + width;
    // Beyond this limit the falling edge would have to begin before the rising one ends. Equality
    // is allowed and gives a pulse with no flat top.
    if (halfEdges > width)
        refuse({"(total Rise Time)/2+(total Fall Time)/2 must be < Pulse Width."}, "Rise Time, Fall Time & Pulse Width.");
    if (period < total) refuse({"Total Pulse Width must be < Pulse Period."}, "Pulse Width & Frequency.");
    if (spacing < total) refuse({"Total Pulse Width must be < Burst Period."}, "Pulse Width & Burst Rep Rate.");
    // A whole burst, counted with the gap after its last pulse, must fit into one period: 2 pulses
    // at 150 per second take about 13.3 ms, too long for a frequency of 100.
    if (count / rate > period)
        refuse({"Total Burst Period must be < Rep Period."}, "Burst Count, Burst Rep Rate & Frequency.");

    // Sample times are an accumulated sum, as the pulses' edges are compared with them.
    auto* x = static_cast<double*>(wave->writableBits());
    // The sample index and its time are shared by all calls of fill, so each segment goes on where
    // the one before stopped and no sample is written twice.
    std::int32_t i = 0;
    double t = 0;
    const auto fill = [&](double until, bool strictly, auto level) {
        // Clipping to the span, with the test on i, keeps a segment that runs past the end from
        // writing beyond the buffer. The flag decides who gets a sample exactly on the border: the
        // rising edge leaves it to the top, the other segments keep it.
        const double end = std::min(until, span);
        while (i < n && (strictly ? t < end : t <= end)) {
            x[i++] = level(t);
            t += dt;
        }
    };
    const auto low = [lo](double) { return lo; };
    fill(delay, false, low);
    for (double start = delay; i < n && start <= span; start += period) {
        for (std::int32_t j = 0; j < count && i < n && start + j * spacing <= span; ++j) {
            // Here p is the start of the rising edge and top the end of the flat part, which is
            // also the zero point of the falling edge.
            const double p = start + j * spacing, top = p + rise / 2 + width - fall / 2;
            // Linear from lo at p to hi at p + rise: halfway up, levels 0 and 1 give 0.5. The
            // falling edge below mirrors this and reaches lo at p + total.
            fill(p + rise, true, [&](double at) { return lo + (at - p) * (hi - lo) / rise; });
            fill(top, false, [hi](double) { return hi; });
            fill(p + total, false, [&](double at) { return hi - (at - top) * (hi - lo) / fall; });
            fill(p + spacing, false, low);
        }
        // Holds the low level from the last pulse of the burst to the start of the next period.
        fill(start + period, false, low);
        // A period below the resolution of the start times would never end the train.
        if (start + period == start) break;
    }
    // Rounding in the summed times can end the train with samples left over; they get the low
    // level so that none stays unwritten.
    std::fill(x + i, x + n, lo);

    if (!aliasCheck_) return;
    const char* missed = "This combination may cause pulses to be missed.";
    if (n / span <= 2 * f)
        refuseSampling("This combination causes aliasing in the generated waveform.",
                       "Frequency, Num Points, and Time Span.");
    // Both the pulse and the gap after it must last at least two sample steps. The defaults pass:
    // two steps are about 0.16 ms, the pulse is about 5 ms.
    if (2 * dt > total || period - total < 2 * dt) refuseSampling(missed, "Pulse Width, Num Points, and Time Span.");
    // The gap inside a burst matters only with more than one pulse; for a single one the test
    // above has covered the gap to the next period.
    if (count > 1 && spacing - total < 2 * dt)
        refuseSampling(missed, "Pulse Width, Burst Rep Rate, Num Points, and Time Span.");
}

}  // namespace qel
