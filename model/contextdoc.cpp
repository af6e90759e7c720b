// What a context gives the documentation writer and the Find command: its own entry
// and its objects', and a search that takes the objects before the contexts inside.

#include <vector>

#include "model/context.h"
#include "model/findengine.h"
#include "runtime/stream.h"

namespace qel {

void Context::documentTo(Stream* stream) {
    static constexpr char dashes[] = "--------------------------------------------------";
    stream->newLine()->putChars(dashes);
    if (locked()) {
        stream->newLine();
        documentNameTo(stream);
        stream->putChars(" <Secured ")
            ->putChars(isUserObject() ? "UserObject" : "UserFunction")
            ->putChars(", no documentation generated>")
            ->newLine();
        return;
    }
    NPortDevice::documentTo(stream);
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->documentTo(stream);
}

void Context::findUsing(FindEngine* finder, const FindCondition* c1, const FindCondition* c2,
                        const FindCondition* c3) {
    NPortDevice::findUsing(finder, c1, c2, c3);
    if (locked()) return;
    // The user objects come after the others. They are put aside on the one pass, as
    // reading every object of a large context a second time costs as much as searching it.
    std::vector<NPortDevice*> userObjects;
    for (int i = 0; i < numDevices() && finder->continueFind(); ++i) {
        NPortDevice* object = deviceAt(i);
        if (!object->isUserObject()) object->findUsing(finder, c1, c2, c3);
        else if (finder->searchSubContexts()) userObjects.push_back(object);
    }
    for (NPortDevice* object : userObjects) {
        if (!finder->continueFind()) return;
        object->findUsing(finder, c1, c2, c3);
    }
}

}  // namespace qel
