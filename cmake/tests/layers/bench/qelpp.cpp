#include "tools/prettyprinter.h"
#include "app/workspace.h"
