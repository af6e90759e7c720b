#include "servicemgr/manager.h"
