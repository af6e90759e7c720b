#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/programload.h"
#include "app/workspace.h"
#include "model/editorlinks.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/prettyprinter.h"
#include "runtime/scinstall.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/hal.h"

namespace qel {

const char* projectSourceDir();

namespace {

namespace fs = std::filesystem;

class ProgramLoad : public ::testing::Test {
protected:
    void SetUp() override {
        workspace_.reset(Workspace::new_());
        workspace_->compatMode(COMPAT_50);
        workspace_->configInitialExecuteEngine();
    }
    void TearDown() override {
        modelSession().reset();
        setCompatMode(COMPAT_50);
    }
    std::string write(const std::string& text) {
        const std::string path = folder_.path() + "/prog.qel";
        std::ofstream(path) << text;
        return path;
    }
    TempFolder folder_;
    Owned<Workspace> workspace_;
};

// The file's mode, or the one an option forces, becomes the workspace's.
TEST_F(ProgramLoad, TheProgramChoosesTheMode) {
    const struct {
        const char* text;
        bool force4x;
        std::int16_t mode;
    } cases[] = {
        {"(execMode fast)(device 0 ROOTCONTEXT)", false, COMPAT_4X},
        {"(execMode compat)(device 0 ROOTCONTEXT)", false, COMPAT_3X},
        {"(device 0 ROOTCONTEXT)", false, COMPAT_3X},
        {"(execMode ole)(device 0 ROOTCONTEXT)", true, COMPAT_4X},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        workspace_->compatMode(COMPAT_50);
        modelSession().force4x = c.force4x;
        Owned<RootContext> program(loadProgramFile(workspace_.get(), write(c.text)));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(workspace_->compatMode(), c.mode);
    }
}

// A name without its extension finds the file with it; one under the install folder is
// expanded.
TEST_F(ProgramLoad, NamesTheLoadFinds) {
    write("(execMode fast)(device 0 ROOTCONTEXT)");
    Owned<RootContext> bare(loadProgramFile(workspace_.get(), folder_.path() + "/prog"));
    EXPECT_NE(bare, nullptr);
    char* const before = installDir;
    std::string folder = folder_.path();
    installDir = folder.data();
    Owned<RootContext> installed;
    const int code = raisedCode([&] { installed.reset(loadProgramFile(workspace_.get(), "~installDir/prog.qel")); });
    installDir = before;
    EXPECT_EQ(code, 0);
    EXPECT_NE(installed, nullptr);
}

// A failed load raises its error and leaves the mode and the engine the workspace had,
// even when the reader had switched the mode from the header.
TEST_F(ProgramLoad, AFailedLoadKeepsTheMode) {
    const std::string missing = folder_.path() + "/missing.qel";
    // Neither a pipe nor a device is waited on or read without end; a file past the size a
    // program may have is refused before it is read.
    const std::string pipe = folder_.path() + "/pipe.qel", huge = folder_.path() + "/huge.qel";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::ofstream(huge) << "(execMode ole)";
    ASSERT_EQ(::truncate(huge.c_str(), 300 << 20), 0);
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {missing, 700},
        {folder_.path(), 714},
        {write("(execMode compat)(notAProgram)"), 729},
        {pipe, 731},
        {"/dev/zero", 731},
        {huge, 731},
    };
    ExecuteEngine* const engine = workspace_->executeEngine();
    ASSERT_NE(engine, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(raisedCode([&] { loadProgramFile(workspace_.get(), c.path); }), c.code);
        errClear();
        EXPECT_EQ(workspace_->compatMode(), COMPAT_50);
        EXPECT_EQ(workspace_->executeEngine(), engine);
    }
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every program the project ships: the examples and the editor's programs, written as
// the writer writes them. Two editor fixtures are read with stand-in kinds only: their
// Formula objects carry no formula, which the real Formula would add as an empty one.
std::vector<std::string> shippedPrograms() {
    std::vector<std::string> paths;
    for (const char* folder : {"examples", "editor/tests/data", "kinds/tests/data"})
        for (const auto& entry : fs::directory_iterator(fs::path(projectSourceDir()) / folder))
            if (entry.path().extension() == ".qel" && entry.path().filename() != "drawn.qel" &&
                entry.path().filename() != "userobject.qel")
                paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The kinds' programs are written by hand, some in older forms or with faults the reader
// mends (a program of save format 2.0, a duplicate global), and so are the editor's
// programs saved without a work area, as another tool writes them: their first save is
// the writer's form of them, which a second save keeps.
bool writtenByHand(const std::string& path) {
    const fs::path file(path);
    return file.parent_path().parent_path().parent_path().filename() == "kinds" ||
           file.filename().string().starts_with("unplaced");
}

// The windows the file listed stand open, as the editor reopens them after a load.
RootContext* loaded = nullptr;
void listedWindows(std::vector<NPortDevice*>& models) {
    for (const std::string& id : modelSession().stackingOrderList)
        if (NPortDevice* model = loaded->deviceForIDNumberStr(id.c_str())) models.push_back(model);
}

class ProgramSave : public ProgramLoad, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ProgramLoad::SetUp();
        editorLinks().savedWindows = &listedWindows;
    }
    void TearDown() override {
        editorLinks().savedWindows = nullptr;
        loaded = nullptr;
        errClear();
        ProgramLoad::TearDown();
    }
};

// A program loads and saves back as it was read: the saved file laid out as qelpp lays
// it out is the input laid out the same way (a hand-written one's saved form saves back
// byte for byte), and an indented file stays indented, a compact one compact. The date
// is the one header block a save renews: it is given the input's.
TEST_P(ProgramSave, SavesBackAsRead) {
    const std::string input = contents(GetParam());
    Owned<RootContext> program(loadProgramFile(workspace_.get(), GetParam()));
    ASSERT_NE(program, nullptr);
    loaded = program.get();

    const std::size_t from = input.find("(date \"");
    ASSERT_NE(from, std::string::npos);
    const std::string when = input.substr(from + 7, input.find('"', from + 7) - from - 7);
    ProgramFile::SaveOptions options;
    options.date = when.c_str();
    const std::string saved = folder_.path() + "/saved.qel";
    ProgramFile::saveToFile(program.get(), saved.c_str(), options);

    const std::string output = contents(saved);
    EXPECT_EQ(PrettyPrinter::isIndented(output), PrettyPrinter::isIndented(input));
    if (!writtenByHand(GetParam())) {
        EXPECT_EQ(PrettyPrinter().run(output), PrettyPrinter().run(input));
        return;
    }
    // The first program goes with its globals, as it does when the editor opens a file.
    loaded = nullptr;
    program.reset();
    Hal::resetGlobalSymbolTable();
    errClear();
    modelSession().reset();
    Owned<RootContext> again(loadProgramFile(workspace_.get(), saved));
    ASSERT_NE(again, nullptr);
    loaded = again.get();
    const std::string resaved = folder_.path() + "/resaved.qel";
    ProgramFile::saveToFile(again.get(), resaved.c_str(), options);
    EXPECT_EQ(contents(resaved), output);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProgramSave, ::testing::ValuesIn(shippedPrograms()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The top folder and the file: editor_drawnprogram, kinds_counter.
                             const fs::path path = fs::relative(info.param, projectSourceDir());
                             std::string name = path.begin()->string() + "_" + path.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace qel
