/*
 * Connects the runtime's display, event, sound, screen dump and table reading hooks to the current
 * display driver. Each hook looks the driver up when called, so installing them before a driver
 * exists is fine.
 */
#include "toolkit/toolkithooks.h"

#include "runtime/screendumper.h"
#include "runtime/tableblocks.h"
#include "runtime/tonesounder.h"
#include "toolkit/colortable.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"
#include "toolkit/headlesstables.h"

namespace qel {

void toolkitInstallHooks() {
    // Without a driver, fonts and colors come from the headless tables.
    appearanceSource([]() -> Appearance* {
        if (currentDispDriver) return currentDispDriver;
        return headlessTables();
    });
    eventServiceSource([]() -> EventService* { return currentDispDriver; });
    toneSounder([](int volume, int frequency, int milliseconds) {
        if (!currentDispDriver) return false;
        currentDispDriver->beepFrequencyDuration(volume, frequency, milliseconds);
        return true;
    });
    screenDumper([] {
        if (!currentDispDriver) return false;
        currentDispDriver->screenDump();
        return true;
    });
    // The flag picks which table is read from the stream; without a driver the headless reader
    // takes the block instead.
    tableBlockReader([](Stream* reader, bool fonts) {
        if (!currentDispDriver) return readHeadlessTableBlock(reader, fonts);
        if (!fonts) {
            currentDispDriver->colorTable()->getFrom(reader);
            return;
        }
        // What is drawn in the old fonts is drawn again.
        currentDispDriver->fontTable()->getFrom(reader);
        currentDispDriver->fontTable()->updateDisplayDriverTableAndRepaint();
    });
}

}  // namespace qel
