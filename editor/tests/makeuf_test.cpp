#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/workareatesting.h"
#include "kinds/callfunc.h"
#include "editor/devcarrier.h"
#include "editor/viewclasses.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/outbuffer.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// The counting example: For Count feeds Square (A*A) and To StdOut, which also
// prints Square's result.
class MakeUserFunction : public WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        // The real kinds in real frames: the caller is a Call object.
        IPFiler::unbindClasses();
        IPFiler::bindClasses(viewClassNamed);
        ContextView::frameMaker = makerBefore;
        ContextView::frameSaver = saverBefore;
        const std::string examples = std::string(testDataDir()) + "/../../../examples/";
        program = readProgram(testFileText(examples + "countprint.qel"));
        ASSERT_NE(program, nullptr);
        made.push_back(program);
        view = ContextView::new_();
        areas.push_back(view);
        view->model(program);
        view->outsideExtent({600, 400});
        view->placeUnplacedObjects();
        count = program->deviceAt(0);
        square = program->deviceAt(1);
        print = program->deviceAt(2);
    }
    // The program, and with it the new function's window, goes while the driver that
    // holds the window's pictures is still there.
    void TearDown() override {
        modelSession().runState = RunState::Stop;
        std::erase(areas, view);
        if (view) view->free();
        std::erase(made, static_cast<Object*>(program));
        if (program) program->free();
        WorkAreaTest::TearDown();
    }
    DevCarrier* frameOf(NPortDevice* d) const { return view->presentationViewFor(d); }

    RootContext* program = nullptr;
    ContextView* view = nullptr;
    NPortDevice *count = nullptr, *square = nullptr, *print = nullptr;
};

TEST_F(MakeUserFunction, TheCallTakesTheSelectionsPlaceAndTheCutJoins) {
    view->selectDevice(frameOf(square));
    UserFunc* f = view->makeUserFunctionNamed("Sq");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(program->localFunctionNamed("sq"), f);

    // Inside: the input feeds Square, Square feeds the output.
    ASSERT_EQ(f->numDevices(), 1);
    EXPECT_EQ(f->deviceAt(0), square);
    ASSERT_EQ(f->numInputs(), 1);
    ASSERT_EQ(f->numOutputs(), 1);
    EXPECT_STREQ(f->inputAt(1)->name(), "A");
    EXPECT_EQ(square->inputAt(1)->sourceDevice(), f->inputBufferAt(1));
    EXPECT_EQ(f->outputBufferAt(1)->inputAt(1)->sourceDevice(), square);

    // Outside: the caller joins what Square joined, and the work area shows it.
    ASSERT_EQ(program->numDevices(), 3);
    auto* call = dynamic_cast<Call*>(program->deviceAt(2));
    ASSERT_NE(call, nullptr);
    EXPECT_STREQ(call->name(), "Call Sq");
    EXPECT_STREQ(call->function(), "Sq");
    ASSERT_EQ(call->numInputs(), 1);
    EXPECT_STREQ(call->inputAt(1)->name(), "A");
    ASSERT_EQ(call->numOutputs(), 1);
    EXPECT_TRUE(call->outputAt(1)->isLocked());
    EXPECT_EQ(call->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(print->inputAt(2)->sourceDevice(), call);
    EXPECT_EQ(print->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(view->numDevices(), 3);
    EXPECT_EQ(frameOf(square), nullptr);
    ASSERT_NE(frameOf(call), nullptr);
    EXPECT_TRUE(frameOf(call)->isSelected());
    EXPECT_EQ(view->lineList()->size(), 3);
    EXPECT_TRUE(program->isModified());
}

// The objects keep their places relative to each other in the function's work area.
TEST_F(MakeUserFunction, TwoLinesFromOneOutputShareOneNewInput) {
    const PackedPoint apart = frameOf(print)->outsideOrigin() - frameOf(square)->outsideOrigin();
    view->selectDevice(frameOf(square));
    view->addSelection(frameOf(print));
    UserFunc* f = view->makeUserFunctionNamed("Show");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->numInputs(), 1);
    EXPECT_EQ(f->numOutputs(), 0);
    EXPECT_EQ(square->inputAt(1)->sourceDevice(), f->inputBufferAt(1));
    EXPECT_EQ(print->inputAt(1)->sourceDevice(), f->inputBufferAt(1));
    EXPECT_EQ(print->inputAt(2)->sourceDevice(), square);
    auto* squareFrame = dynamic_cast<DevCarrier*>(square->viewIfExists());
    auto* printFrame = dynamic_cast<DevCarrier*>(print->viewIfExists());
    ASSERT_TRUE(squareFrame && printFrame);
    EXPECT_EQ(squareFrame->context(), printFrame->context());
    EXPECT_NE(squareFrame->context(), view);
    EXPECT_EQ(printFrame->outsideOrigin() - squareFrame->outsideOrigin(), apart);
}

// Two joins leave the selection from two objects: the function has two outputs and its
// Call object hands each on to where it went.
TEST_F(MakeUserFunction, TwoOutputsLeaveThroughTheCall) {
    view->selectDevice(frameOf(count));
    view->addSelection(frameOf(square));
    UserFunc* f = view->makeUserFunctionNamed("Both");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->numOutputs(), 2);
    ASSERT_EQ(program->numDevices(), 2);
    auto* call = dynamic_cast<Call*>(program->deviceAt(1));
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->numOutputs(), 2);
    // Each of the display's inputs comes from the Call output that stands for what fed it.
    for (std::int16_t i = 1; i <= 2; ++i) {
        const InputTerm* at = print->inputAt(i);
        ASSERT_EQ(at->sourceDevice(), call) << i;
        const NPortDevice* inner = f->outputBufferAt(at->sourcePin())->inputAt(1)->sourceDevice();
        EXPECT_EQ(inner, i == 1 ? count : square) << i;
    }
    EXPECT_EQ(view->lineList()->size(), 2);
}

TEST_F(MakeUserFunction, RefusedForATakenNameOrWhileRunningWithNothingChanged) {
    view->selectDevice(frameOf(square));
    struct Case {
        const char* what;
        const char* name;
        bool running;
        int code;
    } cases[] = {{"the program's name", "main", false, 621}, {"running", "Sq", true, 900}};
    for (const Case& c : cases) {
        modelSession().runState = c.running ? RunState::Run : RunState::Stop;
        EXPECT_EQ(raisedCode([&] { view->makeUserFunctionNamed(c.name); }), c.code) << c.what;
        EXPECT_EQ(program->numLocalFunctions(), 0) << c.what;
        EXPECT_EQ(square->context(), program) << c.what;
        EXPECT_EQ(print->inputAt(2)->sourceDevice(), square) << c.what;
    }
}

}  // namespace
}  // namespace qel
