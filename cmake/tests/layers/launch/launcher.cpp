#include "control/server.h"
