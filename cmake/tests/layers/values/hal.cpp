#include "values/hal.h"

#include <app/workspace.h>

#include "runtime/errors.h"
// #include "app/workspace.h"
  #  include "app/workspace.h"
#include "expr/exprnode.h"
#include "gtest/gtest.h"
#include "stray/helper.h"
