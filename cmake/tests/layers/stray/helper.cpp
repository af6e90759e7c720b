#include "values/hal.h"
