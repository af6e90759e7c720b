#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/programload.h"
#include "app/workspace.h"
#include "kinds/kindclasses.h"
#include "model/editorlinks.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/prettyprinter.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

const char* projectSourceDir();

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every program the project ships: the examples and the programs the tests read. Two
// editor fixtures are read with stand-in kinds only: their Formula objects carry no
// formula, which the real Formula would add as an empty one.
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

// The windows the file listed stand open, as the editor reopens them after a load.
RootContext* loaded = nullptr;
void listedWindows(std::vector<NPortDevice*>& models) {
    for (const std::string& id : modelSession().stackingOrderList)
        if (NPortDevice* model = loaded->deviceForIDNumberStr(id.c_str())) models.push_back(model);
}

class ProgramSave : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!IPFiler::classesBound()) IPFiler::bindClasses(kindClassNamed);
        workspace_.reset(Workspace::new_());
        workspace_->compatMode(COMPAT_50);
        workspace_->configInitialExecuteEngine();
        editorLinks().savedWindows = &listedWindows;
    }
    void TearDown() override {
        editorLinks().savedWindows = nullptr;
        loaded = nullptr;
        errClear();
        modelSession().reset();
        setCompatMode(COMPAT_50);
    }
    TempFolder folder_;
    Owned<Workspace> workspace_;
};

// A program loads and saves back as it was read: the saved file laid out as qelpp lays
// it out is the input laid out the same way, and an indented file stays indented, a
// compact one compact. The date is the one header block a save renews: it is given the
// input's.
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
    EXPECT_EQ(PrettyPrinter().run(output), PrettyPrinter().run(input));
    EXPECT_EQ(PrettyPrinter::isIndented(output), PrettyPrinter::isIndented(input));
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProgramSave, ::testing::ValuesIn(shippedPrograms()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             const fs::path path(info.param);
                             std::string name = path.parent_path().parent_path().filename().string() + "_" +
                                                path.stem().string();
                             if (path.parent_path().filename() == "examples") name = "examples_" + path.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace qel
