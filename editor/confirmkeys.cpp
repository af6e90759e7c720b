#include "editor/confirmkeys.h"

#include <map>

#include "kinds/confirm.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/view.h"

namespace qel {

// Hands the function keys the display driver offers it to its OK object.
class ConfirmKeyReceiver : public View {
    QEL_CLASS(ConfirmKeyReceiver, View)
public:
    bool keyboardEvent() override;
    Confirm* owner = nullptr;
};

QEL_DEFINE_CLASS(ConfirmKeyReceiver, nullptr);

namespace {

// Each object's receiver and the display it was offered to, nil while none was open.
struct ConfirmKeyOffer {
    ConfirmKeyReceiver* receiver;
    DispDriver* on;
};

std::map<Confirm*, ConfirmKeyOffer>& offers() {
    static std::map<Confirm*, ConfirmKeyOffer> all;
    return all;
}

void offerKeys(Confirm* ok) {
    if (offers().count(ok)) return;
    auto* r = static_cast<ConfirmKeyReceiver*>(ConfirmKeyReceiver::new_());
    r->owner = ok;
    offers()[ok] = {r, nullptr};
    offerConfirmKeysTo(currentDispDriver);
}

void withdrawKeys(Confirm* ok) {
    const auto at = offers().find(ok);
    if (at == offers().end()) return;
    // A display that has closed since holds it no more.
    if (at->second.on && at->second.on == currentDispDriver) currentDispDriver->removeFuncKeyFocus(at->second.receiver);
    at->second.receiver->free();
    offers().erase(at);
}

}  // namespace

void offerConfirmKeysTo(DispDriver* d) {
    if (!d) return;
    for (auto& [ok, offer] : offers())
        if (offer.on != d) {
            d->addFuncKeyFocus(offer.receiver);
            offer.on = d;
        }
}

// A field being edited gives up the focus, and so takes its text, before the run goes
// on; it gets the focus back when nothing else took it.
bool ConfirmKeyReceiver::keyboardEvent() {
    const int key = currentEvent.keyCode - keyF1 + 1;
    if (!owner || !owner->takesFunctionKey(key)) return false;
    DispDriver* d = currentDispDriver;
    if (View* focused = d ? d->getFocus() : nullptr) {
        d->setFocus(nullptr);
        if (!d->getFocus()) d->setFocus(focused);
    }
    return owner->functionKey(key);
}

void installConfirmKeys() { Confirm::functionKeyHooks() = {&offerKeys, &withdrawKeys}; }

}  // namespace qel
