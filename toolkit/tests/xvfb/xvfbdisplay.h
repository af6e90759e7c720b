#pragma once

// The X server the tests of this program run on: the one DISPLAY names, else an Xvfb of
// their own on a free display number, with a screen of 1024 x 768, which ends with the
// test program.

namespace qel {

// Whether the tests started the server themselves.
bool ownXServer();
// Whether a server is there: one was named or could be started.
bool xServerReachable();

}  // namespace qel
