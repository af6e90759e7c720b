#pragma once

// The window a context's operator panel pops up in while a program runs: a fresh carbon
// copy of the panel each time it shows, freed each time it hides, titled and bordered as
// the context's properties ask. The main program's pop-up is a window of the main
// window, and the others open inside it while it is up; otherwise they are top-level
// windows without system menu, close or zoom box. The operator works the controls on it;
// what the panel lets him move follows the context's lock.

#include <cstdint>

#include "model/popupwindow.h"
#include "toolkit/window.h"

namespace qel {

class Context;
class MenuView;
class PanelView;

class PopUpPanel : public Window, public PopupWindow {
    QEL_CLASS(PopUpPanel, Window)
public:
    static constexpr PackedPoint noPosition{32767, 32767};

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    using Window::model;
    View* model(Object* m) override;
    Context* context() const;
    PanelView* panelView() const { return panelView_; }
    // Nothing on the bar closes a pop-up: only the program takes it down.
    View* defaultTitleBar() override;

    // PopupWindow.
    void showPanel() override;
    void hidePanel() override;
    bool isShowing() override { return shown_; }
    void showOnExec(bool flag) override { showOnExec_ = flag; }
    bool showOnExec() const { return showOnExec_; }
    void originWasSet(bool flag) override { originWasSet_ = flag; }
    bool originWasSet() const { return originWasSet_; }
    void placeAt(std::int32_t origin, std::int32_t extent) override;
    std::int32_t packedOrigin() override;
    std::int32_t packedExtent() override;
    void showingObject(Object* object) override { showingObject_ = object; }
    Object* showingObject() const { return showingObject_; }
    void printObject() override;

    bool isPopUpPanel() override { return true; }
    bool isRootPanel() const;
    bool canTakeFocus() override;
    bool couldTakeFocus() override;
    void setFocus() override;

    // The system menu of the main program's pop-up; the caller frees it. The pop-up is
    // sized with its panel and goes only when the program takes it down, so Size and
    // Close never show.
    MenuView* defaultMenu();
    bool sizingAllowed() const { return false; }
    bool closeAllowed() const { return false; }
    bool doNothing() const { return false; }
    // The printer dialog, then the pop-up printed as it stands.
    PopUpPanel* print();

    // A picture of a copy of the pop-up written to the file (704 when it cannot be).
    PopUpPanel* savePanelImageNumColors(const char* name, int numColors);

    // A right press or drag outlines the pop-up (on the main program's, the frame under
    // the pointer) until the release, which brings the panel's menu.
    bool processEvent() override;
    bool handleRBDEvent();
    PopUpPanel* highlightAndWait();
    bool rightButtonUp() override;
    bool leftButtonDown() override;
    bool nonClientLeftButtonDown() override;
    bool keyboardEvent() override;

private:
    // The panel copy as the client, the title and border as the context asks; the
    // copy's extent as its context's window has it.
    bool build(PackedPoint& panelExtent);

    PanelView* panelView_ = nullptr;
    Object* showingObject_ = nullptr;
    bool shown_ = false;
    bool showOnExec_ = false;
    bool originWasSet_ = false;
};

// The pop-up of a context, for the model's link; nil without a display.
Object* makePopupPanel(Context* context);

}  // namespace qel
