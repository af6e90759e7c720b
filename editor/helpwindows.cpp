#include "editor/helpwindows.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/filedlg.h"
#include "editor/helplist.h"
#include "editor/listview.h"
#include "runtime/helpfile.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"

namespace qel {

namespace {

HelpList* programWindow = nullptr;
HelpList* instrumentWindow = nullptr;

// The window in slot, made on first use, with the file loaded and titled. A new window
// whose file fails to load is freed and the error passed on; a reused one stays.
HelpList* loadWindow(HelpList*& slot, const char* title, const char* file) {
    DispDriver* d = currentDispDriver;
    if (slot) {
        slot->erase();
        slot->helpFile(file);
        slot->name(title);
        slot->setDefaultExtent();
        slot->translateWithin(d);
        return slot;
    }
    Owned<HelpList> loading(HelpList::new_());
    loading->helpFile(file);
    HelpList* made = slot = loading.release();
    made->name(title);
    made->setDefaultExtent();
    made->centerWithin(d);
    return made;
}

// A file of several topics shows its list; one of one topic or none, that topic alone.
void showWindow(HelpList* w) {
    DispDriver* d = currentDispDriver;
    if (static_cast<HelpFile*>(w->model())->numberOfNodes() > 1) {
        w->attachTo(d);
        w->moveToFront();
        w->show();
        return;
    }
    w->viewNodeAttachedTo(0, d);
}

void showInstrFile(const char* title, const char* file) { showWindow(loadWindow(instrumentWindow, title, file)); }

// The text after the last separator, cut at its first dot.
std::string baseTitle(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

void pickInstrFile() {
    FileDlg* dialog = FileDlg::new_();
    Owned<FileDlg> kept(dialog);
    dialog->title("Open Instrument Help File");
    dialog->removeAllButtons();
    dialog->addOKButton();
    dialog->addCancelButton();
    OwnedBlock<char> folder(sc_installpath("", installDriverHelp));
    dialog->str(folder.get());
    dialog->prepareForOpen();
    dialog->extensionFilter("IH");
    dialog->extensionDescription("Instrument Help");
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return;
    const std::string chosen = dialog->str() ? dialog->str() : "";
    showInstrFile(baseTitle(chosen).c_str(), chosen.c_str());
}

// The platform has no help on help of its own to open: the environment ships one beside
// its help file.
std::string ownFileFor(const char* file) {
    if (std::strcmp(file, Help::platformHelpOnHelp) != 0) return file;
    return std::string(installDir ? installDir : "") + "/helponhelp.hlp";
}

// The environment's help: the list of the file; a topic named opens beside it, a
// context number names its topic by its digits.
void runEngine(const char* file, int command, const char* topic, int context) {
    if (command == Help::helpQuit) {
        if (programWindow) programWindow->endHelp();
        return;
    }
    HelpList* w = loadWindow(programWindow, "Qel Help", ownFileFor(file).c_str());
    const std::string wanted = command == Help::helpContext ? std::to_string(context) : topic ? topic : "";
    const int t = command == Help::helpCommand || command == Help::helpContext
                      ? static_cast<HelpFile*>(w->model())->offsetOfTopic(wanted.c_str())
                      : -1;
    if (t < 0) return showWindow(w);
    w->attachTo(currentDispDriver);
    w->moveToFront();
    w->show();
    w->topicList()->highlightAndShow(t);
    w->openTopic();
}

const Help::Viewer helpWindows{&runEngine, &showInstrFile, &pickInstrFile};

}  // namespace

void installHelpWindows() { Help::viewer(&helpWindows); }

HelpList* programHelpWindow() { return programWindow; }
HelpList* instrumentHelpWindow() { return instrumentWindow; }

void freeHelpWindows() {
    for (HelpList** slot : {&programWindow, &instrumentWindow})
        if (*slot) *slot = static_cast<HelpList*>((*slot)->free());
}

}  // namespace qel
