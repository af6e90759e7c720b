#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/enumcycfield.h"
#include "editor/panelview.h"
#include "editor/pformula.h"
#include "editor/propdlg.h"
#include "editor/psequencer.h"
#include "editor/pslider.h"
#include "editor/realslider.h"
#include "editor/seqconfigvg.h"
#include "editor/symexprfield.h"
#include "editor/tests/menulabels.h"
#include "editor/rootcarrier.h"
#include "editor/tests/workspacetesting.h"
#include "editor/workspaceframe.h"
#include "instio/iodriver.h"
#include "instio/rstarq.h"
#include "kinds/formula.h"
#include "kinds/sequencer.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

constexpr const char* formulaText =
    "(component 0 \"Formula\"\n"
    "  (interface (input 1 (name \"A\") (optional yes) (type data))\n"
    "    (output 1 (name \"Result\") (optional yes) (type data)))\n"
    "  (implementation (expr 1 \"2*A+3\"))\n"
    "  (views (icon) (detail) (active detail)))";

const char* exprOf(NPortDevice* d) {
    auto* formula = dynamic_cast<Formula*>(d);
    StrArray* lines = formula ? formula->exprStrs() : nullptr;
    return lines && lines->size() == 1 ? lines->strAt(0) : "";
}

class EditCommandsTest : public WorkspaceFixture {
protected:
    // drawnprogram.qel: a For Count feeding a Formula, which is fed by a Constant too and
    // runs an AlphaNumeric after it (its sequence line).
    void openDrawn() {
        const std::string path = folder.path() + "/drawn.qel";
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        frame->getProgramFrom(path.c_str());
    }
    Context* context() const { return frame->rootContext(); }
    DevCarrier* frameAt(int i) const { return dynamic_cast<DevCarrier*>(context()->deviceAt(i)->viewIfExists()); }
    void select(const std::vector<int>& which) {
        area()->unSelectAll();
        for (int i : which) area()->addSelection(frameAt(i));
    }
    // Saved, then read back: what the file holds is what the work area showed.
    void saveAndReopen() {
        const std::string path = folder.path() + "/edited.qel";
        ASSERT_TRUE(frame->saveToFile(path.c_str()));
        frame->getProgramFrom(path.c_str());
    }
    std::vector<PackedPoint> origins() const {
        std::vector<PackedPoint> out;
        for (int i = 0; i < context()->numDevices(); ++i) out.push_back(frameAt(i)->outsideOrigin());
        return out;
    }
    // The lines whose ends are not at their pins, as "source pin -> destination pin".
    std::vector<std::string> linesOffTheirPins() const {
        std::vector<std::string> off;
        for (int i = 0; i < area()->lineList()->size(); ++i) {
            auto* line = static_cast<Connection*>(area()->lineList()->at(i));
            if (line->startPt() != line->sourceDevice()->locationOfOutput(line->sourcePin()) ||
                line->endPt() != line->destDevice()->locationOfInput(line->destPin()))
                off.push_back(std::to_string(line->sourcePin()) + " -> " + std::to_string(line->destPin()));
        }
        return off;
    }
    static void setRunning(bool on) {
        running = on;
        modelSession().runState = on ? RunState::Run : RunState::Stop;
    }
};

