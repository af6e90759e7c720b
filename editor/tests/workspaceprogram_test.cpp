#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/editorhooks.h"
#include "editor/conviewutils.h"
#include "editor/filedlg.h"
#include "editor/iconview.h"
#include "editor/rootcarrier.h"
#include "editor/tests/workspacetesting.h"
#include "editor/titlebar.h"
#include "editor/workspaceframe.h"
#include "kinds/kindclasses.h"
#include "model/ipfiler.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/mdiframe.h"
#include "toolkit/scrollbar.h"
#include "toolkit/window.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/tablewatcher.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

class WorkspaceProgramTest : public WorkspaceFixture {
protected:
    // A copy of drawnprogram.qel in the temporary folder, each text replaced by its new one.
    std::string editedDrawnProgram(const char* name, const std::vector<std::pair<std::string, std::string>>& edits) {
        return editedProgram("drawnprogram.qel", name, edits);
    }
    std::string editedProgram(const char* source, const char* name,
                              const std::vector<std::pair<std::string, std::string>>& edits) {
        std::ifstream in(program(source), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string edited = text.str();
        for (const auto& [from, to] : edits) {
            const auto at = edited.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) edited.replace(at, from.size(), to);
        }
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << edited;
        return path;
    }
};

// Frames and lines stand where the file put them: the work area writes the block it read.
TEST_F(WorkspaceProgramTest, OpeningShowsTheProgramWhereItWasSaved) {
    const std::string path = program("drawnprogram.qel");
    frame->getProgramFrom(path.c_str());
    RootCarrier* main = frame->rootCarrier();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frame->rootContext()->contextCarrier(), main);
    EXPECT_EQ(frame->activeWindow(), main);
    EXPECT_EQ(main->clientView(), area());
    ASSERT_EQ(area()->numDevices(), 4);
    ASSERT_EQ(area()->lineList()->size(), 3);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    Owned<MemStream> out(MemStream::new_());
    area()->saveToLevel(out.get(), 3);
    EXPECT_NE(text.str().find(std::string("  (detail\n") + out->readBuffer() + "  )\n"), std::string::npos)
        << out->readBuffer();
    EXPECT_STREQ(main->currentFileName(), path.c_str());
    EXPECT_FALSE(main->isModified());
    EXPECT_EQ(answering->shownTitle, std::string(productTitle) + " - drawnprogram.qel");
    // Outlines dragged over the window find its work area, and nothing on its title bar.
    EXPECT_EQ(toolkitHost().contextContainingPtWillModify(area()->origin() + PackedPoint(5, 5), true), area());
    EXPECT_EQ(toolkitHost().contextContainingPtWillModify(main->titleBar()->origin() + PackedPoint(5, 5), false),
              nullptr);
    EXPECT_EQ(app.preferenceReads, 1);
}

// What the work area shows is what Save writes: a moved frame opens where it was moved to.
TEST_F(WorkspaceProgramTest, SaveKeepsTheWorkAreaAsEdited) {
    const std::string path = folder.path() + "/moved.qel";
    {
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    frame->getProgramFrom(path.c_str());
    View* moved = area()->deviceAt(0);
    const PackedPoint to = moved->outsideOrigin() + PackedPoint(40, 20);
    moved->outsideOrigin(to);
    frame->rootCarrier()->setModified();
    EXPECT_TRUE(frame->fileSave());
    EXPECT_FALSE(frame->rootCarrier()->isModified());
    // The open Main window is named in the window order.
    std::ifstream saved(path, std::ios::binary);
    std::ostringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("(workspaceStackingOrder M)"), std::string::npos) << text.str();
    frame->getProgramFrom(path.c_str());
    EXPECT_EQ(area()->deviceAt(0)->outsideOrigin(), to);
    EXPECT_EQ(area()->lineList()->size(), 3);
}

