/*
 * Announces the beginning and the end of a run with change notices, each sent after the base class
 * has done its part.
 */
#include "kinds/start.h"

#include "runtime/change.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Start, nullptr);

void Start::suspendInitiators() {
    FlowMark::suspendInitiators();
    changed(Change::runBegins);
}

NPortDevice* Start::postRun(bool endedInError) {
    FlowMark::postRun(endedInError);
    changed(Change::runEnds);
    return this;
}

void Start::execute() { propMode(1); }

}  // namespace qel
