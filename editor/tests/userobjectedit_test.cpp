#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/linedialog.h"
#include "editor/pcall.h"
#include "editor/propdlg.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/workspacetesting.h"
#include "editor/uocarrier.h"
#include "kinds/callfunc.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/mdiframe.h"
#include "toolkit/menuitem.h"
#include "toolkit/pixmapview.h"
#include "toolkit/menuview.h"
#include "runtime/testsupport/raised.h"

namespace qel {

namespace {

// drawnprogram.qel: For Count (0) feeds the Formula (1) at A, the Constant (3) feeds it
// at B, and the Formula's sequence output runs the AlphaNumeric (2).
class UserObjectEditTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(drawn(), std::ios::binary) << in.rdbuf();
        frame->getProgramFrom(drawn().c_str());
    }
    std::string drawn() const { return folder.path() + "/drawn.qel"; }
    void TearDown() override {
        setRunning(false);
        WorkspaceFixture::TearDown();
    }
    Context* root() const { return frame->rootContext(); }
    NPortDevice* at(int i) const { return root()->deviceAt(i); }
    static DevCarrier* frameOf(NPortDevice* d) { return dynamic_cast<DevCarrier*>(d->viewIfExists()); }
    void select(const std::vector<NPortDevice*>& objects) {
        area()->unSelectAll();
        for (NPortDevice* d : objects) area()->addSelection(frameOf(d));
    }
    static void setRunning(bool on) {
        running = on;
        modelSession().runState = on ? RunState::Run : RunState::Stop;
    }
    // Every join of the context as "source:pin>destination:pin", by the objects' names (a
    // context's pin objects as "in n" and "out n"), sorted.
    static std::vector<std::string> joins(const Context* c) {
        auto nameOf = [c](const NPortDevice* d) -> std::string {
            if (const int n = c->offsetOfInputBuffer(d); n > 0) return "in " + std::to_string(n);
            if (const int n = c->offsetOfOutputBuffer(d); n > 0) return "out " + std::to_string(n);
            return d->name();
        };
        std::vector<const NPortDevice*> all;
        for (int i = 0; i < c->numDevices(); ++i) all.push_back(c->deviceAt(i));
        for (std::int16_t n = 1; n <= c->numOutputs(); ++n) all.push_back(c->outputBufferAt(n));
        std::vector<std::string> out;
        for (const NPortDevice* d : all)
            for (std::int16_t i = 0; i <= d->numInputs(); ++i)
                if (const NPortDevice* s = d->inputAt(i)->sourceDevice())
                    out.push_back(nameOf(s) + ":" + std::to_string(d->inputAt(i)->sourcePin()) + ">" + nameOf(d) +
                                  ":" + std::to_string(i));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Each object's frame origin less the first's.
    static std::vector<PackedPoint> layout(const std::vector<NPortDevice*>& objects) {
        std::vector<PackedPoint> out;
        for (NPortDevice* d : objects) out.push_back(frameOf(d)->outsideOrigin() - frameOf(objects[0])->outsideOrigin());
        return out;
    }
    // The program file as saved, without its date line.
    std::string savedText(const char* name) {
        const std::string path = folder.path() + "/" + name;
        EXPECT_TRUE(frame->saveToFile(path.c_str()));
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("(date ", 0) != 0) text << line << "\n";
        return text.str();
    }
    // Saved, read back and saved again: the two files hold the same.
    void expectSaveRoundTrips() {
        const std::string first = savedText("first.qel");
        frame->getProgramFrom((folder.path() + "/first.qel").c_str());
        EXPECT_EQ(savedText("second.qel"), first);
    }
    static NPortDevice* named(const Context* c, const char* name) {
        for (int i = 0; i < c->numDevices(); ++i)
            if (std::string(c->deviceAt(i)->name()) == name) return c->deviceAt(i);
        return nullptr;
    }
    Context* userObjectIn(const Context* c) const {
        for (int i = 0; i < c->numDevices(); ++i)
            if (auto* inner = dynamic_cast<Context*>(c->deviceAt(i))) return inner;
        return nullptr;
    }
};

