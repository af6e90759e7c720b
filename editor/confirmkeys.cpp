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

std::map<Confirm*, ConfirmKeyReceiver*>& receivers() {
    static std::map<Confirm*, ConfirmKeyReceiver*> all;
    return all;
}

void offerKeys(Confirm* ok) {
    DispDriver* d = currentDispDriver;
    if (!d || receivers().count(ok)) return;
    auto* r = static_cast<ConfirmKeyReceiver*>(ConfirmKeyReceiver::new_());
    r->owner = ok;
    d->addFuncKeyFocus(r);
    receivers()[ok] = r;
}

void withdrawKeys(Confirm* ok) {
    const auto at = receivers().find(ok);
    if (at == receivers().end()) return;
    if (currentDispDriver) currentDispDriver->removeFuncKeyFocus(at->second);
    at->second->free();
    receivers().erase(at);
}

}  // namespace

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
