#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/tests/qt/goldenpicture.h"
#include "editor/viewclasses.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

// A program read from its file into a work area or a context's window, its frames made by
// their kinds.
class ProgramPicture : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        IPFiler::unbindClasses();
        IPFiler::bindClasses(viewClassNamed);
    }
    void TearDown() override {
        if (area) area->free();
        if (program) program->free();
        IPFiler::unbindClasses();
        ScreenDriverTest::TearDown();
    }
    void load(const char* name) {
        std::ifstream file(std::string(testDataDir()) + "/" + name, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        text = content.str();
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        program = ProgramFile::getContextFrom(in.get(), false);
    }
    void read(const char* name) {
        load(name);
        ASSERT_NE(program, nullptr);
        area = ContextView::new_();
        area->model(program);
        area->readKeptDetail();
        // The lines take the colours of the types their sources carry.
        program->inferAllContexts();
        area->updateLineColors();
    }

    std::string text;
    RootContext* program = nullptr;
    ContextView* area = nullptr;
};

TEST_F(ProgramPicture, FourFramesAndThreeLinesMatchTheirGoldenPicture) {
    read("drawnprogram.qel");
    ASSERT_EQ(area->numDevices(), 4);
    ASSERT_NE(area->lineList(), nullptr);
    ASSERT_EQ(area->lineList()->size(), 3);
    // Frames and lines stand where the file put them: writing them gives the same block.
    Owned<MemStream> out(MemStream::new_());
    area->saveToLevel(out.get(), 3);
    EXPECT_NE(text.find(std::string("  (detail\n") + out->readBuffer() + "  )\n"), std::string::npos)
        << out->readBuffer();
    // Int32, text and sequence: three hues.
    ColorIndex hues[3];
    for (int i = 0; i < 3; ++i) hues[i] = static_cast<Connection*>(area->lineList()->at(i))->colorIndex();
    EXPECT_NE(hues[0], hues[1]);
    EXPECT_NE(hues[1], hues[2]);
    EXPECT_NE(hues[0], hues[2]);
    expectGoldenPictureOf(driver, area, "drawnprogram.png");
}

// The edit window of a user object: its title, the pin strips of its two inputs and its
// output, and the lines from and to them.
TEST_F(ProgramPicture, AUserObjectsWindowWithItsPinStripsMatchesItsGoldenPicture) {
    load("contextwindow.qel");
    ASSERT_NE(program, nullptr);
    auto* scale = static_cast<Context*>(program->deviceAt(0));
    ContextCarrier* w = ContextCarrier::forContext(scale);
    ASSERT_NE(w, nullptr);
    w->outsideOrigin({0, 0});
    ContextView* inside = w->detailView();
    ASSERT_NE(inside, nullptr);
    program->inferAllContexts();
    inside->updateLineColors();
    ASSERT_EQ(inside->numDevices(), 1);
    ASSERT_EQ(inside->lineList()->size(), 3);
    ASSERT_EQ(w->inputPanel()->count(), 2);
    ASSERT_EQ(w->outputPanel()->count(), 1);
    expectGoldenPictureOf(driver, w, "contextwindow.png");
}

// A program saved without a work area: its Main window shows every object as an icon in
// rows, the joins as lines in the colours of their types.
TEST_F(ProgramPicture, AProgramWithoutALayoutShowsItsObjectsInRows) {
    load("unplaced.qel");
    ASSERT_NE(program, nullptr);
    ContextCarrier* w = ContextCarrier::forContext(program);
    ASSERT_NE(w, nullptr);
    w->outsideOrigin({0, 0});
    ContextView* inside = w->detailView();
    ASSERT_NE(inside, nullptr);
    ASSERT_EQ(inside->numDevices(), 8);
    ASSERT_EQ(inside->lineList()->size(), 6);
    program->inferFromTheLeaves();
    expectGoldenPictureOf(driver, w, "unplaced.png");
}

}  // namespace
}  // namespace qel
