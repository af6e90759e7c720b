#include "app/workspace.h"
#include <stray/helper.h>