// The copy reads back as objects of their own, joined as the originals were, with new
// identifiers, and a save writes them where they were pasted.
TEST_F(EditCommandsTest, CopyThenPasteAddsJoinedObjectsThatSaveAsShown) {
    openDrawn();
    select({0, 1});
    area()->copySelectedObjects();
    ASSERT_TRUE(answering->clipboard.has_value());
    EXPECT_FALSE(area()->objectsSelected());
    EXPECT_FALSE(frame->rootCarrier()->isModified());

    const PackedPoint at = area()->origin() + PackedPoint(40, 200);
    EXPECT_EQ(area()->pasteTextAt(answering->clipboard->c_str(), at), 2);
    ASSERT_EQ(context()->numDevices(), 6);
    EXPECT_EQ(area()->numDevices(), 6);
    EXPECT_EQ(area()->lineList()->size(), 4);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    std::set<std::int32_t> ids;
    for (int i = 0; i < 6; ++i) ids.insert(context()->deviceAt(i)->IDNumber());
    EXPECT_EQ(ids.size(), 6u);
    // The pasted Formula is fed by the pasted For Count, not by the original one, and
    // its second input, fed from an object left behind, by nothing.
    NPortDevice* count = context()->deviceAt(4);
    NPortDevice* formula = context()->deviceAt(5);
    EXPECT_EQ(formula->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(formula->inputAt(2)->sourceDevice(), nullptr);
    EXPECT_STREQ(exprOf(formula), "A/2");
    // The group's top-left lands on the place chosen, give or take the grid.
    const PackedPoint corner = PackedPoint::min(frameAt(4)->outsideOrigin(), frameAt(5)->outsideOrigin());
    EXPECT_LE(std::abs(corner.x() - at.x()), DevCarrier::gridUnit / 2);
    EXPECT_LE(std::abs(corner.y() - at.y()), DevCarrier::gridUnit / 2);

    const std::vector<PackedPoint> shown = origins();
    saveAndReopen();
    ASSERT_EQ(context()->numDevices(), 6);
    EXPECT_EQ(area()->lineList()->size(), 4);
    EXPECT_EQ(origins(), shown);
    EXPECT_EQ(context()->deviceAt(5)->inputAt(1)->sourceDevice(), context()->deviceAt(4));
}

// Cut takes the objects with every line at them; pasting back into the same work area
// gives back the objects, the lines among them and those to the objects left behind. A
// second paste joins only the objects among themselves.
TEST_F(EditCommandsTest, CutThenPasteGivesBackTheObjectsAndTheirLines) {
    openDrawn();
    select({0, 1});
    area()->cutSelectedObjects();
    ASSERT_EQ(context()->numDevices(), 2);
    EXPECT_EQ(area()->numDevices(), 2);
    EXPECT_TRUE(area()->lineList() == nullptr || area()->lineList()->isEmpty());
    EXPECT_EQ(context()->deviceAt(0)->numInputs() >= 1 ? context()->deviceAt(0)->inputAt(1)->sourceDevice() : nullptr,
              nullptr);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    NPortDevice* display = context()->deviceAt(0);
    NPortDevice* constant = context()->deviceAt(1);

    EXPECT_EQ(area()->pasteTextAt(answering->clipboard->c_str(), area()->origin() + PackedPoint(60, 60)), 2);
    ASSERT_EQ(context()->numDevices(), 4);
    EXPECT_EQ(area()->lineList()->size(), 3);
    NPortDevice* formula = context()->deviceAt(3);
    EXPECT_EQ(formula->inputAt(1)->sourceDevice(), context()->deviceAt(2));
    EXPECT_EQ(formula->inputAt(2)->sourceDevice(), constant);
    EXPECT_EQ(display->inputAt(0)->sourceDevice(), formula);

    EXPECT_EQ(area()->pasteTextAt(answering->clipboard->c_str(), area()->origin() + PackedPoint(60, 200)), 2);
    ASSERT_EQ(context()->numDevices(), 6);
    EXPECT_EQ(area()->lineList()->size(), 4);
    EXPECT_EQ(context()->deviceAt(5)->inputAt(2)->sourceDevice(), nullptr);
    saveAndReopen();
    EXPECT_EQ(context()->numDevices(), 6);
    EXPECT_EQ(area()->lineList()->size(), 4);
}

// Delete from an object's menu cuts it to the clipboard: pasting it back gives back its
// lines too.
TEST_F(EditCommandsTest, DeleteOfOneObjectCutsItToTheClipboard) {
    openDrawn();
    frameAt(1)->cut();
    ASSERT_EQ(context()->numDevices(), 3);
    EXPECT_TRUE(area()->lineList()->isEmpty());
    ASSERT_TRUE(answering->clipboard.has_value());
    EXPECT_EQ(area()->pasteTextAt(answering->clipboard->c_str(), area()->origin() + PackedPoint(140, 20)), 1);
    ASSERT_EQ(context()->numDevices(), 4);
    EXPECT_EQ(area()->lineList()->size(), 3);
    NPortDevice* formula = context()->deviceAt(3);
    EXPECT_STREQ(exprOf(formula), "A/2");
    EXPECT_EQ(formula->inputAt(1)->sourceDevice(), context()->deviceAt(0));
    EXPECT_EQ(context()->deviceAt(1)->inputAt(0)->sourceDevice(), formula);
}

// Clone places a copy where the user clicks and puts it on the clipboard; Escape places
// nothing.
TEST_F(EditCommandsTest, CloneAddsACopyWhereTheUserClicks) {
    openDrawn();
    struct Case {
        const char* what;
        bool click;
        int objects;
    } cases[] = {{"escape", false, 4}, {"click", true, 5}};
    for (const Case& c : cases) {
        answering->clipboard.reset();
        const PackedPoint at = area()->origin() + PackedPoint(300, 250);
        pump.steps.push_back([&] {
            if (c.click)
                click(at);
            else
                type("\x1b");
        });
        frameAt(1)->clone();
        pump.steps.clear();
        EXPECT_EQ(context()->numDevices(), c.objects) << c.what;
        EXPECT_TRUE(answering->clipboard.has_value()) << c.what;
        EXPECT_EQ(area()->lineList()->size(), 3) << c.what;
    }
    NPortDevice* copy = context()->deviceAt(4);
    EXPECT_STREQ(exprOf(copy), "A/2");
    EXPECT_EQ(copy->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_LE(std::abs(frameAt(4)->outsideOrigin().x() - (area()->origin().x() + 300)), DevCarrier::gridUnit);
    saveAndReopen();
    EXPECT_EQ(context()->numDevices(), 5);
}

// One object pasted takes the size the user drags out while putting it down; a click keeps
// its size.
TEST_F(EditCommandsTest, ASingleObjectPastedMayBeSizedWhilePlaced) {
    openDrawn();
    select({1});
    area()->copySelectedObjects();
    ASSERT_TRUE(answering->clipboard.has_value());
    const PackedPoint copiedSize = frameAt(1)->visualExtent();
    struct Case {
        const char* what;
        PackedPoint drag;  // from the press to the release; zero for a click
        PackedPoint size;
    };
    const Case cases[] = {
        {"click", {0, 0}, copiedSize},
        {"drag", {160, 110}, {161, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedPoint at = area()->origin() + PackedPoint(300, 250);
        pump.steps.push_back([&] {
            send(InputMessage::leftButtonDown, {.point = at});
            send(InputMessage::mouseMove, {.point = at + c.drag});
            send(InputMessage::leftButtonUp, {.point = at + c.drag});
        });
        area()->pasteObjects();
        pump.steps.clear();
        DevCarrier* pasted = frameAt(context()->numDevices() - 1);
        ASSERT_NE(pasted, frameAt(1));
        EXPECT_LE(std::abs(pasted->visualExtent().x() - c.size.x()), 1) << pasted->visualExtent().x();
        EXPECT_LE(std::abs(pasted->visualExtent().y() - c.size.y()), 1) << pasted->visualExtent().y();
        EXPECT_LE(std::abs(pasted->outsideOrigin().x() - at.x()), DevCarrier::gridUnit);
    }
    EXPECT_EQ(frameAt(1)->visualExtent(), copiedSize) << "the original keeps its size";
}

// A clone of a slider or a knob shows its widget, over the whole of its open view.
TEST_F(EditCommandsTest, ACloneOfASliderOrAKnobShowsItsWidget) {
    const char* const kinds[] = {"Slider", "Knob"};
    for (int k = 0; k < 2; ++k) {
        const std::string text = std::string("(component 0 \"") + kinds[k] +
                                 "\" (interface (output 1 (name \"Real\") (optional no) (type data)))\n"
                                 "  (implementation (value Real (values range 0 1) (datum 0)) (detents 0.001)"
                                 " (initValue Real (datum 0)))\n"
                                 "  (views (icon) (detail) (active detail)))";
        const auto y = static_cast<std::int16_t>(20 + 220 * k);
        pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, y)); });
        frame->createObject(text.c_str());
        pump.steps.push_back([&] { click(area()->origin() + PackedPoint(250, y)); });
        frameAt(2 * k)->clone();
        pump.steps.clear();
    }
    ASSERT_EQ(context()->numDevices(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* view = dynamic_cast<PSlider*>(frameAt(i)->openView());
        ASSERT_NE(view, nullptr) << i;
        RealSlider* widget = view->sliderWidget();
        ASSERT_NE(widget, nullptr) << i;
        EXPECT_EQ(widget->superView(), view) << i;
        EXPECT_EQ(widget->outsideOrigin(), view->outsideOrigin()) << i;
        EXPECT_EQ(widget->outsideExtent(), view->extent()) << i;
    }
}

// A Sequencer shown open, whose Logging card has been used, clones, copies and pastes
// with its transactions and logging, and its frame prints, also while its Properties
// dialog is up: none of them copies the card.
TEST_F(EditCommandsTest, AnOpenSequencerClonesPastesAndPrintsWithItsLogging) {
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, 20)); });
    frame->createObject(R"((component 0 "Sequencer"
      (interface
        (output 1 (name "Return") (tag "Return") (lock name constraints) (optional yes) (type data))
        (output 2 (name "Log") (tag "Log") (lock name) (optional yes) (type data)))
      (implementation (logfields "name" "pass" "result") (procedure test1 LOGEN TESTEX:testFunc(a) RANGEEX: 0 LE .5 LE 1))
      (views (icon) (detail) (active detail))))");
    pump.steps.clear();
    ASSERT_EQ(context()->numDevices(), 1);
    auto* original = dynamic_cast<Sequencer*>(context()->deviceAt(0));
    auto* view = dynamic_cast<PSequencer*>(frameAt(0)->openView());
    ASSERT_NE(original, nullptr);
    ASSERT_NE(view, nullptr);
    original->addTransStr("volts TESTEX:v \tLIMITEX: 3 GT 4 \t");

    auto expectLikeOriginal = [&](DevCarrier* f, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(f, nullptr);
        auto* copied = dynamic_cast<PSequencer*>(f->openView());
        ASSERT_NE(copied, nullptr);
        ASSERT_NE(copied, view);
        Sequencer* s = copied->sequencer();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->numTransactions(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(s->transAt(i)->saveStr(), original->transAt(i)->saveStr());
        EXPECT_STREQ(s->logProc(), original->logProc());
        EXPECT_EQ(s->logFields().has(LogField::nominal), original->logFields().has(LogField::nominal));
        EXPECT_EQ(copied->listView()->modelSize(), 3);
    };
    auto printed = [&](const char* what) {
        Owned<DevCarrier> page(frameAt(0)->printPicture());
        expectLikeOriginal(page.get(), what);
    };

    {
        Owned<PropDlg> dialog(PropDlg::new_());
        view->addPropertiesTo(dialog.get());
        SeqConfigVG* card = view->loggingTab();
        ASSERT_NE(card, nullptr);
        card->box(1)->setState(true);  // Nominal
        card->modeChoice()->enumValue(1);
        card->modeChoice()->sendDependentMessage();
        printed("printed with the dialog up");
        view->setPropertiesFrom(dialog.get());
    }
    ASSERT_STREQ(original->logProc(), "logTest(thisTest.result)");
    ASSERT_TRUE(original->logFields().has(LogField::nominal));
    printed("printed");

    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(300, 20)); });
    frameAt(0)->clone();
    pump.steps.clear();
    ASSERT_EQ(context()->numDevices(), 2);
    expectLikeOriginal(frameAt(1), "cloned");

    select({0});
    area()->copySelectedObjects();
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, 250)); });
    area()->pasteObjects();
    pump.steps.clear();
    ASSERT_EQ(context()->numDevices(), 3);
    expectLikeOriginal(frameAt(2), "pasted");
}

