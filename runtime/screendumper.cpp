/*
 * Passes a print request to the registered function, or answers false without one.
 */
#include "runtime/screendumper.h"

namespace qel {

namespace {
ScreenDumper screenDumper_ = nullptr;
}

void screenDumper(ScreenDumper dumper) { screenDumper_ = dumper; }

bool dumpScreen() { return screenDumper_ && screenDumper_(); }

}  // namespace qel