// The Formula, the Constant that feeds it and the display it runs go into a user object:
// the count enters at a new input named after the Formula's; unpacking where the group
// stood gives back the joins and the objects' places relative to each other.
TEST_F(UserObjectEditTest, CreateThenUnpackGivesBackTheProgram) {
    NPortDevice *count = at(0), *formula = at(1), *display = at(2), *constant = at(3);
    const std::vector<std::string> joinsBefore = joins(root());
    const std::vector<PackedPoint> layoutBefore = layout({formula, display, constant});
    PackedPoint corner(32767, 32767);
    for (NPortDevice* d : {formula, display, constant}) corner = PackedPoint::min(corner, frameOf(d)->outsideOrigin());

    select({formula, display, constant});
    Context* object = area()->makeUserObjectTitled("Scaled");
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name(), "Scaled");
    EXPECT_EQ(object->context(), root());
    ASSERT_EQ(root()->numDevices(), 2);
    EXPECT_EQ(formula->context(), object);
    ASSERT_EQ(object->numInputs(), 1);
    EXPECT_EQ(object->numOutputs(), 0);
    EXPECT_STREQ(object->inputAt(1)->name(), formula->inputAt(1)->name());
    EXPECT_EQ(object->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(joins(object), (std::vector<std::string>{"Formula:0>AlphaNumeric:0", "Text:1>Formula:2", "in 1:1>Formula:1"}));
    // The frames stand in the user object's work area as they stood, with the lines.
    ContextView* inner = ContextCarrier::forContext(object)->detailView();
    EXPECT_EQ(inner->numDevices(), 3);
    EXPECT_EQ(inner->lineList()->size(), 3);
    EXPECT_EQ(frameOf(formula)->context(), inner);
    EXPECT_EQ(layout({formula, display, constant}), layoutBefore);
    // The user object's frame stands selected in their place, with its line.
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
    ASSERT_NE(uoFrame, nullptr);
    EXPECT_TRUE(uoFrame->isSelected());
    EXPECT_EQ(area()->lineList()->size(), 1);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    expectSaveRoundTrips();

    // Read back, the objects are new ones.
    object = userObjectIn(root());
    ASSERT_NE(object, nullptr);
    formula = named(object, "Formula");
    display = named(object, "AlphaNumeric");
    constant = named(object, "Text");
    ASSERT_TRUE(formula && display && constant);
    ASSERT_NE(ContextCarrier::forContext(object)->detailView(), nullptr);
    EXPECT_EQ(layout({formula, display, constant}), layoutBefore);
    area()->unpackUserObjectAt(object, corner);
    EXPECT_EQ(userObjectIn(root()), nullptr);
    ASSERT_EQ(root()->numDevices(), 4);
    EXPECT_EQ(joins(root()), joinsBefore);
    EXPECT_EQ(layout({formula, display, constant}), layoutBefore);
    // The group's top-left lands on the place given, give or take the grid.
    PackedPoint landed(32767, 32767);
    for (NPortDevice* d : {formula, display, constant}) landed = PackedPoint::min(landed, frameOf(d)->outsideOrigin());
    EXPECT_LE(std::abs(landed.x() - corner.x()), DevCarrier::gridUnit / 2);
    EXPECT_LE(std::abs(landed.y() - corner.y()), DevCarrier::gridUnit / 2);
    EXPECT_EQ(area()->lineList()->size(), 3);
    EXPECT_EQ(area()->numDevices(), 4);
    expectSaveRoundTrips();
}

// The sequence lines at the user object's own pins name no object inside: they go.
TEST_F(UserObjectEditTest, UnpackDropsTheUserObjectsSequenceLines) {
    NPortDevice *formula = at(1), *display = at(2);
    select({formula});
    Context* object = area()->makeUserObjectTitled("Alone");
    ASSERT_EQ(display->inputAt(0)->sourceDevice(), object);
    area()->unpackUserObjectAt(object, area()->origin() + PackedPoint(100, 100));
    EXPECT_EQ(display->inputAt(0)->sourceDevice(), nullptr);
    EXPECT_EQ(formula->outputAt(0)->numConnections(), 0);
    EXPECT_EQ(joins(root()), (std::vector<std::string>{"For Count:1>Formula:1", "Text:1>Formula:2"}));
    EXPECT_EQ(area()->lineList()->size(), 2);
}

// A sequence line crossing into the selection stands as the new object's sequence input
// when it is the one outer pin that feeds only sequence inputs; with two such pins both
// stay data inputs. An inner sequence output likewise.
TEST_F(UserObjectEditTest, OneSequenceLineAtTheBorderTakesTheSequencePin) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        bool countRunsConstant;  // an extra sequence line, For Count to Constant
        int inputs, outputs;
        bool sequenceIn, sequenceOut;
    } cases[] = {
        {"the display alone", {2}, false, 0, 0, true, false},
        {"the Formula alone", {1}, false, 2, 0, false, true},
        {"two sequence lines entering", {2, 3}, true, 2, 1, false, false},
    };
    for (const Case& c : cases) {
        frame->getProgramFrom(drawn().c_str());
        if (c.countRunsConstant) at(3)->connectInputTo(0, at(0), 0);
        std::vector<NPortDevice*> objects;
        for (int i : c.selected) objects.push_back(at(i));
        select(objects);
        Context* object = area()->makeUserObjectTitled("UserObject");
        ASSERT_NE(object, nullptr) << c.what;
        EXPECT_EQ(object->numInputs(), c.inputs) << c.what;
        EXPECT_EQ(object->numOutputs(), c.outputs) << c.what;
        EXPECT_EQ(object->inputAt(0)->sourceDevice() != nullptr, c.sequenceIn) << c.what;
        EXPECT_EQ(object->outputAt(0)->numConnections() > 0, c.sequenceOut) << c.what;
        expectSaveRoundTrips();
    }
}

