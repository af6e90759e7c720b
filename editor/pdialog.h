#pragma once

// The base of the dialog kinds' open views. Their Properties dialog shows, in a group
// "Pop-Up Panel", the pop-up's title and whether its title bar shows, and the automatic
// time-out: turning it on or off there adds or removes the "Timeout" output. While a
// compiled program runs or is paused the time-out cannot be changed.

#include "editor/propertyfieldsview.h"

namespace qel {

class CheckBox;
class CXField;
class Dialog;
class EditView;
class StringView;

class PDialog : public PropertyFieldsView {
    QEL_CLASS(PDialog, PropertyFieldsView)
public:
    Dialog* dialogModel() const;

    ViewGroup* createTitleBarVG();
    ViewGroup* createTimeoutVG();
    PDialog* enableTimeout();
    PDialog* disableTimeout();
    // The Message Box's page: the title and time-out groups in "Pop-Up Panel".
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;

    // The widgets of the open page, nil while none is open.
    struct DialogPage {
        EditView* title = nullptr;
        CheckBox* showTitle = nullptr;
        CheckBox* timeoutOn = nullptr;
        StringView* durationLabel = nullptr;
        StringView* secondsLabel = nullptr;
        CXField* duration = nullptr;
    };
    const DialogPage& dialogPage() const { return page_; }

protected:
    // The "Pop-Up Panel" group the kinds fill.
    static ViewGroup* popupPanelGroup(ViewGroup* page);
    // The page of the kinds with more settings: in "Pop-Up Panel" the title group and,
    // below it, a row whose left column the kind fills and which takes more groups to
    // its right.
    struct PopupColumns {
        ViewGroup* page;
        ViewGroup* row;
        ViewGroup* left;
    };
    PopupColumns createPopupColumns();

private:
    DialogPage page_;
};

}  // namespace qel
