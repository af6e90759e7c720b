#include "runtime/tests/craise.h"
#include "extcall/comobjrec.h"
