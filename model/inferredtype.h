#pragma once

// InferredType lives with the values, whose types it describes, so that the formula
// layer below the model can infer types too; the model's files include it from here.

#include "values/inferredtype.h"  // IWYU pragma: export