// A window the file lists opens where the file put it. One the file gives no place opens
// in the work area as a newly opened window would, never under the menu bar, and Save
// writes that place.
TEST_F(WorkspaceProgramTest, ListedWindowsOpenInsideTheWorkArea) {
    struct Case {
        const char* name;
        const char* place;
    };
    const std::vector<Case> cases = {
        {"placed", "(wndOrigin 30 40)\n\t(wndState res)\n\t"},
        {"unplaced", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool placed = *c.place != 0;
        const std::string path =
            editedProgram("userobject.qel", (std::string(c.name) + ".qel").c_str(),
                          {{"(workspaceStackingOrder)", "(workspaceStackingOrder M M.1)"},
                           {"(contextCarrier\n\t(active", std::string("(contextCarrier\n\t") + c.place + "(active"}});
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load == 0 ? "as written" : "as saved");
            frame->getProgramFrom(path.c_str());
            auto* scale = dynamic_cast<Context*>(frame->rootContext()->deviceForIDNumberStr("M.1"));
            auto* w = scale ? dynamic_cast<Window*>(scale->contextCarrier()) : nullptr;
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(frame->isInMDIWindowList(w));
            const PackedPoint c0 = frame->mdiClientView()->outsideOrigin();
            const PackedPoint main = frame->rootCarrier()->outsideOrigin();
            ASSERT_GT(c0.y(), 0) << "the work area lies below the menu bar";
            EXPECT_TRUE(frame->mdiClientView()->origin().bothLessEqual(main));
            // Without places the Main window takes the first cascade place, the Scale
            // window the next.
            EXPECT_EQ(w->outsideOrigin(), placed ? c0 + PackedPoint(30, 40) : main + MDIFrame::cascadeStep);
            EXPECT_TRUE(frame->fileSave());
            std::ifstream saved(path, std::ios::binary);
            std::ostringstream text;
            text << saved.rdbuf();
            const PackedPoint at = w->outsideOrigin() - c0;
            const std::string place = "(wndOrigin " + std::to_string(at.x()) + " " + std::to_string(at.y()) + ")";
            EXPECT_NE(text.str().find(place), std::string::npos) << text.str();
            for (auto i = text.str().find("(wndOrigin"); i != std::string::npos; i = text.str().find("(wndOrigin", i + 1))
                EXPECT_EQ(text.str().substr(i, text.str().find(')', i) - i).find('-'), std::string::npos) << text.str();
        }
    }
}

// A file that cannot be read leaves the empty program, with no name and nothing to save.
TEST_F(WorkspaceProgramTest, AFailedLoadLeavesAnEmptyProgram) {
    const std::string missing = folder.path() + "/none.qel";
    EXPECT_EQ(raisedCode([&] { frame->getProgramFrom(missing.c_str()); }), 700);
    errClear();
    RootCarrier* main = frame->rootCarrier();
    EXPECT_EQ(frame->rootContext()->numDevices(), 0);
    EXPECT_EQ(main->currentFileName(), nullptr);
    EXPECT_FALSE(main->isModified());
    EXPECT_STREQ(StatusBar::mainBar()->str(), "File loading error occurred");
}

