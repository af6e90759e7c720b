#include "platform/registry.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/container.h"
