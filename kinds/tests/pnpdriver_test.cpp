#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "extcall/dllfunc.h"
#include "extcall/plugdvr.h"
#include "extcall/pplib.h"
#include "instio/iodevcreat.h"
#include "instio/ppdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/plug.h"
#include "kinds/plugtrans.h"
#include "kinds/tests/heardrunninglines.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {

const char* vxipnpFolder();

namespace {

using Log = std::vector<std::string>;

// The simulator's voltmeter, configured as "dvm" for the example plug-and-play driver,
// reached over VXI-11.
class PnpObject : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        PPLib::freeAll();
        auto* entry = static_cast<PPDevice*>(PPDevice::new_());
        entry->vxippPrefix("qsdvm")->vxippAddrString("dvmlan");
        IODevCreat::manager()->addDeviceNamedAt(entry, "dvm", 0);
    }
    void TearDown() override {
        dropPrograms();
        PlugDvr::freeAll();
        PPLib::freeAll();
        KindRunTest::TearDown();
    }
    std::string sent() { return sim_.received(); }

    InstrumentSim sim_{"(instrument \"dvm\" (idn \"Simulated,DVM-1,0001,1.0\") (vxi11 \"inst0\")\n"
                       " (setting \"VOLT:RANG\" \"10\" (allowed \"1\" \"10\"))\n"
                       " (setting \"TRIG:SOUR\" \"IMM\" (allowed \"IMM\" \"BUS\"))\n"
                       " (query \"MEAS:VOLT?\" \"+1.23450000E+00\"))\n"};
    ScopedEnv framework_{"VXIPNPPATH", vxipnpFolder()};
};

TEST_P(PnpObject, CallsTheDriverAndPrintsTheReading) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Reading 1.2345", "Readings [2.2345, 3.2345, 0.2345]",
                                 "Identity \"Simulated,DVM-1,0001,1.0\"", "-> stop"}));
    auto* object = static_cast<Plug*>(program->deviceAt(0));
    ASSERT_NE(object->driverIfExists(), nullptr);
    EXPECT_TRUE(object->driverIfExists()->isOpen());
    EXPECT_EQ(object->returnValue(), 0);
    dropPrograms();
    // The last object gone, the session is closed and the library unloaded.
    EXPECT_EQ(PlugDvr::numDrivers(), 0);
    EXPECT_EQ(PPLib::numPPLibs(), 0);
    // init asks the identity and resets; each reading is checked against the range.
    std::string measure;
    for (int i = 0; i < 4; ++i) measure += "\"MEAS:VOLT?\"\n\"VOLT:RANG?\"\n";
    EXPECT_EQ(sent(), "\"*IDN?\"\n\"*RST\"\n\"VOLT:RANG 10;TRIG:SOUR BUS\"\n\"SYST:ERR?\"\n" + measure + "\"*IDN?\"\n");
}

// The instrument refuses the trigger source: the driver's error stops the run, with the
// driver's own text for its status and the transaction that failed.
TEST_P(PnpObject, ADriverErrorStopsTheRunWithItsText) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    auto* object = static_cast<Plug*>(program->deviceAt(0));
    object->parseAt("qsdvm_configure(instrHandle, range, \"EXT\")", 0);
    EXPECT_EQ(run(program), (Log{"-> error 815"}));
    EXPECT_STREQ(errorState.errorMessageBuffer,
                 "Error returned from VXIplug&play function call, error value 0xbffc0802 ");
    EXPECT_EQ(errorInfoLines(), (std::vector<std::string>{
                                    "Instrument reported -224,\"Illegal parameter value\"",
                                    "Error occurred while calling a VXIplug&play Driver.",
                                    "Erroring call was in transaction number 1",
                                    "Transaction was calling 'qsdvm_configure(instrHandle, range, \"EXT\")'"}));
    EXPECT_EQ(object->returnValueAt(0), static_cast<std::int32_t>(0xBFFC0802));
    errClear();
}

// A reading above the range comes with the driver's warning: a caution naming the
// transaction, unless the object ignores cautions; the run goes on either way.
TEST_P(PnpObject, AWarningIsACautionUnlessIgnored) {
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        recorder.cautions.clear();
        RootContext* program = load("pnpdvm.qel");
        ASSERT_NE(program, nullptr);
        auto* object = static_cast<Plug*>(program->deviceAt(0));
        object->ignoreCautionsFromTransactions(ignore);
        object->parseAt("qsdvm_configure(instrHandle, 1, QSDVM_TRIG_BUS)", 0);
        object->parseAt("/NOP/ qsdvm_readMany(instrHandle, 3, readings)", 2);
        const Log log = run(program);
        EXPECT_EQ(log.front(), "Reading 1.2345");
        EXPECT_EQ(log.back(), "-> stop");
        EXPECT_EQ(recorder.cautions, ignore ? std::vector<std::string>{}
                                            : std::vector<std::string>{"VXIplug&play driver returned unknown caution value"});
        dropPrograms();
    }
    errorState.errorReporter = Object::classRecord();
}

