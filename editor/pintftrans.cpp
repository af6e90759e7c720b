/*
 * Connects the list of Interface Operations transactions to the bus dialog, which needs the
 * interface's bus type to edit, print or check a line. That type is held in the view: model() sets
 * it after an interface has been chosen, and applying the Properties page updates it along with
 * the object's channel. The line adapter asks the view for it each time, so a changed interface
 * reaches the lines without a new adapter.
 */
#include "editor/pintftrans.h"

#include "editor/bustransdlg.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/firstchoice.h"
#include "editor/iotranslines.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodriver.h"
#include "kinds/intftrans.h"
#include "kinds/intftransdialogvalues.h"
#include "kinds/mintftrans.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PIntfTrans, nullptr);

namespace {

// The lines of an Interface Operations object, edited and printed in the bus dialog
// with the lists of the view's interface.
class IntfTransLines : public IOTransLines {
public:
    // Keeps a plain pointer to the view, which must therefore outlive the adapter.
    IntfTransLines(MIntfTrans* list, const PIntfTrans* view) : IOTransLines(list), view_(view) {}
    bool editable() const override { return true; }
    bool printable() const override { return true; }
    bool editAt(int index, PackedPoint where) override {
        BusTransDlg* dialog = BusTransDlg::shared();
        dialog->outsideOrigin(where);
        return dialog->editAt(operations(), view_->interfaceBusType(), index) != nullptr;
    }
    void printAt(int index, PrintLayout* layout) override {
        // A dialog of its own per line: the print-out keeps it.
        Owned<BusTransDlg> dialog(BusTransDlg::new_());
        dialog->printAt(operations(), view_->interfaceBusType(), index, layout);
        dialog.release();
    }

protected:
    void parseTestAt(int index) override {
        // The type is checked first, because the parse below expects a transaction of this kind.
        if (!dynamic_cast<IntfTrans*>(operations()->transAt(index)))
            operations()->errorNumberWithStr(600, "wrong type of transaction");
        // Filled as the dialog would show it on this interface.
        IntfTransDialogValues scratch(IntfTransDialogValues::listsFor(view_->interfaceBusType()));
        // The values read into scratch are dropped; the call matters for the errors it may raise
        // on a line that does not fit this interface.
        operations()->getTransAt(scratch, index);
    }

private:
    // The cast holds because the constructor accepts only a MIntfTrans.
    MIntfTrans* operations() const { return static_cast<MIntfTrans*>(list_); }
    const PIntfTrans* view_;
};

}  // namespace

MIntfTrans* PIntfTrans::operations() const { return dynamic_cast<MIntfTrans*>(model()); }

TransListAdapter* PIntfTrans::makeAdapter(Object* m) const {
    // A model of another type, or null, gets no adapter.
    auto* list = dynamic_cast<MIntfTrans*>(m);
    return list ? new IntfTransLines(list, this) : nullptr;
}

View* PIntfTrans::model(Object* m) {
    super::model(m);
    MIntfTrans* object = operations();
    if (!object) return this;
    // A negative channel means no interface is set yet. The question comes before busType() is
    // read, so that the view starts with the type of the interface just chosen; where nobody can
    // be asked, the channel stays as it is.
    if (object->channel() < 0 && ioConfigCanAsk()) chooseInterface(object);
    interfaceBusType_ = static_cast<std::int16_t>(object->busType());
    return this;
}

void PIntfTrans::chooseInterface(MIntfTrans* m) {
    // The row is used as a driver index, so the choices must follow the drivers' order. A negative
    // row leaves d null and leads to channel 0 on this host.
    const int row = pickFirstChoice(m, {IODriver::driverCount(), MIntfTrans::interfaceChoices(), "Select Interface",
                                        "Unknown Interface",
                                        {"An instrument must be configured to enable an interface",
                                         "Press 'Abort' to quit", "Press 'OK' to add an instrument"}});
    IODriver* d = row < 0 ? nullptr : IODriver::getDriverAt(row);
    // Select code 0 has the object ask for a new instrument.
    m->channelAtGateway(d ? d->channel() : 0, d ? d->gatewayName() : IODriver::thisHost);
}

// ---- The "Interface Config" card

ViewGroup* PIntfTrans::privateMainVG() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    TitledVG* card = addTitledGroup("Interface Config", page);
    const auto rows = MIntfTrans::interfaceChoices();
    // With no driver the page holds only the two labels. channelField_ stays null, which makes
    // setPrivateMain leave the object untouched.
    if (IODriver::driverCount() == 0) {
        addLabel("No Device I/O Interfacess Configured", card);
        addLabel("Use the Instrument menu choice to add a device", card);
        return page;
    }
    MIntfTrans* m = operations();
    // Channel and gateway together identify the interface. If no driver matches, the field is
    // given no starting name.
    IODriver* current = m ? IODriver::atChannelAtGateway(m->channel(), m->gatewayName()) : nullptr;
    channelField_ = EnumField::new_();
    channelField_->name("Channel");
    for (const EventChoice& row : rows) channelField_->addEnumStrValue(row.text.c_str(), row.value);
    if (current) channelField_->str(current->name());
    channelField_->setDefaultExtent();
    addLabelledRow("Interface: ", channelField_, card);
    timeoutField_ = CXField::new_();
    // A Real private to the field holds the time-out until the page is applied.
    timeoutField_->privateModel(static_cast<Real*>(Real::new_())->realValue(m ? m->timeout() : 0));
    timeoutField_->setDefaultExtent();
    addLabelledRow("Timeout: ", timeoutField_, card);
    return page;
}

void PIntfTrans::setPrivateMain(ViewGroup*) {
    MIntfTrans* m = operations();
    // Both members are copied and cleared before the first return, so no path leaves them pointing
    // at fields of a finished page.
    EnumField* channel = channelField_;
    CXField* timeout = timeoutField_;
    channelField_ = nullptr;
    timeoutField_ = nullptr;
    if (!m || !channel) return;
    // A name that matches no driver leaves the interface as it was, while the time-out below is
    // still stored. When one matches, the view's bus type and the object's channel change
    // together, or lines would be edited with another interface's lists.
    if (IODriver* d = IODriver::atName(channel->str() ? channel->str() : "")) {
        interfaceBusType_ = static_cast<std::int16_t>(d->busType());
        m->channelAtGateway(d->channel(), d->gatewayName());
    }
    m->timeout(static_cast<Real*>(timeout->model())->realValue());
    m->setModified();
}

PTabVG* PIntfTrans::cancelledPropertiesFrom(PropDlg* dialog) {
    // A cancelled page leaves nothing for a later setPrivateMain to read.
    channelField_ = nullptr;
    timeoutField_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
