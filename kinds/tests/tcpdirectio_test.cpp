// Direct I/O on an instrument reached over its own socket (a TCP device of the
// simulator's instrument, select code 20).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instio/deviceeditor.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "instio/tcpdevice.h"
#include "instio/tests/instrumentsim.h"
#include "kinds/miodevice.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "kinds/tests/simdirectio.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class TcpDirectIO : public SimDirectIOTest<TcpDevice> {
protected:
    TcpDirectIO() : SimDirectIOTest("tcp", 20, {}) {}
};

TEST_P(TcpDirectIO, QueriesTheInstrumentAndReadsABlock) { queriesTheInstrumentAndReadsABlock(); }

TEST_P(TcpDirectIO, ATimeOutLeavesThroughTheErrorPin) { aTimeOutLeavesThroughTheErrorPin(); }

// The instrument configured in the Instrument Manager rather than by the program: added
// as a TCP instrument, saved by the Direct I/O button, read back from the file, and the
// program's Direct I/O object talks to it.
class ManagedTcpDirectIO : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        ASSERT_TRUE(sim_.sim().ready()) << sim_.sim().readyLine();
        SysConfig::configFilePath(folder_.file("qel.io"));
    }
    void TearDown() override {
        dropPrograms();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
        KindRunTest::TearDown();
    }
    static bool fill(DeviceEditor& editor, void*) {
        editor.busTypeChanged(6);
        editor.nameChanged("dvm");
        editor.addressChanged(20);
        return true;
    }

    InstrumentSim sim_{simDvmScript("tcp"), {}};
    TempFolder folder_;
};

TEST_P(ManagedTcpDirectIO, AnInstrumentAddedInTheManagerRunsAfterTheFileIsReadAgain) {
    IODevCreat& manager = *IODevCreat::manager();
    ASSERT_NE(manager.addDevice(fill), nullptr);
    const std::string object = manager.getDevice(1);
    EXPECT_NE(object.find("(comp iopath \"dvm\")"), std::string::npos) << object;
    IOPath::clearConfigList();
    IODriver::removeAll();
    SysConfig::readSysConfig();
    ASSERT_NE(dynamic_cast<TcpDevice*>(IOPath::atName("dvm")), nullptr) << "saved by the Direct I/O button";

    RootContext* program = load("devicequery.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Id \"Sim,DVM,7,1.0\"", "Curve [0, 1, 1.22464679914735e-16, -1]", "-> stop"}));
}

// The object the Direct I/O button makes, as the work area places it, asks the
// instrument the manager configured once it has its lines and an output.
TEST_P(ManagedTcpDirectIO, TheDirectIOButtonsObjectQueriesTheInstrument) {
    IODevCreat& manager = *IODevCreat::manager();
    ASSERT_NE(manager.addDevice(fill), nullptr);
    const std::string text = manager.getDevice(1);
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
    ASSERT_STREQ(in->nextKey(), "component") << text;
    in->nextInt32();
    const std::string kind = in->nextArg();
    modelSession().loadRevision = ProgramFile::newestRevision;
    Owned<NPortDevice> object(ProgramFile::getDevice(kind.c_str(), false, in.get()));
    auto* made = dynamic_cast<MIODevice*>(object.get());
    ASSERT_NE(made, nullptr) << text;
    EXPECT_EQ(made->ioDevice(), IOPath::atName("dvm"));

    Owned<RootContext> program(readDeviceList(
        " (deviceList\n  (device 1 METER\n   (properties\n    (name \"Id\")\n   )\n"
        "   (interface\n    (input 1\n     (name \"A\")\n    )\n   )\n  )\n )\n)\n"));
    ASSERT_NE(program.get(), nullptr);
    made->addTransStr("WRITE TEXT \"*IDN?\" EOL");
    made->addTransStr("READ TEXT id STR");
    made->addDataOutputAt("id", 1);
    program->addDevice(object.release());
    program->deviceAt(0)->connectInputTo(1, made, 1);
    sim_.received();
    EXPECT_EQ(run(program.get()), (Log{"Id \"Sim,DVM,7,1.0\"", "-> stop"}));
    EXPECT_EQ(sim_.received(), "\"*IDN?\\n\"\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, ManagedTcpDirectIO, ::testing::Values(COMPAT_3X, COMPAT_50), modeName);

INSTANTIATE_TEST_SUITE_P(Modes, TcpDirectIO, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
