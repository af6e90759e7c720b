/*
 * Loads small saved programs, runs them in a compatibility mode and compares the log of each run
 * with the lines expected, where the last line tells how the run ended: "-> stop" or "-> error"
 * with its code. What a run leaves behind is checked next: files in the test's folder, values on
 * output pins, the object's saved text. Tests that expect a failure call errClear afterwards,
 * because the error state outlives the run. The ExecuteProgram tests load no program: they build
 * the objects directly, and the last one follows real child processes through /proc.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kinds/miostream.h"
#include "kinds/pcesc.h"
#include "kinds/tests/heardrunninglines.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/uxesc.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "values/container.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"

namespace qel {

QEL_DEFINE_CLASS(HeardRunningLines, nullptr);

namespace {

using Log = std::vector<std::string>;

class Transactions : public KindRunInFolderTest {};

TEST_P(Transactions, FromFileReadsBackWhatToFileWroteThenFiresItsEndOutput) {
    RootContext* program = load("tofromfile.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Got 0", "Got 1.5", "Got 3", "Got 4.5", "End", "-> stop"}));
    // The written file takes the name when it closes, at the end of the run.
    EXPECT_EQ(fileText("values.txt"), "");
    program->postRun(false);
    EXPECT_EQ(fileText("values.txt"), "0\n1.5\n3\n4.5\n");
}

// A "File Name" control input re-attaches the object before it writes.
TEST_P(Transactions, AFileNameInputNamesTheFileWritten) {
    RootContext* program = load("tofilename.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> stop"}));
    program->postRun(false);
    EXPECT_EQ(fileText("named.txt"), "0\n1\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.file("myFile")));
}

TEST_P(Transactions, FromFileWithoutAnEndOutputRaisesAtTheEnd) {
    // The file must be there before the run. It holds two values, so the third read meets the end,
    // and with no output to fire for it the run stops with error 701.
    folder_.write("two.txt", "7\n8\n");
    RootContext* program = load("fromfileend.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Got 7", "Got 8", "-> error 701"}));
    errClear();
}

TEST_P(Transactions, ToStringLinesBecomeTheTextFromStringReads) {
    RootContext* program = load("tostring.qel");
    ASSERT_NE(program, nullptr);
    // Each pair is i and 2*i for i from 0 to 2, so a line lost or split in the wrong place would
    // show up as shifted numbers.
    EXPECT_EQ(run(program), (Log{"Pair 0 0", "Pair 1 2", "Pair 2 4", "-> stop"}));
}

TEST_P(Transactions, AnErrorNamesTheTransactionThatRaisedIt) {
    RootContext* program = load("transerror.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back(), "-> stop");
    const std::vector<std::string> info = errorInfoLines();
    // The message counts transactions from 1. The running-line test below uses the same program
    // and hears the same transaction as 2, because those announcements count from 0.
    EXPECT_NE(std::find(info.begin(), info.end(), "In Transaction number 3"), info.end());
    errClear();
}

// With execution flow shown each transaction is announced as it starts and the
// highlight is cleared after the last; an error leaves its transaction highlighted,
// flow shown or not.
TEST_P(Transactions, TheRunningTransactionIsAnnouncedForItsViews) {
    for (const bool flow : {true, false}) {
        SCOPED_TRACE(flow);
        RootContext* program = load("tostring.qel");
        ASSERT_NE(program, nullptr);
        auto* writer = dynamic_cast<MIOStream*>(program->deviceAt(1));
        ASSERT_NE(writer, nullptr);
        const int n = writer->numTransactions();
        ASSERT_GT(n, 0);
        Owned<HeardRunningLines> views(HeardRunningLines::new_());
        writer->addDependent(views.get());
        // The flag belongs to the session, not to the program, so it is put back right after the
        // run to keep later tests from running with it on.
        modelSession().execFlowEnabled = flow;
        run(program);
        modelSession().execFlowEnabled = false;
        // The view is freed at the end of this pass, so it is detached first; otherwise the writer
        // would keep a pointer to a freed object.
        writer->removeDependent(views.get());
        // What one full pass over the transactions announces: each index in order, then -1 for no
        // line. With n = 2 that is 0, 1, -1.
        std::vector<int> once;
        for (int i = 0; i < n; ++i) once.push_back(i);
        once.push_back(-1);
        if (flow) {
            ASSERT_FALSE(views->heard.empty());
            EXPECT_EQ(std::vector<int>(views->heard.begin(), views->heard.begin() + n + 1), once);
            // The object may run several times in one program, so the total is checked as a whole
            // number of passes, not as exactly one.
            EXPECT_EQ(views->heard.size() % (n + 1), 0u);
        } else {
            EXPECT_TRUE(views->heard.empty());
        }

        RootContext* failing = load("transerror.qel");
        ASSERT_NE(failing, nullptr);
        auto* bad = failing->deviceAt(1);
        Owned<HeardRunningLines> badViews(HeardRunningLines::new_());
        bad->addDependent(badViews.get());
        modelSession().execFlowEnabled = flow;
        run(failing);
        modelSession().execFlowEnabled = false;
        bad->removeDependent(badViews.get());
        errClear();
        // The third transaction fails. With flow on, 0, 1 and 2 are heard as they start and 2 once
        // more for the error; with flow off the error alone is heard. No -1 follows in either
        // case, so the highlight stays.
        EXPECT_EQ(badViews->heard, flow ? (std::vector<int>{0, 1, 2, 2}) : (std::vector<int>{2}));
    }
}

// The command runs by its argument vector: "$HOME;id" is text the child gets, not
// a shell's to expand.
TEST_P(Transactions, ExecuteProgramTalksToItsChildThroughPipes) {
    RootContext* program = load("execprogram.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> stop"}));
    NPortDevice* child = program->deviceAt(0);
    ASSERT_NE(child->outputAt(1)->signal(), nullptr);
    // The upper-case reply shows that the text went through the child and came back, and $HOME
    // still stands unexpanded in it.
    EXPECT_STREQ(child->outputAt(1)->signal()->str(), "HELLO $HOME;ID");
    ASSERT_NE(child->outputAt(2)->signal(), nullptr);
    EXPECT_EQ(child->outputAt(2)->signal()->longValue(), 0);
}

// Execute Program (PC) starts its program in its working directory and waits for it;
// a missing program or folder is named in the error.
TEST_P(Transactions, ExecuteProgramPcStartsItsProgramInItsFolder) {
    // A null command or folder keeps what the loaded program has, and an error of 0 means the run
    // must end in "-> stop".
    struct Case {
        const char* what;
        const char* command;
        const char* folder;
        int error;
    };
    const Case cases[] = {
        {"runs", nullptr, nullptr, 0},
        {"no such program", "no-such-program-here arg", nullptr, 700},
        {"no such folder", nullptr, "nowhere", 717},
    };
    // Made before the loop, since a folder that does not exist is itself one of the errors tested.
    std::filesystem::create_directory(folder_.file("sub"));
    for (const Case& c : cases) {
        RootContext* program = load("pcexec.qel");
        ASSERT_NE(program, nullptr);
        auto* exec = static_cast<PCEsc*>(program->deviceAt(0));
        EXPECT_EQ(exec->runStyleValue(), PCEsc::Minimized);
        if (c.command) exec->commandStr(c.command);
        if (c.folder) exec->workingDirStr(c.folder);
        const Log log = run(program);
        EXPECT_EQ(log, (Log{c.error ? "-> error " + std::to_string(c.error) : "-> stop"})) << c.what;
        errClear();
    }
    // Looked for once, without polling: the run waits for its program, so the file must already be
    // there.
    EXPECT_TRUE(std::filesystem::exists(folder_.file("sub/made here.txt")));
}

// A "Command" input feeds the command: the run starts the text that arrived, and the
// object keeps it, so a save writes it.
TEST_P(Transactions, ACommandInputFeedsTheCommandItRunsAndSaves) {
    RootContext* program = load("pcexeccommand.qel");
    ASSERT_NE(program, nullptr);
    auto* exec = static_cast<PCEsc*>(program->deviceAt(0));
    EXPECT_EQ(run(program), (Log{"-> stop"}));
    EXPECT_TRUE(std::filesystem::exists(folder_.file("fed.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("typed.txt")));
    EXPECT_STREQ(exec->commandStr(), "touch fed.txt");
    const std::string saved = savedDeviceList(program);
    EXPECT_NE(saved.find("(command \"touch fed.txt\")"), std::string::npos) << saved;
    EXPECT_NE(saved.find("(buffer YES)"), std::string::npos) << saved;
}

TEST_P(Transactions, TheEditorRecordOffersWhatTheKindDoes) {
    RootContext* program = load("tofromfile.qel");
    ASSERT_NE(program, nullptr);
    auto* reader = static_cast<MIOPath*>(program->deviceAt(3));
    TransBuffer record;
    reader->getTransAt(record, 1);
    EXPECT_EQ(reader->numTransactions(), 2);
    EXPECT_FALSE(record.mode.offers(IO_WRITE));
    EXPECT_TRUE(record.command.offers(COMMAND_REWIND));
    EXPECT_FALSE(record.command.offers(COMMAND_CLEAR));
    record.main = "y";
    reader->putTransAt(record, 1);
    // Position 1 means the same transaction to getTransAt, putTransAt and ioText, so the edited
    // record must show up in this entry. An empty entry still ends the list.
    EXPECT_EQ(reader->ioText()[1], "READ TEXT y REAL");
    EXPECT_EQ(reader->ioText().back(), "");
    EXPECT_EQ(raisedCode([&] { reader->getTransAt(record, 3); }), 431);
    errClear();
}

// Each TEST_P above runs once per mode listed here; the plain TEST cases below take no mode and
// run once.
INSTANTIATE_TEST_SUITE_P(Modes, Transactions, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

TEST(ExecuteProgram, CommandLinesSplitIntoWords) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Runs of blanks separate words and a line of blanks gives none. Quotes hold a word together
    // and are dropped, but a quote of the other kind inside them is kept, so 'it"s' gives it"s.
    // Characters special to a shell pass through unchanged.
    const Case cases[] = {
        {"sort -r  file", {"sort", "-r", "file"}},
        {"echo \"two words\" 'it\"s'", {"echo", "two words", "it\"s"}},
        {"printf '%s;rm -rf x' $HOME", {"printf", "%s;rm -rf x", "$HOME"}},
        {"  ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UXEsc::createArgvList(c.line), c.words) << c.line;
    // A quote left open raises 623 instead of giving a partial list.
    EXPECT_EQ(raisedCode([] { UXEsc::createArgvList("echo \"open"); }), 623);
    errClear();
}

// Execute Program (PC) has no transactions: "Command" is the one input it offers and
// takes (in any letter case); on either kind that input is bound to the command, so it
// requires a text.
TEST(ExecuteProgram, WithoutTransactionsOnlyACommandInputIsTaken) {
    Owned<NPortDevice> pc(PCEsc::new_());
    Owned<NPortDevice> ux(UXEsc::new_());
    Owned<StrArray> pcNames(pc->dataInputNames());
    Owned<StrArray> uxNames(ux->dataInputNames());
    ASSERT_EQ(pcNames->size(), 1);
    EXPECT_STREQ(pcNames->strAt(0), "Command");
    EXPECT_TRUE(uxNames->containsStr("Command"));

    const Raised refused = raised([&] { pc->addDataInputAt("A", 1); });
    EXPECT_EQ(refused.code, 303);
    EXPECT_NE(refused.message.find("The input must be named 'Command'"), std::string::npos) << refused.message;
    errClear();
    // errorState outlives this test while the objects made here are freed at its end, so no
    // pointer to one of them may stay in it.
    errorState.errorSource = nullptr;
    // The refused input must leave nothing behind, as the next line adds one at the same position.
    EXPECT_EQ(pc->numInputs(), 0);
    EXPECT_EQ(raisedCode([&] { pc->addDataInputAt("command", 1); }), 0);

    InputTerm* command = ux->addDataInputAt("Command", 1);
    EXPECT_TRUE(command->isBuffered());
    EXPECT_EQ(command->requiredType(), EVAL_TEXT);
    EXPECT_FALSE(ux->addDataInputAt("A", 2)->isBuffered());
}

// Running: in the process table and not a zombie.
bool isRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state letter stands two characters after the parenthesis that closes the program's name.
    // The name may itself hold blanks and parentheses, so the last one is sought: in "42 (a) b) S"
    // it is at index 8 and the state at 10.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool endsSoon(pid_t pid) {
    // Waits up to 500 times 10 ms, about five seconds, and returns as soon as the process has
    // ended.
    for (int i = 0; i < 500 && isRunning(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !isRunning(pid);
}

// The child's shell and the program it started write their process numbers, then wait.
std::vector<pid_t> startedProcesses(const std::string& file) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        std::vector<pid_t> pids;
        for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
        // The two numbers are written one after the other, so a read may find none or one; the
        // file is then read afresh. After about five seconds the empty result makes the caller's
        // size check fail.
        if (pids.size() == 2) return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// A child started under one shell, and what it started, end when another shell is
// chosen or the object goes; other edits leave it running.
TEST(ExecuteProgram, AnotherShellEndsTheRunningChild) {
    struct Case {
        const char* what;
        std::function<void(UXEsc*)> edit;
        bool ends;
        // Set where the edit itself frees the object, so that the loop does not free it again.
        bool freed;
    };
    const Case cases[] = {
        {"another shell", [](UXEsc* exec) { exec->shellValue(UXEsc::NoShell); }, true, false},
        {"the same shell", [](UXEsc* exec) { exec->shellValue(UXEsc::Sh); }, false, false},
        {"another command", [](UXEsc* exec) { exec->commandStr("true"); }, false, false},
        {"the object freed", [](UXEsc* exec) { exec->free(); }, true, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string pids = folder.file(std::string("pids ") + c.what);
        auto* exec = static_cast<UXEsc*>(UXEsc::new_());
        // Chosen before the start: the command needs a shell to understand it, and the first case
        // must be a change away from this one.
        exec->shellValue(UXEsc::Sh);
        // The shell writes its own number first and then that of the sleep it put in the
        // background. The wait keeps the shell alive, and 100 seconds outlast the polling, so
        // neither process ends by itself during the checks.
        exec->commandStr(("echo $$ > '" + pids + "'; sleep 100 & echo $! >> '" + pids + "'; wait").c_str());
        exec->openForWrite();
        const std::vector<pid_t> started = startedProcesses(pids);
        ASSERT_EQ(started.size(), 2u) << c.what;
        c.edit(exec);
        for (const pid_t pid : started) {
            if (c.ends)
                EXPECT_TRUE(endsSoon(pid)) << c.what << ": " << pid;
            else
                EXPECT_TRUE(isRunning(pid)) << c.what << ": " << pid;
        }
        if (!c.freed) exec->free();
        // Whatever the edit did, both processes must be gone once the object is freed, so no case
        // leaves a sleep behind.
        for (const pid_t pid : started) EXPECT_TRUE(endsSoon(pid)) << c.what << ": " << pid;
        errClear();
    }
}

}  // namespace
}  // namespace qel
