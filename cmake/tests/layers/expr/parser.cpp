#include "textio/stream.h"
#include "toolkit/view.h"
