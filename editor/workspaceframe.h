#pragma once

// The main window: the frame of the workspace, with the menu bar read from menu text
// and merged with the custom menu files, the status bar, the Main window of the program
// (a stand-in, empty until the editor draws programs) and the Window menu's numbered
// list of the open windows. It is the driver's owner and client view, and the target
// of the menu commands no window answers. The application's own state (compatibility
// mode, engine, preferences) stays with the application's workspace object.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/mdiframe.h"

namespace qel {

class ListView;
class MenuBar;
class Window;

class WorkspaceFrame : public MDIFrame {
    QEL_CLASS(WorkspaceFrame, MDIFrame)
public:
    // The parts create: builds, as bits of its mode.
    enum CreateOption : int {
        createMenuBar = 1,
        createRecentFiles = 2,
        createToolbar = 4,
        createStatusBar = 8,
        createExplorer = 16,
    };
    // The modes start-up uses.
    static constexpr int modeIOConfig = 0, modeRunOnly = 8, modeService = 12, modeFull = 31;
    static constexpr int maxListedWindows = 9;
    static constexpr int maxWindowNameLength = 60;

    // The main window of the mode on d, with its menus from the files named at start-up
    // and its Main window open; it becomes mainFrame.
    static WorkspaceFrame* openOn(DispDriver* d, int mode, std::optional<std::string> menuFile = {},
                                  std::vector<std::string> addMenuFiles = {});

    Object* initialize() override;
    // Refused: error 999.
    Object* copy() const override;
    Object* free() override;

    // The furniture of a mode.
    WorkspaceFrame* create(int options);
    int createOptions() const { return createOptions_; }
    // A menu file named at start-up, and custom menu files to merge.
    WorkspaceFrame* menuFile(std::optional<std::string> path);
    WorkspaceFrame* addMenuFiles(std::vector<std::string> paths);
    // The named menu file, else qel.mnu in the install folder, else the built-in text.
    MenuBar* loadMenuBar();
    WorkspaceFrame* loadCustomMenusInto(MenuBar* bar);
    MenuBar* detailMenuBar() const { return menuBar(); }

    // The Window menu's list.
    MDIFrame* relayoutMenuFromWindowMenuList() override;
    // The name a window is listed by.
    std::string windowName(Window* w) const;
    // "1" is the first window of the list; nothing for a position the list no longer has.
    WorkspaceFrame* openWindow(const char* position);
    WorkspaceFrame* moreWindows();
    // The window chosen in the select-window dialog, nil when cancelled.
    Window* selectWindowDlg();
    ListView* createWindowsList();
    WorkspaceFrame* activateRestoring(Window* w);

    // The Main window of the program.
    Window* mainWindow() const { return mainWindow_; }
    WorkspaceFrame* initRootCarrierExt();
    WorkspaceFrame* openRootCarrier();

    // Commands and their tests.
    WorkspaceFrame* fileExit();
    WorkspaceFrame* quit();
    bool confirmQuit();
    WorkspaceFrame* showVersion();
    bool notRunningOrUpdating();
    bool notRunning() { return notRunningOrUpdating(); }
    // Whether a program runs, as the application tells it; nil: never.
    WorkspaceFrame* runningQuery(bool (*query)());
    bool isRunning() const { return runningQuery_ && runningQuery_(); }

    // The driver's owner and client view, filling its window; the toolkit's host.
    WorkspaceFrame* installOn(DispDriver* d);
    WorkspaceFrame* uninstall();

private:
    class Host;

    int createOptions_ = 0;
    std::optional<std::string> menuFile_;
    std::vector<std::string> addMenuFiles_;
    Window* mainWindow_ = nullptr;
    bool (*runningQuery_)() = nullptr;
    Host* host_ = nullptr;
};

}  // namespace qel
