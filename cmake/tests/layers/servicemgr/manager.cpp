// Three folders of one level in a ring.
#include "launch/launcher.h"
