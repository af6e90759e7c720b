#pragma once

// The pop-ups the dialog objects show the operator while a program runs: the toolkit's
// own modal dialogs over the running program. A run without the editor's window opens
// the screen for its first pop-up; without a display they show nothing and the object
// refuses.

namespace qel {

class DlgBox;
struct PopupLookIndices;
struct ScreenStartOptions;

void installOperatorPopups();
// How a run without a window opens the screen: the start's options and display (nil:
// the one the environment names).
void operatorPopupsScreen(const ScreenStartOptions& options, const char* display);
// Closes the screen the pop-ups opened, if they did; the editor's window is not theirs.
void closeOperatorPopupsScreen();
// A kind's colours and fonts on a pop-up of its own, before the pop-up takes its size.
void applyPopupLook(DlgBox* box, const PopupLookIndices& look);

}  // namespace qel
