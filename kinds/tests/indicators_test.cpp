#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kinds/coloralarm.h"
#include "kinds/kindclasses.h"
#include "kinds/meter.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/thermometer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// What a view of an indicator hears.
class IndicatorViewLog : public DepObject {
    QEL_CLASS(IndicatorViewLog, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int) override { heard.push_back(aspectOf(change)); }
    std::vector<int> heard;
};
QEL_DEFINE_CLASS(IndicatorViewLog, nullptr);

namespace {

using HeardAspects = std::vector<int>;

// The indicators with their own classes: the Meter row is the probe's elsewhere.
class Indicators : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(kindClassNamed);
    }
    template <class K>
    K* read(const std::string& device) {
        RootContext* program = readDeviceList(" (deviceList\n" + device + " )\n)\n");
        if (!program) return nullptr;
        keep(program);
        return dynamic_cast<K*>(deviceNamed(program, "I"));
    }
    // An object of that keyword with a Data input and the control inputs named.
    template <class K>
    K* made(const char* keyword, const std::vector<const char*>& controls = {}) {
        K* k = read<K>(std::string("  (device 1 ") + keyword +
                       " (properties (name \"I\")) (interface (input 1 (name \"Data\"))))\n");
        if (!k) return nullptr;
        k->addDependent(views.get());
        for (const char* c : controls) k->addControlInputNamedAt(c, static_cast<std::int16_t>(k->numInputs() + 1));
        views->heard.clear();
        return k;
    }
    // Hands the pin a real and runs its action (the data input: a run step).
    static void feed(NPortDevice* k, const char* pin, double v) {
        Owned<Real> value(static_cast<Real*>(Real::new_())->realValue(v));
        InputTerm* in = std::string(pin) == "Data" ? k->inputAt(1) : k->inputTagged(pin);
        ASSERT_NE(in, nullptr) << pin;
        in->signal(value.get());
        if (in == k->inputAt(1))
            k->execute();
        else
            k->performWith(in->message(), 0);
        in->signal(nullptr);
    }
    Owned<IndicatorViewLog> views{static_cast<IndicatorViewLog*>(IndicatorViewLog::new_())};

    void TearDown() override {
        dropPrograms();
        KindTest::TearDown();
    }
};

