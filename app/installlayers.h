#pragma once

// Start-up of every layer, lowest first: each layer's install fills the hooks through
// which the layers below it reach it. Every program's start-up calls it, as do the test
// mains of this folder; calling it again changes nothing.

namespace qel {

// The application's own part: the object-kind table resolves the view and frame
// classes and the kinds' classes.
void installApp();

void installLayers();

}  // namespace qel
