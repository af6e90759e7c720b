#pragma once

// The "VXIplug&play Device Configuration" dialog: one plug-and-play instrument's name,
// driver folder, address and init options, handed to instio's PlugEditor on OK. A name
// or driver it refuses is reported and the dialog opens again as it was typed.

#include <string>
#include <vector>

#include "editor/nvdialog.h"
#include "instio/plugconfigedit.h"

namespace qel {

class CheckBox;
class DeviceUser;
class EnumField;
class GenField;
class PPDevice;

class PlugEdit : public NVDialog {
    QEL_CLASS(PlugEdit, NVDialog)
public:
    // The edited or new instrument; nil after Cancel or when no driver was chosen.
    static PPDevice* editDevice(PPDevice* device, const std::vector<DeviceUser*>& users);

    PlugEdit* show(const PlugEditor& editor);
    // The framework's driver folders as the driver field's choices.
    PlugEdit* addDirectoriesTo(EnumField* field);
    void putInto(PlugEditor& editor) const;
    PlugEdit* help();

    GenField* nameField() const { return name_; }
    EnumField* driverField() const { return driver_; }
    GenField* addressField() const { return address_; }
    CheckBox* queryBox() const { return query_; }
    CheckBox* resetBox() const { return reset_; }

private:
    GenField* name_ = nullptr;
    EnumField* driver_ = nullptr;
    GenField* address_ = nullptr;
    CheckBox* query_ = nullptr;
    CheckBox* reset_ = nullptr;
};

}  // namespace qel
