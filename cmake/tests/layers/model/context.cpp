#include "expr/parser.h"
#include "toolkit/dispdriver.h"
