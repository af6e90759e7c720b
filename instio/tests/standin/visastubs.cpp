// Stand-ins of the VISA library for attachment tests: every entry point as a stub, except
// the one the build renames out of the way (-DviName=absent_viName).

#define VISA_ENTRY(name) \
    extern "C" __attribute__((visibility("default"))) int name() { return 0; }
#include "instio/visafunctions.def"
#undef VISA_ENTRY
