#pragma once

// The base of the dialog kinds' open views. Their Properties dialog shows, in a group
// "Pop-Up Panel", the pop-up's title and whether its title bar shows, and the automatic
// time-out: turning it on or off there adds or removes the "Timeout" output. While a
// compiled program runs or is paused the time-out cannot be changed. Its Colors and
// Fonts pages set the pop-up's colours and fonts.

#include <vector>

#include "editor/propertyfieldsview.h"

namespace qel {

class CheckBox;
class ColorField;
class CXField;
class Dialog;
class EditView;
class FontField;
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
    // The Colors and Fonts pages: a field for each colour and font of the pop-up, in
    // "Pop-Up Panel", each offering the kind's default.
    ViewGroup* privateColorsVG() override;
    ViewGroup* privateFontsVG() override;
    void setPrivateColors(ViewGroup* page) override;
    void setPrivateFonts(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;

    // The widgets of the open page, nil while none is open.
    struct DialogPage {
        EditView* title = nullptr;
        CheckBox* showTitle = nullptr;
        CheckBox* timeoutOn = nullptr;
        StringView* durationLabel = nullptr;
        StringView* secondsLabel = nullptr;
        CXField* duration = nullptr;
        // By the look's slots; nil for a slot of the other page.
        std::vector<ColorField*> colors;
        std::vector<FontField*> fonts;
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
    ViewGroup* lookPageVG(bool fonts);
    void takeLook(bool fonts);

    DialogPage page_;
};

}  // namespace qel
