#include "editor/deviceconfigdlg.h"

#include <cstdlib>
#include <string>

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/listbox.h"
#include "editor/reported.h"
#include "instio/deviceeditor.h"
#include "instio/gatewayhosts.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(DeviceConfigDlg, nullptr, QEL_METHOD("busTypeChanged", &DeviceConfigDlg::busTypeChanged),
                 QEL_METHOD("showGatewayListBox", &DeviceConfigDlg::showGatewayListBox));

namespace {

StringView* caption(const char* text, ViewGroup* into) {
    StringView* label = StringView::new_();
    label->str(text)->rightJustify();
    label->attachTo(into);
    return label;
}

GenField* line(const std::string& text, bool editable, ViewGroup* into) {
    GenField* field = GenField::new_();
    field->str(text.c_str());
    if (!editable) field->disableEditing();
    field->setDefaultExtent();
    field->attachTo(into);
    return field;
}

std::string textOf(const GenField* field) { return field->str() ? field->str() : ""; }

}  // namespace

DeviceConfigDlg* DeviceConfigDlg::show(DeviceEditor& editor) {
    title("Device Configuration");
    ViewGroup* columns = ViewGroup::horizontal()->spaceViewsEqually(false)->edge(true);
    ViewGroup* labels = ViewGroup::vertical()->edge(true);
    ViewGroup* fields = ViewGroup::vertical()->edge(true);
    labels->attachTo(columns);
    fields->attachTo(columns);
    const bool editable = editor.editable();

    caption("Name:", labels);
    name_ = line(editor.name(), editable, fields);
    caption("Interface:", labels);
    busType_ = EnumField::new_();
    busType_->name("Interface Type");
    for (const auto& [kind, text] : DeviceEditor::offeredKinds()) busType_->addEnumStrValue(text.c_str(), kind);
    reported([&] { busType_->enumValue(editor.busType()); });
    busType_->dependentMessage(this, "busTypeChanged");
    if (!editable) busType_->disableEditing();
    busType_->setDefaultExtent();
    busType_->attachTo(fields);
    addressLabel_ = caption(DeviceEditor::addressLabel(editor.busType()), labels);
    address_ = line(std::to_string(editor.address()), editable, fields);
    caption("Gateway:", labels);
    gateway_ = Button::new_();
    gateway_->label(editor.gateway().c_str());
    gateway_->action(Block::new_()->receiverSelector(this, "showGatewayListBox"));
    if (!editable) gateway_->disableEditing();
    gateway_->setDefaultExtent();
    gateway_->attachTo(fields);

    addField(columns);
    addField(name_);
    addField(busType_);
    addField(address_);
    addField(gateway_);
    addOKButton();
    addCancelButton();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::busTypeChanged() {
    addressLabel_->str(DeviceEditor::addressLabel(busType_->enumValue()));
    // An address of one interface type means nothing for another.
    address_->str("0");
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::showGatewayListBox() {
    Owned<ListBox> box(ListBox::new_());
    box->label("Select or Enter Gateway");
    for (const std::string& host : gatewayHosts()) box->addStr(host.c_str());
    box->str(gateway_->label());
    box->setDefaultExtent();
    box->origin(gateway_->outsideOrigin() + PackedPoint(0, gateway_->extent().y()));
    if (!box->edit()) return this;
    const std::string host = box->str() ? box->str() : "";
    rememberGateway(host);
    gateway_->label(host.empty() ? "This host" : host.c_str());
    gateway_->repaint();
    return this;
}

bool DeviceConfigDlg::putInto(DeviceEditor& editor) {
    if (!editor.editable()) return true;
    return reported([&] {
        editor.busTypeChanged(busType_->enumValue());
        editor.addressChanged(std::strtod(textOf(address_).c_str(), nullptr));
        editor.gatewayChosen(gateway_->label());
        editor.nameChanged(textOf(name_));
    });
}

bool DeviceConfigDlg::run(DeviceEditor& editor, void*) {
    Owned<DeviceConfigDlg> dialog(DeviceConfigDlg::new_());
    dialog->show(editor);
    for (;;) {
        if (!dialog->edit()) return false;
        if (dialog->putInto(editor)) return true;
    }
}

}  // namespace qel
