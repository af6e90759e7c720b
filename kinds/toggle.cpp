#include "kinds/toggle.h"

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(Toggle, nullptr);

bool Toggle::isOn() const { return dataContainer() && dataContainer()->longValue() != 0; }

Toggle* Toggle::switchTo(bool on) {
    Container* value = dataContainer();
    if (!value) raiseNamed(this, NamedError::toggleHasNoValue);
    // Through initWith, so a value of another number type read from a file takes it too.
    Owned<LongInt> state(static_cast<LongInt*>(LongInt::new_())->longValue(on ? 1 : 0));
    value->initWith(state.get());
    changed(Change::value);
    autoTrigger();
    setModifiedIfNotInitialized();
    return this;
}

}  // namespace qel