// A copy pastes into another program as well: the clipboard holds all it needs.
TEST_F(EditCommandsTest, ACopyPastesIntoANewProgram) {
    openDrawn();
    select({1, 2});
    area()->copySelectedObjects();
    frame->fileNew();
    ASSERT_EQ(context()->numDevices(), 0);
    EXPECT_EQ(area()->pasteTextAt(answering->clipboard->c_str(), area()->origin() + PackedPoint(30, 30)), 2);
    EXPECT_EQ(context()->numDevices(), 2);
    EXPECT_EQ(area()->lineList()->size(), 1);
    EXPECT_EQ(context()->deviceAt(1)->inputAt(0)->sourceDevice(), context()->deviceAt(0));
}

// Edits are refused while a program runs, and a text that holds no objects or comes from
// a secured program is refused; none leaves anything changed.
TEST_F(EditCommandsTest, RefusedEditsChangeNothing) {
    openDrawn();
    select({0});
    area()->copySelectedObjects();
    const std::string copied = *answering->clipboard;
    const std::string securedCopy = folder.path() + "/drawn.qxe";
    ASSERT_TRUE(frame->saveToFile(securedCopy.c_str(), true));
    const std::string secured = fileText(securedCopy);
    select({0});
    struct Case {
        const char* what;
        bool running;
        std::function<void()> command;
        int code;
    };
    const std::vector<Case> cases = {
        {"cut while running", true, [&] { area()->cutSelectedObjects(); }, 900},
        {"paste while running", true, [&] { area()->pasteTextAt(copied.c_str(), area()->origin()); }, 900},
        {"place from a menu while running", true, [&] { frame->createObject(formulaText); }, 900},
        {"paste of a text without objects", false,
         [&] { area()->pasteTextAt("(saveFormat \"2.3\")\n(device 0 ROOTCONTEXT)\n", area()->origin()); }, 729},
        {"paste of no program", false, [&] { area()->pasteTextAt("not a program", area()->origin()); }, 729},
        {"paste of a secured program", false, [&] { area()->pasteTextAt(secured.c_str(), area()->origin()); }, 733},
        {"a menu text that is no object", false, [&] { frame->createObject("(device 0 \"Formula\")"); }, 999},
    };
    for (const Case& c : cases) {
        setRunning(c.running);
        EXPECT_EQ(raisedCode(c.command), c.code) << c.what;
        errClear();
        setRunning(false);
        EXPECT_EQ(context()->numDevices(), 4) << c.what;
        EXPECT_EQ(area()->lineList()->size(), 3) << c.what;
        EXPECT_FALSE(frame->rootCarrier()->isModified()) << c.what;
    }
}

