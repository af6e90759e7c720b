#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testsupport/tempfolder.h"

extern char** environ;

namespace qel {
const char* qelPath();
const char* qelrunPath();
const char* kindsDataPath();
const char* appDataPath();
const char* qelrun50Path();
}  // namespace qel

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether a thread of the process waits in the open of a FIFO for the other end (the kernel
// names that wait in the thread's wchan).
bool waitsInAFifoOpen(pid_t pid) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        if (readText(task.path() / "wchan") == "wait_for_partner") return true;
    return false;
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a launcher as its own process in a scratch folder, streams caught in files there.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest() {
        std::ofstream(file("prog.qel")) << "(execMode ole)(device 0 ROOTCONTEXT)\n";
        // For Count 10, then Raise Error 42.
        std::ofstream(file("fails.qel"))
            << "(execMode ole)(device 0 ROOTCONTEXT (deviceList"
               " (device 1 FORCOUNT (properties (count 10)) (interface (output 1 (name \"Count\"))))"
               " (device 2 ESCAPE (properties (errorCode 42) (message \"Loop finished\")))"
               " (configuration (connect D0:0 D1:0))))\n";
        // The same with a breakpoint on the loop.
        std::ofstream(file("breaks.qel"))
            << "(execMode ole)(device 0 ROOTCONTEXT (deviceList"
               " (device 1 FORCOUNT (properties (count 10)) (interface (output 1 (name \"Count\")))"
               "  (implementation (attr breakpoint)))"
               " (device 2 ESCAPE (properties (errorCode 42) (message \"Loop finished\")))"
               " (configuration (connect D0:0 D1:0))))\n";
        // A kind the table names that this build has no class for.
        std::ofstream(file("unbuilt.qel")) << "(execMode ole)(device 0 ROOTCONTEXT (deviceList (device 1 XOBASIC)))\n";
    }

    fs::path file(const std::string& name) const { return fs::path(folder_.path()) / name; }

    // closedInput: the process starts with its standard input closed.
    Outcome run(const char* program, const std::vector<std::string>& args, bool closedInput = false) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (closedInput) posix_spawn_file_actions_addclose(&actions, 0);
        else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        Outcome result;
        const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
        result.out = readText(file("stdout"));
        result.err = readText(file("stderr"));
        return result;
    }

    qel::TempFolder folder_;
    // The user's own configuration stays out of the tests.
    qel::ScopedEnv config_{"XDG_CONFIG_HOME", folder_.path().c_str()};
};

struct LaunchCase {
    const char* what;
    bool runOnly;
    std::vector<std::string> args;
    int status;
    const char* outStart;  // the standard output begins so
    const char* errHas;    // the error stream holds this
};

