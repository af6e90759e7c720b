#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/programload.h"
#include "app/workspace.h"
#include "model/modelsession.h"
#include "model/nulldevice.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/appearance.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/tableblocks.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "textio/iopath.h"
#include "toolkit/headlesstables.h"
#include "values/compatmode.h"
#include "values/notemodel.h"

namespace qel {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(testDataDir()) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each caution with the information lines that come with it.
struct Cautions : ClassRecord {
    void reportCautionIn(const char* text, Object*) override {
        lines.emplace_back(text);
        for (int i = 0; errorState.cautionInfo && i < errorState.cautionInfo->size(); ++i)
            lines.emplace_back(errorState.cautionInfo->strAt(i));
    }
    std::vector<std::string> lines;
};

// Programs written by hand as users write them (not by this program's writer), loaded
// as a start without a window loads them: no drawing driver, the tables of a start that
// draws nothing.
class UserPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        workspace_.reset(installWorkspace());
        errorState.errorReporter = &cautions_;
    }
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        workspace_->rootContext(nullptr);
        program_.reset();
        workspace_.reset();
        modelSession().reset();
        IOPath::filterNAN(false);
        errClear();
        setCompatMode(COMPAT_50);
        appearanceSource(nullptr);
        tableBlockReader(nullptr);
        freeHeadlessTables();
    }
    // The file as written, in the mode named by its execMode word.
    std::string place(const std::string& name, const std::string& mode) {
        std::string text = fixture(name);
        const std::string ole = "(execMode ole)";
        if (const auto at = text.find(ole); at != std::string::npos) text.replace(at, ole.size(), "(execMode " + mode + ")");
        path_ = folder_.path() + "/" + name;
        std::ofstream(path_) << text;
        return path_;
    }
    RootContext* load(const std::string& name, const std::string& mode) {
        program_.reset(loadProgramFile(workspace_.get(), place(name, mode)));
        workspace_->rootContext(program_.get());
        return program_.get();
    }
    // What the run printed on the standard output.
    std::string run(int* code) {
        ::testing::internal::CaptureStdout();
        int returned = 0;
        const int raised = raisedCode([&] { returned = workspace_->runProgram(); });
        *code = raised != 0 ? raised : returned;
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
    std::string saved() {
        Owned<MemStream> out(MemStream::new_());
        ProgramFile::saveContext(program_.get(), out.get(), "Mon 14/Dec/2026 22:40:00");
        return out->readBuffer() ? out->readBuffer() : "";
    }

    TempFolder folder_;
    std::string path_;
    Owned<Workspace> workspace_;
    Owned<RootContext> program_;
    Cautions cautions_;
};

struct UserProgram {
    const char* file;
    std::vector<const char*> modes;  // execMode words
    const char* printed;
    std::vector<const char*> kept;  // lines the program writes back
};

// Each loads without a caution, runs to what it prints, and writes back what it set;
// written back and read again, it writes the same text.
TEST_F(UserPrograms, LoadRunAndSaveBack) {
    const UserProgram programs[] = {
        // Start, a Constant 0 into a Junction, A+1, and an If/Then/Else whose Then feeds
        // the count back into the Junction and whose Else lets To StdOut print it.
        {"feedback.qel", {"compat", "fast", "ole"}, "5\n", {"(connect D4:1 D2:2)", "\"(A<5)*A\""}},
        // Saved values given as constant formulas.
        {"savedexpr.qel", {"compat", "ole"}, "3 2.5\n", {"(data  3)", "(data  2.5)"}},
        // Colour and font properties of the main program and of a user object, with the
        // tables the file carries.
        {"colors.qel",
         {"ole"},
         "7\n",
         {"(filterNAN 1)", "(SaveCF yes)", "(Colors\n", " (Custom \"Sea Green\" 46 139 87)\n",
          " (Property \"Object Title\" \"Sea Green\" bwGrayScale 30)\n", "(Fonts\n",
          " (Property \"Object Title Text\" \"Arial\" 10 bold)\n", "(trigMode deg)", "(popupTitleText \"Untitled\")",
          "(popupMoveable 1)", "(popupTitleTextColor \"Sea Green\")", "(popupTitleBackgroundColor \"Pale Yellow\")",
          "(popupTitleFont \"Courier New\" 12 italic)", "(popupTitleText \"Readings\")", "(showPopupBorder 0)",
          "(popupTitleTextColor \"Red\")", "(popupTitleFont \"Arial\" 9 bold)"}},
    };
    for (const UserProgram& p : programs)
        for (const char* mode : p.modes) {
            SCOPED_TRACE(std::string(p.file) + " in " + mode);
            ASSERT_NE(load(p.file, mode), nullptr);
            EXPECT_EQ(cautions_.lines, std::vector<std::string>{});
            int code = -1;
            EXPECT_EQ(run(&code), p.printed);
            EXPECT_EQ(code, 0);
            const std::string text = saved();
            for (const char* line : p.kept) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
            std::ofstream(path_) << text;
            load(p.file, mode);
            EXPECT_EQ(saved(), text);
            cautions_.lines.clear();
        }
}

// A saved value whose formula reads a name is refused: its Constant becomes a placeholder,
// and the cautions name the file and the line of the block that failed.
TEST_F(UserPrograms, LoadCautionsNameTheFileAndTheLine) {
    RootContext* program = load("damaged.qel", "ole");
    ASSERT_NE(program, nullptr);
    const auto* placeholder = dynamic_cast<NullDevice*>(program->deviceAt(0));
    ASSERT_NE(placeholder, nullptr);
    const std::string all = [&] {
        std::string joined;
        for (const std::string& line : cautions_.lines) joined += line + "\n";
        return joined;
    }();
    EXPECT_NE(all.find("File: " + path_ + "   near line: 21\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Error occurred during load of device Constant"), std::string::npos) << all;
    std::vector<std::string> note;
    for (std::int32_t i = 0; i < placeholder->textModel()->size(); ++i) note.emplace_back(placeholder->textModel()->textAt(i));
    EXPECT_NE(std::find(note.begin(), note.end(), "Filename:  " + path_), note.end()) << note.size();
    int code = 0;
    run(&code);
    EXPECT_EQ(code, 904);
    errClear();
}

}  // namespace
}  // namespace qel