// A menu's object is put down where the user clicks, as its open view when its kind has
// one, else as its icon; Escape leaves the program as it was.
TEST_F(EditCommandsTest, AnObjectFromAMenuLandsWhereTheUserClicks) {
    pump.steps.push_back([&] { type("\x1b"); });
    frame->createObject(formulaText);
    pump.steps.clear();
    EXPECT_EQ(context()->numDevices(), 0);
    EXPECT_FALSE(frame->rootCarrier()->isModified());

    struct Case {
        const char* text;
        PackedPoint at;
        std::int32_t shown;
        bool titled = true;
    };
    const std::vector<Case> cases = {
        {formulaText, area()->origin() + PackedPoint(100, 80), clientOpen},
        {"(component 0 \"ForCount\" (interface (output 1 (name \"Count\")))\n"
         "  (implementation (count 10)) (views (icon) (detail) (active detail)))",
         area()->origin() + PackedPoint(20, 200), clientOpen},
        {"(component 0 \"Counter\" (interface (output 1 (name \"Count\")))\n"
         "  (views (icon) (detail) (active icon)))",
         area()->origin() + PackedPoint(300, 30), clientIcon},
        {"(component 0 \"TextDisplay\" (interface (input 1 (name \"Data\")))\n"
         "  (views (icon) (detail) (active detail)))",
         area()->origin() + PackedPoint(200, 150), clientOpen},
        {"(component 0 \"Start25\" (views (icon) (detail) (title off) (active detail)))",
         area()->origin() + PackedPoint(400, 250), clientOpen, false},
    };
    for (const Case& c : cases) {
        pump.steps.push_back([&] { click(c.at); });
        frame->createObject(c.text);
        pump.steps.clear();
        DevCarrier* placed = frameAt(context()->numDevices() - 1);
        ASSERT_NE(placed, nullptr) << c.text;
        EXPECT_EQ(placed->clientType(), c.shown) << c.text;
        EXPECT_EQ(placed->openViewHasTitleBar(), c.titled) << c.text;
        EXPECT_LE(std::abs(placed->outsideOrigin().x() - c.at.x()), DevCarrier::gridUnit) << c.text;
        EXPECT_LE(std::abs(placed->outsideOrigin().y() - c.at.y()), DevCarrier::gridUnit) << c.text;
    }
    ASSERT_EQ(context()->numDevices(), 5);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    // The Formula's open view edits its text.
    auto* formulaView = dynamic_cast<PFormula*>(frameAt(0)->openView());
    ASSERT_NE(formulaView, nullptr);
    ASSERT_NE(formulaView->field(), nullptr);
    formulaView->field()->str("A*A");
    EXPECT_STREQ(exprOf(context()->deviceAt(0)), "A*A");

    const std::vector<PackedPoint> shown = origins();
    saveAndReopen();
    ASSERT_EQ(context()->numDevices(), 5);
    EXPECT_STREQ(exprOf(context()->deviceAt(0)), "A*A");
    EXPECT_EQ(origins(), shown);
    EXPECT_FALSE(frameAt(4)->hasTitleBar()) << "the title bar stays off once saved";
}

