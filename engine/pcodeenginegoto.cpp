// The interpreter dispatching through a table of label addresses.
#define QEL_SLICE_BY_GOTO 1
#define QEL_SLICE_NAME runSliceGoto
#include "engine/pcodeengineslice.inc"
