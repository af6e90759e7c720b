/*
 * Holds one sounder for the whole process; a later call replaces it, and nullptr takes it away.
 */
#include "runtime/tonesounder.h"

namespace qel {

namespace {
ToneSounder toneSounder_ = nullptr;
}

void toneSounder(ToneSounder sounder) { toneSounder_ = sounder; }

bool soundTone(int volume, int frequency, int milliseconds) {
    return toneSounder_ && toneSounder_(volume, frequency, milliseconds);
}

}  // namespace qel
