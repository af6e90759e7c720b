#pragma once
#include "runtime/testsupport/tempfolder.h"
