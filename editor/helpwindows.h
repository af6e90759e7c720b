#pragma once

// What shows help on Linux. The environment's help file is a plain-text help file
// (topics opened by HELP lines), shown in a topic list of its own; a topic asked for by
// name (a dialog's key) opens beside the list, an unknown one leaves the list showing.
// Instrument help files show in the one instrument help window. Both windows are made
// on first use and reused.

namespace qel {

class HelpList;

void installHelpWindows();
// The windows of the environment's help and of instrument help; nil until first shown.
HelpList* programHelpWindow();
HelpList* instrumentHelpWindow();
// Frees both windows (a driver that goes takes its windows with it).
void freeHelpWindows();

}  // namespace qel
