#include "app/workspace.h"
#include "bench/timing.h"