// Each alignment lines the frames up on the anchor's edge or centre (up to the grid the
// frames snap to), keeps their order and keeps them apart; undo puts them back.
TEST_F(EditCommandsTest, AligningLinesFramesUpAndUndoPutsThemBack) {
    struct Case {
        const char* what;
        ContextView* (ContextView::*command)();
        bool column;
        // The coordinate that must agree, of a frame's visual origin and extent.
        std::function<int(PackedPoint o, PackedPoint e)> edge;
    };
    const std::vector<Case> cases = {
        {"tops", &ContextView::topAlignHorizontal, false, [](PackedPoint o, PackedPoint) { return o.y(); }},
        {"bottoms", &ContextView::bottomAlignHorizontal, false,
         [](PackedPoint o, PackedPoint e) { return o.y() + e.y(); }},
        {"middles", &ContextView::centerAlignHorizontal, false,
         [](PackedPoint o, PackedPoint e) { return o.y() + e.y() / 2; }},
        {"lefts", &ContextView::leftAlignVertical, true, [](PackedPoint o, PackedPoint) { return o.x(); }},
        {"rights", &ContextView::rightAlignVertical, true, [](PackedPoint o, PackedPoint e) { return o.x() + e.x(); }},
        {"centres", &ContextView::centerAlignVertical, true,
         [](PackedPoint o, PackedPoint e) { return o.x() + e.x() / 2; }},
    };
    for (const Case& c : cases) {
        openDrawn();
        const std::vector<PackedPoint> before = origins();
        select({0, 1, 3});
        (area()->*c.command)();
        std::vector<DevCarrier*> frames = {frameAt(0), frameAt(1), frameAt(3)};
        std::sort(frames.begin(), frames.end(), [&](DevCarrier* l, DevCarrier* r) {
            return c.column ? l->visualOrigin().y() < r->visualOrigin().y()
                            : l->visualOrigin().x() < r->visualOrigin().x();
        });
        const int anchor = c.edge(frames[0]->visualOrigin(), frames[0]->visualExtent());
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const PackedPoint o = frames[i]->visualOrigin(), e = frames[i]->visualExtent();
            EXPECT_LE(std::abs(c.edge(o, e) - anchor), DevCarrier::gridUnit / 2) << c.what << " frame " << i;
            const PackedPoint prev = frames[i - 1]->visualCorner();
            EXPECT_GT(c.column ? o.y() : o.x(), c.column ? prev.y() : prev.x()) << c.what << ": overlap " << i;
        }
        EXPECT_TRUE(frame->rootCarrier()->isModified()) << c.what;
        EXPECT_EQ(linesOffTheirPins(), std::vector<std::string>{}) << c.what << ": the lines stayed behind";
        ASSERT_TRUE(area()->alignUndoPermitted()) << c.what;
        area()->undoLastAlign();
        EXPECT_EQ(origins(), before) << c.what;
        EXPECT_EQ(linesOffTheirPins(), std::vector<std::string>{}) << c.what << ": undone, the lines stayed behind";
        EXPECT_FALSE(area()->alignUndoPermitted()) << c.what;
    }
}