// The save question: asked only about changes; Cancel keeps everything; Yes saves into the
// program's file; No gives the changes up.
TEST_F(WorkspaceProgramTest, NewAsksAboutUnsavedChanges) {
    struct Case {
        const char* name;
        bool modified;
        int answer;  // 0 Cancel, 1 Yes, 2 No
        bool asked, replaced, saved;
    };
    const std::vector<Case> cases = {
        {"unchanged", false, 0, false, true, false},
        {"cancel", true, 0, true, false, false},
        {"yes", true, 1, true, true, true},
        {"no", true, 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = editedDrawnProgram((std::string(c.name) + ".qel").c_str(), {});
        frame->rootCarrier()->clearModified();
        frame->getProgramFrom(path.c_str());
        std::remove(path.c_str());
        if (c.modified) frame->rootCarrier()->setModified();
        RootContext* before = frame->rootContext();
        answering->asked.clear();
        answering->answer = c.answer;
        frame->fileNew();
        EXPECT_EQ(answering->asked, c.asked ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(frame->rootContext() != before, c.replaced);
        EXPECT_EQ(std::ifstream(path).good(), c.saved);
        RootCarrier* main = frame->rootCarrier();
        if (c.replaced) {
            EXPECT_EQ(frame->rootContext()->numDevices(), 0);
            EXPECT_EQ(main->currentFileName(), nullptr);
            EXPECT_FALSE(main->isModified());
            EXPECT_EQ(frame->activeWindow(), main);
            EXPECT_EQ(answering->shownTitle, productTitle);
        } else {
            EXPECT_STREQ(main->currentFileName(), path.c_str());
            EXPECT_TRUE(main->isModified());
        }
    }
}

// Yes for a program without a file opens Save As; cancelling it cancels New too.
TEST_F(WorkspaceProgramTest, CancellingSaveAsCancelsNew) {
    frame->rootCarrier()->setModified();
    RootContext* before = frame->rootContext();
    answering->answer = 1;
    answerDialog([] {}, [&] { frame->fileNew(); });
    EXPECT_EQ(frame->rootContext(), before);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    EXPECT_EQ(app.preferredModes, 0);
}

TEST_F(WorkspaceProgramTest, OpenReadsTheFileChosenInTheDialog) {
    const std::string path = program("drawnprogram.qel");
    RootContext* before = frame->rootContext();
    answerDialog([&] { type("\x1b"); }, [&] { frame->fileOpen(); });
    EXPECT_EQ(frame->rootContext(), before);
    answerDialog(
        [&] {
            frame->fileDialog()->str(path.c_str());
            type("\r");
        },
        [&] { frame->fileOpen(); });
    EXPECT_EQ(area()->numDevices(), 4);
    EXPECT_STREQ(frame->rootCarrier()->currentFileName(), path.c_str());
}

// Examples start in the install folder's examples; the file chosen there is where the
// next choice starts, until the install folder no longer holds it.
TEST_F(WorkspaceProgramTest, OpenExampleStartsInTheInstallFoldersExamples) {
    TempFolder first, second;
    for (const TempFolder* install : {&first, &second})
        std::filesystem::create_directories(install->path() + "/examples");
    const std::string example = first.path() + "/examples/drawn.qel";
    std::ofstream(example, std::ios::binary) << fileText(program("drawnprogram.qel"));
    std::string title, start;
    const auto choose = [&](const std::string& file) {
        answerDialog(
            [&] {
                auto* dialog = dynamic_cast<FileDlg*>(DispDriver::topModalView());
                if (!dialog) return;
                auto* bar = dynamic_cast<TitleBar*>(dialog->titleBar());
                title = bar && bar->str() ? bar->str() : "";
                start = dialog->str();
                if (file.empty()) return type("\x1b");
                dialog->str(file.c_str());
                type("\r");
            },
            [&] { frame->openExample(); });
    };
    {
        ScopedDirs dirs(first.path().c_str(), folder.path().c_str(), folder.path().c_str());
        choose("");
        EXPECT_EQ(title, "Open Example");
        EXPECT_EQ(start, first.path() + "/examples/");
        choose(example);
        EXPECT_STREQ(frame->rootCarrier()->currentFileName(), example.c_str());
        EXPECT_EQ(area()->numDevices(), 4);
        choose("");
        EXPECT_EQ(start, example);
    }
    ScopedDirs dirs(second.path().c_str(), folder.path().c_str(), folder.path().c_str());
    choose("");
    EXPECT_EQ(start, second.path() + "/examples/");
}

// Nothing changes while a program runs.
TEST_F(WorkspaceProgramTest, NoProgramChangeWhileOneRuns) {
    running = true;
    frame->rootCarrier()->setModified();
    RootContext* before = frame->rootContext();
    const std::string path = program("drawnprogram.qel");
    const std::vector<std::function<void()>> commands = {
        [&] { frame->fileNew(); }, [&] { frame->fileOpen(); }, [&] { frame->getProgramFrom(path.c_str()); }};
    for (const auto& command : commands) {
        EXPECT_EQ(raisedCode(command), 900);
        errClear();
    }
    running = false;
    EXPECT_EQ(frame->rootContext(), before);
    EXPECT_TRUE(answering->asked.empty());
}

bool overlap(const View* a, const View* b) {
    const PackedPoint ao = a->outsideOrigin(), ac = a->outsideCorner();
    const PackedPoint bo = b->outsideOrigin(), bc = b->outsideCorner();
    return ao.x() <= bc.x() && bo.x() <= ac.x() && ao.y() <= bc.y() && bo.y() <= ac.y();
}

// A program saved without a work area (written by hand or by another tool) opens with
// each object in a frame of its own, none over another and all in sight, and each join
// of the program drawn from pin to pin; placing them is no change to the program.
TEST_F(WorkspaceProgramTest, AProgramWithoutALayoutShowsEveryObject) {
    frame->getProgramFrom(program("unplaced.qel").c_str());
    RootCarrier* main = frame->rootCarrier();
    ContextView* v = area();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(main->clientView(), v);
    const RootContext* p = frame->rootContext();
    ASSERT_EQ(v->numDevices(), 8);
    const PackedPoint seen = v->origin(), seenCorner = v->origin() + v->extent() - onePoint;
    std::set<const NPortDevice*> shown;
    for (int i = 0; i < v->numDevices(); ++i) {
        const auto* f = dynamic_cast<DevCarrier*>(v->deviceAt(i));
        ASSERT_NE(f, nullptr);
        shown.insert(f->device());
        EXPECT_GT(f->outsideExtent().x(), 10);
        EXPECT_TRUE(seen.bothLessEqual(f->outsideOrigin()) && f->outsideCorner().bothLessEqual(seenCorner))
            << f->device()->name() << " is out of sight";
        for (int j = 0; j < i; ++j) EXPECT_FALSE(overlap(f, v->deviceAt(j))) << f->device()->name();
    }
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(p->numDevices()));
    // In the order of the program: left to right, then the next row.
    EXPECT_LT(v->deviceAt(0)->outsideOrigin().x(), v->deviceAt(1)->outsideOrigin().x());
    EXPECT_GT(v->deviceAt(7)->outsideOrigin().y(), v->deviceAt(0)->outsideCorner().y());
    ASSERT_NE(v->lineList(), nullptr);
    ASSERT_EQ(v->lineList()->size(), 6);
    for (int i = 0; i < v->lineList()->size(); ++i) {
        auto* line = static_cast<Connection*>(v->lineList()->at(i));
        EXPECT_EQ(line->startPt(), line->sourceDevice()->locationOfOutput(line->sourcePin()));
        EXPECT_EQ(line->endPt(), line->destDevice()->locationOfInput(line->destPin()));
        EXPECT_EQ(endModel(line->destDevice())->inputAt(line->destPin())->sourceDevice(), endModel(line->sourceDevice()));
        EXPECT_EQ(line->destDevice()->inputConnectionAt(line->destPin()), line);
    }
    EXPECT_FALSE(main->isModified());
}

// A program that lists no windows opens its Main window showing the view it was saved
// with: here its panel, also when the file keeps no work area for it.
TEST_F(WorkspaceProgramTest, AMainWindowSavedOnItsPanelOpensOnIt) {
    const std::string withArea = program("mainpanel.qel");
    const std::string panelOnly =
        editedProgram("mainpanel.qel", "panelonly.qel",
                      {{"  (detail\n   (extent 300 200)\n   (anchorPt 0 0)\n   (configuration\n    (devCarrierFor 1\n"
                        "     (origin 0 0)\n    )\n   )\n  )\n",
                        ""}});
    for (const std::string& file : {withArea, panelOnly}) {
        frame->getProgramFrom(file.c_str());
        RootCarrier* main = frame->rootCarrier();
        EXPECT_EQ(main->clientType(), clientTypePanel) << file;
        View* panel = main->panelViewIfExists();
        ASSERT_NE(panel, nullptr) << file;
        EXPECT_EQ(main->clientView(), panel) << file;
        EXPECT_EQ(panel->superView(), main) << file;
        EXPECT_GE(panel->outsideExtent().x(), 200) << file;
        EXPECT_FALSE(main->isModified()) << file;
    }
}

// Inside a user object saved without a work area, the lines from and to its own pins start
// and end at the pin views of its window.
TEST_F(WorkspaceProgramTest, AUserObjectWithoutALayoutShowsItsPinLines) {
    frame->getProgramFrom(program("unplacedobject.qel").c_str());
    ASSERT_EQ(area()->numDevices(), 1);
    auto* scale = dynamic_cast<Context*>(frame->rootContext()->deviceAt(0));
    ASSERT_NE(scale, nullptr);
    ContextCarrier* window = ContextCarrier::forContext(scale);
    ASSERT_NE(window, nullptr);
    ContextView* inside = window->detailView();
    ASSERT_NE(inside, nullptr);
    ASSERT_EQ(inside->numDevices(), 1);
    ASSERT_NE(inside->lineList(), nullptr);
    ASSERT_EQ(inside->lineList()->size(), 3);
    const LineEnd* formula = inside->presentationViewFor(scale->deviceAt(0));
    for (int i = 0; i < 3; ++i) {
        auto* line = static_cast<Connection*>(inside->lineList()->at(i));
        const bool intoFormula = line->destDevice() == formula;
        EXPECT_EQ(line->sourceType(), intoFormula ? LineEndKind::contextInput : LineEndKind::device);
        EXPECT_EQ(line->destType(), intoFormula ? LineEndKind::device : LineEndKind::contextOutput);
        EXPECT_EQ(line->sourceDevice(), intoFormula ? window->inputBufferAt(line->destPin()) : formula);
        EXPECT_EQ(line->startPt(), line->sourceDevice()->locationOfOutput(line->sourcePin()));
        EXPECT_EQ(line->endPt(), line->destDevice()->locationOfInput(line->destPin()));
    }
    EXPECT_FALSE(frame->rootCarrier()->isModified());
}

// An object that a file with a work area placed nowhere stands below the placed ones, and
// its lines are drawn.
TEST_F(WorkspaceProgramTest, AnObjectPlacedNowhereStandsBelowThePlacedOnes) {
    const std::string path = editedDrawnProgram(
        "partly.qel",
        {{"\t(devCarrierFor 4\n\t (active icon)\n\t (icon\n\t  (extent 27 14)\n\t )\n\t (pinCenter 73 187)\n\t)\n", ""},
         {"\t(connect D3:1 D1:2\n\t (points 4 89 187 140 187 140 82 187 82)\n\t)\n", ""}});
    frame->getProgramFrom(path.c_str());
    ContextView* v = area();
    ASSERT_EQ(v->numDevices(), 4);
    const RootContext* p = frame->rootContext();
    const DevCarrier* text = v->presentationViewFor(p->deviceAt(3));
    ASSERT_NE(text, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(text->outsideOrigin().y(), v->presentationViewFor(p->deviceAt(i))->outsideCorner().y());
    ASSERT_EQ(v->lineList()->size(), 3);
    auto* into = static_cast<Connection*>(v->presentationViewFor(p->deviceAt(1))->inputConnectionAt(2));
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->sourceDevice(), text);
    EXPECT_FALSE(frame->rootCarrier()->isModified());
}

// An object of a kind not built yet shows too, by the plain icon.
TEST_F(WorkspaceProgramTest, AnObjectOfAKindNotBuiltShowsByThePlainIcon) {
    const std::string path = folder.path() + "/unbuilt.qel";
    std::ofstream(path) << "(execMode ole)(device 0 ROOTCONTEXT (deviceList (device 1 XOBASIC) (device 2 FORCOUNT)))\n";
    frame->getProgramFrom(path.c_str());
    ASSERT_EQ(area()->numDevices(), 2);
    auto* unbuilt = dynamic_cast<DevCarrier*>(area()->deviceAt(0));
    ASSERT_NE(unbuilt, nullptr);
    EXPECT_NE(dynamic_cast<IconView*>(unbuilt->clientView()), nullptr);
    EXPECT_GT(unbuilt->outsideExtent().x(), 10);
    EXPECT_GT(unbuilt->outsideExtent().y(), 10);
    EXPECT_FALSE(overlap(unbuilt, area()->deviceAt(1)));
}

// The places given are the ones saved: the program opens again as it was shown.
TEST_F(WorkspaceProgramTest, APlacedProgramSavesWhatItShowed) {
    const std::string path = folder.path() + "/placed.qel";
    frame->getProgramFrom(program("unplaced.qel").c_str());
    std::vector<PackedPoint> places;
    for (int i = 0; i < area()->numDevices(); ++i) places.push_back(area()->deviceAt(i)->outsideOrigin());
    const PackedPoint size = frame->rootCarrier()->outsideExtent();
    ASSERT_TRUE(frame->saveToFile(path.c_str()));
    frame->getProgramFrom(path.c_str());
    ASSERT_EQ(area()->numDevices(), static_cast<int>(places.size()));
    for (int i = 0; i < area()->numDevices(); ++i) EXPECT_EQ(area()->deviceAt(i)->outsideOrigin(), places[i]);
    EXPECT_EQ(area()->lineList()->size(), 6);
    EXPECT_EQ(frame->rootCarrier()->outsideExtent(), size);
}

// A line shows the type out of its source pin as soon as the program opens.
TEST_F(WorkspaceProgramTest, LinesTakeTheirTypeColoursAsTheProgramOpens) {
    using Hue = Connection::Hue;
    struct Case {
        const char* file;
        int destination;  // the position of the line's destination object
        std::int16_t pin;
        Hue hue;
    };
    const std::vector<Case> cases = {
        {"drawnprogram.qel", 1, 1, Hue::numeric},     {"drawnprogram.qel", 1, 2, Hue::string},
        {"drawnprogram.qel", 2, 0, Hue::sequenceOut}, {"unplaced.qel", 3, 1, Hue::numeric},
        {"unplaced.qel", 6, 1, Hue::string},          {"unplaced.qel", 7, 0, Hue::sequenceOut},
    };
    ASSERT_NE(Connection::colorOf(Hue::numeric), Connection::colorOf(Hue::plain));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " into " + std::to_string(c.destination) + ":" + std::to_string(c.pin));
        frame->getProgramFrom(program(c.file).c_str());
        const LineEnd* into = area()->presentationViewFor(frame->rootContext()->deviceAt(c.destination));
        ASSERT_NE(into, nullptr);
        auto* line = static_cast<Connection*>(const_cast<LineEnd*>(into)->inputConnectionAt(c.pin));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->colorIndex(), Connection::colorOf(c.hue));
    }
}

