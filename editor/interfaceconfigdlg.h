#pragma once

// The interface configuration dialog's window: bus kind, select code and gateway of one
// interface of the Instrument Manager, shown from and fed to instio's InterfaceEditor,
// which moves a select code that another kind of interface holds on the same host to the
// nearest free one.

#include <optional>

#include "editor/nvdialog.h"
#include "instio/interfaceslots.h"

namespace qel {

class Button;
class EnumField;
class InterfaceEditor;
class SpinField;
class ViewGraphics;

class InterfaceConfigDlg : public NVDialog {
    QEL_CLASS(InterfaceConfigDlg, NVDialog)
public:
    // Runs the dialog modally on the editor: the edited interface, nothing when cancelled.
    // An out-of-range select code is not answered: the dialog opens again on the last
    // accepted one. It opens centred on `at` when given, else on the screen.
    static std::optional<InterfaceSlot> run(InterfaceEditor& editor, const ViewGraphics* at = nullptr);

    InterfaceConfigDlg* show(InterfaceEditor& editor);
    InterfaceConfigDlg* busTypeChanged();
    InterfaceConfigDlg* addressChanged(Object* value);
    InterfaceConfigDlg* showGatewayListBox();
    InterfaceConfigDlg* help();

private:
    // The field shows the editor's select code, selected for the next entry when it moved.
    void showSelectCode();

    InterfaceEditor* editor_ = nullptr;
    EnumField* busType_ = nullptr;
    SpinField* address_ = nullptr;
    Button* gateway_ = nullptr;
};

}  // namespace qel