// One frame is no arrangement: nothing moves, nothing to undo.
TEST_F(EditCommandsTest, AligningOneFrameDoesNothing) {
    openDrawn();
    const std::vector<PackedPoint> before = origins();
    select({2});
    area()->leftAlignVertical();
    EXPECT_EQ(origins(), before);
    EXPECT_FALSE(area()->alignUndoPermitted());
    EXPECT_FALSE(frame->rootCarrier()->isModified());
}

// A file that kept only an object's icon still lets it open, by Restore or by a double
// click: the kind's open view is made, which a save then keeps.
TEST_F(EditCommandsTest, AnObjectSavedAsAnIconOnlyOpensOnRestoreOrDoubleClick) {
    for (const bool byDoubleClick : {false, true}) {
        SCOPED_TRACE(byDoubleClick ? "double click" : "Restore");
        openDrawn();
        auto formulaFrame = [&]() -> DevCarrier* {
            for (int i = 0; i < context()->numDevices(); ++i)
                if (dynamic_cast<Formula*>(context()->deviceAt(i))) return frameAt(i);
            return nullptr;
        };
        DevCarrier* formula = formulaFrame();
        ASSERT_NE(formula, nullptr);
        ASSERT_EQ(formula->clientType(), clientIcon);
        ASSERT_EQ(formula->openViewIfExists(), nullptr);
        // The icon tops the program, so the open view, centred on its pins, reaches above it.
        formula->moveBy(PackedPoint(0, area()->dataTop() - formula->outsideOrigin().y()));
        area()->computeBounds();
        byDoubleClick ? formula->doubleClick() : (formula->restore(), true);
        EXPECT_EQ(formula->clientType(), clientOpen);
        EXPECT_NE(dynamic_cast<PFormula*>(formula->openViewIfExists()), nullptr);
        // The area's scroll range grows to hold the larger frame, so its title bar can be reached.
        const PackedPoint o = formula->outsideOrigin(), c = formula->outsideCorner();
        EXPECT_LE(area()->dataLeft(), o.x());
        EXPECT_LE(area()->dataTop(), o.y());
        EXPECT_GE(area()->dataRight(), c.x());
        EXPECT_GE(area()->dataBottom(), c.y());
        saveAndReopen();
        EXPECT_EQ(formulaFrame()->clientType(), clientOpen);
    }
}


// Minimize in the object menu shows the icon of an object placed open from a menu (whose
// text keeps no icon of its own), straight away and once read back from a file.
TEST_F(EditCommandsTest, MinimizeFromTheObjectMenuShowsTheIcon) {
    // The monitor takes the only interface without asking.
    RSTarq* serial = RSTarq::new_();
    serial->channel(9);
    IODriver::atChannelPut(9, serial);
    const char* const monitorText = "(component 0 \"IOBusLogger\" (views (icon) (detail) (active detail)))";
    const auto place = [&](const char* text, PackedPoint at) {
        pump.steps.push_back([&] { click(area()->origin() + at); });
        frame->createObject(text);
        pump.steps.clear();
    };
    place(formulaText, {20, 20});
    place(monitorText, {20, 200});
    saveAndReopen();
    place(formulaText, {400, 20});
    place(monitorText, {400, 200});
    ASSERT_EQ(context()->numDevices(), 4);
    for (int i = 0; i < 4; ++i) {
        DevCarrier* f = frameAt(i);
        SCOPED_TRACE(context()->deviceAt(i)->defaultName() + std::string(i < 2 ? ", read back" : ", placed"));
        ASSERT_EQ(f->clientType(), clientOpen);
        Owned<MenuView> menu(f->defaultMenu());
        MenuItem* minimize = menutesting::itemLabelled(menu.get(), "Mi&nimize");
        ASSERT_NE(minimize, nullptr);
        ASSERT_TRUE(minimize->isVisible());
        minimize->execute();
        EXPECT_EQ(f->clientType(), clientIcon);
        EXPECT_NE(f->iconViewIfExists(), nullptr);
        f->restore();
        EXPECT_EQ(f->clientType(), clientOpen);
    }
    // The session ends with the I/O configuration before the program's views.
    IODriver::removeAll();
}