// Deleting the line into the Formula leaves it unreached by type inference: its sequence
// line keeps the sequence colour, and the Constant's line into it its own.
TEST_F(WorkspaceProgramTest, AfterDeleteLineTheLinesKeepTheColoursTheyCanKnow) {
    using Hue = Connection::Hue;
    frame->getProgramFrom(program("drawnprogram.qel").c_str());
    auto lineInto = [&](int destination, std::int16_t pin) {
        LineEnd* into = area()->presentationViewFor(frame->rootContext()->deviceAt(destination));
        return into ? static_cast<Connection*>(into->inputConnectionAt(pin)) : nullptr;
    };
    ASSERT_NE(lineInto(1, 1), nullptr);
    ConViewUtils::deleteLine(lineInto(1, 1));
    ASSERT_EQ(lineInto(1, 1), nullptr);
    const struct {
        int destination;
        std::int16_t pin;
        Hue hue;
    } cases[] = {{2, 0, Hue::sequenceOut}, {1, 2, Hue::string}};
    for (const auto& c : cases) {
        Connection* line = lineInto(c.destination, c.pin);
        ASSERT_NE(line, nullptr) << c.destination << ":" << c.pin;
        EXPECT_EQ(line->colorIndex(), Connection::colorOf(c.hue)) << c.destination << ":" << c.pin;
    }
}