// Each border pin carries what it carried: an input fed from one outer pin into two
// inner objects unpacks to two lines from that pin, an output that fed two outer objects
// to two lines from the inner object.
TEST_F(UserObjectEditTest, UnpackJoinsEachOuterEndToEachInnerEnd) {
    NPortDevice *count = at(0), *formula = at(1), *display = at(2), *constant = at(3);
    // The count also feeds the display, and the Formula the display's sequence input.
    display->connectInputTo(1, count, 1);
    select({formula, display});
    Context* object = area()->makeUserObjectTitled("Both");
    ASSERT_EQ(object->numInputs(), 2);
    EXPECT_EQ(object->inputBufferAt(1)->outputAt(1)->numConnections(), 2);
    area()->unpackUserObjectAt(object, area()->origin() + PackedPoint(200, 200));
    EXPECT_EQ(formula->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(display->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(formula->inputAt(2)->sourceDevice(), constant);
    EXPECT_EQ(display->inputAt(0)->sourceDevice(), formula);
    EXPECT_EQ(formula->context(), root());
    EXPECT_TRUE(frameOf(formula)->isSelected());
    EXPECT_TRUE(frameOf(display)->isSelected());
}

TEST_F(UserObjectEditTest, RefusedWhileRunningWithNothingChanged) {
    select({at(1)});
    Context* object = area()->makeUserObjectTitled("Kept");
    const std::vector<std::string> before = joins(root());
    setRunning(true);
    select({at(0)});
    EXPECT_EQ(raisedCode([&] { area()->makeUserObjectTitled("No"); }), 900);
    EXPECT_EQ(raisedCode([&] { area()->unpackUserObjectAt(object, area()->origin()); }), 900);
    EXPECT_EQ(root()->numDevices(), 4);
    EXPECT_EQ(joins(root()), before);
    EXPECT_EQ(object->numDevices(), 1);
}

// The title dialog takes typing at once and Return accepts it; Escape makes nothing,
// also after an earlier user object was made.
TEST_F(UserObjectEditTest, TheTitleDialogTakesTypingAndEscapeMakesNothing) {
    select({at(1)});
    pump.steps.push_back([this] { type("Sc"); });
    pump.steps.push_back([this] { type("\r"); });
    area()->createUserObject();
    pump.steps.clear();
    Context* object = userObjectIn(root());
    ASSERT_NE(object, nullptr);
    // The default name stood selected: the typed one replaced it.
    EXPECT_STREQ(object->name(), "Sc");

    select({at(0)});
    pump.steps.push_back([this] { type("\x1b"); });
    area()->createUserObject();
    pump.steps.clear();
    EXPECT_EQ(root()->numDevices(), 4);
    EXPECT_EQ(at(0)->context(), root());
}

// The function's name dialog likewise shows its default selected, so typing replaces it.
TEST_F(UserObjectEditTest, TheFunctionNameTypedReplacesTheDefault) {
    select({at(3)});
    pump.steps.push_back([this] { type("Half"); });
    pump.steps.push_back([this] { type("\r"); });
    area()->createUserFunction();
    pump.steps.clear();
    EXPECT_TRUE(static_cast<RootContext*>(root())->functionExists("Half"));
    EXPECT_EQ(root()->numDevices(), 4);
    EXPECT_EQ(named(root(), "Text"), nullptr);
}

// The name dialogs stand their own height and 30 pixels above the screen's middle.
TEST_F(UserObjectEditTest, TheNameDialogsStandAboveTheMiddle) {
    const std::function<void()> commands[] = {
        [this] { area()->createUserObject(); },
        [this] { area()->createUserFunction(); },
        [this] {
            select({at(3)});
            auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(area()->makeUserObjectTitled("UserObject")));
            ASSERT_NE(uoFrame, nullptr);
            uoFrame->makeUserFunction();
        },
    };
    for (const auto& command : commands) {
        frame->getProgramFrom(drawn().c_str());
        select({at(1)});
        int top = 0, middleTop = 0;
        pump.steps.push_back([&] {
            auto* dialog = dynamic_cast<DlgBox*>(DispDriver::topModalView());
            ASSERT_NE(dialog, nullptr);
            const View* screen = currentDispDriver;
            top = dialog->outsideOrigin().y();
            middleTop = screen->outsideOrigin().y() + (screen->outsideHeight() - dialog->outsideHeight()) / 2;
            middleTop -= dialog->outsideHeight() + 30;
        });
        pump.steps.push_back([this] { type("\x1b"); });
        command();
        pump.steps.clear();
        EXPECT_EQ(top, middleTop);
    }
}

// A user object made from a selection has no panel: its menu offers no Restore and
// opening leaves its icon, while the object beside it, which has an open view, restores.
TEST_F(UserObjectEditTest, NoRestoreForAUserObjectWithoutAPanel) {
    select({at(1)});
    Context* object = area()->makeUserObjectTitled("Bare");
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
    ASSERT_NE(uoFrame, nullptr);
    auto restoreShown = [](DevCarrier* f) {
        Owned<MenuView> menu(f->defaultMenu());
        for (int i = 0; i < menu->size(); ++i)
            if (menu->itemAt(i)->str() && std::string(menu->itemAt(i)->str()) == "&Restore")
                return menu->itemAt(i)->isVisible();
        return false;
    };
    EXPECT_FALSE(restoreShown(uoFrame));
    uoFrame->open();
    EXPECT_EQ(uoFrame->clientType(), clientIcon);
    DevCarrier* count = frameOf(named(root(), "For Count"));
    ASSERT_NE(count, nullptr);
    count->close();
    EXPECT_TRUE(restoreShown(count));
}

// A secured user object's frame keeps its pins: no terminal sub-menus, and its own items
// follow Description's separator without another.
TEST_F(UserObjectEditTest, ASecuredUserObjectsMenuOffersNoTerminals) {
    select({at(1)});
    Context* object = area()->makeUserObjectTitled("Bare");
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
    ASSERT_NE(uoFrame, nullptr);
    for (const bool secured : {false, true}) {
        object->isSecured(secured);
        Owned<MenuView> menu(uoFrame->defaultMenu());
        const std::string shown = menutesting::labels(menu.get());
        EXPECT_EQ(shown.find("Add &Terminal") == std::string::npos, secured) << shown;
        EXPECT_EQ(shown.find("De&lete Terminal") == std::string::npos, secured) << shown;
        EXPECT_EQ(shown.find("|-|-|"), std::string::npos) << shown;
    }
    object->isSecured(false);
}

// A user object becomes a user function: its objects go into the function, and a Call
// object takes the user object's place with its lines, the sequence lines too.
TEST_F(UserObjectEditTest, MakeUserFunctionPutsACallInTheUserObjectsPlace) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        int inside;
        bool fedByCount, runByFormula;
    } cases[] = {
        {"the display, run by the Formula", {2}, 1, false, true},
        {"the Formula group, fed by the count", {1, 2, 3}, 3, true, false},
    };
    for (const Case& c : cases) {
        frame->getProgramFrom(drawn().c_str());
        NPortDevice *count = at(0), *formula = at(1);
        std::vector<NPortDevice*> objects;
        for (int i : c.selected) objects.push_back(at(i));
        select(objects);
        Context* object = area()->makeUserObjectTitled("Part");
        ASSERT_NE(object, nullptr) << c.what;
        const PackedPoint place = frameOf(object)->outsideOrigin();
        auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
        ASSERT_TRUE(uoFrame && uoFrame->canBecomeUserFunction()) << c.what;
        uoFrame->makeUserFunction();
        auto* root = static_cast<RootContext*>(this->root());
        ASSERT_TRUE(root->functionExists("Part")) << c.what;
        EXPECT_EQ(userObjectIn(root), nullptr) << c.what;
        NPortDevice* call = root->deviceAt(root->numDevices() - 1);
        EXPECT_STREQ(call->name(), "Call Part") << c.what;
        ASSERT_NE(frameOf(call), nullptr) << c.what;
        // Where the user object stood, give or take the grid.
        EXPECT_LE(std::abs(frameOf(call)->outsideOrigin().x() - place.x()), DevCarrier::gridUnit / 2) << c.what;
        EXPECT_LE(std::abs(frameOf(call)->outsideOrigin().y() - place.y()), DevCarrier::gridUnit / 2) << c.what;
        const auto* inside = dynamic_cast<const Context*>(objects[0]->context());
        ASSERT_TRUE(inside && inside != root) << c.what;
        EXPECT_EQ(inside->numDevices(), c.inside) << c.what;
        EXPECT_EQ(call->numInputs() > 0 && call->inputAt(1)->sourceDevice() == count, c.fedByCount) << c.what;
        EXPECT_EQ(call->inputAt(0)->sourceDevice() == formula, c.runByFormula) << c.what;
        EXPECT_EQ(area()->lineList()->size(), 3 - static_cast<int>(c.selected.size()) + 1) << c.what;
        expectSaveRoundTrips();
    }
}

