#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/tests/workareatesting.h"
#include "editor/titlebar.h"
#include "model/inbuffer.h"
#include "model/modelsession.h"
#include "model/outbuffer.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mdiframe.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// The user object "Scale" (inputs A and B, output X) of userobject.qel, with two objects
// inside and four lines, two of them from its inputs and one to its output.
class ContextWindows : public WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(windowClassNamed);
    }
    // The programs, and with them their windows, go while the driver that holds the
    // windows' pictures is still there.
    void TearDown() override {
        for (RootContext* p : programs) p->free();
        if (mainFrame) mainFrame->free();
        mainFrame = nullptr;
        WorkAreaTest::TearDown();
    }
    // The main window's frame, whose client area the windows open in.
    MDIFrame* openMainFrame() {
        auto* frame = MDIFrame::new_();
        mainFrame = frame;
        frame->attachTo(driver);
        frame->outsideOrigin({0, 0});
        frame->outsideExtent({780, 580});
        return frame;
    }
    RootContext* load(const std::string& text) {
        RootContext* program = readProgram(text);
        if (program) programs.push_back(program);
        return program;
    }
    std::string saved(RootContext* program) {
        Owned<MemStream> out(MemStream::new_());
        ProgramFile::saveContext(program, out.get(), "14-Dec-2026 09:00:00");
        return out->readBuffer();
    }
    // The user object's window, opened from the program read from text.
    ContextCarrier* open(const std::string& text) {
        RootContext* program = load(text);
        if (!program) return nullptr;
        scale = static_cast<Context*>(program->deviceAt(0));
        // As the main window has it once a program is read: unmodified.
        scale->clearModified();
        return ContextCarrier::forContext(scale);
    }
    static TestFrame* frame(ContextView* v, int i) { return static_cast<TestFrame*>(v->deviceAt(i)); }
    static Connection* line(ContextView* v, int i) { return static_cast<Connection*>(v->lineList()->at(i)); }

    Context* scale = nullptr;
    std::vector<RootContext*> programs;
};

TEST_F(ContextWindows, OpenOnTheFramesLinesAndPinsTheFileSaved) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(scale->contextCarrier(), w);
    ContextView* area = w->detailView();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(w->clientType(), clientTypeDetail);
    EXPECT_EQ(area->superView(), w);
    EXPECT_TRUE(cautions.cautions.empty()) << cautions.cautions.front();
    // Building the window is no change to the program.
    EXPECT_FALSE(scale->isModified());

    ASSERT_EQ(area->numDevices(), 2);
    EXPECT_EQ(frame(area, 0)->device(), scale->deviceAt(0));
    EXPECT_EQ(frame(area, 0)->outsideOrigin() - area->anchorPt(), PackedPoint(40, 30));
    EXPECT_EQ(frame(area, 1)->outsideOrigin() - area->anchorPt(), PackedPoint(160, 60));

    // One pin view per context pin, on the context's pin objects, beside the work area.
    IOPanel* ins = w->inputPanel();
    IOPanel* outs = w->outputPanel();
    ASSERT_NE(ins, nullptr);
    ASSERT_NE(outs, nullptr);
    ASSERT_EQ(ins->count(), 2);
    ASSERT_EQ(outs->count(), 1);
    for (std::int16_t n = 1; n <= 2; ++n) EXPECT_EQ(ins->terminalAt(n)->model(), scale->inputBufferAt(n));
    EXPECT_EQ(outs->terminalAt(1)->model(), scale->outputBufferAt(1));
    EXPECT_EQ(w->offsetOfInput(ins->terminalAt(2)), 2);
    EXPECT_EQ(w->offsetOfOutput(ins->terminalAt(2)), -1);
    EXPECT_EQ(ins->superView(), w);
    EXPECT_EQ(ins->outsideLeft() + ins->outsideWidth(), area->outsideLeft());
    EXPECT_EQ(outs->outsideLeft(), area->outsideLeft() + area->outsideWidth());
    EXPECT_EQ(ins->outsideTop(), area->outsideTop());
    for (std::int16_t n = 1; n <= 2; ++n) {
        TermView* v = ins->terminalAt(n);
        EXPECT_EQ(v->outsideTop() + v->outsideHeight() / 2, w->locationOfInput(n).y()) << n;
    }

    // The lines from and to the context's pins hang on its pin views.
    ASSERT_EQ(area->lineList()->size(), 4);
    int atInputs = 0, atOutputs = 0;
    for (int i = 0; i < 4; ++i) {
        atInputs += line(area, i)->sourceDevice() == w->inputBufferAt(1) || line(area, i)->sourceDevice() == w->inputBufferAt(2);
        atOutputs += line(area, i)->destDevice() == w->outputBufferAt(1);
    }
    EXPECT_EQ(atInputs, 2);
    EXPECT_EQ(atOutputs, 1);
    EXPECT_NE(static_cast<TermView*>(w->outputBufferAt(1))->inputConnectionAt(1), nullptr);

    // What lies under a point of the window on the screen: a frame, the window, or
    // nothing outside it.
    openMainFrame();
    w->open();
    EXPECT_EQ(w->deviceContainingPt(frame(area, 1)->outsideCenter()), frame(area, 1));
    EXPECT_EQ(w->deviceContainingPt(w->titleBar()->outsideCenter()), w);
    EXPECT_EQ(w->deviceContainingPt(w->outsideOrigin() + w->outsideExtent() + PackedPoint(5, 5)), nullptr);
}

