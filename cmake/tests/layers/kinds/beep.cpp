#include "model/nportdev.h"
#include "toolkit/dispdriver.h"