// A user object read from a file whose window was never opened keeps its work area's
// layout as the function's.
TEST_F(UserObjectEditTest, MakeUserFunctionKeepsTheLayoutOfAWindowNeverOpened) {
    select({at(1), at(2)});
    ASSERT_NE(area()->makeUserObjectTitled("Part"), nullptr);
    auto innerLayout = [](const std::string& text) {
        // The places of the inner work area's frames, whatever their depth.
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find("(pinCenter") != std::string::npos && line.rfind("            ", 0) == 0)
                out += line.substr(line.find('(')) + "\n";
        return out;
    };
    const std::string before = innerLayout(savedText("part.qel"));
    ASSERT_FALSE(before.empty());
    frame->getProgramFrom((folder.path() + "/part.qel").c_str());
    Context* object = userObjectIn(root());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->contextCarrier(), nullptr);
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
    ASSERT_NE(uoFrame, nullptr);
    uoFrame->makeUserFunction();
    ASSERT_TRUE(static_cast<RootContext*>(root())->functionExists("Part"));
    EXPECT_EQ(innerLayout(savedText("function.qel")), before);
}

// A user object's lines keep their paths when it becomes a user function: a detour the
// router would never take is still there, ending on the Call's pin.
TEST_F(UserObjectEditTest, MakeUserFunctionKeepsTheLinesPaths) {
    auto lineInto = [](DevCarrier* f, std::int16_t pin) -> Connection* {
        Owned<Collection> lines(Collection::new_());
        ContextView::collectLinesAt(f, lines.get());
        for (int i = 0; i < lines->size(); ++i)
            if (auto* line = static_cast<Connection*>(lines->at(i)); line->destDevice() == f && line->destPin() == pin)
                return line;
        return nullptr;
    };
    select({at(1)});
    Context* object = area()->makeUserObjectTitled("Part");
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
    ASSERT_NE(uoFrame, nullptr);
    Connection* line = lineInto(uoFrame, 2);
    ASSERT_NE(line, nullptr);
    const PackedPoint from = line->startPt(), to = line->endPt();
    const std::vector<PackedPoint> detour = {from, {from.x() + 10, from.y()}, {from.x() + 10, from.y() + 40},
                                             {to.x() - 10, from.y() + 40}, {to.x() - 10, to.y()}, to};
    line->reset();
    for (const PackedPoint p : detour) line->addPoint(p);
    line->resetBounds();

    uoFrame->makeUserFunction();
    NPortDevice* call = named(root(), "Call Part");
    ASSERT_NE(call, nullptr);
    line = lineInto(frameOf(call), 2);
    ASSERT_NE(line, nullptr);
    const std::vector<PackedPoint> path(line->pointList(), line->pointList() + line->numPoints());
    ASSERT_EQ(path.size(), detour.size());
    const PackedPoint pin = path.back();
    EXPECT_EQ(std::vector<PackedPoint>(path.begin(), path.end() - 2),
              std::vector<PackedPoint>(detour.begin(), detour.end() - 2));
    EXPECT_EQ(path[4], PackedPoint(detour[4].x(), pin.y()));
    EXPECT_EQ(pin, line->endPt());
}

