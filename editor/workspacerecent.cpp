// WorkspaceFrame: the recent-file list of the File menu.

#include <string>

#include "editor/recentfilename.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "runtime/strfifo.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

// Shown after the file name of a merge entry; its eight characters are taken off the room left for
// that name.
constexpr std::string_view mergeMark = " <Merge>";

}  // namespace

// Paths compare exactly: names that differ only in case are different files here.
WorkspaceFrame* WorkspaceFrame::addFilenameToMRUFileList(const char* path, bool isMerge) {
    // An entry is one letter, M for merge or O for open, followed by the absolute path, so the
    // same file can be listed once for each use.
    if (!mruFileList_ || !path) return this;
    OwnedBlock<char> absolute(sc_abspath(path));
    const std::string entry = std::string(isMerge ? "M" : "O") + absolute.get();
    // An entry already listed is taken out before it is added again at the end, which keeps the
    // list ordered from oldest to newest without duplicates.
    if (const int at = mruFileList_->offsetOfStr(entry.c_str()); at >= 0) {
        mruFileList_->strAt(nullptr, at);
        mruFileList_->packContents();
    }
    mruFileList_->addStr(entry.c_str());
    return relayoutMenuFromMRUFileList();
}

// Rebuilds the entries between Print Setup and Exit from the whole list; an empty list leaves the
// menu as it is.
WorkspaceFrame* WorkspaceFrame::relayoutMenuFromMRUFileList() {
    MenuBar* bar = menuBar();
    if (!bar || !mruFileList_ || mruFileList_->size() == 0) return this;
    MenuItem* file = bar->findMenuItemNamedNumCharsToMatch("File", 4);
    MenuView* menu = file ? file->subMenu() : nullptr;
    if (!menu) return this;
    const int printSetup = menu->offsetOfMenuItemNamedNumCharsToMatch("Print Setup", 11);
    int exit = menu->offsetOfMenuItemNamedNumCharsToMatch("Exit", 4);
    if (printSetup < 0 || exit < 0) return this;
    // The entries and the separator below them from the last layout go.
    const int first = printSetup + 2;
    while (exit > first) menu->deleteItemAtIndex(--exit);
    // Every insertion below uses this same index, so each entry pushes the earlier ones and this
    // separator down. With three entries the oldest goes in first, labelled 3, and the newest
    // last, labelled 1 and on top.
    menu->insertSeparatorAt(exit);
    const int count = mruFileList_->size();
    for (int i = 0; i < count; ++i) {
        const std::string entry = mruFileList_->strAt(i);
        const bool merge = entry.starts_with('M');
        const std::string path = entry.substr(1);
        std::string label = "&" + std::to_string(count - i) + " ";
        const int room = maxRecentNameLength - (merge ? static_cast<int>(mergeMark.size()) : 0);
        label += createFilenameForMenuDisplay(path.c_str(), room) + (merge ? std::string(mergeMark) : "");
        MenuItem* item = MenuItem::new_();
        item->str(label.c_str());
        item->visibilitySelector(msgSelectorIdForName(Selector(merge ? "mergeAllowed" : "notRunningOrUpdating")));
        item->selector(msgSelectorIdForName(Selector(merge ? "merge:" : "open:")));
        // The command gets the full path, since the label may be abridged.
        item->arg(1, path.c_str());
        item->descriptionStr(merge ? "Merges this program's objects into the current program" : "Opens this program");
        menu->insertItemAtIndex(item, static_cast<std::int16_t>(exit));
    }
    return this;
}

// A file in the current program's folder shows its name alone, any other its folder too: with
// /a/main open, /a/x shows as x and /b/x in full.
std::string WorkspaceFrame::createFilenameForMenuDisplay(const char* path, int maxChars) const {
    OwnedBlock<char> directory(sc_dirname(path));
    DispDriver* d = currentDispDriver;
    OwnedBlock<char> title(d ? d->getFileTitle(path) : nullptr);
    const std::string name = title.get() ? title.get() : sc_basename(path);
    std::string reference;
    const RootCarrier* main = rootCarrier();
    if (const char* current = main ? main->currentFileName() : nullptr) {
        OwnedBlock<char> absolute(sc_abspath(current));
        OwnedBlock<char> folder(sc_dirname(absolute.get()));
        reference = folder.get() ? folder.get() : "";
    } else {
        // The slash matches the form of the folder text, which is joined to the name below without
        // a separator.
        reference = std::string(startDir ? startDir : "") + "/";
    }
    const std::string folder = directory.get() ? directory.get() : "";
    std::string text = folder == reference ? name : folder + name;
    // The limit is applied to the plain text, before menuLiteral converts it.
    if (static_cast<int>(text.size()) > maxChars) text = abridgedFileName(text, maxChars);
    return menuLiteral(text);
}

}  // namespace qel
