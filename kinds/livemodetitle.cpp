/*
 * Fetches the device's live-mode name for a title and reports whether it differs; without device
 * or title, `shown` stays untouched.
 */
#include "kinds/livemodetitle.h"

#include "instio/iodevice.h"
#include "runtime/sctext.h"

namespace qel {

bool titleForLiveMode(const IODevice* device, const char* title, std::string& shown) {
    if (!device || !title) return false;
    shown = device->updateLiveModeName(title);
    return !sc_strieq(shown.c_str(), title);
}

}  // namespace qel
