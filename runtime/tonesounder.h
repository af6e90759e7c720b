#pragma once

// Sounding a tone, for the layers below the toolkit (the Beep object): the toolkit's
// start-up says how. Until then, and while no driver is there to sound it, nothing sounds.

namespace qel {

// Sounds the tone and answers true, or answers false when nothing can sound it.
using ToneSounder = bool (*)(int volume, int frequency, int milliseconds);

void toneSounder(ToneSounder sounder);
bool soundTone(int volume, int frequency, int milliseconds);

}  // namespace qel
