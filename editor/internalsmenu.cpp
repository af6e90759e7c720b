/*
 * Offers developer commands that look into or steer the running environment. initialize() reads
 * the entries from menuText() with the menu itself as receiver, so a choice becomes a message to
 * one of the methods here. The table and engine commands first collect text and then show it
 * through showText(), while the view hierarchy has a tree window of its own. Commands that need
 * the workspace frame, the display driver or a loaded program test for it first. The engine state
 * writer and the hierarchy window's place are kept at file level, so they outlast a single menu.
 */
#include "editor/internalsmenu.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/linedialog.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/editorlinks.h"
#include "model/ipfiler.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/colortable.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"
#include "toolkit/okbox.h"
#include "toolkit/treeview.h"
#include "values/runsession.h"

namespace qel {

// An entry of menuText() finds its method by the selector registered here, so the two spellings
// have to match, down to the colon of one that takes an argument.
QEL_DEFINE_CLASS(InternalsMenu, nullptr, QEL_METHOD("setDebugLevel", &InternalsMenu::setDebugLevel),
                 QEL_METHOD("printHierarchy", &InternalsMenu::printHierarchy),
                 QEL_METHOD("printColorTable", &InternalsMenu::printColorTable),
                 QEL_METHOD("printFontTable", &InternalsMenu::printFontTable),
                 QEL_METHOD("printEngineState", &InternalsMenu::printEngineState),
                 QEL_METHOD("showCallGraph", &InternalsMenu::showCallGraph),
                 QEL_METHOD("showAllContexts", &InternalsMenu::showAllContexts),
                 QEL_METHOD("showWatchWindow", &InternalsMenu::showWatchWindow),
                 QEL_METHOD("createAllProperties", &InternalsMenu::createAllProperties),
                 QEL_METHOD("refresh", &InternalsMenu::refresh),
                 QEL_METHOD("opaqueMoveEnabled", &InternalsMenu::opaqueMoveEnabled),
                 QEL_METHOD("toggleOpaqueMove", &InternalsMenu::toggleOpaqueMove),
                 QEL_METHOD("testAssert", &InternalsMenu::testAssert),
                 QEL_METHOD("testCaution:", &InternalsMenu::testCaution),
                 QEL_METHOD("quitAbsolutely", &InternalsMenu::quitAbsolutely));

namespace {

// Set through engineStateWriter(); while it is null, printEngineState() shows its fallback line.
void (*engineStateSource)(Stream*) = nullptr;

// Where the view-hierarchy window was when it last closed.
PackedPoint hierarchyOrigin, hierarchyExtent;
// False until a hierarchy window has closed once, which keeps the unset origin and extent above
// from being used.
bool hierarchyRemembered = false;

// Null when there is no main frame or it is of another class; the commands that call this then do
// nothing.
WorkspaceFrame* frame() { return dynamic_cast<WorkspaceFrame*>(mainFrame); }

// A modal, resizable window of text lines.
void showText(const char* title, const std::string& text) {
    Owned<OKBox> box(OKBox::new_());
    box->title(title);
    box->removeAllButtons();
    box->allowUserResize(true);
    box->printLines(text.c_str());
    box->setDefaultExtent();
    if (currentDispDriver) box->centerWithin(currentDispDriver);
    box->edit();
}

// Collects what a table prints.
class LineSink : public Object {
    QEL_CLASS(LineSink, Object)
public:
    // A null line adds nothing. No line break is added either, so breaks have to come in the
    // printed text.
    LineSink* print(const char* line) {
        text += line ? line : "";
        return this;
    }
    std::string text;
};

}  // namespace

QEL_DEFINE_CLASS(LineSink, nullptr, QEL_METHOD("print:", &LineSink::print));

// An entry holds its label, optional bracketed attributes and the selector to send, with an
// argument after a selector that ends in a colon: the last "Misc" entry sends its quoted text to
// testCaution(). The method named by checkWhen decides whether the entry carries a check mark.
const char* InternalsMenu::menuText() {
    return R"menu(
("Debug" [checkWhen debugModeEnabled] [desc "Toggles debugLevel between 0 and 1"] toggleDebugMode)
("Debug Level..." [desc "Sets new debug level"] setDebugLevel)
[separator]
("Show View Hierarchy" [desc "Displays internal Qel view hierarchy"] printHierarchy)
("Show Color Table" [desc "Displays internal Qel color table"] printColorTable)
("Show Font Table" [desc "Displays internal Qel font table"] printFontTable)
("Show Engine State" printEngineState)
("Show Call Graph" [desc "Tree view of who calls who and called by whom"] showCallGraph)
("Show All Contexts" [desc "Pop up every single UserObject and UserFunction"] showAllContexts)
("Show Watch Window" [desc "Watches the values of variables"] showWatchWindow)
[separator]
("Create All Properties" [desc "Creates all properties from every class in Qel"] createAllProperties)
[separator]
("Refresh\aCtrl+Z" [desc "Repaints the entire Qel Window"] refresh)
("Opaque Move" [checkWhen opaqueMoveEnabled] [desc "Duhhh"] toggleOpaqueMove)
("Misc"
  ("Test Assertion" [desc "Tests if this is a checked build"] testAssert)
  ("Test Error" [desc "Displays the Error Dialog"] testError: "This is a Test Error")
  ("Test Caution" [desc "Displays the Caution Dialog"] testCaution: "This is a Test Caution")
)
[separator]
("Quit Absolutely" [desc "Blow outta here now!"] quitAbsolutely)
)menu";
}

