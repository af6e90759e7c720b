/*
 * Runs the dialog that edits or creates one plug-and-play instrument. editDevice loads a
 * PlugEditor from the device, show builds the fields from that editor, and after each OK putInto
 * copies the fields back so the editor can accept or refuse them. show has to run before putInto,
 * which reads the field pointers show stores.
 */
#include "editor/plugedit.h"

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/reported.h"
#include "instio/pnpdrivers.h"
#include "instio/ppdevice.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/statusbar.h"

namespace qel {

QEL_DEFINE_CLASS(PlugEdit, nullptr, QEL_METHOD("help", &PlugEdit::help));

namespace {

CheckBox* plugeditBox(const char* label, bool on) {
    CheckBox* box = CheckBox::new_();
    box->label(label);
    box->setState(on);
    box->setDefaultExtent();
    return box;
}

GenField* plugeditField(const std::string& text) {
    GenField* field = GenField::new_();
    field->str(text.c_str());
    return field;
}

}  // namespace

// Folder choices are numbered from 0, so they cannot clash with the -1 that show gives to a driver
// kept from the editor.
PlugEdit* PlugEdit::addDirectoriesTo(EnumField* field) {
    int ordinal = 0;
    for (const std::string& name : pnpDriverFolders())
        field->addEnumStrValue(name.c_str(), ordinal++);
    return this;
}

PlugEdit* PlugEdit::show(const PlugEditor& editor) {
    title("VXIplug&play Device Configuration");
    addButtonMessageReceiver("Help", "help", this);
    name_ = plugeditField(editor.name);
    // Only the name and driver rows depend on runOnly; the address and the two options are added
    // the same way in both cases.
    addLineLabeledArg("Xo Qel Name (eg dvm):", name_, !runOnly);
    driver_ = EnumField::new_();
    driver_->name("VXIplug&play Driver Name");
    // A driver the framework does not list stays offered, first.
    if (!editor.prefix.empty()) driver_->addEnumStrValue(editor.prefix.c_str(), -1);
    addDirectoriesTo(driver_);
    if (!editor.prefix.empty()) driver_->str(editor.prefix.c_str());
    addLineLabeledArg("VXIplug&play Driver Name:", driver_, !runOnly);
    address_ = plugeditField(editor.address);
    addLineLabeledArg("Address (eg GPIB-VXI0::12::INSTR):", address_);
    query_ = plugeditBox("Perform Identification Query", editor.performQuery);
    addLineLabelArg(query_, query_);
    reset_ = plugeditBox("Perform Reset", editor.performReset);
    addLineLabelArg(reset_, reset_);
    layoutLines();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

void PlugEdit::putInto(PlugEditor& editor) const {
    // A field may return null for its text; it becomes an empty string here, because a std::string
    // must not be assigned from a null pointer.
    editor.name = name_->str() ? name_->str() : "";
    editor.prefix = driver_->str() ? driver_->str() : "";
    editor.address = address_->str() ? address_->str() : "";
    editor.performQuery = query_->isActive();
    editor.performReset = reset_->isActive();
}

PlugEdit* PlugEdit::help() {
    Help::help("VXI_Pnp_Edit");
    StatusBar::displayReady();
    return this;
}

PPDevice* PlugEdit::editDevice(PPDevice* device, const std::vector<DeviceUser*>& users) {
    PlugEditor editor(device);
    Owned<PlugEdit> dialog(PlugEdit::new_());
    dialog->show(editor);
    // One dialog and one editor serve every round, so a refused entry comes back with the typed
    // text still in the fields. Cancel leaves at once, before putInto touches the editor.
    for (;;) {
        if (!dialog->edit()) return nullptr;
        dialog->putInto(editor);
        PPDevice* edited = nullptr;
        if (reported([&] { edited = editor.accept(users); })) return edited;
    }
}

}  // namespace qel
