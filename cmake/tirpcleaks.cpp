// Sanitizer builds of the programs that reach VXI-11 (qelrun, qel, qelsim) only: the RPC
// library keeps per-thread records in thread-specific data, which the leak check cannot
// see once thread-local blocks are left out of its walk (the instrument runs leave them
// out: the walk crashed the checker at exit).
extern "C" const char* __lsan_default_suppressions() { return "leak:libtirpc.so\n"; }