// With execution flow shown the views hear each call as it starts and the end of the
// list; a failing call stays highlighted, flow shown or not.
TEST_P(PnpObject, TheRunningCallIsShownAndAFailingOneStaysHighlighted) {
    for (const bool flow : {true, false}) {
        SCOPED_TRACE(flow);
        RootContext* program = load("pnpdvm.qel");
        ASSERT_NE(program, nullptr);
        auto* object = static_cast<Plug*>(program->deviceAt(0));
        Owned<HeardRunningLines> views(HeardRunningLines::new_());
        object->addDependent(views.get());
        modelSession().execFlowEnabled = flow;
        EXPECT_EQ(run(program).back(), "-> stop");
        EXPECT_EQ(views->heard, (flow ? std::vector<int>{0, 1, 2, 3, -1} : std::vector<int>{}));
        views->heard.clear();
        object->parseAt("qsdvm_configure(instrHandle, range, \"EXT\")", 1);
        EXPECT_EQ(run(program), (Log{"-> error 815"}));
        errClear();
        EXPECT_EQ(views->heard, (flow ? std::vector<int>{0, 1, 1} : std::vector<int>{1}));
        modelSession().execFlowEnabled = false;
        object->removeDependent(views.get());
        dropPrograms();
    }
}

// A call is checked against the function's parameters before anything is called.
TEST_P(PnpObject, CallsThatDoNotFitTheFunctionAreRefused) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    auto* object = static_cast<Plug*>(program->deviceAt(0));
    const std::string lines =
        " | If you have updated this VXIplug&play driver (.h, .fp, etc) | since you wrote this Qel program, the "
        "instrument vendor may have changed | the function.  You may have to Cut this transaction and rebuild it.";
    const std::pair<const char*, std::string> cases[] = {
        {"qsdvm_read(instrHandle, reading)", ""},
        {"/NOP/ qsdvm_read(instrHandle, reading)", ""},
        {"qsdvm_read(instrHandle, reading, 3)",
         "600 Syntax error: Too many parameters given, function requires 2 parameters." + lines},
        {"qsdvm_read(instrHandle)", "600 Syntax error: Not enough parameters given, function requires 2 parameters." + lines},
        {"qsdvm_read()", "600 Syntax error: Function panel requires 2 parameters to function." + lines},
        {"reading", "600 Syntax error: must be a function call similar to 'xoe5120_abort(instrHandle)"},
        {"qsdvm_nothing(1)",
         "602 Function was not found: qsdvm_nothing() | Error in Driver: | .h file does not match .fp file. | "
         "Function is in .fp file but is NOT in .h file."},
    };
    for (const auto& [text, expected] : cases) {
        std::string failure;
        escGuard(
            [&] {
                const char* body = std::strncmp(text, "/NOP/ ", 6) == 0 ? text + 6 : text;
                PlugTrans::checkFunctionCall(body, object)->free();
            },
            [&](int code) {
                failure = std::to_string(code) + " " + errorState.errorMessageBuffer;
                for (const std::string& line : errorInfoLines()) failure += " | " + line;
            });
        errClear();
        EXPECT_EQ(failure, expected) << text;
        EXPECT_EQ(object->pasteAllowed(text), expected.empty()) << text;
    }
}

// The file keeps the driver's prefix, the device and the choice to ignore cautions.
TEST_P(PnpObject, TheFileKeepsTheDeviceAndTheCautionChoice) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    static_cast<Plug*>(program->deviceAt(0))->ignoreCautionsFromTransactions(true);
    const std::string saved = savedDeviceList(program);
    EXPECT_NE(saved.find("(prefix \"qsdvm\")"), std::string::npos) << saved;
    EXPECT_NE(saved.find("(ioDev \"dvm\")"), std::string::npos) << saved;
    EXPECT_NE(saved.find("(caution off)"), std::string::npos) << saved;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    auto* object = static_cast<Plug*>(again->deviceAt(0));
    EXPECT_EQ(object->ioDeviceName(), "dvm");
    EXPECT_TRUE(object->ignoreCautionsFromTransactions());
    EXPECT_EQ(object->numTransactions(), 4);
    EXPECT_EQ(savedDeviceList(again.get()), saved);
}

