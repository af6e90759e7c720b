#include "tools/prettyprinter.h"
#include "app/workspace.h"
#include "runtime/testsupport/simprocess.h"
