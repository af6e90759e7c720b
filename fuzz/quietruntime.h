#pragma once

// The fuzz targets' start of the runtime, now shared with libqapi.

#include "runtime/quietruntime.h"