// Each transaction's parameters keep their buffer sizes; a file without them gives each
// parameter of the call's arguments no buffer ("T 0"), and a parameter saved without
// one ("F") reads back the same way.
TEST_P(PnpObject, TheFileKeepsTheParameterBuffers) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    auto* idn = static_cast<PlugTrans*>(static_cast<Plug*>(program->deviceAt(0))->transAt(3));
    ASSERT_EQ(idn->numParms(), 2);
    EXPECT_EQ(idn->parmInfos()[1].size, 0);
    idn->parmInfos()[1].size = 256;
    idn->parmInfos()[0].flag = false;
    const std::string saved = savedDeviceList(program);
    const std::string block = "(parmInfo 14\n";
    ASSERT_NE(saved.find(block), std::string::npos) << saved;
    std::string block_ = saved.substr(saved.find(block) + block.size());
    block_ = block_.substr(0, block_.find(')'));
    std::vector<std::string> texts;
    for (std::size_t at = block_.find('"'); at != std::string::npos; at = block_.find('"', block_.find('"', at + 1) + 1))
        texts.push_back(block_.substr(at + 1, block_.find('"', at + 1) - at - 1));
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "T 0", "T 0", "T 0", "2", "T 0", "T 0", "3", "T 0", "T 0", "T 0",
                                               "2", "F", "T 256"}));
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    auto* read = static_cast<PlugTrans*>(static_cast<Plug*>(again->deviceAt(0))->transAt(3));
    ASSERT_EQ(read->numParms(), 2);
    EXPECT_EQ(read->parmInfos()[0].size, 0);
    EXPECT_TRUE(read->parmInfos()[0].flag);
    EXPECT_EQ(read->parmInfos()[1].size, 256);
    // A copy is a call of its own with the same buffers.
    Owned<PlugTrans> twin(static_cast<PlugTrans*>(read->copy()));
    EXPECT_STREQ(twin->str(), "qsdvm_idn(instrHandle, identity)");
    EXPECT_EQ(twin->functionName(), "qsdvm_idn");
    EXPECT_EQ(twin->parmInfos()[1].size, 256);
}

// A transaction keeps the function it called until its text changes or the function
// goes with the driver's library; either way the output reaches its pin.
TEST_P(PnpObject, ATransactionKeepsItsFunctionUntilTheTextChangesOrTheFunctionGoes) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(run(program).back(), "-> stop");
    auto* object = static_cast<Plug*>(program->deviceAt(0));
    Owned<TermSymTab> table(static_cast<TermSymTab*>(TermSymTab::new_()));
    TermSymTab* names = table.get();
    const auto reading = [&] {
        auto* v = dynamic_cast<Container*>(names->atName("reading"));
        return v ? v->realValue() : -1;
    };
    Owned<PlugTrans> call(PlugTrans::parse("qsdvm_toMillivolts(instrHandle, 2.5, reading)"));
    EXPECT_EQ(call->evalWith(names, object), 0);
    EXPECT_EQ(reading(), 2500);
    DLLFunc* f = call->boundFunc();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name(), "qsdvm_toMillivolts");
    EXPECT_EQ(f->callers(), std::vector<Object*>{call.get()});

    call->parseNewStr("qsdvm_read(instrHandle, reading)");
    EXPECT_EQ(call->boundFunc(), nullptr);
    EXPECT_TRUE(f->callers().empty());
    EXPECT_EQ(call->evalWith(names, object), 0);
    EXPECT_EQ(reading(), 1.2345);
    ASSERT_NE(call->boundFunc(), nullptr);
    EXPECT_STREQ(call->boundFunc()->name(), "qsdvm_read");

    // The last object gone, its session and library go, and the function with them.
    dropPrograms();
    EXPECT_EQ(PPLib::numPPLibs(), 0);
    EXPECT_EQ(call->boundFunc(), nullptr);
}

// The header's constants are put in the object's names once; when a pin change refills
// the names they come back, and the call naming one still reaches the instrument.
TEST_P(PnpObject, TheHeaderConstantsOutliveAPinChange) {
    RootContext* program = load("pnpdvm.qel");
    ASSERT_NE(program, nullptr);
    const Log first = run(program);
    ASSERT_EQ(first.back(), "-> stop");
    auto* object = static_cast<Plug*>(program->deviceAt(0));
    object->parseAt("qsdvm_configure(instrHandle, 10, QSDVM_TRIG_IMMEDIATE)", 0);
    object->addOutput()->name("spare");
    program->uncompile();
    EXPECT_EQ(run(program), first);
    EXPECT_NE(sent().find("\"VOLT:RANG 10;TRIG:SOUR IMM\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, PnpObject, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