// Each kind's settings read back as they were written, and the file's text again as it was.
TEST_F(Indicators, SettingsRoundTripThroughTheFile) {
    struct Case {
        const char* device;
        std::vector<const char*> saved;
    };
    const Case cases[] = {
        {"  (device 1 METER (properties (name \"I\") (range -2 3) (yellowRange -1.5 1.5)))\n",
         {"(range -2 3)", "(yellowRange -1.5 1.5)"}},
        {"  (device 1 METER (properties (name \"I\"))\n"
         "   (implementation (indicatortype meter) (range 0 10) (redRange 8 10) (greenRange 0 2)))\n",
         {"(range 0 10)", "(redRange 8 10)", "(greenRange 0 2)"}},
        {"  (device 1 THERMOMETER (properties (name \"I\") (range 0 100) (split 36) (split2 72)))\n",
         {"(range 0 100)", "(split 36)", "(split2 72)"}},
        {"  (device 1 FILLBAR (properties (name \"I\"))\n"
         "   (implementation (indicatortype fillbars) (range -5 5) (split 33) (split2 66)))\n",
         {"(range -5 5)", "(split 33)", "(split2 66)"}},
        {"  (device 1 TANK (properties (name \"I\") (range 1 1000)))\n", {"(range 1 1000)", "(split 36)", "(split2 72)"}},
        {"  (device 1 COLORALARM (properties (name \"I\") (split 2) (split2 4) (hilabel \"Hot\") (lowlabel \"Cold\")))\n",
         {"(split 2)", "(split2 4)", "(hilabel \"Hot\")", "(midlabel \"\")", "(lowlabel \"Cold\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        RootContext* program = readDeviceList(std::string(" (deviceList\n") + c.device + " )\n)\n");
        ASSERT_NE(program, nullptr);
        keep(program);
        const std::string first = savedDeviceList(program);
        for (const char* entry : c.saved) EXPECT_NE(first.find(entry), std::string::npos) << entry << "\n" << first;
        EXPECT_EQ(first.find("indicatortype"), std::string::npos) << first;
        Owned<RootContext> again(readDeviceList(first));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(savedDeviceList(again.get()), first);
    }
}

// A sub-range is shown once a file or the properties give it, and saved only while shown.
TEST_F(Indicators, MeterSavesOnlyTheSubRangesItShows) {
    auto* m = read<Meter>("  (device 1 METER (properties (name \"I\") (range -1 1) (greenRange -0.25 0.25)))\n");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->subRange(0).shown);
    EXPECT_FALSE(m->subRange(1).shown);
    EXPECT_TRUE(m->subRange(2).shown);
    EXPECT_EQ(m->subRange(2).min, -0.25);
    EXPECT_EQ(m->subRange(0).min, -1.0) << "a new meter's first sub-range";
    const std::string saved = savedDeviceList(static_cast<RootContext*>(m->context()));
    EXPECT_EQ(saved.find("redRange"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("yellowRange"), std::string::npos) << saved;
}

// An empty range refuses each run step before the shown value changes; a reversed one runs.
TEST_F(Indicators, MeterRefusesAnEmptyRangeOnly) {
    auto* m = made<Meter>("METER");
    ASSERT_NE(m, nullptr);
    feed(m, "Data", 0.5);
    const double lo = 2, hi = 2;
    m->setRange(&lo, &hi);
    EXPECT_EQ(raisedCode([&] { feed(m, "Data", 0.7); }), 330);
    EXPECT_EQ(m->container()->realValue(), 0.5);
    const double from = 1, to = -1;
    m->setRange(&from, &to);
    EXPECT_EQ(raisedCode([&] { feed(m, "Data", 0.7); }), 0);
    EXPECT_EQ(m->container()->realValue(), 0.7);
}

// The same number twice is heard once; a first value after a clear is heard as new.
TEST_F(Indicators, AnUnchangedNumberTellsTheViewsNothing) {
    for (const char* keyword : {"METER", "THERMOMETER", "COLORALARM"}) {
        SCOPED_TRACE(keyword);
        auto* k = made<AlphaNumeric>(keyword);
        ASSERT_NE(k, nullptr);
        Owned<IndicatorViewLog> values(static_cast<IndicatorViewLog*>(IndicatorViewLog::new_()));
        feed(k, "Data", 5);
        k->container()->addDependent(values.get());
        feed(k, "Data", 5);
        feed(k, "Data", 6);
        EXPECT_EQ(values->heard, HeardAspects{aspectOf(Change::value)});
        k->clear();
        feed(k, "Data", 6);
        EXPECT_EQ(views->heard, (HeardAspects{aspectOf(Change::value), aspectOf(Change::cleared), aspectOf(Change::executedNewValue)}));
        k->container()->removeDependent(values.get());
        k->removeDependent(views.get());
    }
}

// The number an indicator shows (its read-out, its needle or fill) is its value's own for
// a number held alone, and 0 for an array or a text.
TEST_F(Indicators, TheShownNumberIsAScalarsOwn) {
    struct Case {
        const char* what;
        Container* value;
        double shown;
    };
    double pair[2] = {3, 4};
    const Case cases[] = {
        {"real", static_cast<Real*>(Real::new_())->realValue(-2.5), -2.5},
        {"integer", static_cast<LongInt*>(LongInt::new_())->longValue(7), 7},
        {"real array", Container::makeContainerWrapperFor(qdcCreateDouble1DArray(2, pair)), 0},
        {"text", static_cast<CString*>(CString::new_())->strValue("9"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owned<Container> value(c.value);
        for (const char* keyword : {"METER", "THERMOMETER"}) {
            auto* k = made<AlphaNumeric>(keyword);
            ASSERT_NE(k, nullptr);
            k->inputAt(1)->signal(value.get());
            k->execute();
            k->inputAt(1)->signal(nullptr);
            EXPECT_EQ(k->shownReal(), c.shown) << keyword;
            k->removeDependent(views.get());
        }
    }
}

// The range pins: an older name gets the current tag; an equal value tells nobody; on a
// logarithmic scale a new bound <= 0 is refused and the bound stays.
TEST_F(Indicators, RangePinsMoveTheEnds) {
    for (const char* keyword : {"METER", "THERMOMETER"}) {
        SCOPED_TRACE(keyword);
        auto* k = made<AlphaNumeric>(keyword, {"MaxValue", "Min Value"});
        ASSERT_NE(k, nullptr);
        ASSERT_NE(k->inputTagged("Max Value"), nullptr);
        EXPECT_EQ(k->inputTagged("Max Value")->requiredType(), EVAL_REAL);
        ScaleRange& range = dynamic_cast<Meter*>(k) ? static_cast<Meter*>(k)->range() : static_cast<Thermometer*>(k)->range();
        views->heard.clear();
        feed(k, "Max Value", 50);
        EXPECT_EQ(range.max(), 50);
        feed(k, "Max Value", 50);
        EXPECT_EQ(views->heard, HeardAspects{aspectOf(Change::range)});
        feed(k, "Min Value", 1);
        range.isLogarithmic(true);
        for (double bad : {0.0, -3.0}) {
            EXPECT_EQ(raisedCode([&] { feed(k, "Min Value", bad); }), 520) << bad;
            EXPECT_EQ(range.min(), 1);
        }
        feed(k, "Min Value", 0.5);
        EXPECT_EQ(range.min(), 0.5);
    }
}

// A sub-range bound from a pin moves the bound without showing the sub-range.
TEST_F(Indicators, MeterSubRangePinsMoveBoundsOnly) {
    auto* m = made<Meter>("METER", {"Range 2 Max", "Range 3 Min"});
    ASSERT_NE(m, nullptr);
    feed(m, "Range 2 Max", 0.9);
    feed(m, "Range 3 Min", -0.1);
    feed(m, "Range 3 Min", -0.1);
    EXPECT_EQ(m->subRange(1).max, 0.9);
    EXPECT_EQ(m->subRange(2).min, -0.1);
    EXPECT_FALSE(m->subRange(1).shown);
    EXPECT_EQ(views->heard, (HeardAspects{aspectOf(Change::limits), aspectOf(Change::limits)}));
    m->inputTagged("Range 2 Max")->tag("gone");
    EXPECT_EQ(raisedCode([&] { m->setYellowMax(); }), 999);
}

// The limit pins keep low <= high; the property setters do not check.
TEST_F(Indicators, LimitPinsKeepLowBelowHigh) {
    auto* t = made<Thermometer>("THERMOMETER", {"Low Limit", "High Limit"});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lowSplitValue(), 36);
    EXPECT_EQ(t->highSplitValue(), 72);
    feed(t, "Low Limit", 80);
    EXPECT_EQ(t->lowSplitValue(), 80);
    EXPECT_EQ(t->highSplitValue(), 80);
    feed(t, "High Limit", 80);
    feed(t, "High Limit", 10);
    EXPECT_EQ(t->lowSplitValue(), 10);
    EXPECT_EQ(t->highSplitValue(), 10);
    EXPECT_EQ(views->heard, (HeardAspects{aspectOf(Change::limits), aspectOf(Change::limits)}));
    t->lowSplitValue(90);
    EXPECT_EQ(t->highSplitValue(), 10);
}

// A thermometer shows the value, then refuses a range whose maximum is not above its minimum.
TEST_F(Indicators, ThermometerShowsTheValueBeforeRefusingItsRange) {
    auto* t = made<Thermometer>("FILLBAR");
    ASSERT_NE(t, nullptr);
    for (double max : {5.0, -5.0}) {
        const double min = 5;
        t->setRange(&min, &max);
        EXPECT_EQ(raisedCode([&] { feed(t, "Data", max + 1); }), 330) << max;
        EXPECT_EQ(t->container()->realValue(), max + 1);
    }
}

// A limit belongs to the band above it; a number that compares to nothing shows the high one.
TEST_F(Indicators, ColorAlarmBands) {
    auto* a = made<ColorAlarm>("COLORALARM", {"High Text"});
    ASSERT_NE(a, nullptr);
    struct Case {
        double v;
        ColorAlarm::Band band;
    };
    for (const Case& c : {Case{0.32, ColorAlarm::low}, Case{0.33, ColorAlarm::mid}, Case{0.659, ColorAlarm::mid},
                          Case{0.66, ColorAlarm::high}, Case{std::nan(""), ColorAlarm::high}})
        EXPECT_EQ(a->bandOf(c.v), c.band) << c.v;
    ASSERT_NE(a->inputTagged("High Text"), nullptr);
    EXPECT_EQ(a->inputTagged("High Text")->requiredType(), EVAL_TEXT);
    Owned<CString> hot(static_cast<CString*>(CString::new_())->strValue("Hot"));
    a->inputTagged("High Text")->signal(hot.get());
    views->heard.clear();
    a->setHiText();
    a->setHiText();
    EXPECT_STREQ(a->hiTextStr(), "Hot");
    EXPECT_EQ(views->heard, HeardAspects{aspectOf(Change::range)});
    a->inputTagged("High Text")->signal(nullptr);
    a->inputTagged("High Text")->tag("gone");
    EXPECT_EQ(raisedCode([&] { a->setHiText(); }), 999);
}

// The kinds offer their control inputs in their order.
TEST_F(Indicators, ControlInputNames) {
    struct Case {
        const char* keyword;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"METER", {"Print", "Clear", "Max Value", "Min Value", "Range 1 Min", "Range 1 Max", "Range 2 Min",
                   "Range 2 Max", "Range 3 Min", "Range 3 Max"}},
        {"TANK", {"Print", "Clear", "High Limit", "Low Limit", "Max Value", "Min Value"}},
        {"COLORALARM", {"Print", "Clear", "High Limit", "Low Limit", "High Text", "Mid Text", "Low Text"}},
    };
    for (const Case& c : cases) {
        auto* k = made<NPortDevice>(c.keyword);
        ASSERT_NE(k, nullptr) << c.keyword;
        Owned<StrArray> names(k->controlInputNames());
        std::vector<std::string> got;
        for (int i = 0; i < names->size(); ++i) got.emplace_back(names->strAt(i));
        EXPECT_EQ(got, c.names) << c.keyword;
    }
}

}  // namespace
}  // namespace qel