// A panel this build has no class for stays the text it was read from.
TEST_F(ContextWindows, KeepWhatTheyCannotShowAndGiveASecuredProgramNoWorkArea) {
    std::string text = testFileText("userobject.qel");
    const std::string panel = "\t(panel\n\t (extent 120 80)\n\t (views\n\t  (view 1\n\t   (x 1)\n\t  )\n\t )\n\t)\n";
    text.insert(text.find("\t(detail\n"), panel);
    ContextCarrier* w = open(text);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->detailView(), nullptr);
    EXPECT_EQ(w->panelView(), nullptr);
    EXPECT_TRUE(w->hasPanelView());
    const std::string written = saved(programs.back());
    EXPECT_NE(written.find(panel), std::string::npos) << written.substr(written.find("(contextCarrier"));

    Owned<MemStream> out(MemStream::new_());
    out->securedSave(true);
    ProgramFile::saveContext(programs.back(), out.get(), "14-Dec-2026 09:00:00");
    const std::string secured = out->readBuffer();
    EXPECT_NE(secured.find("(active panel)"), std::string::npos);
    EXPECT_EQ(secured.find("(detail"), std::string::npos);
}

TEST_F(ContextWindows, WriteTheirEditsIntoTheProgram) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    ContextView* area = w->detailView();
    frame(area, 1)->outsideOrigin(frame(area, 1)->outsideOrigin() + PackedPoint(20, 10));
    for (int i = 0; i < area->lineList()->size(); ++i) line(area, i)->updatePosition();
    const std::string text = saved(static_cast<RootContext*>(programs.back()));

    // Read again, the frame stands where it was moved to and the rest as before.
    ContextCarrier* again = open(text);
    ASSERT_NE(again, nullptr);
    ContextView* reread = again->detailView();
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->numDevices(), 2);
    EXPECT_EQ(frame(reread, 1)->outsideOrigin() - reread->anchorPt(), PackedPoint(180, 70));
    EXPECT_EQ(frame(reread, 0)->outsideOrigin() - reread->anchorPt(), PackedPoint(40, 30));
    EXPECT_EQ(reread->lineList()->size(), 4);
    EXPECT_EQ(saved(static_cast<RootContext*>(programs.back())), text);
}

