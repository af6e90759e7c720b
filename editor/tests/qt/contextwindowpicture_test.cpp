/*
 * Reads a program from the test data, opens the edit window of its first device and compares the
 * window with a stored picture. SetUp installs the editor hooks and binds the kind classes before
 * the test reads the file, and TearDown frees the program before unbinding them. The device, line
 * and pin counts are checked ahead of the picture, so a program that was read differently fails on
 * a number.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/editorhooks.h"
#include "editor/iopanel.h"
#include "editor/tests/qt/goldenpicture.h"
#include "kinds/kindclasses.h"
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
#include "toolkit/window.h"

namespace qel {
namespace {

// A user object read from its program file and opened in its edit window.
class ContextWindowPicture : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        editorInstallHooks();
        // Clears any binding left by an earlier test in this process before making the fixture's
        // own.
        IPFiler::unbindClasses();
        IPFiler::bindClasses(kindClassNamed);
    }
    void TearDown() override {
        // Still null when the test ended before the program was read, since TearDown also runs
        // after a failed assertion.
        if (program) program->free();
        windowTitleBarMaker(nullptr);
        IPFiler::unbindClasses();
        ScreenDriverTest::TearDown();
    }

    RootContext* program = nullptr;
};

TEST_F(ContextWindowPicture, AUserObjectWithItsPinStripsMatchesItsGoldenPicture) {
    std::ifstream file(std::string(testDataDir()) + "/contextwindow.qel", std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    Owned<MemStream> in(MemStream::new_());
    // The text travels as a C string, so anything after a zero byte in the file would be lost.
    in->readFromMemory(sc_strdup(content.str().c_str()));
    program = ProgramFile::getContextFrom(in.get(), false);
    ASSERT_NE(program, nullptr);
    auto* scale = static_cast<Context*>(program->deviceAt(0));
    ContextCarrier* w = ContextCarrier::forContext(scale);
    ASSERT_NE(w, nullptr);
    w->outsideOrigin({0, 0});
    ContextView* area = w->detailView();
    ASSERT_NE(area, nullptr);
    program->inferAllContexts();
    area->updateLineColors();
    ASSERT_EQ(area->numDevices(), 1);
    ASSERT_EQ(area->lineList()->size(), 3);
    ASSERT_EQ(w->inputPanel()->count(), 2);
    ASSERT_EQ(w->outputPanel()->count(), 1);
    expectGoldenPictureOf(driver, w, "contextwindow.png");
}

}  // namespace
}  // namespace qel