TEST_F(LauncherTest, OptionsAsProcesses) {
    const LaunchCase cases[] = {
        {"-help of the development edition", false, {"-help"}, 0, "Usage: qel [options]\n", ""},
        {"-help of the run-only edition", true, {"-help"}, 0, "Usage: qelrun [options] <filename> \n", ""},
        {"bad option", false, {"-NOLOGO"}, 255, "", "unrecognized option \"NOLOGO\"\n"},
        {"bad option in the run-only edition", true, {"-zz", "p.qel"}, 255, "", "unrecognized option \"zz\"\n"},
        {"run-only without a program", true, {}, 255, "", "Usage: qelrun"},
        {"-secure without a program", false, {"-secure"}, 255, "", "Usage: qel [options]"},
        {"-ioconfig in the development edition", false, {"-ioconfig"}, 255, "", "Usage: qel"},
        {"-secure in the run-only edition", true, {"-secure", "p.qel"}, 255, "", "Usage: qelrun"},
        {"debug level", false, {"-xx", "-autoexit"}, 0, "", "Using debug level 2\n"},
        {"-exit gives the status", false, {"-exit", "3", "-autoexit"}, 3, "", ""},
        {"-exit 300 keeps a signed byte", false, {"-exit300", "-autoexit"}, 44, "", ""},
        {"-exit -1 ends with 255", false, {"-exit", "-1", "-autoexit"}, 255, "", ""},
        {"a missing program file", true, {"missing.qel"}, 255, "", "File 'missing.qel' was not found\nError code -700\n"},
        {"-ioconfig of a missing configuration file", true, {"-ioconfig", "-qeliomissing.io"}, 255, "",
         "/missing.io' was not found"},
        {"-ioconfig with no configuration file", true, {"-ioconfig"}, 0, "", ""},
        {"-r with a missing program file", false, {"-r", "missing.qel"}, 255, "", "Error code -700\n"},
        {"a program loaded for editing", false, {"prog.qel", "-autoexit"}, 0, "", ""},
        {"a run to its end", true, {"prog.qel"}, 0, "", ""},
        // The report names the object the error arose in.
        {"a run that fails", true, {"fails.qel"}, 255, "",
         "Error:  Loop finished\nObject title: Raise Error\nObject type: Raise Error\nError code -42\n"},
        {"a failing program loaded for editing does not run", false, {"fails.qel", "-autoexit"}, 0, "", ""},
        {"a run start passes over breakpoints", false, {"-r", "breaks.qel", "-autoexit"}, 255, "", "Error code -42\n"},
        {"a kind not built loads as a placeholder", false, {"unbuilt.qel", "-autoexit"}, 0, "",
         "Caution:  Unable to find device XOBASIC\n"},
        {"a placeholder does not run", true, {"unbuilt.qel"}, 255, "", "Error code -904\n"},
        {"a run ends with the -exit value", false, {"-r", "prog.qel", "-autoexit", "-exit", "5"}, 5, "", ""},
        {"-debug is -d with ebug", false, {"-debug", "-autoexit"}, 0, "", "Cannot open install directory:  \"ebug\""},
        {"-er opens a record file", false, {"-er", "events.txt", "-autoexit"}, 0, "", "recording events in events.txt\n"},
        {"-ep of a missing file starts without playback", false, {"-ep", "none.txt", "-autoexit"}, 0, "",
         "Can't open playback file none.txt\n"},
        {"-ep plays the file just recorded back", false, {"-ep", "events.txt", "-autoexit"}, 0, "",
         "playing back events from events.txt\n"},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.runOnly ? qel::qelrunPath() : qel::qelPath(), c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.starts_with(c.outStart)) << r.out;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    }
}

