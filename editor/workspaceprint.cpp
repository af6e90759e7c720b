// WorkspaceFrame: the File menu's printing. A printout is laid out page by page in a
// PrintLayout; freeing the layout finishes the document, so an error while pages are
// built is passed on only after what was laid out has been printed.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/explorer.h"
#include "editor/instrumentmanagerdlg.h"
#include "editor/ppconfig.h"
#include "editor/prconfig.h"
#include "editor/prefdlg.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/nportdev.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/printlayout.h"
#include "toolkit/stdcursors.h"
#include "toolkit/treeview.h"
#include "values/compatmode.h"

namespace qel {

namespace {

// The cover page's logo, in the install folder's bitmaps.
constexpr const char* coverLogoFile = "ridavir3.iri";

// The number in the text is the mode plus two, so mode 1 reads as Qel 3 and mode 3 as Qel 5. Any
// other value raises an error instead of giving a name.
const char* workspaceprintModeName(int mode) {
    switch (mode) {
        case 1: return "Qel 3 Compatibility";
        case 2: return "Qel 4 Compatibility";
        case 3: return "Qel 5 Compatibility";
        default: errNamed(NamedError::unknownCompatibilityMode);
    }
}

// Each user function of the library by name, ignoring case: its window's page, then the
// pages of the objects inside.
void printFunctionsOf(Library* library, PPConfig* options, PrintLayout* layout) {
    // Pointers are gathered and sorted here, so the library keeps its own order. A null library
    // leaves the list empty and prints nothing; members that are not contexts are passed over.
    std::vector<Context*> functions;
    for (int i = 0; library && i < library->size(); ++i)
        if (auto* f = dynamic_cast<Context*>(library->at(i))) functions.push_back(f);
    // Stable, so names that differ only in case, such as "Sum" and "sum", compare equal and stay
    // in library order.
    std::stable_sort(functions.begin(), functions.end(),
                     [](Context* a, Context* b) { return sc_stricmp(a->name(), b->name()) < 0; });
    for (Context* function : functions) {
        // Printing goes through the function's window, so a function for which none is found is
        // skipped and the rest still print.
        ContextCarrier* window = ContextCarrier::forContext(function);
        if (!window) continue;
        const std::string name = function->name() ? function->name() : "";
        window->printObjectPageUsingDriver(name.c_str(), options, layout);
        if (ContextView* w = window->detailView()) w->printSubObjectsUsingDriver(name.c_str(), options, layout);
    }
}

}  // namespace

// Made at the first request and kept, so each later print works on the same object. Whoever
// changes it for one job has to put the old values back, as printSelectedObjects does.
PPConfig* WorkspaceFrame::printOptions() {
    if (!printOptions_) printOptions_ = PPConfig::new_();
    return printOptions_;
}

// Lets the user edit the shared options, starting from the print preferences or from default ones
// when no preference settings exist. Callers take a null result as a cancel and print nothing.
PPConfig* WorkspaceFrame::askPrintOptions() {
    PPConfig* options = printOptions();
    options->setDefaultExtent();
    if (currentDispDriver) options->centerWithin(currentDispDriver);
    const PrintPreferences settings = preferenceSettings_ ? preferenceSettings_->printPreferences() : PrintPreferences{};
    return options->editWith(settings);
}

bool WorkspaceFrame::printAllAllowed() { return !isSecured(); }

WorkspaceFrame* WorkspaceFrame::printScreen() {
    if (PrConfig::askFor("Print Screen")) screenDump();
    return this;
}

// Without a display driver it returns before touching anything. Otherwise snap to grid is off
// while the screen is dumped, and the setting found at the start comes back whether or not the
// dump fails.
WorkspaceFrame* WorkspaceFrame::screenDump() {
    DispDriver* d = currentDispDriver;
    if (!d) return this;
    const bool snap = DevCarrier::snapToGridEnabled();
    DevCarrier::snapToGridEnabled(false);
    d->pushCursor(stdCursors[waitCursor]);
    int failed = 0;
    // The handler only notes the code, so that the cursor and the grid setting are restored before
    // the error is raised again.
    escGuard([&] { d->screenDump(); }, [&](int code) { failed = code; });
    d->popCursor();
    DevCarrier::snapToGridEnabled(snap);
    if (failed) escRaise(failed);
    return this;
}

WorkspaceFrame* WorkspaceFrame::printSetup() {
    PrConfig::globalPrintConfig()->title("Print Setup");
    PrConfig::globalPrintConfig()->printSetup();
    return this;
}

// Runs the callback that fills the pages under a wait cursor. The layout belongs to the guarded
// body, so its life ends there and not after the cursor is taken back. The repaint is reached only
// when no error occurred.
void WorkspaceFrame::printDocument(const std::function<void(PrintLayout*)>& pages) {
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    int failed = 0;
    escGuard(
        [&] {
            Owned<PrintLayout> layout(PrintLayout::new_());
            RootCarrier* main = rootCarrier();
            layout->setMainTitle(main ? main->currentFileName() : nullptr);
            pages(layout.get());
        },
        [&](int code) { failed = code; });
    if (d) d->popCursor();
    if (failed) escRaise(failed);
    repaint();
}

// The options come first, then the printer dialog; a cancel in either prints nothing. The front
// pages are not asked for here because printMainAllUsingDriver adds them, and the null library
// stands for all imported libraries.
WorkspaceFrame* WorkspaceFrame::printProgram() {
    PPConfig* options = askPrintOptions();
    if (!options || !PrConfig::askFor("Print Program")) return this;
    printDocument([&](PrintLayout* layout) {
        printMainAllUsingDriver(options, layout);
        printLocalUFsUsingDriver(options, layout);
        printExternalUFsUsingDriverLibrary(options, layout, nullptr);
    });
    return this;
}

WorkspaceFrame* WorkspaceFrame::printContextCarrier(ContextCarrier* carrier) {
    if (!carrier) return this;
    PPConfig* options = askPrintOptions();
    // A carrier without a model gives an empty name, and a model's null name is turned into one
    // below, so the dialog title is then just "Print ".
    const char* name = carrier->contextModel() ? carrier->contextModel()->name() : "";
    if (!options || !PrConfig::askFor(("Print " + std::string(name ? name : "")).c_str())) return this;
    printDocument([&](PrintLayout* layout) { printCarrierUsingDriver(carrier, options, layout); });
    return this;
}

// Front pages come first, then the carrier's own page, then the objects inside it. A carrier
// without a detail view ends after its own page.
void WorkspaceFrame::printCarrierUsingDriver(ContextCarrier* carrier, PPConfig* options, PrintLayout* layout) {
    printInitStuffUsingDriver(options, layout);
    const char* model = carrier->contextModel() ? carrier->contextModel()->name() : nullptr;
    const std::string name = model ? model : "";
    carrier->printObjectPageUsingDriver(name.c_str(), options, layout);
    if (ContextView* w = carrier->detailView()) w->printSubObjectsUsingDriver(name.c_str(), options, layout);
}

WorkspaceFrame* WorkspaceFrame::printFromContext(int kind, Object* context) {
    // This has to come before the options are asked for, since printProgram asks for them itself
    // and the user would see the dialog twice.
    if (kind == ExplorerNode::program) return printProgram();
    PPConfig* options = askPrintOptions();
    if (!options || !PrConfig::askFor("Print Program")) return this;
    printDocument([&](PrintLayout* layout) {
        if (kind == ExplorerNode::localFunctions) {
            printInitStuffUsingDriver(options, layout);
            printLocalUFsUsingDriver(options, layout);
        } else if (kind == ExplorerNode::importedLibrary || kind == ExplorerNode::importedFunctions) {
            printInitStuffUsingDriver(options, layout);
            // A library's node prints that library's functions alone.
            Library* library = kind == ExplorerNode::importedLibrary ? dynamic_cast<Library*>(context) : nullptr;
            // For the node that holds all imported functions the library is null, which selects
            // every imported library.
            printExternalUFsUsingDriverLibrary(options, layout, library);
        } else if (ContextCarrier* carrier = ContextCarrier::forContext(dynamic_cast<Context*>(context))) {
            printCarrierUsingDriver(carrier, options, layout);
        }
    });
    return this;
}

WorkspaceFrame* WorkspaceFrame::printExplorerOnly() {
    if (!PrConfig::askFor("Print Program Explorer")) return this;
    // The layout is freed as the function returns, and that is what finishes the document.
    Owned<PrintLayout> layout(PrintLayout::new_());
    printOverviewPageUsing(layout.get());
    return this;
}

// The explorer's tree, or one made for the page.
WorkspaceFrame* WorkspaceFrame::printOverviewPageUsing(PrintLayout* layout) {
    // Stays empty when the explorer already exists; otherwise it owns the temporary one, which is
    // created only to get its tree filled.
    Owned<Explorer> made;
    Explorer* source = explorer_;
    if (!source) {
        made.reset(Explorer::new_());
        made->create();
        source = made.get();
    }
    // A copy, because addTreePage restyles the tree and hands it to the layout; the explorer on
    // screen keeps its own. The temporary explorer can go right after, as only the copy is used
    // from here on.
    Owned<TreeView> tree(static_cast<TreeView*>(source->treeView()->copy()));
    made.reset();
    addTreePage(tree.release(), "Program Explorer Overview", layout);
    return this;
}

WorkspaceFrame* WorkspaceFrame::printInstrManagerOnly() {
    if (!PrConfig::askFor("Print Instrument Manager")) return this;
    Owned<PrintLayout> layout(PrintLayout::new_());
    printIOTreeUsing(layout.get());
    return this;
}

WorkspaceFrame* WorkspaceFrame::printIOTreeUsing(PrintLayout* layout) {
    // Passed on without a copy, unlike the explorer's tree: addTreePage takes ownership of what
    // giveMeTreeView returns.
    addTreePage(InstrumentManagerDlg::giveMeTreeView(), "I/O Configuration", layout);
    return this;
}

// The tree fully laid out at the page's width, under its title.
void WorkspaceFrame::addTreePage(TreeView* tree, const char* title, PrintLayout* layout) {
    // Owns the caller's tree from here until the layout takes it over at the end; callers must not
    // use it afterwards.
    Owned<TreeView> page(tree);
    page->setDefaultExtent();
    // Only the first item under the root is expanded. An empty tree has none and is still added,
    // under its title.
    if (TreeNode* first = page->getChildItem(page->getRootItem())) {
        page->expandBranch(first);
        page->ensureVisible(first);
    }
    page->makeFlat();
    page->font(page->font());
    page->borderColorIndex(0);
    page->borderWidth(1);
    // Paper cannot scroll, and a selected item would print highlighted, so both scrollbars and the
    // selection are removed.
    page->disableVScrollbar();
    page->disableHScrollbar();
    page->selectItem(nullptr);
    page->setMinimumExtentUsingFont();
    // Comes after the minimum extent so that this width is the one that stands. A layout 600 wide
    // with a margin of 40 gives a tree 550 wide.
    page->outsideWidth(layout->outsideWidth() - layout->margin() - 10);
    layout->startGroup();
    layout->addTitle(title);
    layout->addViewToBottom(page.release());
    layout->endGroup();
}

// Prints the selected objects but not what is inside them, by forcing two of the shared options
// for the length of the job. They must be put back on each way out: cancel, error and success.
WorkspaceFrame* WorkspaceFrame::printSelectedObjects() {
    PPConfig* options = printOptions();
    const bool objects = options->shouldPrintObjects(), subs = options->shouldPrintSubs();
    options->shouldPrintObjects(true)->shouldPrintSubs(false);
    auto putBack = [&] { options->shouldPrintObjects(objects)->shouldPrintSubs(subs); };
    Collection* selection = ContextView::selectList();
    // Copied before the dialog opens, so a later change to the selection does not alter the list
    // being walked. No selection list counts as an empty one.
    Owned<Collection> frames(selection ? static_cast<Collection*>(selection->copy()) : Collection::new_());
    if (!PrConfig::askFor("Print Selected Objects")) {
        putBack();
        return this;
    }
    RootCarrier* main = rootCarrier();
    const std::string title = main && main->contextModel() && main->contextModel()->name() ? main->contextModel()->name() : "";
    int failed = 0;
    // This outer guard is needed although printDocument has its own: printDocument raises its
    // error again, and the options have to be restored before it travels further.
    escGuard(
        [&] {
            // Nothing selected stops before a print job starts.
            if (frames->size() == 0) errorNumberWithStr(312, "objects");
            printDocument([&](PrintLayout* layout) {
                layout->startGroup();
                // Two passes put plain objects ahead of user objects. With user object A and plain
                // objects B and C selected in that order, the first pass notes A and prints B and
                // C under the title, and the second prints A.
                bool userObjects = false, titled = false;
                auto printFrame = [&](DevCarrier* f) {
                    NPortDevice* m = f->device();
                    const std::string page = title + ": " + (m && m->name() ? m->name() : "");
                    f->printObjectPageUsingDriver(page.c_str(), options, layout);
                };
                for (int i = 0; i < frames->size(); ++i) {
                    auto* f = static_cast<DevCarrier*>(frames->at(i));
                    if (f->device() && f->device()->isUserObject()) {
                        userObjects = true;
                        continue;
                    }
                    // The title waits for the first plain object, so a selection of user objects
                    // alone gets none. It closes the group it is in, and the plain objects share
                    // the next.
                    if (!titled) {
                        layout->addTitle((title + ": Object Views").c_str());
                        layout->endGroup();
                        layout->startGroup();
                        titled = true;
                    }
                    printFrame(f);
                }
                layout->endGroup();
                layout->startGroup();
                // Skipped entirely unless the first pass met a user object.
                for (int i = 0; userObjects && i < frames->size(); ++i) {
                    auto* f = static_cast<DevCarrier*>(frames->at(i));
                    if (f->device() && f->device()->isUserObject()) printFrame(f);
                }
                layout->endGroup();
            });
        },
        [&](int code) { failed = code; });
    putBack();
    if (failed) escRaise(failed);
    return this;
}

// Adds the front pages chosen in the options, in the fixed order summary, explorer, I/O
// configuration. The page header depends on the index page option and is settled before any of
// them is added.
WorkspaceFrame* WorkspaceFrame::printInitStuffUsingDriver(PPConfig* options, PrintLayout* layout) {
    if (!options->shouldPrintIndexPage()) layout->turnOffPageHeader();
    if (options->shouldPrintSummaryPage()) printSummaryPageUsing(layout);
    if (options->shouldPrintProgramOverView()) printOverviewPageUsing(layout);
    if (options->shouldPrintIoConfig()) printIOTreeUsing(layout);
    return this;
}

WorkspaceFrame* WorkspaceFrame::printMainAllUsingDriver(PPConfig* options, PrintLayout* layout) {
    printInitStuffUsingDriver(options, layout);
    RootCarrier* main = rootCarrier();
    // Without a main window the document still has its front pages.
    if (!main) return this;
    const char* name = main->contextModel() ? main->contextModel()->name() : "Main";
    main->printAllUsingDriver(name, options, layout);
    return this;
}

WorkspaceFrame* WorkspaceFrame::printLocalUFsUsingDriver(PPConfig* options, PrintLayout* layout) {
    if (rootContext_ && rootContext_->hasLocalUF()) printFunctionsOf(rootContext_->localFunctions(), options, layout);
    return this;
}

WorkspaceFrame* WorkspaceFrame::printExternalUFsUsingDriverLibrary(PPConfig* options, PrintLayout* layout,
                                                                   Library* library) {
    if (!rootContext_) return this;
    // Libraries are matched by name ignoring case, not by identity, so each imported library with
    // that name prints. A null library lets all of them through.
    for (Library* imported : rootContext_->librariesOfType(Library::importedUserFunctions))
        if (!library || sc_stricmp(library->name(), imported->name()) == 0) printFunctionsOf(imported, options, layout);
    return this;
}

// Builds the cover page as one group and the program's description, if there is one, as a second.
WorkspaceFrame* WorkspaceFrame::printSummaryPageUsing(PrintLayout* layout) {
    layout->startGroup();
    // The logo heads the cover page; without its file the page goes without it.
    OwnedBlock<char> logoFile(sc_installpath(coverLogoFile, installBitmaps));
    Owned<PixmapView> logo(PixmapView::new_());
    if (logo->fileNameNoCaution(logoFile.get())) {
        // Sized once its border is the page's one pixel, and framed as the tree pages are,
        // on the page's white rather than the colour a view has before anyone gives it one.
        logo->borderWidth(1);
        logo->extent(logo->defaultExtent());
        logo->pictureMode(pictureActual);
        if (currentDispDriver) logo->backgroundColorIndex(currentDispDriver->allocColorByName("White"));
        logo->borderColorIndex(0);
        layout->addViewToBottomWithSpacing(logo.release(), 20);
    }
    RootCarrier* main = rootCarrier();
    const char* file = main ? main->currentFileName() : nullptr;
    // A missing name and an empty one both mean the program has no file yet, so the path and the
    // revision time are left out.
    if (!file || !*file) {
        layout->addTextToBottom("No Save File Name.");
    } else {
        // If no absolute path comes back, the name is shown as the main window holds it.
        OwnedBlock<char> path(sc_abspath(file));
        layout->addTextToBottom(("Save File Name: " + std::string(path ? path.get() : file)).c_str());
        struct stat st {};
        // A file that can no longer be found just loses its revision line; the page goes on.
        if (::stat(file, &st) == 0) {
            std::string when = std::ctime(&st.st_mtime);
            // ctime ends its text with a newline, which does not belong in the printed line.
            if (!when.empty() && when.back() == '\n') when.pop_back();
            layout->addTextToBottom(("Save File Last Revised: " + when).c_str());
        }
    }
    if (rootContext_)
        if (const char* rev = ProgramFile::revNameFromRevNum(rootContext_->revNumber()))
            layout->addTextToBottom(("Save File Format: " + std::string(rev)).c_str());
    layout->addTextToBottom("Xo Qel Revision: 5.0");
    // A mode without a name raises here, so the rest of the page and the description are not
    // added.
    layout->addTextToBottom(("Execution mode: " + std::string(workspaceprintModeName(currentCompatMode()))).c_str());
    layout->endGroup();
    StrArray* description = rootContext_ ? rootContext_->description() : nullptr;
    // Returns before the second group is opened, so no heading stands over an empty description.
    if (!description || description->size() == 0) return this;
    layout->startGroup();
    layout->addTitle("Program Description:");
    for (int i = 0; i < description->size(); ++i) {
        const char* line = description->strAt(i);
        // Each line is indented by five spaces. A null line prints as the indent alone, which
        // keeps its place as a blank line.
        layout->addTextNoSpacing(("     " + std::string(line ? line : "")).c_str());
    }
    layout->endGroup();
    return this;
}

}  // namespace qel