// A program wider than its window gets a horizontal scroll bar, and paging with the bar
// brings the object at the far right into sight.
TEST_F(WorkspaceProgramTest, TheScrollBarReachesAnObjectFarRight) {
    const std::string path = editedDrawnProgram("wide.qel", {{"(pinCenter 320 110)", "(pinCenter 1320 110)"}});
    frame->getProgramFrom(path.c_str());
    ContextView* v = area();
    const View* far = v->presentationViewFor(frame->rootContext()->deviceAt(2));
    ASSERT_NE(far, nullptr);
    auto inSight = [&] {
        const int left = v->origin().x(), right = left + v->extent().x() - 1 - scrollBarThickness;
        return left <= far->outsideOrigin().x() && far->outsideCorner().x() <= right;
    };
    EXPECT_FALSE(inSight());
    ASSERT_TRUE(v->hScrollShowing());
    EXPECT_FALSE(v->vScrollShowing());
    VScrollBar* bar = v->hScrollbar();
    for (int page = 0; page < 10 && !inSight(); ++page) {
        const PackedPoint beyondThumb = bar->origin() + PackedPoint(bar->thumbHigh() + 4, bar->extent().y() / 2);
        pressDragRelease(beyondThumb, {beyondThumb});
    }
    EXPECT_TRUE(inSight());
    EXPECT_FALSE(frame->rootCarrier()->isModified());
}