// Sent to the window, the work area's edit commands reach the work area, which the first
// of them builds from its saved text; the two that must not build it answer NO meanwhile.
TEST_F(ContextWindows, PassTheWorkAreasEditCommandsOn) {
    std::string text = testFileText("userobject.qel");
    // Showing its panel, the window leaves its work area as saved text.
    text.replace(text.find("(active detail)"), 15, "(active panel)");
    text.insert(text.find("\t(detail\n"), "\t(panel\n\t (extent 120 80)\n\t)\n");
    ContextCarrier* w = open(text);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->detailViewIfExists(), nullptr);
    EXPECT_FALSE(msgSend(w, "createSubAllowed"));
    EXPECT_FALSE(msgSend(w, "contextObjectsSelected"));
    EXPECT_EQ(w->detailViewIfExists(), nullptr) << "asking those built the work area";

    EXPECT_TRUE(msgSend(w, "selectAllowed"));
    auto* area = static_cast<ContextView*>(w->detailViewIfExists());
    ASSERT_NE(area, nullptr) << "the first forwarded command builds the work area";
    ASSERT_EQ(area->numDevices(), 2);
    for (int i = 0; i < area->numDevices(); ++i) area->addSelection(frame(area, i));
    for (const char* question : {"objectsSelected", "contextObjectsSelected", "createSubAllowed", "copyAllowed"})
        EXPECT_TRUE(msgSend(w, question)) << question;
    EXPECT_EQ(reinterpret_cast<ContextView*>(msgSend(w, "computeBounds")), area) << "the answer comes back as given";
    msgSend(w, "unSelectAll");
    EXPECT_FALSE(msgSend(w, "objectsSelected"));
}

TEST_F(ContextWindows, FollowTheirContextsPinsAndName) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    ContextView* area = w->detailView();

    // A pin added by the model appears in its strip, at its place.
    scale->addDataInputAt("C", 2);
    scale->changedAt(Change::inputAdded, 2);
    ASSERT_EQ(w->inputPanel()->count(), 3);
    for (std::int16_t n = 1; n <= 3; ++n) EXPECT_EQ(w->inputPanel()->terminalAt(n)->model(), scale->inputBufferAt(n));

    // A general change leaves the strips on the pins as they are, lines and all.
    scale->changed();
    ASSERT_EQ(w->inputPanel()->count(), 3);
    EXPECT_EQ(w->inputPanel()->terminalAt(1)->model(), scale->inputBufferAt(1));
    EXPECT_EQ(line(area, 0)->sourceDevice(), w->inputBufferAt(1));

    // A pin that may not be deleted stays; one the model deletes takes its pin view and
    // its lines along, and the objects inside keep none of them.
    w->deleteInputPin(1);
    EXPECT_EQ(scale->numInputs(), 3);
    scale->changedAt(Change::inputDeleting, 1);
    scale->deleteInput(1);
    scale->changedAt(Change::inputDeleted, 1);
    ASSERT_EQ(w->inputPanel()->count(), 2);
    EXPECT_STREQ(w->inputPanel()->terminalAt(1)->pinName(), "C");
    EXPECT_EQ(area->lineList()->size(), 3);
    EXPECT_EQ(frame(area, 0)->inputConnectionAt(1), nullptr);
    EXPECT_EQ(scale->deviceAt(0)->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_NE(frame(area, 0)->inputConnectionAt(2), nullptr);

    // A new name reaches the title; a notification from anything else changes nothing.
    scale->setTitle("Gain");
    auto* bar = static_cast<TitleBar*>(w->titleBar());
    EXPECT_STREQ(bar->str(), "Gain");
    w->updateBecauseChangedAt(scale->deviceAt(0), Change::inputAdded, 1);
    w->updateBecauseChangedAt(scale->deviceAt(0), Change::title, 0);
    EXPECT_EQ(w->inputPanel()->count(), 2);
    scale->isSecured(true);
    w->updateBecauseChangedAt(scale, Change::newModel, 0);
    EXPECT_STREQ(bar->str(), "Gain (Secured)");
    scale->isSecured(false);

    // The edited program reads back with the same pins and lines.
    const std::string text = saved(static_cast<RootContext*>(programs.back()));
    ContextCarrier* again = open(text);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->detailView(), nullptr);
    EXPECT_TRUE(cautions.cautions.empty()) << cautions.cautions.front();
    EXPECT_EQ(again->inputPanel()->count(), 2);
    EXPECT_EQ(again->detailView()->lineList()->size(), 3);
}

