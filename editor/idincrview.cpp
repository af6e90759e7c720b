/*
 * Prepares a driver object newly made from a menu and opens the configuration dialog for its
 * instrument. Attaching the model does the one-time work: naming the object and, if its driver has
 * a single state, resetting the instrument. The menu's config entry reaches the method registered
 * under that name.
 */
#include "editor/idincrview.h"

#include "editor/deviceconfigdlg.h"
#include "instio/deviceeditor.h"
#include "instio/driver.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "kinds/idnport.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menuview.h"
#include "toolkit/stdcursors.h"

namespace qel {

QEL_DEFINE_CLASS(IdIncrView, nullptr, QEL_METHOD("config", &IdIncrView::config));

namespace {

const char* const configMenu = R"menu(
("Show Con&fig..." [desc "Displays the configuration of an instrument"] config)
)menu";

}  // namespace

IdNPort* IdIncrView::object() const { return dynamic_cast<IdNPort*>(PTabVG::model()); }

View* IdIncrView::model(Object* m) {
    // Must come first, since object() reads the model back from the base class.
    PTabVG::model(m);
    IdNPort* o = object();
    if (!o) return this;
    Driver* d = o->driver();
    if (!d) raiseNamed(this, NamedError::driverObjectWithoutDriver);
    if (!o->takeCreatedFromMenu()) return this;
    escGuard(
        [&] {
            o->setName();
            // Leaves just the guarded block, after naming: a driver with other states is not reset
            // under the objects that use it.
            if (d->numStates() > 1) return;
            if (currentDispDriver) currentDispDriver->pushCursor(stdCursors[waitCursor]);
            struct PopCursor {
                ~PopCursor() {
                    if (currentDispDriver) currentDispDriver->popCursor();
                }
            } pop;
            o->setCurrent();
            d->resetInstrument();
        },
        [&](int code) {
            // If naming or the reset fails, the object gives up its driver before the error is
            // passed on, so it does not stay half set up.
            o->driver(nullptr);
            escRaise(code);
        });
    return this;
}

MenuView* IdIncrView::defaultMenu() {
    return MenuView::newOn(this, configMenu);
}

void IdIncrView::config() {
    IdNPort* o = object();
    // Null without an object or driver, or when the name leads to no IODevice.
    IODevice* device = o && o->driver() ? dynamic_cast<IODevice*>(IOPath::atName(o->driver()->deviceName().c_str())) : nullptr;
    // No instrument configured: the dialog opens for a new one.
    if (!device) {
        IODevCreat::manager()->addDevice(DeviceConfigDlg::run);
        return;
    }
    DeviceEditor editor(*device, DeviceEditor::Mode::show);
    DeviceConfigDlg::run(editor);
}

}  // namespace qel