// A user object still called "UserObject" is named in the dialog first.
TEST_F(UserObjectEditTest, MakeUserFunctionAsksANameForTheDefaultOne) {
    select({at(3)});
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(area()->makeUserObjectTitled("UserObject")));
    ASSERT_NE(uoFrame, nullptr);
    pump.steps.push_back([this] { type("Half"); });
    pump.steps.push_back([this] { type("\r"); });
    uoFrame->makeUserFunction();
    pump.steps.clear();
    EXPECT_TRUE(static_cast<RootContext*>(root())->functionExists("Half"));
    EXPECT_EQ(userObjectIn(root()), nullptr);
}

// The user object itself becomes the function: a renamed pin keeps its name on both the
// function and the Call; the trigger input and the Print control input move to the Call
// with their lines; the icon's picture and a minimized edit window are carried over.
TEST_F(UserObjectEditTest, MakeUserFunctionKeepsTheUserObjectsPinsPictureAndWindow) {
    NPortDevice *count = at(0), *formula = at(1), *constant = at(3);
    select({formula});
    Context* object = area()->makeUserObjectTitled("Part");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->numInputs(), 2);
    object->inputAt(1)->name("Count");
    object->addControlInputNamedAt("Print", 3);
    object->addExternalTrigger();
    object->connectInputTo(3, constant, 1);
    object->connectInputTo(4, count, 0);
    auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(object));
    ASSERT_NE(uoFrame, nullptr);
    auto* face = dynamic_cast<IconView*>(uoFrame->iconView());
    ASSERT_NE(face, nullptr);
    const std::string picture = "info_intBmp";
    face->pictureMode(IconView::modeScaled);
    face->attachImage(picture.c_str());
    ContextCarrier* window = uoFrame->contextCarrier();
    window->open();
    window->minimize();
    const Context* inside = dynamic_cast<const Context*>(formula->context());
    const std::vector<std::string> innerJoins = joins(inside);

    uoFrame->makeUserFunction();

    auto* root = static_cast<RootContext*>(this->root());
    ASSERT_TRUE(root->functionExists("Part"));
    const auto* function = dynamic_cast<const Context*>(formula->context());
    ASSERT_TRUE(function && function->isUserFunction());
    EXPECT_EQ(joins(function), innerJoins);
    ASSERT_EQ(function->numInputs(), 2);
    EXPECT_STREQ(function->inputAt(1)->name(), "Count");
    NPortDevice* call = named(root, "Call Part");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->numInputs(), 4);
    EXPECT_STREQ(call->inputAt(1)->name(), "Count");
    EXPECT_EQ(call->inputAt(1)->sourceDevice(), count);
    EXPECT_EQ(call->inputAt(2)->sourceDevice(), constant);
    EXPECT_TRUE(call->inputAt(3)->isControlPin());
    EXPECT_STREQ(call->inputAt(3)->name(), "Print");
    EXPECT_EQ(call->inputAt(3)->sourceDevice(), constant);
    EXPECT_TRUE(call->inputAt(4)->isTriggerPin());
    EXPECT_EQ(call->inputAt(4)->sourceDevice(), count);
    EXPECT_EQ(constant->outputAt(1)->numConnections(), 2);
    const auto* callFace = dynamic_cast<IconView*>(frameOf(call)->iconView());
    ASSERT_TRUE(callFace && callFace->pixmapView());
    EXPECT_EQ(std::string(callFace->pixmapView()->fileName()), picture);
    EXPECT_EQ(callFace->pictureMode(), IconView::modeScaled);
    EXPECT_EQ(window->contextModel(), function);
    EXPECT_TRUE(mainMDIFrame()->isInMDIWindowList(window));
    EXPECT_TRUE(window->isMinimized());
    expectSaveRoundTrips();
}