TEST_F(WorkspaceProgramTest, MovingTheMainWindowLeavesTheModifiedFlag) {
    RootCarrier* main = frame->rootCarrier();
    for (const bool modified : {false, true}) {
        modified ? main->setModified() : main->clearModified();
        main->moveToSize(main->outsideOrigin() + PackedPoint(10, 10), main->outsideExtent() + PackedPoint(20, 20));
        EXPECT_EQ(main->isModified(), modified);
    }
}

// Exit, and closing the main window, ask about unsaved changes as New does: Cancel keeps
// the session, Yes saves first, No gives the changes up.
TEST_F(WorkspaceProgramTest, ExitAndClosingAskAboutUnsavedChanges) {
    struct Case {
        const char* name;
        bool close;  // the main window's close box, else File Exit
        bool modified;
        int answer;  // 0 Cancel, 1 Yes, 2 No
        bool asked, ended, saved;
    };
    const std::vector<Case> cases = {
        {"exit unchanged", false, false, 0, false, true, false}, {"exit cancel", false, true, 0, true, false, false},
        {"exit yes", false, true, 1, true, true, true},          {"exit no", false, true, 2, true, true, false},
        {"close cancel", true, true, 0, true, false, false},     {"close yes", true, true, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = editedDrawnProgram("exit.qel", {});
        frame->rootCarrier()->clearModified();
        frame->getProgramFrom(path.c_str());
        std::remove(path.c_str());
        if (c.modified) frame->rootCarrier()->setModified();
        answering->asked.clear();
        answering->answer = c.answer;
        bool ended = true;
        // Each step brings a pointer move, so the loop looks whether it should go on.
        pump.steps.push_back([&] {
            c.close ? toolkitHost().quit() : (void)frame->fileExit();
            send(InputMessage::mouseMove, {.point = {1, 1}});
        });
        pump.steps.push_back([&] {
            ended = false;
            driver->controlTerminate();
            send(InputMessage::mouseMove, {.point = {1, 1}});
        });
        driver->controlStart();
        pump.steps.clear();
        EXPECT_EQ(answering->asked, c.asked ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(std::ifstream(path).good(), c.saved);
        EXPECT_EQ(frame->mdiWindowList()->size(), c.ended ? 0 : 1);
        EXPECT_EQ(frame->rootCarrier()->isModified(), c.modified && !c.ended);
    }
}

// While a program runs, closing the main window is refused with a notice and nothing
// is asked.
TEST_F(WorkspaceProgramTest, ClosingIsRefusedWhileAProgramRuns) {
    ScopedCautionRecorder cautions;
    frame->rootCarrier()->setModified();
    running = true;
    toolkitHost().quit();
    running = false;
    EXPECT_EQ(cautions.cautions, std::vector<std::string>{"Cannot exit while program running"});
    EXPECT_TRUE(answering->asked.empty());
    EXPECT_EQ(frame->mdiWindowList()->size(), 1);
}

// The MOD pane lights at the first idle moment after any change of the program and goes
// out when the program is saved, replaced or read again.
TEST_F(WorkspaceProgramTest, ModifiedPaneFollowsEveryChange) {
    const std::string path = folder.path() + "/mod.qel";
    {
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    StatusBar* bar = frame->statusBar();
    answering->answer = 2;
    auto idle = [&] {
        toolkitHost().onIdle(0);
        return bar->modifiedShown();
    };
    struct Change {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Change> changes = {
        {"move", [&] {
             View* f = area()->deviceAt(0);
             f->moveToSize(f->outsideOrigin() + PackedPoint(20, 10), f->outsideExtent());
         }},
        {"delete a line", [&] { ConViewUtils::deleteLine(static_cast<Connection*>(area()->lineList()->at(0))); }},
        {"rename", [&] { frame->rootContext()->deviceAt(0)->name("Renamed"); }},
    };
    const std::vector<Change> clearing = {
        {"save", [&] { EXPECT_TRUE(frame->fileSave()); }},
        {"open", [&] { frame->getProgramFrom(path.c_str()); }},
        {"new", [&] {
             answering->answer = 2;
             frame->fileNew();
         }},
    };
    for (const Change& c : changes) {
        for (const Change& clear : clearing) {
            SCOPED_TRACE(std::string(c.name) + ", then " + clear.name);
            frame->getProgramFrom(path.c_str());
            EXPECT_FALSE(idle());
            c.edit();
            EXPECT_TRUE(idle());
            clear.edit();
            EXPECT_FALSE(idle());
        }
    }
}

// After a serious error the program may not match its file: Save asks for a new name
// and refuses every existing file.
TEST_F(WorkspaceProgramTest, AfterASeriousErrorSaveNeverOverwrites) {
    auto testFileText = [](const std::string& p) {
        std::ifstream file(p, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string path = folder.path() + "/kept.qel";
    {
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    frame->getProgramFrom(path.c_str());
    const std::string before = testFileText(path);
    frame->rootCarrier()->setModified();
    toolkitHost().seriousErrorHappened();
    EXPECT_EQ(frame->rootCarrier()->currentFileName(), nullptr);
    EXPECT_EQ(answering->shownTitle, productTitle);
    // Save opens Save As on the old name: OK on it is refused, then the dialog is cancelled.
    pump.steps.push_back([&] {
        frame->fileDialog()->str(path.c_str());
        type("\r");
    });
    pump.steps.push_back([&] { type("\r"); });
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_FALSE(frame->fileSave());
    pump.steps.clear();
    EXPECT_EQ(testFileText(path), before);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
}

}  // namespace
}  // namespace qel
