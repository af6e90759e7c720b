#include "lib/api.h"

namespace qel {
int shade(int x) { return scale(x); }
}  // namespace qel
