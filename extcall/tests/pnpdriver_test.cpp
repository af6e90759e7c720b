/*
 * Runs plug-and-play instrument drivers from configuration to reading, against a simulated
 * voltmeter. PPDevice entries give an instrument name its driver prefix and address; PlugDvr makes
 * a session from such an entry, and sessions with the same prefix share one PPLib holding the
 * driver's functions, constants and panel tree. Sessions, libraries, instrument entries,
 * VXIPNPPATH and the error reporter are all process-wide, so tests put back what they change. The
 * later tests build driver folders of their own to check the file search, panel printing and
 * drivers that load child drivers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "extcall/dllfunc.h"
#include "extcall/plugdvr.h"
#include "extcall/pplib.h"
#include "extcall/tests/callvalues.h"
#include "instio/advancedsettings.h"
#include "instio/deviceeditor.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/sysconfig.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

const char* vxipnpFolder();
const char* qsdvmSourceFolder();

namespace {

// The simulated instrument accepts only the listed values for its two settings, so a trigger
// source of NONE makes it report an error. Its one measurement is fixed at 1.2345, the source of
// the readings expected below.
const char* const dvmScript = R"((instrument "dvm"
  (idn "Simulated,DVM-1,0001,1.0")
  (serial)
  (vxi11 "inst0")
  (setting "VOLT:RANG" "10" (allowed "0.1" "1" "10" "100"))
  (setting "TRIG:SOUR" "IMM" (allowed "IMM" "BUS" "EXT"))
  (query "MEAS:VOLT?" "+1.23450000E+00"))
)";

// The error raised by body: its number, message and lines; "" when none was.
template <class Body>
std::string raisedText(Body body) {
    // The text is put together inside the handler, before errClear, and stays empty when the body
    // ends normally. Tests use "" to mean that nothing was raised.
    std::string failure;
    escGuard(body, [&](int code) {
        failure = std::to_string(code) + " " + errorState.errorMessageBuffer;
        for (const std::string& line : errorInfoLines()) failure += " | " + line;
    });
    errClear();
    return failure;
}

class PnpDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // Begins without loaded libraries, so that the counts checked by the tests do not depend
        // on earlier ones.
        PPLib::freeAll();
        configure("dvm", "qsdvm", "dvmlan");
    }
    void TearDown() override {
        // Sessions are freed before the libraries whose functions they use.
        PlugDvr::freeAll();
        PPLib::freeAll();
    }
    // Enters an instrument under a name in IOPath. An empty prefix makes an entry that exists but
    // cannot be used for plug-and-play.
    static void configure(const char* name, const char* prefix, const char* address) {
        auto* entry = static_cast<PPDevice*>(PPDevice::new_());
        entry->vxippPrefix(prefix)->vxippAddrString(address);
        IOPath::atNamePut(name, entry);
    }
    // Calls a driver function with the session first; its outputs, "|" between them.
    std::string call(PlugDvr* session, const char* name, std::vector<Container*> rest) {
        DLLFunc* f = session->library()->symFuncNamed(name, -1);
        // Driver functions take the session handle as their first argument, so the session must
        // have been initialized before this call; the test's own arguments follow it.
        std::vector<Container*> args{integer(session->viSession())};
        args.insert(args.end(), rest.begin(), rest.end());
        f->executeWithArgs(args.data(), static_cast<int>(args.size()));
        return outputs(f);
    }

    // The simulator and the environment setting are members, so they exist before SetUp runs and
    // last until after TearDown has freed the sessions.
    InstrumentSim sim_{dvmScript};
    ScopedEnv framework_{"VXIPNPPATH", vxipnpFolder()};
};

TEST_F(PnpDriver, InitConfigureReadAndCloseAgainstTheSimulator) {
    PlugDvr* session = PlugDvr::createPlugDvrForIODeviceName("DVM");
    // The session was asked for as DVM and is found as dvm: instrument names ignore case.
    EXPECT_EQ(PlugDvr::driverNamed("dvm"), session);
    session->doInitIfNeeded();
    ASSERT_TRUE(session->isOpen());
    EXPECT_EQ(call(session, "qsdvm_configure", {real(10), text("BUS")}), "Int32:0");
    EXPECT_EQ(call(session, "qsdvm_read", {}), "Int32:0|Real:1.234500");
    // Above the range the reading comes with the driver's warning 0x3FFC0800.
    EXPECT_EQ(call(session, "qsdvm_configure", {real(1), text("IMM")}), "Int32:0");
    // The decimal number is 0x3FFC0800. A range of 1 lies below the reading of 1.2345, and since a
    // warning is a positive status, the reading is still delivered with it.
    EXPECT_EQ(call(session, "qsdvm_read", {}), "Int32:1073481728|Real:1.234500");
    // An array goes in and comes back with the readings added; a text comes back.
    EXPECT_EQ(call(session, "qsdvm_readMany", {integer(3), reals({1, 2, -1})}), "Int32:0|Real:2.234500,3.234500,0.234500");
    // The driver writes its answer into the text passed in, so 64 blanks are supplied to give it
    // room for the identity string.
    EXPECT_EQ(call(session, "qsdvm_idn", {text(std::string(64, ' ').c_str())}), "Int32:0|Text:Simulated,DVM-1,0001,1.0");
    session->doCloseIfNeeded();
    EXPECT_FALSE(session->isOpen());
    EXPECT_FALSE(session->needClose());
}

TEST_F(PnpDriver, ADriverErrorComesBackWithTheDriversText) {
    PlugDvr* session = PlugDvr::createPlugDvrForIODeviceName("dvm");
    session->doInitIfNeeded();
    const std::string answer = call(session, "qsdvm_configure", {real(1), text("NONE")});
    // The answer begins with "Int32:", so the number starts after the first colon and stoi stops
    // at whatever follows it. The status 0xbffc0802 is negative as a 32-bit integer.
    const std::int32_t status = std::stoi(answer.substr(answer.find(':') + 1));
    // The driver's own explanation is fetched first, so that it can stand as a line under error
    // 815. Only the first 200 characters are compared, which leaves out any further lines.
    EXPECT_EQ(raisedText([&] {
                  session->callErrorMessage(status, -1);
                  PlugDvr::handleErrorCaution(status, 815);
              }).substr(0, 200),
              "815 Error returned from VXIplug&play function call, error value 0xbffc0802  | Instrument reported -224,"
              "\"Illegal parameter value\"");
    // Without a call to the driver beforehand, this standard status is explained by a fixed text.
    // The cast is needed because the constant does not fit a positive 32-bit integer.
    EXPECT_EQ(raisedText([&] { PlugDvr::handleErrorCaution(static_cast<std::int32_t>(0xBFFC0002), 815); }),
              "815 Error returned from VXIplug&play function call, error value 0xbffc0002 error in second parameter");
}

TEST_F(PnpDriver, AFailingInitLeavesTheSessionClosed) {
    configure("nowhere", "qsdvm", "noSuchUnit");
    PlugDvr* session = PlugDvr::createPlugDvrForIODeviceName("nowhere");
    EXPECT_EQ(raisedText([&] { session->doInitIfNeeded(); }),
              "816 Error returned from VXIplug&play init() function call, error value 0xbffc0800  | Cannot open the "
              "instrument's resource | Error returned while calling init function 'qsdvm_init' | Possibly the "
              "configured address string is incorrect, check the | hardware and the configured address in Qel's IO "
              "Plug&Play Configuration | F VXI also verify the Resource Manager has been run since the cardcage was "
              "powered on. | Also check the instrument connections and power status.");
    // A failed init leaves nothing to close, so needClose has to be false as well; otherwise a
    // later cleanup would try to close a session that never existed.
    EXPECT_FALSE(session->isOpen());
    EXPECT_FALSE(session->needClose());
}

TEST_F(PnpDriver, InstrumentsThatCannotHaveASessionAreRefused) {
    configure("plain", "", "dvmlan");
    configure("unknown", "nosuchdriver", "dvmlan");
    // Three different causes: no entry by that name, an entry with an empty driver prefix, and a
    // prefix whose header file is not in the framework folder.
    const std::pair<const char*, std::string> cases[] = {
        {"ghost", "801 Configuration error:  Driver for \"ghost\" not found  | Use the Instrument menu choice to add it"},
        {"plain",
         "801 Configuration error:  Device 'plain' not configured for VXIplug&play | Device is not configured for "
         "VXIplug&play and cannot be used in a To/From VXIplug&play device. | Configure it using I/O->Instrument "
         "Manager->Edit->Advanced I/O Config | and try to load again"},
        {"unknown", "700 File '" + std::string(vxipnpFolder()) + "/linux/include/nosuchdriver.h' was not found"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(raisedText([&] { PlugDvr::createPlugDvrForIODeviceName(name); }), expected) << name;
        // A refusal must leave neither a session nor a half-loaded library behind, even when it
        // comes as late as the header search.
        EXPECT_EQ(PlugDvr::numDrivers(), 0);
        EXPECT_EQ(PPLib::numPPLibs(), 0);
    }
}

// A user at the screen who cancels the first device dialog and, in the next, gives the
// instrument the VISA address on its plug-and-play page. The driver shown there is kept.
struct PnpDialogUser : CautionLineRecorder {
    // Answering true is what leads to the questions and dialogs; with the usual reporter the
    // missing instrument is an error at once.
    bool isInteractive() override { return true; }
    int dialogs = 0;
    std::string driverShown;
};
// Gives the free dialog function below access to the user object on the test's stack. It is set
// only while that object is in use.
PnpDialogUser* pnpDialogUser = nullptr;

ListChoice pnpNoList(const char*, const std::vector<std::string>&) { return {}; }

bool pnpAnswerDevice(DeviceEditor& editor, void*) {
    // Returning false stands for cancelling the dialog, which happens the first time only.
    if (++pnpDialogUser->dialogs == 1) return false;
    // This is a copy, so the new address takes effect only through applyAdvanced. The prefix is
    // noted before that, as the dialog first showed it.
    AdvancedEditor advanced = editor.advanced();
    pnpDialogUser->driverShown = advanced.settings.pnpPrefix;
    advanced.settings.pnpAddress = "dvmlan";
    editor.applyAdvanced(advanced);
    return true;
}

// A session for an instrument the configuration lacks: with nobody to ask, the error
// names the driver the object wants; a user configures the instrument on the spot, that
// driver already chosen, and the session opens on it.
TEST_F(PnpDriver, AMissingInstrumentIsConfiguredOnTheSpot) {
    EXPECT_EQ(raisedText([] { PlugDvr::createPlugDvrForIODeviceName("meter", "qsdvm"); }),
              "801 Configuration error:  Driver for \"meter\" not found  | Use the Instrument menu choice to add it | "
              "Device wanted VXIplug&play directory qsdvm");

    TempFolder folder;
    PnpDialogUser user;
    pnpDialogUser = &user;
    // Points the configuration at a temporary file, because accepting the dialog saves the new
    // instrument there.
    SysConfig::configFilePath(folder.file("qel.io"));
    ioConfigDialogs() = IOConfigDialogs{&pnpNoList, &pnpAnswerDevice};
    errorState.errorReporter = &user;
    PlugDvr* session = nullptr;
    // raisedText catches an error here, so the lines that restore the reporter and the dialogs run
    // in either case. They also stand before the assertions, since a failing ASSERT would leave
    // the test early with pointers to a dead user object.
    const std::string failure = raisedText([&] { session = PlugDvr::createPlugDvrForIODeviceName("meter", "qsdvm"); });
    errorState.errorReporter = Object::classRecord();
    ioConfigDialogs() = IOConfigDialogs{};
    pnpDialogUser = nullptr;

    EXPECT_EQ(failure, "");
    ASSERT_NE(session, nullptr);
    const std::string ask = "Driver for \"meter\" not found.  Add it now?";
    // The question is put, the first dialog is cancelled, the caution about Abort follows, and the
    // same question comes once more before the second dialog succeeds.
    EXPECT_EQ(user.cautions, (std::vector<std::string>{ask, "Press 'Abort' to cancel device configuration", ask}));
    EXPECT_EQ(user.driverShown, "qsdvm");
    auto* meter = dynamic_cast<IODevice*>(IOPath::atName("meter"));
    ASSERT_NE(meter, nullptr);
    EXPECT_STREQ(meter->vxippPrefix(), "qsdvm");
    session->doInitIfNeeded();
    EXPECT_TRUE(session->isOpen());
    std::ifstream written(folder.file("qel.io"));
    const std::string config{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    EXPECT_NE(config.find("\"meter\""), std::string::npos) << config;

    // Undoes in order what the test added: the session that uses the instrument, then its entry in
    // IOPath, and only then the device itself, so that the table never holds a freed pointer.
    PlugDvr::freeAll();
    IOPath::removeName("meter");
    meter->free();
    IODriver::removeAll();
    IODevCreat::dropManager();
    SysConfig::configFilePath("");
}

TEST_F(PnpDriver, SessionsShareTheLibraryWhichGoesWithTheLast) {
    // This session is never opened, so its address plays no part; it only has to name the same
    // driver.
    configure("dvm2", "qsdvm", "COM1");
    PlugDvr* first = PlugDvr::createPlugDvrForIODeviceName("dvm");
    PlugDvr* second = PlugDvr::createPlugDvrForIODeviceName("dvm2");
    EXPECT_EQ(first->library(), second->library());
    EXPECT_EQ(PPLib::numPPLibs(), 1);
    // Constants are kept as the text of the header, with quotes and number suffixes left in place.
    // The next check finds one by a lower-case name, so the lookup ignores case.
    EXPECT_EQ(first->library()->definesList().find("QSDVM_TRIG_BUS")->c_str(), std::string("\"BUS\""));
    EXPECT_EQ(*first->library()->definesList().find("vi_warn_nsup_reset"), "0x3FFC0102L");
    // The name of a driver constant is not available as a variable name, while an ordinary name
    // is.
    EXPECT_FALSE(first->library()->isValidName("QSDVM_TRIG_BUS"));
    EXPECT_TRUE(first->library()->isValidName("reading"));
    // Only the address is used, as a mark that tells one user from another; the integer is never
    // treated as an object.
    int users = 0;
    first->addPlugNPort(reinterpret_cast<Object*>(&users));
    // Removing a session's last user drops the session. The library stays while the second session
    // needs it and goes when that one is dropped too.
    first->removePlugNPort(reinterpret_cast<Object*>(&users));
    EXPECT_EQ(PPLib::numPPLibs(), 1);
    second->addPlugNPort(reinterpret_cast<Object*>(&users));
    second->removePlugNPort(reinterpret_cast<Object*>(&users));
    EXPECT_EQ(PPLib::numPPLibs(), 0);
    EXPECT_EQ(PlugDvr::numDrivers(), 0);
}

TEST_F(PnpDriver, DriverFilesAreFoundInTheFramework) {
    TempFolder framework;
    const std::string b = framework.path() + "/linux/";
    const std::string source = qsdvmSourceFolder();
    const std::string built = std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so";
    // Replaces the fixture's framework folder until the end of this test. The libraries are then
    // freed so that nothing loaded from the old folder is reused.
    ScopedEnv here("VXIPNPPATH", framework.path().c_str());
    PPLib::freeAll();
    const auto missing = [&](const std::string& first) { return "700 File '" + first + "' was not found"; };
    auto* lib = static_cast<PPLib*>(PPLib::new_());
    // The files are looked for in a fixed order: header, shared library, panel file. Each round
    // supplies the one just reported missing, so the next error shows the next step. A file
    // missing everywhere is named by its include or bin path, although the driver's own folder is
    // accepted too.
    EXPECT_EQ(raisedText([&] { lib->prefixName("qsdvm"); }), missing(b + "include/qsdvm.h"));
    std::filesystem::create_directories(b + "qsdvm");
    std::filesystem::copy_file(source + "/qsdvm.h", b + "qsdvm/qsdvm.h");
    EXPECT_EQ(raisedText([&] { lib->prefixName("qsdvm"); }), missing(b + "bin/qsdvm_64.so"));
    std::filesystem::create_symlink(built, b + "qsdvm/qsdvm_64.so");
    EXPECT_EQ(raisedText([&] { lib->prefixName("qsdvm"); }), missing(b + "qsdvm/qsdvm.fp"));
    std::filesystem::copy_file(source + "/qsdvm.fp", b + "qsdvm/qsdvm.fp");
    EXPECT_EQ(raisedText([&] {
                  lib->prefixName("qsdvm");
                  lib->parseDotH();
                  lib->parseFpFile();
              }),
              "");
    // The help file's name is worked out from the driver's folder; no such file was put there and
    // none is demanded.
    EXPECT_EQ(lib->helpFileName(), b + "qsdvm/qsdvm.hlp");
    EXPECT_EQ(lib->initFuncName(), "qsdvm_init");
    lib->free();
}

// Above debug level 1 the panel file is printed as read, a line a field, each part under
// the one that holds it.
TEST_F(PnpDriver, ThePanelFileIsPrintedAboveDebugLevelOne) {
    std::vector<std::string> printed;
    // The same reading is done at both levels: level 1 must print nothing, and level 2 the whole
    // tree.
    for (const signed char level : {1, 2}) {
        errorState.debugLevel = level;
        auto* lib = static_cast<PPLib*>(PPLib::new_());
        ::testing::internal::CaptureStdout();
        const std::string failure = raisedText([&] {
            lib->prefixName("qsdvm");
            lib->parseDotH();
            lib->parseFpFile();
        });
        printed.push_back(::testing::internal::GetCapturedStdout());
        // Put back before the library is freed, and before a failing check can leave the level
        // raised for later tests.
        errorState.debugLevel = 0;
        lib->free();
        EXPECT_EQ(failure, "");
    }
    EXPECT_EQ(printed[0], "");
    const std::string& all = printed[1];
    const auto has = [&](const std::string& lines) { return all.find(lines) != std::string::npos; };
    EXPECT_TRUE(all.starts_with("FpHeader: qsdvm\n  FP_FILE_MAGIC_NUM: 0x73FE01BA\n  CURR_FUNTREE_MAJOR_REV: 4\n"
                                "  treeSaveOffset: 352\n"))
        << all;
    // The strlen field counts the characters of the type name: ViPReal64 has 9.
    EXPECT_TRUE(has("FpUserDataType: ViPReal64\n  intrinsicType: 0\n  strlen: 9\n  id: 1008\n")) << all;
    EXPECT_TRUE(has("  dataTypeStr: ViPReal64\n  dataType: 10\n")) << all;
    EXPECT_TRUE(has("FpNode: qsdvm_configure\n  type: 2\n  level: 1\n")) << all;
    EXPECT_TRUE(has("    FPPanel: qsdvm_configure\n      helpOffset: ")) << all;
    EXPECT_TRUE(has("      FpControl: Trigger Source\n")) << all;
    // The number of pairs comes before the pairs themselves, and dfltIndex 0 points to the first
    // one, Immediate.
    EXPECT_TRUE(has("        label: Trigger Source\n        parmName: Trigger_Source\n        dfltIndex: 0\n"
                    "        numPairs: 2\n        pair: Immediate = QSDVM_TRIG_IMMEDIATE\n"
                    "        pair: Bus = QSDVM_TRIG_BUS\n        help: Where the trigger comes from.\n"))
        << all;
    EXPECT_TRUE(has("        msgText: Waits for the trigger.\n")) << all;
}

// A driver without its error_message function: an init that fails says what is missing,
// not the driver's reason.
TEST_F(PnpDriver, AnInitErrorWithoutErrorMessageNamesTheMissingFunction) {
    TempFolder framework;
    const std::string home = framework.path() + "/linux/qsdvm/";
    const std::string source = qsdvmSourceFolder();
    std::filesystem::create_directories(home);
    std::ifstream in(source + "/qsdvm.h");
    std::ofstream header(home + "qsdvm.h");
    // Copies the header but leaves out the lines that mention qsdvm_error_message. The shared
    // library still exports the function, but without its declaration the driver does not know it.
    for (std::string line; std::getline(in, line);)
        if (line.find("qsdvm_error_message") == std::string::npos) header << line << "\n";
    // Closed explicitly so that all text is written out before the driver reads the file.
    header.close();
    std::filesystem::create_symlink(std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so", home + "qsdvm_64.so");
    std::filesystem::copy_file(source + "/qsdvm.fp", home + "qsdvm.fp");
    ScopedEnv here("VXIPNPPATH", framework.path().c_str());
    PPLib::freeAll();
    configure("nowhere", "qsdvm", "noSuchUnit");
    PlugDvr* session = PlugDvr::createPlugDvrForIODeviceName("nowhere");
    // The init fails as it does for any unknown address, but looking for the reason raises error
    // 517, which takes the place of 816.
    EXPECT_EQ(raisedText([&] { session->doInitIfNeeded(); }),
              "517 Function or UserFunction: 'PREFIX_error_message' is unknown | Trying to call error message function to get more info on an error. | "
              "Required error_message function not found | Function should be named: | qsdvm_error_message | "
              "VXIplug&play VPP-3.x requires this function");
    EXPECT_FALSE(session->isOpen());
    EXPECT_FALSE(session->needClose());
}

// A framework folder of drivers that list a child driver, and a name that is no panel
// file, in their function panel files.
class PnpChildren : public PnpDriver {
protected:
    void SetUp() override {
        // The base SetUp comes first: it makes the dvm entry and frees the libraries, and this one
        // then adds its own folders and reporter.
        PnpDriver::SetUp();
        const std::string source = qsdvmSourceFolder();
        const std::string built = std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so";
        std::ifstream in(source + "/qsdvm.fp", std::ios::binary);
        plainFp_.assign(std::istreambuf_iterator<char>(in), {});
        // The upper-case extension must be accepted and the .txt name refused, so each parent gets
        // one child and one caution.
        const std::string fp = listing(plainFp_, {"qschild.FP", "bad.txt"});
        // Two parents with the same contents but different prefixes, both listing the same child.
        for (const char* parent : {"qsdvm", "qsdvm2"}) {
            const std::string home = linux_ + parent + "/";
            std::filesystem::create_directories(home);
            std::filesystem::copy_file(source + "/qsdvm.h", home + parent + ".h");
            std::filesystem::create_symlink(built, home + parent + "_64.so");
            std::ofstream(home + parent + ".fp", std::ios::binary) << fp;
        }
        addChild("qschild", "#define QSCHILD_LIMIT 7\nViStatus _VI_FUNC qsdvm_idn(ViSession vi, ViChar identity[]);\n",
                 plainFp_);
        PPLib::freeAll();
        errorState.errorReporter = &recorder_;
    }
    void TearDown() override {
        // The recorder is a member that disappears with the fixture, so the shared reporter is put
        // back before the rest is torn down.
        errorState.errorReporter = Object::classRecord();
        PnpDriver::TearDown();
    }
    // The panel file with an AutoLoadList of these names after its end.
    static std::string listing(std::string fp, const std::vector<std::string>& names) {
        // Writes a number as four bytes, the highest first, as the panel file stores them.
        const auto word = [](std::uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
        };
        // Offset 36 holds the position of the list. The size must be taken before anything is
        // appended, as it is then exactly where the list begins.
        fp.replace(36, 4, word(static_cast<std::uint32_t>(fp.size())));
        fp += word(static_cast<std::uint32_t>(names.size()));
        // The stored length includes the closing zero byte: bad.txt has 7 characters and is
        // written as 8, the text and the zero.
        for (const std::string& name : names) fp += word(static_cast<std::uint32_t>(name.size() + 1)) + name + '\0';
        return fp;
    }
    // A child driver under support/, its library the example's.
    void addChild(const std::string& prefix, const std::string& header, const std::string& fp) {
        const std::string home = linux_ + "support/" + prefix + "/";
        std::filesystem::create_directories(home);
        std::ofstream(home + prefix + ".h") << header;
        std::filesystem::create_symlink(std::string(vxipnpFolder()) + "/linux/bin/qsdvm_64.so", home + prefix + "_64.so");
        std::ofstream(home + prefix + ".fp", std::ios::binary) << fp;
    }
    // Loads a driver without a session. The prefix finds the files, the header supplies functions
    // and constants, and the panel file comes last and brings in the children. The caller frees
    // the result.
    static PPLib* read(const char* prefix) {
        auto* lib = static_cast<PPLib*>(PPLib::new_());
        lib->prefixName(prefix);
        lib->parseDotH();
        lib->parseFpFile();
        PPLib::addPPLib(lib);
        return lib;
    }

    TempFolder framework_;
    // The order of the members matters: linux_ and here_ are built from framework_, so the folder
    // must be declared before them. here_ also overrides the base fixture's setting and, being
    // destroyed earlier, gives it back.
    const std::string linux_ = framework_.path() + "/linux/";
    std::string plainFp_;
    ScopedEnv here_{"VXIPNPPATH", framework_.path().c_str()};
    CautionRecorder recorder_;
};

TEST_F(PnpChildren, ParentsShareTheChildWhichGoesWithTheLast) {
    PPLib* first = read("qsdvm");
    EXPECT_EQ(recorder_.cautions, std::vector<std::string>{"Bad .fp file: illegal AutoLoadList name, cannot load child"});
    ASSERT_EQ(first->numChildren(), 1);
    PPLib* child = first->libraryAt(0);
    EXPECT_TRUE(child->autoLoadListed());
    EXPECT_EQ(PPLib::ppChildLibForPrefix("qschild"), child);
    EXPECT_EQ(first->prefixNameForChild(0), "qschild");
    EXPECT_EQ(first->fpPath(), linux_ + "qsdvm/qsdvm.fp");
    EXPECT_EQ(child->fpPath(), linux_ + "support/qschild/qschild.fp");
    // The parent knows its child's constants; the child's functions are its own.
    ASSERT_NE(first->definesList().find("QSCHILD_LIMIT"), nullptr);
    EXPECT_EQ(*first->definesList().find("QSCHILD_LIMIT"), "7");
    // The second argument picks where to look: 0 means the first child. Its header declares only
    // qsdvm_idn, so qsdvm_read is not found there although the parent has it.
    EXPECT_NE(first->symFuncNamed("qsdvm_idn", 0), nullptr);
    EXPECT_EQ(first->symFuncNamed("qsdvm_read", 0), nullptr);
    EXPECT_EQ(first->totNumNodes(), 20);
    // A library that was loaded as a child takes no sessions of its own; only the error number is
    // compared.
    EXPECT_EQ(raisedText([&] { child->addPlugDvr(nullptr); }).substr(0, 3), "999");

    PPLib* second = read("qsdvm2");
    // The second parent takes the child already loaded instead of reading it again, which makes
    // three libraries in all: two parents and one child.
    EXPECT_EQ(second->libraryAt(0), child);
    EXPECT_EQ(child->numParents(), 2);
    EXPECT_EQ(PPLib::numPPLibs(), 3);
    // Freeing a parent only takes it off the child's count. The child goes when that count reaches
    // zero, with the second parent.
    first->free();
    EXPECT_EQ(child->numParents(), 1);
    EXPECT_EQ(PPLib::numPPLibs(), 2);
    second->free();
    EXPECT_EQ(PPLib::numPPLibs(), 0);
}

// A child's own AutoLoadList makes children of the child, each the child of the driver
// that lists it: the child knows its child's constants, and the chain goes with the
// parent.
TEST_F(PnpChildren, AChildsOwnListMakesChildrenOfIt) {
    std::filesystem::remove(linux_ + "support/qschild/qschild.fp");
    // Gives the child a list of its own in place of the plain panel file, which makes qsgrand the
    // third link of the chain.
    std::ofstream(linux_ + "support/qschild/qschild.fp", std::ios::binary) << listing(plainFp_, {"qsgrand.fp"});
    addChild("qsgrand", "#define QSGRAND_LEVEL 2\n", plainFp_);
    PPLib* first = read("qsdvm");
    ASSERT_EQ(first->numChildren(), 1);
    PPLib* child = first->libraryAt(0);
    ASSERT_EQ(child->numChildren(), 1);
    PPLib* grandchild = child->libraryAt(0);
    EXPECT_EQ(grandchild->prefixName(), "qsgrand");
    EXPECT_TRUE(grandchild->autoLoadListed());
    EXPECT_EQ(grandchild->numParents(), 1);
    EXPECT_EQ(grandchild->numChildren(), 0);
    EXPECT_NE(child->definesList().find("QSGRAND_LEVEL"), nullptr);
    EXPECT_EQ(PPLib::numPPLibs(), 3);
    first->free();
    // Only the top driver was freed. The child lost its one parent and went, and the grandchild
    // followed in the same way.
    EXPECT_EQ(PPLib::numPPLibs(), 0);
}

// A list that names a driver being loaded, itself or one that lists it, loads it no
// second time: a caution, and the drivers load without it.
TEST_F(PnpChildren, AListNamingADriverBeingLoadedIsACaution) {
    // The first name makes the child list itself, the second makes it list the parent that is
    // loading it. Without the refusal either one would load without end.
    for (const char* listed : {"qschild.fp", "qsdvm.FP"}) {
        SCOPED_TRACE(listed);
        recorder_.cautions.clear();
        std::filesystem::remove(linux_ + "support/qschild/qschild.fp");
        std::ofstream(linux_ + "support/qschild/qschild.fp", std::ios::binary) << listing(plainFp_, {listed});
        PPLib* first = read("qsdvm");
        // The parent's bad.txt is reported first, although it stands after the child in the list:
        // the names are checked before the children are loaded. The second caution is the refused
        // loop.
        EXPECT_EQ(recorder_.cautions, (std::vector<std::string>{"Bad .fp file: illegal AutoLoadList name, cannot load child",
                                                                "Error loading AutoLoadList VXIplug&play driver"}));
        ASSERT_EQ(first->numChildren(), 1);
        EXPECT_EQ(first->libraryAt(0)->numChildren(), 0);
        EXPECT_EQ(PPLib::numPPLibs(), 2);
        first->free();
        // Nothing may be left over, since the next round loads the same prefixes again and would
        // otherwise find the old child.
        EXPECT_EQ(PPLib::numPPLibs(), 0);
    }
}

}  // namespace
}  // namespace qel
