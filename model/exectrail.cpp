/*
 * Asks the interpretive engine for what it has at work and changes the highlight of each object in
 * the answer. Each function starts from source(), whose nil makes it do nothing, except the
 * conclusion that is handed a list.
 */
#include "model/exectrail.h"

#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/runengine.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "values/compatmode.h"

namespace qel {

namespace {

const TrailSource* source() {
    // Nil without an engine, outside the 3.x mode, or when the engine is no TrailSource.
    return hasExecuteEngine() && is3xCompatMode() ? dynamic_cast<const TrailSource*>(executeEngine()) : nullptr;
}

// Owns the list and frees it after the walk; a nil list is passed over.
template <class Each>
void eachOf(Collection* taken, Each each) {
    Owned<Collection> list(taken);
    for (int i = 0; list && i < list->size(); ++i) each(static_cast<NPortDevice*>(list->at(i)));
}

}  // namespace

void clearTascorTrail(bool nextToo) {
    const TrailSource* engine = source();
    if (!engine) return;
    // Only a run that holds has an object to run next.
    if (nextToo && (isPaused() || breakpointHit()))
        for (NPortDevice* d = executeEngine()->pendingDevice(); d; d = d->callingDevice())
            d->setNextToExecuteHighlight(false);
    eachOf(engine->activeObjects(), [](NPortDevice* d) { d->setExecHighlight(1); });
}

void markTascorTrail() {
    if (const TrailSource* engine = source())
        eachOf(engine->activeIterators(), [](NPortDevice* d) { d->setExecHighlight(3); });
}

void concludeTascorTrail() {
    if (const TrailSource* engine = source()) concludeTascorTrail(engine->activeIterators());
}

Collection* tascorTrailAtWork() {
    const TrailSource* engine = source();
    return engine ? engine->activeIterators() : nullptr;
}

// Works from the list alone, so it still reaches loops the engine has since aborted.
void concludeTascorTrail(Collection* atWork) {
    eachOf(atWork, [](NPortDevice* d) {
        d->setExecHighlight(1);
        d->setHasExecutedFlag(true);
    });
}

}  // namespace qel