// The Device menu's user object opens its edit window at the work-area size its text gives,
// also when the program was saved and read back before the window was first opened: the
// window fits in a 640-pixel main window, its title-bar buttons in sight.
TEST_F(EditCommandsTest, AUserObjectFromTheMenuOpensAtItsWorkAreasSize) {
    const char* text = nullptr;
    MenuView* m = frame->detailMenuBar();
    for (const char* step : {"&Device", "U&serObject"}) {
        MenuItem* found = nullptr;
        for (int i = 0; m && i < m->size(); ++i)
            if (m->itemAt(i)->str() && std::string(m->itemAt(i)->str()) == step) found = m->itemAt(i);
        ASSERT_NE(found, nullptr) << step;
        text = found->arg(1);
        m = found->subMenu();
    }
    ASSERT_NE(text, nullptr);
    for (const int y : {40, 200}) {
        pump.steps.push_back([&] { click(area()->origin() + PackedPoint(40, static_cast<std::int16_t>(y))); });
        frame->createObject(text);
        pump.steps.clear();
    }
    ASSERT_EQ(context()->numDevices(), 2);
    auto openedWindow = [&](int i) {
        frameAt(i)->doubleClick();
        ContextCarrier* window = ContextCarrier::forContext(dynamic_cast<Context*>(context()->deviceAt(i)));
        EXPECT_TRUE(frame->isInMDIWindowList(window));
        return window;
    };
    // The first opened before the save, the second only after reading the file back.
    const PackedPoint size = openedWindow(0)->outsideExtent();
    EXPECT_EQ(ContextCarrier::forContext(dynamic_cast<Context*>(context()->deviceAt(0)))->detailView()->outsideExtent(),
              PackedPoint(350, 300));
    EXPECT_LT(size.x(), 640 - 40);
    saveAndReopen();
    ASSERT_EQ(context()->numDevices(), 2);
    for (int i = 0; i < 2; ++i) {
        ContextCarrier* window = openedWindow(i);
        EXPECT_EQ(window->detailView()->outsideExtent(), PackedPoint(350, 300)) << i;
        EXPECT_EQ(window->outsideExtent(), size) << i;
    }
}

// While the program runs, the main panel's first field that does not act on each change
// takes the keys at every change of run state; stopped, the keys stay where they are.
// The field is a Toggle's, or a Constant's entry field.
TEST_F(EditCommandsTest, TheMainPanelsFirstFieldTakesTheKeysWhileTheProgramRuns) {
    // mainpanel.qel: the main window shows its panel, a Toggle on it.
    const std::string toggle = fileText(program("mainpanel.qel"));
    std::string constant = toggle;
    const std::size_t from = constant.find("  (device 1 TOGGLE25");
    const std::size_t to = constant.find("  (configuration");
    ASSERT_NE(from, std::string::npos);
    constant.replace(from, to - from,
                     "  (device 1 CONSTANT\n   (properties (name \"Level\"))\n"
                     "   (interface (output 1 (name \"Real\") (lock name constraints)))\n"
                     "   (implementation (value Real (data 1.5)))\n  )\n");
    for (const auto& [what, text] : {std::pair{"Toggle", toggle}, std::pair{"Constant", constant}}) {
        SCOPED_TRACE(what);
        const std::string path = folder.path() + "/" + what + ".qel";
        std::ofstream(path, std::ios::binary) << text;
        frame->getProgramFrom(path.c_str());
        RootCarrier* main = frame->rootCarrier();
        ASSERT_TRUE(main->panelViewActive());
        auto* panel = dynamic_cast<PanelView*>(main->panelView());
        ASSERT_NE(panel, nullptr);
        View* field = panel->firstEditFieldNoAutoExec();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->model(), context()->deviceAt(0));
        // The frame hands the keys on to its own field.
        auto keysInField = [&] {
            View* f = driver->getFocus();
            return f && f != field && f->isDescendentOf(field);
        };
        driver->setFocus(static_cast<View*>(nullptr));
        context()->changed(Change::runState);
        EXPECT_EQ(driver->getFocus(), nullptr);
        setRunning(true);
        context()->changed(Change::runState);
        EXPECT_TRUE(keysInField());
        // Showing its work area, the window takes no keys: the focus stays where it was.
        main->toDetail();
        driver->setFocus(field);
        View* kept = driver->getFocus();
        context()->changed(Change::runState);
        EXPECT_EQ(driver->getFocus(), kept);
        EXPECT_TRUE(keysInField());
        EXPECT_FALSE(main->couldTakeFocus());
        setRunning(false);
    }
}

