// Component Driver pins of array and trace components against the simulator, whose DATA
// setting holds the numbers the arrays send and read: the part of an array the driver's
// panels show, waveforms and spectra with their x axes, and the pins refused.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "instio/driver.h"
#include "instio/gpibdevice.h"
#include "instio/iodevcreat.h"
#include "kinds/idnport.h"
#include "kinds/tests/driverfixture.h"
#include "kinds/tests/handmade.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "values/freqdomain.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

namespace {

constexpr const char* kProgram =
    " (deviceList\n  (device 1 XOIDINCR\n   (properties (name \"dvm\"))\n"
    "   (implementation (driver \"dvm\"))\n  )\n )\n)\n";

// A component of a setting of its size (DATA for 9 numbers, else DATA4 or DATA6): sent
// whole, read back as rows x columns ASCII numbers.
std::string dataComponent(const std::string& name, const std::string& type, int rows, int columns,
                          const std::string& more = "") {
    const std::string shape = std::to_string(rows) + " " + std::to_string(columns);
    const std::string setting = rows * columns == 9 ? "DATA" : "DATA" + std::to_string(rows * columns);
    return "COMPONENT " + name + " NOTSAVED; TYPE " + type + (rows > 1 ? " " + shape : " " + std::to_string(columns)) +
           ";\n" + more + "  SET ACTIONS; OUTPUT STRING \"" + setting + " \"; OUTPUT " + name + " ASCII " + shape +
           "; END ACTIONS;\n  GET ACTIONS; OUTPUT STRING \"" + setting + "?\"; ENTER " + name + " ASCII 0 " + shape +
           "; END ACTIONS;\nEND COMPONENT;\n";
}

// Int32 elements read as reals, so one table compares both kinds.
std::vector<double> numbersOf(const Container* value) {
    if (const auto* ints = dynamic_cast<const LongInt*>(value)) {
        const auto* from = static_cast<const std::int32_t*>(ints->rawBits());
        return {from, from + value->curNumElements()};
    }
    return doublesOf(value);
}

std::vector<std::int32_t> dimsOf(const Container* value) {
    std::vector<std::int32_t> dims;
    for (std::int16_t d = 1; d <= value->numDims(); ++d) dims.push_back(value->dimSizeAt(d));
    return dims;
}

class CompArrays : public DriverFixture {
protected:
    // A Component Driver of a driver made from the source.
    IdNPort* objectOf(const std::string& source, const char* program = kProgram) {
        program_.reset();
        // The error check after each set keeps the simulator's transcript up with the run.
        useDriverSource("arrays.id", "REVISION 2.0;\nEOL 10;\n"
                                     "COMPONENT ERRNUM NOTSAVED; TYPE INTEGER; GET ACTIONS; OUTPUT STRING \"SYST:ERR?\"; "
                                     "ENTER ERRNUM; END ACTIONS; END COMPONENT;\nERROR COMPONENT ERRNUM;\n" +
                                         source);
        program_.reset(readDeviceList(program));
        return program_ ? static_cast<IdNPort*>(program_->deviceAt(0)) : nullptr;
    }
    // What a run raised, its message followed by its added lines.
    static Raised run(IdNPort* o) {
        Raised r = raised([&] {
            o->preRun();
            o->inferTypes();
            o->execute();
        });
        for (const std::string& line : errorInfoLines()) r.message += "\n" + line;
        errClear();
        return r;
    }
    static Raised add(IdNPort* o, const char* name, bool input) {
        const Raised r = raised([&] {
            if (input) {
                o->addDataInputAt(name, static_cast<std::int16_t>(o->numInputs() + 1));
                return;
            }
            Owned<StrArray> names(o->outputsToAddForName(name));
            for (int i = 0; i < names->size(); ++i) o->addDataOutputAt(names->strAt(i), static_cast<std::int16_t>(o->numOutputs() + 1));
        });
        errClear();
        return r;
    }
    // The DATA settings the simulator received since it had received `before`.
    std::string dataSentAfter(const std::string& before) {
        std::string lines;
        const std::string all = sim_.received().substr(before.size());
        for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
            if (all.compare(at, 5, "\"DATA") == 0 && all.find('?', at) > end) lines += all.substr(at, end + 1 - at);
        return lines;
    }
    void TearDown() override {
        program_.reset();
        DriverFixture::TearDown();
    }
    Owned<RootContext> program_;
};

// Of a 3 x 3 array, the output gives the rows the panels' traces show and as many
// points as the widest of them, in the order the traces come; more than two rows
// shown, or none, give the whole array (with a caution for the first).
TEST_F(CompArrays, AnArrayOutputIsThePartThePanelsShow) {
    const auto panel = [](const std::string& traces) {
        return "PANEL P; SIZE 100 100; XY; POSITION 0 0; SIZE 90 90; SCALE 1 3 -10 10;\n" + traces + "END XY; END PANEL;\n";
    };
    const struct {
        std::string traces;
        std::vector<std::int32_t> dims;
        std::vector<double> elements;
        bool caution;
    } cases[] = {
        {"", {3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"TRACE G[2,1:2]; END TRACE;\n", {2}, {4, 5}, false},
        {"TRACE G[2,1:2]; END TRACE; TRACE G[1,1:3]; END TRACE;\n", {2, 3}, {4, 5, 6, 1, 2, 3}, false},
        {"TRACE G[3,1:2]; END TRACE; TRACE G[3,1:3]; END TRACE;\n", {3}, {7, 8, 9}, false},
        {"TRACE G[1,1:3]; END TRACE; TRACE G[2,1:3]; END TRACE; TRACE G[3,1:3]; END TRACE;\n", {3, 3},
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
    };
    for (const auto& c : cases) {
        IdNPort* o = objectOf(dataComponent("G", "RARRAY", 3, 3) + (c.traces.empty() ? "" : panel(c.traces)));
        ASSERT_NE(o, nullptr) << c.traces;
        CautionRecorder recorder;
        errorState.errorReporter = &recorder;
        const Raised added = add(o, "G (Real Array) ", false);
        errorState.errorReporter = nullptr;
        ASSERT_EQ(added.code, 0) << added.message;
        EXPECT_EQ(recorder.cautions.size(), c.caution ? 1u : 0u) << c.traces;
        // The pin holds the shape before the first run.
        EXPECT_EQ(dimsOf(o->outputAt(1)->signal()), c.dims) << c.traces;
        const Raised r = run(o);
        ASSERT_EQ(r.code, 0) << r.message;
        const Container* out = o->outputAt(1)->signal();
        EXPECT_EQ(dimsOf(out), c.dims) << c.traces;
        EXPECT_EQ(numbersOf(out), c.elements) << c.traces;
    }
    // An array of one row starts as the points shown, then gives the elements read.
    IdNPort* o = objectOf(dataComponent("W", "RARRAY", 1, 4) + panel("TRACE W[1:2]; END TRACE;\n"));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(add(o, "W (Real Array) ", false).code, 0);
    EXPECT_EQ(dimsOf(o->outputAt(1)->signal()), (std::vector<std::int32_t>{2}));
    ASSERT_EQ(run(o).code, 0);
    EXPECT_EQ(numbersOf(o->outputAt(1)->signal()), (std::vector<double>{1, 2, 3, 4}));
}

// Inputs of plain arrays go whole; a one-row array takes a shorter input made up with
// zeros; any other size is refused and nothing is sent.
TEST_F(CompArrays, PlainArrayInputsGoWholeAndOfTheirSize) {
    IdNPort* o = objectOf(dataComponent("G", "IARRAY", 2, 2) + dataComponent("W", "RARRAY", 1, 4));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(add(o, "G (Int16 Array) ", true).code, 0);
    ASSERT_EQ(add(o, "W (Real Array) ", true).code, 0);
    EXPECT_EQ(o->inputAt(1)->requiredType(), EVAL_INT16);
    EXPECT_EQ(o->inputAt(1)->requiredShape(), SHAPE_ARRAY_2D);
    EXPECT_EQ(o->inputAt(2)->requiredType(), EVAL_REAL);
    EXPECT_EQ(o->inputAt(2)->requiredShape(), SHAPE_ARRAY_1D);
    const auto reals = [](const std::vector<double>& v) {
        Container* c = Real::new_()->numDims(1)->curNumElements(static_cast<std::int32_t>(v.size()));
        std::copy(v.begin(), v.end(), static_cast<double*>(c->writableBits()));
        return c;
    };
    // Int16 elements, two a row.
    const auto ints = [](const std::vector<double>& v) {
        Container* c = Int::new_()->numDims(2)->curNumElements(static_cast<std::int32_t>(v.size() / 2), 2);
        auto* to = static_cast<std::int16_t*>(c->writableBits());
        for (std::size_t i = 0; i < v.size(); ++i) to[i] = static_cast<std::int16_t>(v[i]);
        return c;
    };
    const struct {
        std::vector<double> g, w;
        int code;
        const char* sent;
    } cases[] = {
        {{1, 2, 3, 4}, {7, 8}, 0, "\"DATA4 1,2,3,4\\n\"\n\"DATA4 7,8,0,0\\n\"\n"},
        {{1, 2}, {7}, 416, ""},
        {{1, 2, 3, 4}, {1, 2, 3, 4, 5}, 416, "\"DATA4 1,2,3,4\\n\"\n"},
    };
    for (const auto& c : cases) {
        o->inputAt(1)->newOwnedSignal(ints(c.g));
        o->inputAt(2)->newOwnedSignal(reals(c.w));
        const std::string before = sim_.received();
        const Raised r = run(o);
        EXPECT_EQ(r.code, c.code) << r.message;
        if (c.code == 416) {
            EXPECT_NE(r.message.find("Values must have same size and shape"), std::string::npos) << r.message;
            EXPECT_NE(r.message.find(c.g.size() == 4 ? "Expected input array of size 1 x 4 for component 'W'"
                                                      : "Expected input array of size 2 x 2 for component 'G'"),
                      std::string::npos)
                << r.message;
        }
        EXPECT_EQ(dataSentAfter(before), c.sent);
    }
}

// A waveform trace: its samples come out as a waveform whose time span is XINCR per step;
// a waveform in sets XMIN to 0 and XINCR to its own step. Each row of a waveform of two
// rows is an output of its own.
TEST_F(CompArrays, WaveformsCarryTheirTimeStep) {
    IdNPort* o = objectOf(dataComponent("WV", "RTRACE", 1, 4, "  XMIN 2; XINCR 0.25;\n") +
                          dataComponent("W2", "RTRACE", 2, 3));
    ASSERT_NE(o, nullptr);
    const int wv = o->driver()->image().findComponent("WV");
    ASSERT_EQ(add(o, "WV (Waveform) ", false).code, 0);
    Raised r = run(o);
    ASSERT_EQ(r.code, 0) << r.message;
    const Container* out = o->outputAt(1)->signal();
    ASSERT_TRUE(out->isWaveform());
    EXPECT_EQ(doublesOf(out), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(out->upperLimitAtDim(1) - out->lowerLimitAtDim(1), 0.75);

    ASSERT_EQ(add(o, "WV (Waveform) ", true).code, 0);
    EXPECT_EQ(o->inputAt(1)->requiredType(), EVAL_WAVEFORM);
    auto* wave = static_cast<Waveform*>(Waveform::new_()->curNumElements(4));
    std::vector<double> samples{5, 6, 7, 8};
    std::copy(samples.begin(), samples.end(), static_cast<double*>(wave->writableBits()));
    wave->timebase(3.0);
    o->inputAt(1)->newOwnedSignal(wave);
    const std::string before = sim_.received();
    r = run(o);
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(dataSentAfter(before), "\"DATA4 5,6,7,8\\n\"\n");
    EXPECT_EQ(o->traceReal(wv, cid::trace::kXMin), 0);
    EXPECT_EQ(o->traceReal(wv, cid::trace::kXIncr), 1);
    out = o->outputAt(1)->signal();
    EXPECT_EQ(doublesOf(out), samples);
    EXPECT_DOUBLE_EQ(out->upperLimitAtDim(1) - out->lowerLimitAtDim(1), 3.0);

    // Two rows: one output each, named with its row.
    Owned<StrArray> rows(o->outputsToAddForName("W2 (Waveform) "));
    EXPECT_EQ(rows->size(), 2);
    ASSERT_EQ(add(o, "W2 (Waveform) ", false).code, 0);
    ASSERT_EQ(o->numOutputs(), 3);
    EXPECT_STREQ(o->outputAt(2)->name(), "W2 (1)");
    EXPECT_STREQ(o->outputAt(3)->name(), "W2 (2)");
    r = run(o);
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(doublesOf(o->outputAt(2)->signal()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(doublesOf(o->outputAt(3)->signal()), (std::vector<double>{4, 5, 6}));
}

// Every row of a waveform of up to 255 rows gets its output, named with its row, and keeps
// it through a save and a read; a row past 255 has no byte of its own in the pin's tag.
TEST_F(CompArrays, AWaveformOfUpTo255RowsOutputsEachRow) {
    const auto waveform = [](const char* name, int rows) {
        return "COMPONENT " + std::string(name) + " NOTSAVED; TYPE RTRACE " + std::to_string(rows) +
               " 2; GET ACTIONS; OUTPUT STRING \"DATA?\"; END ACTIONS; END COMPONENT;\n";
    };
    IdNPort* o = objectOf(waveform("W255", 255) + waveform("W256", 256));
    ASSERT_NE(o, nullptr);
    Owned<StrArray> rows(o->outputsToAddForName("W255 (Waveform) "));
    ASSERT_EQ(rows->size(), 255);
    for (const int row : {128, 200, 255}) {
        const Raised r = raised([&] { o->addDataOutputAt(rows->strAt(row - 1), static_cast<std::int16_t>(o->numOutputs() + 1)); });
        errClear();
        ASSERT_EQ(r.code, 0) << r.message;
        EXPECT_EQ(o->outputAt(o->numOutputs())->name(), "W255 (" + std::to_string(row) + ")");
    }
    const std::vector<std::string> names = outputNames(o);
    Owned<RootContext> again(readDeviceList(savedDeviceList(program_.get())));
    ASSERT_TRUE(again);
    const auto* read = static_cast<const IdNPort*>(again->deviceAt(0));
    EXPECT_EQ(outputNames(read), names);
    for (std::int16_t n = 1; n <= o->numOutputs(); ++n) EXPECT_STREQ(read->outputAt(n)->tag(), o->outputAt(n)->tag()) << n;

    const Raised r = raised([&] { Owned<StrArray>(o->outputsToAddForName("W256 (Waveform) ")); });
    errClear();
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Cannot support output"), std::string::npos) << r.message;
}

// A spectrum trace keeps its real parts in row 1 and its imaginary parts in row 2; the
// spectrum in sets the x start and step, the spectrum out has them as its range.
TEST_F(CompArrays, SpectraGoAsRealAndImaginaryRows) {
    IdNPort* o = objectOf(dataComponent("SP", "RTRACE", 2, 3, "  TRACETYPE SPECTRUM; XMIN 10; XINCR 5;\n"));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(add(o, "SP (Spectrum) ", true).code, 0);
    ASSERT_EQ(add(o, "SP (Spectrum) ", false).code, 0);
    EXPECT_EQ(o->inputAt(1)->requiredType(), EVAL_SPECTRUM);
    const auto spectrum = [](const std::vector<double>& pairs) {
        Container* s = Spectrum::new_()->curNumElements(static_cast<std::int32_t>(pairs.size() / 2));
        std::copy(pairs.begin(), pairs.end(), static_cast<double*>(s->writableBits()));
        return s->atDimPutRange(1, 100, 200);
    };
    const double pi = std::acos(-1.0);
    // (3, 4), (0, 2), (-1, 0) as magnitude and phase.
    const std::vector<double> polar{5, std::atan2(4.0, 3.0), 2, pi / 2, 1, pi};
    o->inputAt(1)->newOwnedSignal(spectrum(polar));
    const std::string before = sim_.received();
    Raised r = run(o);
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(dataSentAfter(before), "\"DATA6 3,0,-1,4,2,0\\n\"\n");
    const Container* out = o->outputAt(1)->signal();
    ASSERT_TRUE(out->isSpectrum());
    const std::vector<double> got = doublesOf(out);
    ASSERT_EQ(got.size(), polar.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], polar[i], 1e-9) << i;
    EXPECT_EQ(out->lowerLimitAtDim(1), 100);
    EXPECT_EQ(out->upperLimitAtDim(1), 200);

    o->inputAt(1)->newOwnedSignal(spectrum({1, 0, 1, 0}));
    r = run(o);
    EXPECT_EQ(r.code, 416);
    EXPECT_NE(r.message.find("Expected Spectrum input array of size 3 for component 'SP'"), std::string::npos) << r.message;

    // A magnitude trace is a Real array over its x range, logarithmic with XLOG.
    o = objectOf(dataComponent("MAG", "RTRACE", 1, 4, "  TRACETYPE MSPECTRUM; XMIN 1; XINCR 2; XLOG ON;\n"));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(add(o, "MAG (Mag Spectrum) ", true).code, 0);
    ASSERT_EQ(add(o, "MAG (Mag Spectrum) ", false).code, 0);
    EXPECT_EQ(o->inputAt(1)->requiredType(), EVAL_REAL);
    EXPECT_EQ(o->inputAt(1)->requiredShape(), SHAPE_ARRAY_1D);
    o->deleteInput(1);
    r = run(o);
    ASSERT_EQ(r.code, 0) << r.message;
    out = o->outputAt(1)->signal();
    EXPECT_STREQ(out->typeStr(), "Real");
    EXPECT_EQ(doublesOf(out), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(out->mappingAtDim(1), QDC_LOG);
    EXPECT_EQ(out->lowerLimitAtDim(1), 1);
    EXPECT_EQ(out->upperLimitAtDim(1), 7);
}

// Read up to END, a trace shows only the points that came: the four numbers of DATA4
// into a waveform of six. END comes over GPIB, not over the serial line.
TEST_F(CompArrays, ATraceReadUpToEndShowsThePointsReceived) {
    IODevCreat::manager()->removeDeviceNamed("dvm");
    GpibDevice* gpib = GpibDevice::new_();
    gpib->timeout(2.0);
    gpib->enableEOI();
    IODevCreat::manager()->addDeviceNamedAt(gpib, "dvm", 7);
    gpib->fullAddress(705);
    device_ = gpib;
    IdNPort* o = objectOf("COMPONENT WV NOTSAVED; TYPE RTRACE 6;\n"
                          "  GET ACTIONS; OUTPUT STRING \"DATA4?\"; ENTER WV ASCII 0 1 6 EOI; END ACTIONS;\nEND COMPONENT;\n");
    ASSERT_NE(o, nullptr);
    const int wv = o->driver()->image().findComponent("WV");
    EXPECT_EQ(o->traceInt(wv, cid::trace::kPoints), 6);
    ASSERT_EQ(add(o, "WV (Waveform) ", false).code, 0);
    const Raised r = run(o);
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(o->traceInt(wv, cid::trace::kPoints), 4);
    const Container* out = o->outputAt(1)->signal();
    ASSERT_TRUE(out->isWaveform());
    EXPECT_EQ(doublesOf(out), (std::vector<double>{1, 2, 3, 4}));
}

// An older program's Spectrum input of a magnitude trace takes a Real array once read.
TEST_F(CompArrays, AnOldSpectrumInputOfAMagnitudeTraceTakesReals) {
    IdNPort* o = objectOf(dataComponent("MAG", "RTRACE", 1, 4, "  TRACETYPE MSPECTRUM;\n"),
                          " (deviceList\n  (device 1 XOIDINCR\n   (properties (name \"dvm\"))\n"
                          "   (interface (input 1 (name \"MAG\") (tag \"MAG\") (requires (datatype Spectrum)) (lock constraints)))\n"
                          "   (implementation (driver \"dvm\"))\n  )\n )\n)\n");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->numInputs(), 1);
    EXPECT_EQ(o->inputAt(1)->requiredType(), EVAL_REAL);
    EXPECT_EQ(o->inputAt(1)->requiredShape(), SHAPE_ARRAY_1D);
}

// Traces of a type no pin takes are refused when the pin is added, and nothing is added;
// a waveform with a logarithmic x axis fails when it is read.
TEST_F(CompArrays, TracesNoPinTakesAreRefused) {
    IdNPort* o = objectOf(dataComponent("MOD", "RTRACE", 1, 4, "  TRACETYPE MODULATION;\n") +
                          dataComponent("GEN", "RTRACE", 1, 4, "  TRACETYPE GENERIC;\n") +
                          dataComponent("LOGW", "RTRACE", 1, 4, "  XLOG ON;\n"));
    ASSERT_NE(o, nullptr);
    Owned<StrArray> offered(o->dataOutputNames());
    std::vector<std::string> names;
    for (int i = 0; i < offered->size(); ++i) names.emplace_back(offered->strAt(i));
    EXPECT_EQ(names, (std::vector<std::string>{"ERRNUM (Int16) ", "GEN (unknown) ", "LOGW (Waveform) ", "MOD (Modulation Wf) "}));
    const struct {
        const char* name;
        bool input;
        int code;
        const char* text;
    } cases[] = {
        {"MOD", true, 313, "Tracetype MODULATION is not supported yet in Xo Qel, used in componentMOD"},
        {"MOD", false, 313, "Tracetype MODULATION is not supported yet in Xo Qel, used in componentMOD"},
        {"GEN", true, 810, "Instrument driver error in Instrument Driver, unknown trace type: 0"},
        {"GEN", false, 810, "Instrument driver error in Instrument Driver, unknown trace type: 0"},
    };
    for (const auto& c : cases) {
        const Raised r = add(o, c.name, c.input);
        EXPECT_EQ(r.code, c.code) << c.name << " " << r.message;
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
        EXPECT_EQ(o->numInputs() + o->numOutputs(), 0) << c.name;
    }
    ASSERT_EQ(add(o, "LOGW", false).code, 0);
    const Raised r = run(o);
    EXPECT_EQ(r.code, 313);
    EXPECT_NE(r.message.find("xlog must be false for component"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
