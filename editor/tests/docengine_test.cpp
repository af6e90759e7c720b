#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <string>

#include "editor/docengine.h"
#include "editor/filedlg.h"
#include "editor/tests/workspacetesting.h"
#include "instio/iodevcreat.h"
#include "instio/sysconfig.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/statusbar.h"

namespace qel {
namespace {

class DocEngineTest : public WorkspaceFixture {
protected:
    // An I/O configuration of the test's own, empty.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        SysConfig::configFilePath(folder.file("qel.io"));
    }
    void TearDown() override {
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
        WorkspaceFixture::TearDown();
    }
    // Runs the command with the documentation file accepted under the name.
    bool document(const std::function<bool()>& command, const std::string& name) {
        bool answer = false;
        acceptFileDialog([&] { answer = command(); }, name);
        return answer;
    }
    // The text with its two times, which change with every run, left out, and its line
    // ends (carriage return and line feed, as every text file the system writes) as
    // line feeds.
    static std::string withoutTimes(const std::string& written) {
        std::string text;
        for (const char c : written)
            if (c != '\r') text += c;
        std::string kept;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            for (const char* label : {"File last revised: ", "Date documented:  "})
                if (line.starts_with(label)) line = std::string(label) + "<time>";
            kept += line + (end < text.size() ? "\n" : "");
            start = end + 1;
        }
        return kept;
    }
    const std::string out = folder.path() + "/program.txt";
};

// The whole program: the header, the main program with its user object, then the user
// functions. The golden is read by a person.
TEST_F(DocEngineTest, EntireProgramDocumentsTheMainProgramThenItsFunctions) {
    frame->getProgramFrom(program("callstack.qel").c_str());
    frame->rootCarrier()->setModified();
    ASSERT_TRUE(document([&] { return frame->fileSaveDocumentation(); }, out));
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    EXPECT_STREQ(StatusBar::mainBar()->str(), ("Documentation saved to: '" + out + "'").c_str());
    const std::string text = withoutTimes(fileText(out));
    const std::string source = "Source file: \"" + program("callstack.qel") + "\"";
    ASSERT_TRUE(text.starts_with(source)) << text;
    expectGolden(std::string(testDataDir()) + "/callstackdoc.txt", "Source file: <path>" + text.substr(source.size()));
    // The name is proposed again; an existing file is kept as a backup first.
    ASSERT_TRUE(document([&] { return frame->fileSaveDocumentation(); }, out));
    EXPECT_EQ(withoutTimes(fileText(folder.path() + "/program.bak")), text);
}

// A program never saved says so; one context is documented without header or
// functions; a cancelled dialog writes nothing and leaves the program unmodified.
TEST_F(DocEngineTest, ScopesAndCancel) {
    ASSERT_TRUE(document([&] { return frame->fileSaveDocumentation(); }, out));
    EXPECT_TRUE(withoutTimes(fileText(out)).starts_with("Source file: <no save file>\nDate documented:  <time>\n"))
        << fileText(out);
    EXPECT_EQ(fileText(out).find("File last revised:"), std::string::npos);

    frame->getProgramFrom(program("callstack.qel").c_str());
    EXPECT_EQ(frame->docEngine()->docFileName(), "");
    auto* box = dynamic_cast<Context*>(frame->rootContext()->deviceAt(1));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(document([&] { return frame->documentIn(2, box); }, out));
    const std::string one = fileText(out);
    EXPECT_EQ(one.find("Source file:"), std::string::npos) << one;
    EXPECT_NE(one.find("Deep"), std::string::npos) << one;
    EXPECT_EQ(one.find("Inner"), std::string::npos) << one;
    EXPECT_EQ(one.find("Caller"), std::string::npos) << one;

    std::filesystem::remove(out);
    bool written = true;
    answerDialog([] {}, [&] { written = frame->fileSaveDocumentation(); });
    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(frame->rootCarrier()->isModified());
}

// A name the file cannot take, as a folder's, is refused with the name before anything
// is written; the program's modified mark stays as it was.
TEST_F(DocEngineTest, ANameTheFileCannotTakeIsRefusedWithIt) {
    frame->getProgramFrom(program("callstack.qel").c_str());
    frame->rootCarrier()->setModified();
    std::filesystem::create_directory(out);
    const Raised r = raised([&] { document([&] { return frame->fileSaveDocumentation(); }, out); });
    EXPECT_EQ(r.code, 704);
    EXPECT_NE(r.message.find(out), std::string::npos) << r.message;
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/program.bak"));
    EXPECT_TRUE(frame->rootCarrier()->isModified());
}

// callstack.qel with two imported libraries: "Panels" (printtree.qel's Dial) and "Refs".
class DocImportedTest : public DocEngineTest {
protected:
    void SetUp() override {
        DocEngineTest::SetUp();
        frame->getProgramFrom(program("callstack.qel").c_str());
        panels = importLibrary("Panels", "printtree.qel");
        refs = importRefsLibrary();
    }
    // Where each text stands in the written file; npos for one it lacks.
    std::vector<std::size_t> placesOf(std::initializer_list<const char*> texts) {
        const std::string written = fileText(out);
        std::vector<std::size_t> at;
        for (const char* t : texts) at.push_back(written.find(t));
        return at;
    }
    ExtUFLib* panels = nullptr;
    ExtUFLib* refs = nullptr;
};

// The whole program: the I/O configuration in the header, the main program, the local
// functions, then each imported library's functions sorted by name; a library's node
// documents that library alone, the imported functions' node every imported library.
TEST_F(DocImportedTest, ImportedLibrariesAreDocumentedAfterTheLocalFunctions) {
    constexpr std::size_t none = std::string::npos;
    ASSERT_TRUE(document([&] { return frame->fileSaveDocumentation(); }, out));
    const std::vector<std::size_t> whole =
        placesOf({"I/O Configuration\r\n  My configuration", ": Main\r\n", ": Half\r\n", ": Dial\r\n",
                  ": Averaged\r\n", ": Scaled\r\n"});
    EXPECT_TRUE(std::is_sorted(whole.begin(), whole.end())) << fileText(out);
    EXPECT_NE(whole.back(), none) << fileText(out);

    struct Case {
        int scope;
        Object* target;
        const char* label;
        std::vector<bool> has;  // Main, Half, Dial, Averaged, Scaled
    };
    const Case cases[] = {
        {DocEngine::importedLibrary, refs, "library Refs", {false, false, false, true, true}},
        {DocEngine::importedLibrary, panels, "library Panels", {false, false, true, false, false}},
        {DocEngine::importedFunctions, nullptr, "imported", {false, false, true, true, true}},
        {DocEngine::localFunctions, nullptr, "local", {false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        frame->docEngine()->documentIn(c.scope, c.target, frame->rootContext(), nullptr);
        EXPECT_EQ(fileText(out).find("Source file:"), none) << c.label;
        const std::vector<std::size_t> at =
            placesOf({": Main\r\n", ": Half\r\n", ": Dial\r\n", ": Averaged\r\n", ": Scaled\r\n"});
        for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i] != none, c.has[i]) << c.label << " " << i;
    }
}

}  // namespace
}  // namespace qel
