#include "app/installlayers.h"

#include "editor/editorhooks.h"
#include "editor/viewclasses.h"
#include "engine/engineinstall.h"
#include "extcall/comobjrec.h"
#include "model/ipfiler.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "toolkit/toolkithooks.h"

namespace qel {

void installApp() {
    // This layer's classes register here, before any hook can make one.
    IPFiler::bindClasses(viewClassNamed);
}

// The values, the instruments and the kinds fill no hook below them; their classes are
// in the program's class list, registered before the runtime starts.
void installLayers() {
    registerProgramClasses();
    msgStartRuntime(0, 0);
    toolkitInstallHooks();
    installLayersToEngine();
    comObjInstallHooks();
    editorInstallHooks();
    installApp();
}

}  // namespace qel