Object* InternalsMenu::initialize() {
    super::initialize();
    title("Internal Debug");
    receiver(this);
    readFromString(menuText());
    enableTitleBar();
    return this;
}

// A later call replaces the earlier writer, and null brings back the fallback line.
void InternalsMenu::engineStateWriter(void (*write)(Stream*)) { engineStateSource = write; }

InternalsMenu* InternalsMenu::setDebugLevel() {
    std::string text = std::to_string(int(errorState.debugLevel));
    if (askLine("Set Debug Level", "Debug Level:", text)) {
        // Text that does not start with a number reads as 0 and a negative level is raised to 0,
        // so "abc" and "-3" both store 0. A cancelled question leaves the level alone.
        const int level = std::atoi(text.c_str());
        errorState.debugLevel = static_cast<signed char>(level > 0 ? level : 0);
    }
    return this;
}

// The tree is filled before the window opens, so it is a snapshot that does not follow later
// changes. A null top gives an empty tree.
void InternalsMenu::printHierarchyAtView(View* top) {
    Owned<DlgBox> box(DlgBox::new_());
    box->title("View Hierarchy");
    box->allowUserResize(true);
    TreeView* tree = TreeView::new_();
    // The lambda receives itself as its first argument because it has no name of its own to
    // recurse by. A Button named "ok" at 10,20 and 80 by 24 in size becomes: Button "ok" (10,20
    // 80x24).
    auto add = [&](auto& self, View* v, TreeNode* parent, int level) -> void {
        std::string text = v->class_()->className();
        if (const char* name = v->name(); name && *name) text += std::string(" \"") + name + "\"";
        const PackedPoint o = v->outsideOrigin(), e = v->outsideExtent();
        text += " (" + std::to_string(o.x()) + "," + std::to_string(o.y()) + " " + std::to_string(e.x()) + "x" +
                std::to_string(e.y()) + ")";
        TreeItem r;
        r.mask = TreeItem::maskText | TreeItem::maskState;
        // The item only borrows this string's buffer, so the string has to stay alive and
        // unchanged through the insertion.
        r.text = text.data();
        r.stateMask = TreeItem::stateExpanded;
        // Levels 0 and 1 start expanded and deeper ones folded, so three levels of views are
        // visible at first.
        r.state = level < 2 ? TreeItem::stateExpanded : 0;
        TreeNode* n = tree->insertItemWithParentAfterChild(&r, parent, TreeView::insertLast);
        if (Collection* subs = v->subViews())
            for (int i = 0; i < subs->size(); ++i) self(self, static_cast<View*>(subs->at(i)), n, level + 1);
    };
    if (top) add(add, top, TreeView::insertRoot, 0);
    box->addField(tree);
    if (hierarchyRemembered) {
        // A remembered size is raised to at least 300 by 150, so that a window once shrunk very
        // small stays usable: 250 by 400 reopens as 300 by 400.
        box->outsideExtent({std::max<int>(hierarchyExtent.x(), 300), std::max<int>(hierarchyExtent.y(), 150)});
        box->outsideOrigin(hierarchyOrigin);
    } else {
        const PackedPoint area = mainFrame ? mainFrame->extent() : PackedPoint{700, 540};
        box->outsideExtent({std::min(area.x() - 100, 600), std::min(area.y() - 100, 440)});
        if (currentDispDriver) box->centerWithin(currentDispDriver);
    }
    box->edit();
    // Read after edit() returns, to catch what the user moved or resized, and before the box is
    // freed at the end of the function.
    hierarchyOrigin = box->outsideOrigin();
    hierarchyExtent = box->outsideExtent();
    hierarchyRemembered = true;
}

