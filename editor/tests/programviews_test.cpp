/*
 * Loads saved programs from text, writes them out again and checks that the blocks describing
 * their views come back unchanged. One test follows a single drawing further, into a live work
 * area and out again; the other walks the example and fixture folders and compares each view block
 * it meets. The comparisons rest on cutting a block out of the text by its indentation, so they
 * depend on the layout of the file as well as on its content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/tests/workareatesting.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/testpaths.h"

namespace qel {
namespace {

// The block that starts with the line "<indent>(<key>", through its closing line.
std::string blockOf(const std::string& text, const std::string& opening) {
    const auto start = text.find(opening);
    if (start == std::string::npos) return {};
    // The opening is a newline, the indent and the key, so the indent runs from position 1 up to
    // the parenthesis. For "\n (contextCarrier" it is one space, and the block ends at the first
    // "\n )" after it; deeper closing lines have more spaces and do not match.
    const std::string indent = opening.substr(1, opening.find('(') - 1);
    const auto end = text.find("\n" + indent + ")", start + 1);
    return text.substr(start + 1, end + indent.size() + 2 - start - 1);
}

class ProgramViews : public WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(programKindClassNamed);
    }
    // Nil for a program that does not load (a fixture of a newer format).
    RootContext* load(const std::string& text) {
        // A program that fails to load is not added to made, so callers have to test the result
        // before using it.
        RootContext* program = readProgram(text);
        if (program) made.push_back(program);
        return program;
    }
};

TEST_F(ProgramViews, AreReadIntoTheWorkAreaAndWrittenBackUnchanged) {
    const std::string text = testFileText("drawn.qel");
    RootContext* program = load(text);
    ASSERT_NE(program, nullptr);

    // Saved with no editor: the view blocks come back byte for byte.
    Owned<MemStream> out(MemStream::new_());
    ProgramFile::saveContext(program, out.get(), "14-Dec-2026 09:00:00");
    const std::string written = out->readBuffer();
    EXPECT_EQ(blockOf(written, "\n (contextCarrier"), blockOf(text, "\n (contextCarrier"));
    // Two missing blocks would both be empty and compare equal, so this proves that the comparison
    // above had something to compare.
    EXPECT_FALSE(blockOf(text, "\n (contextCarrier").empty());

    // The work area of the main program reads its frames, lines and order from them and
    // writes the same block.
    auto* v = ContextView::new_();
    areas.push_back(v);
    v->model(program);
    v->readKeptDetail();
    EXPECT_EQ(v->numDevices(), 3);
    ASSERT_NE(v->lineList(), nullptr);
    EXPECT_EQ(v->lineList()->size(), 3);
    // The work area keeps the order of its view block, which differs here from the program's: its
    // first frame stands for the program's third object.
    EXPECT_EQ(static_cast<DevCarrier*>(v->deviceAt(0))->device(), program->deviceAt(2));
    EXPECT_TRUE(cautions.cautions.empty()) << cautions.cautions.front();
    Owned<MemStream> detail(MemStream::new_());
    v->saveToLevel(detail.get(), 3);
    const std::string inner = blockOf(text, "\n  (detail");
    // The view writes only what lies inside the block, so the opening and closing lines are added
    // before comparing.
    EXPECT_EQ("  (detail\n" + std::string(detail->readBuffer()) + "  )", inner);
}

TEST_F(ProgramViews, OfEveryExampleAndFixtureProgramAreWrittenBackByteForByte) {
    const std::filesystem::path root = std::filesystem::path(testDataDir()) / ".." / ".." / "..";
    std::vector<std::filesystem::path> programs;
    for (const char* folder : {"examples", "model/tests/data", "kinds/tests/data", "editor/tests/data"})
        for (const auto& entry : std::filesystem::directory_iterator(root / folder))
            if (entry.path().extension() == ".qel") programs.push_back(entry.path());
    // Guards against a wrong root folder, with which the loop below would check next to nothing
    // and still pass.
    ASSERT_GT(programs.size(), 3U);
    int blocks = 0;
    for (const auto& path : programs) {
        const std::string text = testFileText(path.string());
        RootContext* program = load(text);
        if (!program) continue;
        Owned<MemStream> out(MemStream::new_());
        ProgramFile::saveContext(program, out.get(), "14-Dec-2026 09:00:00");
        const std::string written = out->readBuffer();
        // Searching again from one character past each hit also finds blocks nested in one already
        // checked, and each is compared by itself.
        for (const char* key : {"(contextCarrier", "(viewFor", "(views"})
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
                // Rebuilds the opening that blockOf expects: the newline before the line, the
                // line's own indent, then the key.
                const auto lineStart = text.rfind('\n', at) + 1;
                const std::string block = blockOf(text, text.substr(lineStart - 1, at - lineStart + 1) + key);
                EXPECT_NE(written.find(block), std::string::npos) << path << ": " << block;
                ++blocks;
            }
    }
    EXPECT_GT(blocks, 1) << "the programs hold view blocks to keep";
}

}  // namespace
}  // namespace qel
