// Stand-ins of the instrument I/O library for attachment tests: every entry point as a
// stub, except the one the build renames out of the way (-Dtq_name=absent_tq_name), so
// that a library lacking exactly that entry can be attached.

#define TARQ_ENTRY(name, group) \
    extern "C" __attribute__((visibility("default"))) int name() { return 0; }
#include "instio/tarqfunctions.def"
#undef TARQ_ENTRY