InternalsMenu* InternalsMenu::printHierarchy() {
    printHierarchyAtView(currentDispDriver);
    return this;
}

InternalsMenu* InternalsMenu::printColorTable() {
    Owned<LineSink> sink(LineSink::new_());
    // Without a driver or a colour table the sink stays empty, and the window still opens, with no
    // lines.
    if (currentDispDriver && currentDispDriver->colorTable()) currentDispDriver->colorTable()->showColorTableOn(sink.get());
    showText("Color Table", sink->text);
    return this;
}

InternalsMenu* InternalsMenu::printFontTable() {
    Owned<LineSink> sink(LineSink::new_());
    if (currentDispDriver && currentDispDriver->fontTable()) currentDispDriver->fontTable()->showFontTableOn(sink.get());
    showText("Font Table", sink->text);
    return this;
}

InternalsMenu* InternalsMenu::printEngineState() {
    std::string text = "No engine state is available.\n";
    if (engineStateSource) {
        Owned<MemStream> stream(MemStream::new_());
        engineStateSource(stream.get());
        // Reading starts where writing stopped unless the stream is rewound. The loop then takes
        // up to 512 bytes at a time until none are left, so 1200 bytes can arrive as 512, 512 and
        // 176. As the fallback text is cleared first, a writer that writes nothing leaves an empty
        // window.
        stream->rewind();
        text.clear();
        char chunk[512];
        for (int n; (n = stream->getBytesIntoCount(chunk, int(sizeof chunk))) > 0;) text.append(chunk, std::size_t(n));
    }
    showText("P-code Engine State", text);
    return this;
}

InternalsMenu* InternalsMenu::showCallGraph() {
    if (WorkspaceFrame* f = frame()) f->showCallGraph();
    return this;
}

InternalsMenu* InternalsMenu::showWatchWindow() {
    if (WorkspaceFrame* f = frame()) f->showWatchWindow();
    return this;
}

// Opens the program's own context, the user objects nested in it at any depth, and then the local
// functions with their nested user objects. Without a loaded program nothing happens.
InternalsMenu* InternalsMenu::showAllContexts() {
    auto* program = dynamic_cast<RootContext*>(processSession().program);
    if (!program) return this;
    auto open = [](auto& self, Context* c) -> void {
        // A context with no carrier, or one that does not answer "open", is passed over, but the
        // objects inside it are still visited.
        if (Object* carrier = c->contextCarrier(); carrier && carrier->respondsTo("open")) msgSend(carrier, "open");
        for (int i = 0; i < c->numDevices(); ++i)
            if (auto* inner = dynamic_cast<Context*>(c->deviceAt(i)); inner && inner->isUserObject()) self(self, inner);
    };
    open(open, program);
    if (LocUFLib* library = program->localFunctions())
        for (int i = 0; i < library->size(); ++i)
            if (auto* f = dynamic_cast<Context*>(library->at(i))) open(open, f);
    return this;
}

InternalsMenu* InternalsMenu::createAllProperties() {
    IPFiler::createAllProperties();
    return this;
}

InternalsMenu* InternalsMenu::refresh() {
    if (currentDispDriver) currentDispDriver->display();
    return this;
}

// Named by the checkWhen attribute of the "Opaque Move" entry, so its answer sets that entry's
// check mark.
bool InternalsMenu::opaqueMoveEnabled() { return opaqueMove; }

InternalsMenu* InternalsMenu::toggleOpaqueMove() {
    opaqueMove = !opaqueMove;
    return this;
}

InternalsMenu* InternalsMenu::testCaution(const char* text) {
    caution(text);
    return this;
}

InternalsMenu* InternalsMenu::quitAbsolutely() {
    if (WorkspaceFrame* f = frame()) f->abortSession();
    return this;
}

}  // namespace qel
