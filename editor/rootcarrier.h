#pragma once

// The Main window: the edit window of the main program. It never shows pin strips,
// keeps the name of the file the program was read from or saved to, and keeps the main
// window's title in step with the program's name. Moving or sizing it is no change to
// the program.

#include "editor/contextcarrier.h"

namespace qel {

class RootCarrier : public ContextCarrier {
    QEL_CLASS(RootCarrier, ContextCarrier)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // The program file; nil for a new program. After a serious error the name is
    // dropped, as it may no longer match the program.
    const char* currentFileName() const { return currentFileName_; }
    RootCarrier* currentFileName(const char* name);
    RootCarrier* forgetCurrentFileName() { return currentFileName(nullptr); }

    // The program's modified flag.
    bool isModified() const;
    RootCarrier* setModified();
    RootCarrier* clearModified();

    // A program file of format 2.0 or older, or the run-only edition, pops the main panel
    // up whenever the program runs.
    Object* awake() override;
    // With no client yet, the work area becomes it.
    Rectangle* extent(PackedPoint e) override;
    // The keyboard goes to the main panel while it is the client: when the window is open
    // in the main window, or when the panel pops up on execute.
    bool couldTakeFocus() override;
    bool canTakeFocus() override;
    void setFocus() override;
    void killFocus() override {}
    View* moveToSize(PackedPoint p, PackedPoint s) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // A new main panel pops up whenever the program runs.
    ContextCarrier* createPanel() override;
    // The topic of the main program's properties.
    ContextCarrier* help() override;
    // Its own pages: the execution window, the trig mode, binary reads and the panel.
    ContextCarrier* addPropertiesTo(PropDlg* dialog) override;
    ContextCarrier* setPropertiesFrom(PropDlg* dialog) override;

private:
    // The panel when it is the client, else nil.
    View* panelClient();

    char* currentFileName_ = nullptr;
};

}  // namespace qel
