#pragma once

// The open view of Interface Operations: the list of its lines, each edited in the
// "I/O Bus Transaction" dialog with the choices of the object's interface, and the
// "Interface Config" card of the Properties dialog with the interface and the time-out.
// An object that never had an interface has the user choose one when the view is given it.

#include <cstdint>

#include "editor/piopath.h"

namespace qel {

class CXField;
class EnumField;
class MIntfTrans;

class PIntfTrans : public PIOPath {
    QEL_CLASS(PIntfTrans, PIOPath)
public:
    MIntfTrans* operations() const;
    using PIOPath::model;
    View* model(Object* m) override;
    // 1 GPIB, 2 GPIO, 3 serial, 4 VXI: the lists the dialog offers.
    std::int16_t interfaceBusType() const { return interfaceBusType_; }

    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    EnumField* channelField() const { return channelField_; }
    CXField* timeoutField() const { return timeoutField_; }

protected:
    TransListAdapter* makeAdapter(Object* model) const override;

private:
    void chooseInterface(MIntfTrans* m);

    std::int16_t interfaceBusType_ = 0;
    // The card's fields while the dialog is open; the dialog owns them.
    EnumField* channelField_ = nullptr;
    CXField* timeoutField_ = nullptr;
};

}  // namespace qel
