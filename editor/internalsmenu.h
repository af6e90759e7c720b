#pragma once

// The pop-up menu for the environment's own developers: the internal debug level,
// the view hierarchy, colour, font and engine tables, the call graph, opening every
// context, and test entries for the error and caution reporters. It is made for one
// choice and freed after it. Entries whose subject this build lacks are left out: the
// web server's log, the value fields' invalid-text complaint switch, delayed views,
// renumbering by position, the test objects of kinds not built, and imported libraries.

#include "runtime/stream.h"
#include "toolkit/menuview.h"

namespace qel {

class InternalsMenu : public MenuView {
    QEL_CLASS(InternalsMenu, MenuView)
public:
    Object* initialize() override;

    // The engine's state comes from the application, which runs programs; unset, the
    // entry shows a note instead.
    static void engineStateWriter(void (*write)(Stream* sink));

    InternalsMenu* setDebugLevel();
    InternalsMenu* printHierarchy();
    InternalsMenu* printColorTable();
    InternalsMenu* printFontTable();
    InternalsMenu* printEngineState();
    InternalsMenu* showCallGraph();
    InternalsMenu* showAllContexts();
    InternalsMenu* showWatchWindow();
    InternalsMenu* createAllProperties();
    InternalsMenu* refresh();
    bool opaqueMoveEnabled();
    InternalsMenu* toggleOpaqueMove();
    InternalsMenu* testAssert() { return this; }
    InternalsMenu* testCaution(const char* text);
    InternalsMenu* quitAbsolutely();

    // Shows a tree of the views under v in a modal window.
    static void printHierarchyAtView(View* v);
    // The menu text it reads.
    static const char* menuText();
};

}  // namespace qel
