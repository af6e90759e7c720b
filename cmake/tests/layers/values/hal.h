#pragma once

#include "runtime/testsupport/raised.h"
#include "values/tests/valuetesting.h"
