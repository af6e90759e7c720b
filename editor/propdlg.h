#pragma once

// The properties dialog of an object's frame: a dialog box whose field area is a
// rolodex of tabs. The frame adds the standard entries, its views add their own pages,
// and on OK the dialog applies the standard entries before the views apply theirs.

#include "toolkit/dlgbox.h"

namespace qel {

class CheckBox;
class ColorField;
class ContextCarrier;
class DevCarrier;
class EditView;
class FontField;
class LineEditField;
class NPortDevice;
class PanelCarrier;
class RoloDex;
class TitledVG;
class ViewGroup;

class PropDlg : public DlgBox {
    QEL_CLASS(PropDlg, DlgBox)
public:
    Object* initialize() override;

    PropDlg* panelCarrier(DevCarrier* carrier) { return carrier_ = carrier, this; }
    DevCarrier* panelCarrier() const { return carrier_; }
    // The dialog of an object's frame on an operator panel.
    PropDlg* panelFrame(PanelCarrier* frame) { return frame_ = frame, this; }
    PanelCarrier* panelFrame() const { return frame_; }
    // The dialog of a context's edit window.
    PropDlg* contextWindow(ContextCarrier* window) { return window_ = window, this; }
    ContextCarrier* contextWindow() const { return window_; }
    PropDlg* setCarrierType(int) { return this; }
    RoloDex* roloDex() const { return roloDex_; }
    PropDlg* addHelpButton();
    PropDlg* help();

    PropDlg* addMainTab();
    bool hasMainTab() const { return mainTabGroup_ != nullptr; }
    PropDlg* addToMainTab(ViewGroup* group);
    PropDlg* prepareTitleVGs();
    PropDlg* addTitleToMain();
    // The main program's title of its execution window, never checked.
    PropDlg* addPopUpTitleToMain();
    PropDlg* addVariableNameToMain();
    PropDlg* addShowTitleBarToMain();
    PropDlg* addShowTerminalsToMain();
    PropDlg* addBreakpointToMain();
    PropDlg* disableTitleFieldEditing();
    PropDlg* disableViewsVG();
    PropDlg* addColorsTab();
    PropDlg* addToColorTab(ViewGroup* group);
    PropDlg* addFontsTab();
    PropDlg* addToFontTab(ViewGroup* group);
    PropDlg* disableEditingForImportedUF();

    // A one-line text field of the given width in characters, and its text.
    static EditView* newTextField(const char* text, int columns);
    static const char* textOf(EditView* field);

    // The owner that checks the title is the field's dependent: told at each change and
    // again on OK.
    LineEditField* titleField() const { return titleField_; }
    EditView* popUpTitleField() const { return popUpTitleField_; }
    EditView* variableNameField() const { return variableNameField_; }
    CheckBox* showTitleBarBox() const { return showTitleBarBox_; }
    CheckBox* showTerminalsBox() const { return showTerminalsBox_; }
    CheckBox* breakpointBox() const { return breakpointBox_; }
    CheckBox* autoResizeBox() const { return autoResizeBox_; }
    FontField* titleFontField() const { return titleFontField_; }
    FontField* objectFontField() const { return objectFontField_; }
    ColorField* titleBgColorField() const { return titleBgColorField_; }
    ColorField* titleTextColorField() const { return titleTextColorField_; }
    ColorField* objectBgColorField() const { return objectBgColorField_; }
    ColorField* objectTextColorField() const { return objectTextColorField_; }

    // The pages and groups of the object's kind come from one of the frame's views: true
    // for the first view that asks.
    bool claimKindPages() { return !kindPagesClaimed_ && (kindPagesClaimed_ = true); }
    bool kindPagesClaimed() const { return kindPagesClaimed_; }

    // OK: a title the title field's dependent refuses is reported and the dialog stays up.
    DlgBox* accept() override;

    // Applies the standard entries to the carrier (OK).
    PropDlg* setProperties();

protected:
    // The title field, when it can be edited, has the keyboard as the dialog opens.
    void startEdit() override;

private:
    // The object of the frame the dialog is for.
    NPortDevice* object() const;
    ViewGroup* tabPage(const char* label);
    CheckBox* addBox(ViewGroup* group, const char* label, bool state);
    ViewGroup* optionsRow();
    TitledVG* openViewGroup();
    // Applies the Colors and Fonts entries to the frame.
    void applyLooks();
    void applyContextTitles();

    RoloDex* roloDex_ = nullptr;
    DevCarrier* carrier_ = nullptr;
    PanelCarrier* frame_ = nullptr;
    ContextCarrier* window_ = nullptr;
    ViewGroup* mainTabGroup_ = nullptr;
    ViewGroup* titleRow_ = nullptr;
    ViewGroup* titleLabelColumn_ = nullptr;
    ViewGroup* titleFieldColumn_ = nullptr;
    ViewGroup* titleInfoColumn_ = nullptr;
    ViewGroup* optionsRow_ = nullptr;
    TitledVG* openViewGroup_ = nullptr;
    TitledVG* debugGroup_ = nullptr;
    LineEditField* titleField_ = nullptr;
    EditView* popUpTitleField_ = nullptr;
    EditView* variableNameField_ = nullptr;
    CheckBox* breakpointBox_ = nullptr;
    CheckBox* showTitleBarBox_ = nullptr;
    CheckBox* showTerminalsBox_ = nullptr;
    CheckBox* autoResizeBox_ = nullptr;
    FontField* titleFontField_ = nullptr;
    FontField* objectFontField_ = nullptr;
    ColorField* objectTextColorField_ = nullptr;
    ColorField* objectBgColorField_ = nullptr;
    ColorField* titleTextColorField_ = nullptr;
    ColorField* titleBgColorField_ = nullptr;
    ViewGroup* fontsPage_ = nullptr;
    ViewGroup* colorsPage_ = nullptr;
    bool kindPagesClaimed_ = false;
};

}  // namespace qel
