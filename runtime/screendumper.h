#pragma once

// Printing a picture of the environment's windows, for the layers below the toolkit (the
// Print Screen object): the toolkit's start-up says how. Until then, and while no driver
// is there to print, nothing is printed.

namespace qel {

// Prints the picture and answers true, or answers false when nothing can print it.
using ScreenDumper = bool (*)();

void screenDumper(ScreenDumper dumper);
bool dumpScreen();

}  // namespace qel