TEST_F(ContextWindows, PlaceTheirPinsOnTheGridBelowTheTitle) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    const int t = w->titleBar()->outsideHeight();
    w->outsideExtent({300, static_cast<std::int16_t>(t + 100)});
    const int top = w->outsideOrigin().y() + t;
    // Spacing 50 is odd in grid units with an even count: both move half a unit.
    EXPECT_EQ(w->locationOfInput(1).y(), top + 20);
    EXPECT_EQ(w->locationOfInput(2).y(), top + 80);
    EXPECT_EQ(w->locationOfInput(1).x(), w->outsideOrigin().x());
    EXPECT_EQ(w->locationOfOutput(1), PackedPoint(w->outsideOrigin().x() + 299, top + 50));
    EXPECT_EQ(w->locationOfInput(3), PackedPoint());
    EXPECT_EQ(w->locationOfOutput(-1), PackedPoint());
}

TEST_F(ContextWindows, GiveTheirStripsAtMostHalfTheWidth) {
    RootContext* program = load(testFileText("userobject.qel"));
    ASSERT_NE(program, nullptr);
    scale = static_cast<Context*>(program->deviceAt(0));
    scale->inputAt(1)->name("AnInputWithAVeryLongName");
    ContextCarrier* w = ContextCarrier::forContext(scale);
    const int in = DevCarrier::snapUp(w->inputPanel()->defaultExtent().x());
    const int out = DevCarrier::snapUp(w->outputPanel()->defaultExtent().x());
    // Narrow, the input strip takes half the inside width and the output strip its own.
    w->outsideExtent({108, 300});
    int inside = w->extent().x();
    EXPECT_EQ(w->inputPanel()->outsideWidth(), inside / 2);
    EXPECT_EQ(w->outputPanel()->outsideWidth(), out);
    EXPECT_EQ(w->detailView()->outsideWidth(), inside - inside / 2 - out);
    EXPECT_EQ(w->detailView()->outsideLeft(), w->inputPanel()->outsideLeft() + inside / 2);
    // Wide enough, each strip has its default width on the grid and the work area the rest.
    w->outsideExtent({600, 300});
    inside = w->extent().x();
    EXPECT_EQ(w->inputPanel()->outsideWidth(), in);
    EXPECT_EQ(w->detailView()->outsideWidth(), inside - in - out);
}

TEST_F(ContextWindows, PutBackAfterARunWhatTheyOpenedForIt) {
    MDIFrame* frame = openMainFrame();
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    // Closed: opened for the run, closed again after it.
    w->warpOpen();
    EXPECT_TRUE(frame->isInMDIWindowList(w));
    w->warpClose();
    EXPECT_FALSE(frame->isInMDIWindowList(w));
    EXPECT_EQ(w->warpState(), 3);
    // Minimized: restored for the run, minimized again; a second opening keeps what the
    // first one found.
    w->open();
    w->minimize();
    w->warpOpen();
    EXPECT_FALSE(w->isMinimized());
    w->warpOpen();
    w->warpClose();
    EXPECT_TRUE(w->isMinimized());
    // Open: left open.
    w->open();
    w->warpOpen();
    w->warpClose();
    EXPECT_TRUE(frame->isInMDIWindowList(w));
    EXPECT_FALSE(w->isMinimized());
    w->close();
}

TEST_F(ContextWindows, KeepTheirPlaceAndStateInTheMainWindow) {
    MDIFrame* frame = openMainFrame();
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    w->open();
    const PackedPoint c0 = frame->mdiClientView()->outsideOrigin();
    w->outsideOrigin(c0 + PackedPoint(30, 40));
    const std::string restored = saved(programs.back());
    EXPECT_NE(restored.find("(wndOrigin 30 40)"), std::string::npos);
    EXPECT_NE(restored.find("(wndState res)"), std::string::npos);
    EXPECT_EQ(restored.find("(wndRestoredOrigin"), std::string::npos);
    // A maximized window has no place of its own, only the one it goes back to.
    w->maximize();
    const std::string maximized = saved(programs.back());
    EXPECT_EQ(maximized.find("(wndOrigin"), std::string::npos);
    EXPECT_NE(maximized.find("(wndRestoredOrigin 30 40)"), std::string::npos);
    EXPECT_NE(maximized.find("(wndState max)"), std::string::npos);
    // A closed window keeps none.
    w->close();
    EXPECT_EQ(saved(programs.back()).find("(wnd"), std::string::npos);

    ContextCarrier* again = open(restored);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isRestored());
    EXPECT_EQ(again->outsideOrigin() - c0, PackedPoint(30, 40));
    // A place beyond the 16-bit plane is refused, never wrapped; an unknown state leaves
    // the window restored.
    std::string bad = restored;
    bad.replace(bad.find("(wndOrigin 30 40)"), 17, "(wndOrigin 70000 40)");
    bad.replace(bad.find("(wndState res)"), 14, "(wndState sideways)");
    cautions.cautions.clear();
    ContextCarrier* refused = open(bad);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->isRestored());
    EXPECT_NE(refused->outsideOrigin().x(), static_cast<std::int16_t>(70000 + c0.x()));
    ASSERT_EQ(cautions.cautions.size(), 2U);
    EXPECT_EQ(cautions.cautions[0], "ignoring wndOrigin: out of range");
    EXPECT_EQ(cautions.cautions[1], "unknown window state: sideways");
}

