/*
 * Runs a list of known hosts below a button and puts the confirmed choice into the button's label.
 */
#include "editor/gatewaychoice.h"

#include <string>

#include "editor/listbox.h"
#include "instio/gatewayhosts.h"
#include "runtime/owned.h"
#include "toolkit/button.h"

namespace qel {

bool chooseGateway(Button* gateway) {
    Owned<ListBox> box(ListBox::new_());
    box->label("Select or Enter Gateway");
    for (const std::string& host : gatewayHosts()) box->addStr(host.c_str());
    box->str(gateway->label());
    box->setDefaultExtent();
    box->origin(gateway->outsideOrigin() + PackedPoint(0, gateway->extent().y()));
    // Cancelling returns before the host is remembered or the label changed.
    if (!box->edit()) return false;
    const std::string host = box->str() ? box->str() : "";
    // Remembers the text as entered, before an empty one is shown as "This host".
    rememberGateway(host);
    gateway->label(host.empty() ? "This host" : host.c_str());
    gateway->repaint();
    return true;
}

}  // namespace qel
