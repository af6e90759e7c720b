#pragma once

// The device configuration dialog's window: name, interface type, address and gateway of
// one instrument, shown from and fed to instio's DeviceEditor. On OK the fields go to the
// editor; an entry it refuses is reported and the dialog opens again as it was typed.

#include "editor/nvdialog.h"

namespace qel {

class Button;
class DeviceEditor;
class EnumField;
class GenField;
class StringView;

class DeviceConfigDlg : public NVDialog {
    QEL_CLASS(DeviceConfigDlg, NVDialog)
public:
    // Runs the dialog modally on the editor; answers whether it was accepted. The
    // manager's commands take it as their dialog; their context, when given, is the
    // view (a ViewGraphics) to open it centred on, else it opens at the screen's centre.
    static bool run(DeviceEditor& editor, void* context = nullptr);

    DeviceConfigDlg* show(DeviceEditor& editor);
    // A name was entered: checked at once (a refused one is reported and the field keeps
    // the focus); a plug-and-play instrument's old name comes back.
    DeviceConfigDlg* deviceStrChanged(Object* value);
    // Pick mode: another instrument was chosen in the name list; the fields show it.
    DeviceConfigDlg* deviceEnumChanged(Object* value);
    // The interface type list changed: the address label gives that type's example and
    // the address starts again from 0.
    DeviceConfigDlg* busTypeChanged();
    // The gateway button's list: a host chosen or typed becomes its label, nothing typed
    // "This host".
    DeviceConfigDlg* showGatewayListBox();
    // The fields into the editor; false (reported) when it refused one.
    bool putInto(DeviceEditor& editor);
    // "Advanced I/O Config ...": the advanced dialog on the device as the fields show it;
    // its OK hands the settings to the editor, a refused one opens it again as typed.
    DeviceConfigDlg* showAdvConfigPanel();
    DeviceConfigDlg* help();

private:
    DeviceEditor* editor_ = nullptr;
    GenField* name_ = nullptr;
    // Pick mode's name list, in place of the name field.
    EnumField* names_ = nullptr;
    EnumField* busType_ = nullptr;
    StringView* addressLabel_ = nullptr;
    GenField* address_ = nullptr;
    Button* gateway_ = nullptr;
};

}  // namespace qel