// A program of format 2.0 with a main panel pops it up whenever it runs, and so does any
// in the run-only edition; a later one in the development edition as its settings say.
TEST_F(EditCommandsTest, AMainPanelOfFormat20PopsUpOnEveryRun) {
    const struct Case {
        const char* format;
        bool runOnlyEdition;
        bool popsUp;
    } cases[] = {{"2.0", false, true}, {"2.3", false, false}, {"2.3", true, true}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.format) + (c.runOnlyEdition ? " run-only" : "");
        std::string text = fileText(program("mainpanel.qel"));
        text.replace(text.find("\"2.3\""), 5, std::string("\"") + c.format + "\"");
        const std::string path = folder.path() + "/main" + c.format + ".qel";
        std::ofstream(path, std::ios::binary) << text;
        runOnly = c.runOnlyEdition;
        frame->getProgramFrom(path.c_str());
        runOnly = false;
        EXPECT_EQ(context()->showOnExec(), c.popsUp) << what;
        EXPECT_EQ(context()->popupPanel() != nullptr, c.popsUp) << what;
    }
}

// A frame's description of the older form is lines indented by its second number; read
// with the work area the window shows, each line keeps its whole text past the indent.
TEST_F(EditCommandsTest, AnOlderFramesDescriptionInTheShownWorkAreaKeepsItsText) {
    const std::string path = folder.path() + "/described.qel";
    std::ofstream(path, std::ios::binary) << "(saveFormat \"2.3\")\n(execMode ole)\n(device 0 ROOTCONTEXT\n"
                                             " (deviceList\n  (device 1 FORMULA\n"
                                             "   (properties (name \"F\") (expr 1 \"A\"))\n"
                                             "   (interface (input 1 (name \"A\")) (output 1 (name \"X\")))))\n"
                                             " (contextCarrier\n  (active detail)\n  (detail\n   (extent 400 300)\n"
                                             "   (configuration\n    (devCarrierFor 1\n     (active icon)\n     (icon)\n"
                                             "     (description 2 6\n      First line\n       x\n     )\n"
                                             "     (pinCenter 60 40))))))\n";
    frame->getProgramFrom(path.c_str());
    ASSERT_EQ(context()->numDevices(), 1);
    ASSERT_NE(frameAt(0), nullptr);
    StrArray* lines = context()->deviceAt(0)->description();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->size(), 2);
    EXPECT_STREQ(lines->strAt(0), "First line");
    EXPECT_STREQ(lines->strAt(1), " x");
}

// Older frames carry their descriptions as lines indented by a count of their own, a lone
// quote or an open parenthesis among them. Where the work area stays text (the main window
// opens on its panel; a user object's window was never opened), those lines must come
// through the kept text unchanged: read when the work area is built, and after saving the
// text back as it was.
TEST_F(EditCommandsTest, OlderDescriptionsInAWorkAreaKeptAsTextSurviveBuildingAndSaving) {
    const auto descriptionOf = [](Context* c, int i) {
        StrArray* lines = c->deviceAt(i)->description();
        std::vector<std::string> out;
        for (int k = 0; lines && k < lines->size(); ++k) out.emplace_back(lines->strAt(k));
        return out;
    };
    const std::vector<std::string> outer = {"Doubles A; \"x\" stays as typed", "A 5\" rule", "  indented by two", "",
                                            "x"};
    const std::vector<std::string> inner = {"Halves its input", " (rounds nothing"};
    frame->getProgramFrom(copyOfProgram("olddescriptions.qel").c_str());
    // Saved at once: both work areas are still text and go back as they were read.
    saveAndReopen();
    ASSERT_TRUE(frame->rootCarrier()->panelViewActive());
    for (const char* round : {"read", "saved after building"}) {
        SCOPED_TRACE(round);
        ASSERT_EQ(context()->numDevices(), 2);
        frame->rootCarrier()->toDetail();
        ASSERT_NE(frameAt(0), nullptr);
        EXPECT_EQ(descriptionOf(context(), 0), outer);
        auto* user = dynamic_cast<Context*>(context()->deviceAt(1));
        ASSERT_NE(user, nullptr);
        ContextCarrier* window = ContextCarrier::forContext(user);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->detailView(), nullptr);
        EXPECT_EQ(descriptionOf(user, 0), inner);
        EXPECT_FALSE(context()->isModified());
        saveAndReopen();
    }
}

}  // namespace
}  // namespace qel