// Made from every object, the user object or the call leaves the work area empty but for
// itself: the work area keeps the size its window gave it and shows the new frame whole.
TEST_F(UserObjectEditTest, TheWorkAreaKeepsItsSizeWhenEveryObjectGoes) {
    const std::function<void()> makers[] = {
        [this] { area()->makeUserObjectTitled("Everything"); },
        [this] { area()->makeUserFunctionNamed("Everything"); },
    };
    for (const auto& make : makers) {
        frame->getProgramFrom(drawn().c_str());
        const PackedPoint size = area()->outsideExtent();
        select({at(0), at(1), at(2), at(3)});
        make();
        ASSERT_EQ(root()->numDevices(), 1);
        EXPECT_EQ(area()->outsideExtent(), size);
        const DevCarrier* standIn = frameOf(at(0));
        ASSERT_NE(standIn, nullptr);
        EXPECT_TRUE(area()->containsPt(standIn->outsideOrigin()));
        EXPECT_TRUE(area()->containsPt(standIn->outsideCorner()));
        // Saved, so that the next reading asks nothing.
        savedText("made.qel");
    }
}

// A function made from the Formula group, and its window.
class UserFunctionWindowTest : public UserObjectEditTest {
protected:
    ContextCarrier* partWindow() {
        select({at(1), at(2), at(3)});
        auto* uoFrame = dynamic_cast<UOCarrier*>(frameOf(area()->makeUserObjectTitled("Part")));
        if (!uoFrame) return nullptr;
        uoFrame->makeUserFunction();
        function = dynamic_cast<Context*>(static_cast<RootContext*>(root())->localFunctionNamed("Part"));
        return ContextCarrier::forContext(function);
    }
    // Runs the command while the pointer clicks at p, then presses Escape should it
    // still wait.
    void placeAt(PackedPoint p, const std::function<void()>& command) {
        pump.steps.push_back([this, p] { click(p); });
        pump.steps.push_back([this] { type("\x1b"); });
        command();
        pump.steps.clear();
    }
    static void expectNear(PackedPoint a, PackedPoint b) {
        EXPECT_LE(std::abs(a.x() - b.x()), DevCarrier::gridUnit / 2);
        EXPECT_LE(std::abs(a.y() - b.y()), DevCarrier::gridUnit / 2);
    }
    Context* function = nullptr;
};

// Make UserObject turns the same context back into a user object where its icon is put
// down: its pins, objects and inner lines stay, it leaves the program's functions, and
// its window shows the user object. Escape changes nothing.
TEST_F(UserFunctionWindowTest, MakeUserObjectPutsTheFunctionDownAsAUserObject) {
    ContextCarrier* window = partWindow();
    ASSERT_NE(window, nullptr);
    NPortDevice* formula = named(function, "Formula");
    ASSERT_NE(formula, nullptr);
    const std::vector<std::string> innerJoins = joins(function);
    const int inputs = function->numInputs(), outputs = function->numOutputs();
    auto* program = static_cast<RootContext*>(root());
    const int objects = program->numDevices();
    EXPECT_TRUE(window->makeUOAllowed());

    answerDialog([] {}, [&] { window->convertUFtoUO(); });
    EXPECT_TRUE(program->functionExists("Part"));
    EXPECT_EQ(formula->context(), function);
    EXPECT_EQ(program->numDevices(), objects);

    const PackedPoint place = area()->screenOrigin() + PackedPoint(300, 200);
    placeAt(place, [&] { window->convertUFtoUO(); });
    EXPECT_FALSE(program->functionExists("Part"));
    ASSERT_EQ(program->numDevices(), objects + 1);
    auto* object = dynamic_cast<Context*>(program->deviceAt(objects));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isUserObject());
    EXPECT_STREQ(object->name(), "Part");
    EXPECT_EQ(formula->context(), object);
    EXPECT_EQ(joins(object), innerJoins);
    EXPECT_EQ(object->numInputs(), inputs);
    EXPECT_EQ(object->numOutputs(), outputs);
    EXPECT_EQ(window->contextModel(), object);
    ASSERT_NE(frameOf(object), nullptr);
    expectNear(frameOf(object)->outsideOrigin(), place);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    expectSaveRoundTrips();
}

// Neither the user object nor a call to the function may go into the function itself:
// a click on its work area beeps and the placing goes on until Escape.
TEST_F(UserFunctionWindowTest, NothingGoesIntoTheFunctionItself) {
    ContextCarrier* window = partWindow();
    ASSERT_NE(window, nullptr);
    window->open();
    ContextView* inside = window->detailView();
    ASSERT_NE(inside, nullptr);
    const PackedPoint into = inside->screenOrigin() + PackedPoint(20, 20);
    ASSERT_EQ(ConViewUtils::contextContainingPtWillModify(into, false), inside);
    auto* program = static_cast<RootContext*>(root());
    const struct Case {
        const char* what;
        std::function<void()> command;
    } cases[] = {
        {"Make UserObject", [&] { window->convertUFtoUO(); }},
        {"Generate Call", [&] { window->genCallBox(); }},
    };
    for (const Case& c : cases) {
        const int beeps = driver->beeps, objects = program->numDevices(), insideObjects = function->numDevices();
        placeAt(into, c.command);
        EXPECT_GT(driver->beeps, beeps) << c.what;
        EXPECT_TRUE(program->functionExists("Part")) << c.what;
        EXPECT_EQ(program->numDevices(), objects) << c.what;
        EXPECT_EQ(function->numDevices(), insideObjects) << c.what;
    }
}

