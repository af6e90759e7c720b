// A lower folder reaching up.
#include "platform/registry.h"
#include "runtime/errors.h"
