#pragma once
#include "expr/parser.h"