TEST_F(ContextWindows, FindTheNearestPinThatMayTakeALine) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    ContextView* area = w->detailView();
    const int left = area->left();
    const int y2 = w->locationOfInput(2).y();
    PinHit hit = w->findInputTermNearest({left + 5, y2 + 3});
    EXPECT_EQ(hit.end, w->inputBufferAt(2));
    EXPECT_EQ(hit.pin, 1);
    EXPECT_EQ(hit.location, PackedPoint(left, y2));
    // 200 pixels away is too far.
    EXPECT_EQ(w->findInputTermNearest({left + 200, y2}).end, nullptr);
    // A trigger input takes no line inside, and an output that has one takes no other.
    scale->addExternalTrigger();
    scale->changedAt(Change::inputAdded, scale->numInputs());
    const int y3 = w->locationOfInput(3).y();
    EXPECT_NE(w->findInputTermNearest({left, y3}).end, w->inputBufferAt(3));
    EXPECT_EQ(w->findOutputTermNearest({area->right(), w->locationOfOutput(1).y()}).end, nullptr);
}

TEST_F(ContextWindows, MakeAPinForALineDrawnToTheirEdgeBeforeATrailingTrigger) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    ContextView* area = w->detailView();
    scale->addExternalTrigger();
    scale->changedAt(Change::inputAdded, 3);
    // The inner object's input 1 is named Y.
    LineEnd* made = w->addInputFor(frame(area, 1), 1);
    ASSERT_EQ(scale->numInputs(), 4);
    EXPECT_STREQ(scale->inputAt(3)->name(), "Y");
    EXPECT_TRUE(scale->inputAt(4)->isTriggerPin());
    EXPECT_EQ(made, w->inputBufferAt(3));
    EXPECT_EQ(w->inputPanel()->count(), 4);
    EXPECT_TRUE(scale->isModified());

    w->addExceptionHandler();
    ASSERT_EQ(w->outputPanel()->count(), 2);
    LineEnd* out = w->addOutputFor(frame(area, 0), 1);
    ASSERT_EQ(scale->numOutputs(), 3);
    EXPECT_EQ(out, w->outputBufferAt(2));
    EXPECT_STREQ(scale->outputAt(2)->name(), "Z");
    EXPECT_TRUE(scale->outputAt(3)->isExceptionPin());
}

TEST_F(ContextWindows, RefusePinEditsWhileAProgramRuns) {
    ContextCarrier* w = open(testFileText("userobject.qel"));
    ASSERT_NE(w, nullptr);
    ContextView* area = w->detailView();
    modelSession().runState = RunState::Run;
    EXPECT_EQ(raisedCode([&] { w->addInputFor(frame(area, 1), 1); }), 900);
    EXPECT_EQ(raisedCode([&] { w->addOutputFor(frame(area, 0), 1); }), 900);
    EXPECT_EQ(raisedCode([&] { w->deleteInputPin(1); }), 900);
    EXPECT_EQ(raisedCode([&] { w->deleteOutputPin(1); }), 900);
    modelSession().runState = RunState::Stop;
    EXPECT_EQ(scale->numInputs(), 2);
    EXPECT_EQ(scale->numOutputs(), 1);
    EXPECT_EQ(w->inputPanel()->count(), 2);
    EXPECT_EQ(area->lineList()->size(), 4);
}

}  // namespace
}  // namespace qel
