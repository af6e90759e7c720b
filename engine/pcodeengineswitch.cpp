// The same handlers dispatching through a switch, for compilers without label
// addresses and to check the first build against.
#define QEL_SLICE_NAME runSliceSwitch
#include "engine/pcodeengineslice.inc"
