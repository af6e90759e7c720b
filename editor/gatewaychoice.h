#pragma once

// The gateway button of the configuration dialogs: its list offers the known hosts under
// the button, with the button's label as its text.

namespace qel {

class Button;

// A host chosen or typed becomes the button's label, nothing typed "This host"; answers
// whether the list was confirmed.
bool chooseGateway(Button* gateway);

}  // namespace qel