// -secure writes the run-only copy beside the program and ends; the run-only edition
// runs the copy as it ran the program.
TEST_F(LauncherTest, SecuredCopyRunsAsTheProgram) {
    const Outcome saved = run(qel::qelPath(), {"-secure", "fails.qel"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    const std::string copy = readText(file("fails.qxe"));
    ASSERT_GE(copy.size(), 2u);
    EXPECT_EQ(copy.substr(0, 2), "\x19\x63");
    const Outcome ran = run(qel::qelrunPath(), {"fails.qxe"});
    EXPECT_EQ(ran.status, 255);
    EXPECT_NE(ran.err.find("Loop finished"), std::string::npos) << ran.err;
    EXPECT_EQ(run(qel::qelPath(), {"-secure", "missing.qel"}).status, 255);
    EXPECT_FALSE(fs::exists(file("missing.qxe")));
}

// For Count 3 -> From StdIn -> To StdOut: what the test pipes in comes back doubled.
TEST_F(LauncherTest, StandardStreamsCarryAProgramsData) {
    std::ofstream(file("in.txt")) << "1\n2.5\n4\n";
    std::ofstream(file("echo.qel"))
        << "(execMode ole)(device 0 ROOTCONTEXT (deviceList"
           " (device 1 FORCOUNT (properties (count 3)) (interface (output 1 (name \"Count\"))))"
           " (device 2 FROMSTDIN (properties (transactions 1 \"READ TEXT x REAL\"))"
           "  (interface (output 1 (name \"X\")))"
           "  (implementation (attr iopath pipe read \"stdin\" (readTerm \"\\n\"))))"
           " (device 3 TOSTDOUT (properties (transactions 1 \"WRITE TEXT a*2 EOL\"))"
           "  (interface (input 1 (name \"A\")))"
           "  (implementation (attr iopath pipe write \"stdout\" (eol \"\\n\"))))"
           " (configuration (connect D0:1 D1:0) (connect D1:1 D2:1))))\n";
    const Outcome r = run(qel::qelrunPath(), {"-stdin:in.txt", "echo.qel"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n5\n8\n");
}

// Files no program comes from, and a program nested deeper than any stack would hold,
// end with a clear error in bounded time and memory; so does reading a standard input
// that the caller closed.
TEST_F(LauncherTest, OddProgramFilesEndInBoundedTime) {
    ASSERT_EQ(::mkfifo(file("pipe.qel").c_str(), 0600), 0);
    std::string deep = "(execMode ole)(device 0 ROOTCONTEXT (deviceList";
    for (int i = 0; i < 20000; ++i) deep += " (device 0 CONTEXT (deviceList";
    deep += std::string(2 * 20000, ')') + "))\n";
    std::ofstream(file("deep.qel")) << deep;
    const struct {
        const char* what;
        std::string program;
        int status;
        const char* errHas;
    } cases[] = {
        {"endless device", "/dev/zero", 255, "Error code -731"},
        {"pipe without a writer", "pipe.qel", 255, "Error code -731"},
        {"objects nested 20,000 deep", "deep.qel", 255, "Objects nested too deeply to read: device CONTEXT kept as text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(qel::qelrunPath(), {c.program});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    }
    // From StdIn on a closed standard input meets the end of its input (as on the null
    // device), never a wait.
    std::ofstream(file("echo.qel"))
        << "(execMode ole)(device 0 ROOTCONTEXT (deviceList"
           " (device 1 FROMSTDIN (properties (transactions 1 \"READ TEXT x REAL\"))"
           "  (interface (output 1 (name \"X\")))"
           "  (implementation (attr iopath pipe read \"stdin\" (readTerm \"\\n\"))))))\n";
    const Outcome closed = run(qel::qelrunPath(), {"echo.qel"}, true);
    EXPECT_EQ(closed.status, 255) << closed.err;
    EXPECT_NE(closed.err.find("Real value was not found in input data"), std::string::npos) << closed.err;
}

// A From File of a pipe nobody writes waits in its open; a termination request ends the
// wait with its own error, not a system error number.
TEST_F(LauncherTest, ATerminationEndsAnOpenThatWaits) {
    ASSERT_EQ(::mkfifo(file("quiet").c_str(), 0600), 0);
    std::ofstream(file("waits.qel"))
        << "(execMode ole)(device 0 ROOTCONTEXT (deviceList"
           " (device 1 FROMFILE (properties (transactions 1 \"READ TEXT x REAL\"))"
           "  (interface (output 1 (name \"X\")))"
           "  (implementation (attr iopath file read \"quiet\" (readTerm \"\\n\"))))))\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
    const char* program = qel::qelrunPath();
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("waits.qel"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The signal is meant to come while the open waits; the outcome is the same if it is earlier.
    for (int tenths = 0; tenths < 100 && !waitsInAFifoOpen(pid); ++tenths) ::usleep(100000);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    const std::string err = readText(file("stderr"));
    EXPECT_NE(err.find("Terminated on signal 15 (SIGTERM)"), std::string::npos) << err;
    EXPECT_EQ(err.find("System error"), std::string::npos) << err;
}

struct FixtureEnd {
    int status;
    const char* errHas;  // the error stream holds this; nothing at all when empty
};

// How the programs of the kinds' tests end when qelrun runs them. A program the tests
// complete before running (a value set, a formula filled in), one that waits for an
// operator and one meant to fail end as listed; every other one runs to its end.
const std::map<std::string, FixtureEnd>& listedEnds() {
    static const std::map<std::string, FixtureEnd> listed = {
        // Without an I/O configuration the instrument is missing when the file is read.
        {"devicequery.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"devicetimeout.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"multidevice.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"intfevent.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"lanquery.qel", {255, "Driver for instrument not found: \"lan\""}},
        {"busmonitor.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"vximessage.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"vxiregisters.qel", {255, "Driver for instrument not found: \"regs\""}},
        {"deviceaddress.qel", {255, "Driver for instrument not found: \"dvm\""}},
        // A Device Event keeps the name of an instrument missing when read: the run names it.
        {"devevent.qel", {255, "Device 'dvm' not configured"}},
        {"deveventexit.qel", {255, "Device 'dvm' not configured"}},
        // With nobody to choose another, an interface missing when read is named.
        {"intfops.qel", {255, "Driver at channel: 7 not found "}},
        {"vxiintfevent.qel", {255, "Driver at channel: 16 not found "}},
        {"declscopes.qel", {0, "Caution:  Can only use 'Local to Library' Scoping when inside a UserFunction\n"}},
        {"forcountformula.qel", {255, "has not yet been initialized"}},
        {"records.qel", {255, "has not yet been initialized"}},
        {"formulaone.qel", {255, "Error code -405\n"}},
        {"oldformula.qel", {255, "Error code -300\n"}},
        {"fromfileend.qel", {255, "Error code -701\n"}},
        {"raiseerror.qel", {255, "Error:  Too hot\n"}},
        {"transerror.qel", {255, "In Transaction number 3\n"}},
        {"tofilefails.qel", {255, "In Transaction number 2\n"}},
        {"waitevent.qel", {255, "every thread is blocked and no event can wake one"}},
        {"delvar.qel", {255, "Variable was not found: g\n"}},
        {"internals.qel", {255, "Testing errors, cause a Big Red Box\n"}},
        // Its user object is triggered on a pass that gave it nothing to hold.
        {"uoholdreset.qel", {255, "Sample & Hold was not given any data."}},
        // Its tests give it a peer; alone it finds none on port 1.
        {"socketpeer.qel", {255, "The connection was refused on host, 127.0.0.1"}},
        // Nobody reads its pipe: the open gives up after the path's time-out.
        {"namedpipe.qel", {255, "Connection has timed out"}},
        // No print spooler takes its job here.
        {"toprinter.qel", {255, "no printer took the print job"}},
        // Its test makes the folder it starts its program in.
        {"pcexec.qel", {255, "Invalid working directory 'sub'"}},
        {"dde.qel", {255, "Could not initiate DDE link to application 'Excel', topic 'Sheet1'"}},
        // Their data set is one their tests write first.
        {"fromdataset.qel", {255, "A DataSet structure was not found in file:  given.ds"}},
        {"datasetshared.qel", {255, "A DataSet structure was not found in file:  given.ds"}},
        // Without a window nobody can answer: the run stops instead of waiting.
        {"msgbox.qel", {255, "Cannot open display"}},
        {"msgboxcustom.qel", {255, "Cannot open display"}},
        {"inputdlg.qel", {255, "Cannot open display"}},
        {"fileselect.qel", {255, "Cannot open display"}},
        {"listbox.qel", {255, "Cannot open display"}},
        {"dialoglooks.qel", {255, "Cannot open display"}},
        {"confirm.qel", {255, "every thread is blocked and no event can wake one"}},
        // The libraries' tests name the files to import themselves.
        {"compiledcall.qel", {255, "File 'HEADER' was not found"}},
        {"compiledraise.qel", {255, "File 'HEADER' was not found"}},
        {"compiledturns.qel", {255, "File 'HEADER' was not found"}},
        {"ufimport.qel", {255, "File 'FILE' was not found"}},
        // No plug-and-play device is configured here.
        {"pnpdvm.qel", {255, "Driver for \"dvm\" not found"}},
        // Nor an instrument whose driver the Component and Panel Drivers could load.
        {"compdriver.qel", {255, "Driver for instrument not found: \"dvm\""}},
        {"paneldriver.qel", {255, "Driver for instrument not found: \"dvm\""}},
        // No ActiveX control loads here: its first use stops the run.
        {"activex.qel", {255, "Error code -565\n"}},
    };
    return listed;
}

// Every program of the kinds' tests, run by qelrun as a user would run it; CTest runs
// each as a test of its own, naming it in QEL_KINDS_PROGRAM (unset: all of them, one
// after the other). Those tests stand their probe on the Meter's row (probekind.h); here
// the probes are real Meters, which show what they are handed.
class KindsPrograms : public LauncherTest {
protected:
    void runToItsEnd(const fs::path& program) {
        const std::string name = program.filename().string();
        SCOPED_TRACE(name);
        const std::string text = readText(program);
        ASSERT_FALSE(text.empty()) << "no program " << program;
        std::ofstream(file(name)) << text;
        // Each runs as a script does, with no screen a dialog object could open.
        const qel::ScopedEnv noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr);
        const auto it = listedEnds().find(name);
        const FixtureEnd end = it == listedEnds().end() ? FixtureEnd{0, ""} : it->second;
        const Outcome r = run(qel::qelrunPath(), {name});
        EXPECT_EQ(r.status, end.status) << r.err;
        if (*end.errHas) EXPECT_NE(r.err.find(end.errHas), std::string::npos) << r.err;
        else EXPECT_EQ(r.err, "");
    }
};

TEST_F(KindsPrograms, RunToTheirEnd) {
    std::ofstream(file("two.txt")) << "7\n8\n";
    if (const char* one = std::getenv("QEL_KINDS_PROGRAM")) return runToItsEnd(fs::path(qel::kindsDataPath()) / one);
    for (const fs::directory_entry& entry : fs::directory_iterator(qel::kindsDataPath()))
        if (entry.path().extension() == ".qel") runToItsEnd(entry.path());
}

// A program listed with its end is still among the kinds' tests.
TEST(KindsProgramsListed, AreThere) {
    for (const auto& [name, end] : listedEnds())
        EXPECT_TRUE(fs::exists(fs::path(qel::kindsDataPath()) / name)) << name;
}

// Programs written by hand as users write them, run by qelrun: a count fed back through
// a Junction in every mode, colours and fonts in the file and in properties with no
// drawing driver, and a damaged block whose cautions say where it is.
TEST_F(LauncherTest, UsersProgramsRunHeadless) {
    const struct {
        const char* file;
        const char* mode;  // replaces the file's execMode word
        int status;
        const char* out;
        const char* errHas;  // nothing at all when empty
    } cases[] = {
        {"feedback.qel", "compat", 0, "5\n", ""},
        {"feedback.qel", "fast", 0, "5\n", ""},
        {"feedback.qel", "ole", 0, "5\n", ""},
        {"savedexpr.qel", "ole", 0, "3 2.5\n", ""},
        {"colors.qel", "ole", 0, "7\n", ""},
        {"damaged.qel", "ole", 255, "", "File: damaged.qel   near line: 21\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in " + c.mode);
        std::string text = readText(fs::path(qel::appDataPath()) / c.file);
        text.replace(text.find("(execMode ole)"), 14, std::string("(execMode ") + c.mode + ")");
        std::ofstream(file(c.file)) << text;
        const Outcome r = run(qel::qelrunPath(), {c.file});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (*c.errHas) EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        else EXPECT_EQ(r.err, "");
    }
}

// A run without a window never loads the window system: the loader's trace of the
// libraries it maps holds the shared library and no Qt library.
TEST_F(LauncherTest, HeadlessRunsLoadNoQt) {
    const qel::ScopedEnv trace("LD_DEBUG", "files");
    const struct {
        const char* what;
        bool runOnly;
        std::vector<std::string> args;
    } cases[] = {
        {"qelrun", true, {"prog.qel"}},
        {"qel -r -autoexit", false, {"-r", "prog.qel", "-autoexit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.runOnly ? qel::qelrunPath() : qel::qelPath(), c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.err.find("libqelrun50.so"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("libQt6"), std::string::npos) << r.err;
    }
}

// A start that needs the main window loads the drivers; where they cannot be loaded it
// says why and ends as a start without a display does. The shared library is taken from
// a folder that holds it alone, so the drivers' module is not beside it.
TEST_F(LauncherTest, DriversLoadOnlyForTheMainWindow) {
    const qel::ScopedEnv noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
        noPlatform("QT_QPA_PLATFORM", nullptr);
    fs::create_directory(file("alone"));
    fs::create_symlink(qel::qelrun50Path(), file("alone") / fs::path(qel::qelrun50Path()).filename());
    const struct {
        const char* what;
        const char* libraryPath;
        const char* errHas;
        const char* errHasNot;
    } cases[] = {
        {"the drivers beside the library", nullptr, "No display can be reached: the main window cannot open\n",
         "cannot be loaded"},
        {"no drivers beside the library", "alone", "The screen driver cannot be loaded: ", "No display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qel::ScopedEnv libraries("LD_LIBRARY_PATH", c.libraryPath ? file(c.libraryPath).c_str() : nullptr);
        const Outcome r = run(qel::qelPath(), {"prog.qel"});
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.errHasNot), std::string::npos) << r.err;
    }
}

// More words than any fixed table would hold.
TEST_F(LauncherTest, LongCommandLine) {
    std::vector<std::string> words(200, "-nowarn");
    words.push_back("-autoexit");
    EXPECT_EQ(run(qel::qelPath(), words).status, 0);
}

// The preferences come from the configuration folder; a key that cannot be read is
// reported and the start goes on.
TEST_F(LauncherTest, PreferencesFile) {
    fs::create_directories(file("qel"));
    std::ofstream(file("qel") / "qel.rc") << "(preferences (alignmentSpacing) (execMode fast))\n";
    const Outcome r = run(qel::qelPath(), {"-exit", "7", "-autoexit"});
    EXPECT_EQ(r.status, 7);
    EXPECT_NE(r.err.find("Error reading " + (file("qel") / "qel.rc").string() + " preferences file\n          "),
              std::string::npos)
        << r.err;
}

// The exit file holds the main routine's result, or 255 when the usage text ended the start.
TEST_F(LauncherTest, ExitFile) {
    const std::string exitFile = "-exitfile:" + file("status").string();
    EXPECT_EQ(run(qel::qelPath(), {exitFile, "-exit", "-1", "-autoexit"}).status, 255);
    EXPECT_EQ(readText(file("status")), "-1\n");
    EXPECT_EQ(run(qel::qelPath(), {exitFile, "-help"}).status, 0);
    EXPECT_EQ(readText(file("status")), "255\n");
}

// Named streams go to their files; the others stay the inherited ones.
TEST_F(LauncherTest, StreamRedirection) {
    const Outcome r = run(qel::qelPath(), {"-stdout:" + file("out text").string(), "-help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(readText(file("out text")).starts_with("Usage: qel [options]\n"));
}

// A file that cannot be read is reported and left as it was.
TEST_F(LauncherTest, UnreadableProgramIsLeftAlone) {
    const fs::path program = file("locked.qel");
    std::ofstream(program) << "(x)";
    fs::permissions(program, fs::perms::none);
    const Outcome r = run(qel::qelrunPath(), {program.string()});
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("Error code"), std::string::npos) << r.err;
    EXPECT_EQ(readText(program), "(x)");
}

}  // namespace
