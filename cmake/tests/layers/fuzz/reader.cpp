// One way into a folder of its own level: allowed, even into a ring.
#include "servicemgr/manager.h"