// Each Generate command puts down an object that calls the function, with a pin for
// each of its inputs when it configures them.
TEST_F(UserFunctionWindowTest, GenerateCommandsPlaceObjectsCallingTheFunction) {
    ContextCarrier* window = partWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(function->numInputs(), 1);
    const std::string input = function->inputAt(1)->name();
    EXPECT_EQ(window->inputTermList(), input);
    EXPECT_EQ(window->nameString(), "Part");
    EXPECT_TRUE(window->genCallBoxAllowed());
    const struct Case {
        const char* what;
        std::function<void()> command;
        std::string name;
        std::vector<std::string> inputs;
    } cases[] = {
        {"Call", [&] { window->genCallBox(); }, "Call Part", {input}},
        {"Formula Call", [&] { window->genFormulaCallBox(); }, "Part(" + input + ")", {input}},
        {"If/Then/Else Call", [&] { window->genIfThenElseBox(); }, "If  Part(" + input + ")?", {input}},
        {"ShowPanel", [&] { window->genShowPanel(); }, "ShowPanel(\"Part\")", {}},
        {"HidePanel", [&] { window->genHidePanel(); }, "HidePanel(\"Part\")", {}},
    };
    auto* program = static_cast<RootContext*>(root());
    int step = 0;
    for (const Case& c : cases) {
        const int objects = program->numDevices();
        const PackedPoint place = area()->screenOrigin() + PackedPoint(40 + 120 * (step % 3), 160 + 80 * (step / 3));
        ++step;
        placeAt(place, c.command);
        ASSERT_EQ(program->numDevices(), objects + 1) << c.what;
        NPortDevice* made = program->deviceAt(objects);
        EXPECT_EQ(made->name(), c.name) << c.what;
        std::vector<std::string> inputs;
        for (std::int16_t i = 1; i <= made->numInputs(); ++i) inputs.push_back(made->inputAt(i)->name());
        EXPECT_EQ(inputs, c.inputs) << c.what;
        ASSERT_NE(frameOf(made), nullptr) << c.what;
        expectNear(frameOf(made)->outsideOrigin(), place);
        if (dynamic_cast<Call*>(made)) {
            // Nothing has called the function yet: Configure Pinout finds it by name.
            Owned<PCall> view(static_cast<PCall*>(PCall::new_()));
            view->model(made);
            EXPECT_TRUE(view->canConfigurePinout()) << c.what;
        }
    }
    setRunning(true);
    EXPECT_FALSE(window->genCallBoxAllowed());
    EXPECT_FALSE(window->makeUOAllowed());
}

// Without inputs the formula calls the function with an empty list.
TEST_F(UserFunctionWindowTest, AFunctionWithoutInputsIsCalledWithEmptyParentheses) {
    select({at(2)});
    ASSERT_NE(area()->makeUserFunctionNamed("Show"), nullptr);
    ContextCarrier* window =
        ContextCarrier::forContext(dynamic_cast<Context*>(static_cast<RootContext*>(root())->localFunctionNamed("Show")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->inputTermList(), "");
    auto* program = static_cast<RootContext*>(root());
    const int objects = program->numDevices();
    placeAt(area()->screenOrigin() + PackedPoint(300, 250), [&] { window->genFormulaCallBox(); });
    ASSERT_EQ(program->numDevices(), objects + 1);
    EXPECT_STREQ(program->deviceAt(objects)->name(), "Show()");
}

// The title a user function takes is checked at each key typed into its Properties
// dialog: a refused text is reported at once and stays for the user to mend; OK with it
// is refused again, and the function keeps its name.
TEST_F(UserFunctionWindowTest, ThePropertiesTitleIsCheckedAsItIsTyped) {
    ContextCarrier* window = partWindow();
    ASSERT_NE(window, nullptr);
    window->open();
    reporter.reports.clear();
    std::vector<std::size_t> reportsAfterEachKey;
    std::string typed;
    auto key = [&](const char* text) {
        pump.steps.push_back([&, text] { type(text); });
        pump.steps.push_back([&] {
            reportsAfterEachKey.push_back(reporter.reports.size());
            if (auto* d = dynamic_cast<PropDlg*>(DispDriver::topModalView())) typed = d->titleField()->line();
        });
    };
    key(" ");
    key("\b");
    key("X");
    key("*");
    key("\r");
    pump.steps.push_back([&] { type("\x1b"); });
    window->setProperties();
    pump.steps.clear();
    EXPECT_EQ(reportsAfterEachKey, (std::vector<std::size_t>{1, 1, 1, 2, 3}));
    ASSERT_EQ(reporter.reports.size(), 3u);
    for (const std::string& report : reporter.reports) EXPECT_EQ(report.rfind("629 ", 0), 0u) << report;
    // Typing starts at the front of the name.
    EXPECT_NE(reporter.reports[2].find("X*Part"), std::string::npos) << reporter.reports[2];
    EXPECT_EQ(typed, "X*Part");
    EXPECT_STREQ(function->name(), "Part");
}

// OK in the Properties dialog applies the title and shows an open window again, whole;
// a window that was not open stays so.
TEST_F(UserFunctionWindowTest, AfterOKInItsPropertiesTheOpenWindowIsShownAgain) {
    ContextCarrier* window = partWindow();
    ASSERT_NE(window, nullptr);
    const struct Case {
        const char* what;
        bool open;
        const char* key;
        const char* name;
    } cases[] = {{"open", true, "Y", "YPart"}, {"closed", false, "Z", "ZYPart"}};
    for (const Case& c : cases) {
        c.open ? window->open() : window->close();
        ASSERT_EQ(window->erased(), !c.open) << c.what;
        pump.steps.push_back([&] { type(c.key); });
        pump.steps.push_back([&] { type("\r"); });
        pump.steps.push_back([&] { type("\x1b"); });
        window->setProperties();
        pump.steps.clear();
        EXPECT_STREQ(function->name(), c.name) << c.what;
        EXPECT_EQ(window->erased(), !c.open) << c.what;
        EXPECT_EQ(window->superView() != nullptr, c.open) << c.what;
        if (c.open) {
            EXPECT_FALSE(window->titleBar()->erased()) << c.what;
        }
    }
}

// Copy from a user function's window puts the function on the clipboard as program text;
// Paste makes it a function of the program and opens it, and Clone does both at once. A
// taken name becomes the next free one; a new program takes the name as it was.
TEST_F(UserFunctionWindowTest, ACopiedOrClonedFunctionJoinsTheProgramOpened) {
    ContextCarrier* window = partWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> innerJoins = joins(function);
    const int innerFrames = window->detailView()->numDevices();
    const int innerLines = window->detailView()->lineList()->size();
    auto* program = static_cast<RootContext*>(root());
    const int objects = program->numDevices();
    const struct Case {
        const char* what;
        std::function<void()> command;
        const char* name;
        int objects;
    } cases[] = {
        {"copy, paste", [&] { window->copyToClipboard(); area()->pasteObjects(); }, "Part1", objects},
        {"clone", [&] { window->clone(); }, "Part2", objects},
        {"copy, new program, paste",
         [&] {
             window->copyToClipboard();
             answering->answer = 2;
             frame->fileNew();
             area()->pasteObjects();
         },
         "Part", 0},
    };
    for (const Case& c : cases) {
        answering->clipboard.reset();
        frame->rootCarrier()->clearModified();
        c.command();
        ASSERT_TRUE(answering->clipboard.has_value()) << c.what;
        EXPECT_NE(answering->clipboard->find("(UserFunctions"), std::string::npos) << c.what;
        program = static_cast<RootContext*>(root());
        auto* pasted = dynamic_cast<Context*>(program->localFunctionNamed(c.name));
        ASSERT_NE(pasted, nullptr) << c.what;
        EXPECT_TRUE(pasted->isUserFunction()) << c.what;
        EXPECT_EQ(joins(pasted), innerJoins) << c.what;
        ContextCarrier* opened = ContextCarrier::forContext(pasted);
        EXPECT_TRUE(mainMDIFrame()->isInMDIWindowList(opened)) << c.what;
        EXPECT_EQ(opened->detailView()->numDevices(), innerFrames) << c.what;
        EXPECT_EQ(opened->detailView()->lineList()->size(), innerLines) << c.what;
        EXPECT_TRUE(frame->rootCarrier()->isModified()) << c.what;
        EXPECT_EQ(program->numDevices(), c.objects) << c.what;
    }
    expectSaveRoundTrips();
    EXPECT_NE(static_cast<RootContext*>(root())->localFunctionNamed("Part"), nullptr);
}

// A secured copy of one user object or user function: a file there already is kept as a
// backup, the copy reads back locked, and the program itself stays open to edits.
TEST_F(UserFunctionWindowTest, SaveSecuredVersionWritesTheContextLocked) {
    ContextCarrier* functionWindow = partWindow();
    ASSERT_NE(functionWindow, nullptr);
    functionWindow->createPanel();
    select({at(0)});
    Context* object = area()->makeUserObjectTitled("Counter");
    ASSERT_NE(object, nullptr);
    ContextCarrier* objectWindow = ContextCarrier::forContext(object);
    const std::string path = folder.path() + "/part.qel";
    std::ofstream(path) << "older";
    const struct Case {
        const char* what;
        ContextCarrier* w;
        bool asFunction;
    } cases[] = {{"a user object", objectWindow, false}, {"a user function", functionWindow, true}};
    std::string before = "older";
    for (const Case& c : cases) {
        ASSERT_TRUE(c.w->canBeSecured()) << c.what;
        acceptFileDialog([&] { c.w->saveSecuredVersion(); }, path);
        EXPECT_EQ(fileText(folder.path() + "/part.bak"), before) << c.what;
        before = fileText(path);
        ContextView* read = nullptr;
        Owned<RootContext> copy(ContextView::readObjectsText(before.c_str(), read));
        ASSERT_NE(copy, nullptr) << c.what;
        auto* secured = dynamic_cast<Context*>(c.asFunction ? copy->localFunctionNamed("Part") : copy->deviceAt(0));
        ASSERT_NE(secured, nullptr) << c.what;
        EXPECT_STREQ(secured->name(), c.w->contextModel()->name()) << c.what;
        EXPECT_TRUE(secured->isSecured()) << c.what;
        EXPECT_FALSE(c.w->contextModel()->isSecured()) << c.what;
        EXPECT_EQ(copy->numDevices(), c.asFunction ? 0 : 1) << c.what;
    }
}

}  // namespace
}  // namespace qel
