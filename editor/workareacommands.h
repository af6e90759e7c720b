#pragma once

// The work-area commands an edit window answers by passing them on to its work area,
// which it builds from its saved text first when it has none yet; the answers come back
// unchanged. Menus and keys address the window, whichever view it shows.
#define QEL_WORK_AREA_COMMANDS(X)                                                                  \
    X("cleanUpLines")                                                                              \
    X("unSelectAll")                                                                               \
    X("computeBounds")                                                                             \
    X("objectsSelected")                                                                           \
    X("cutAllowed")                                                                                \
    X("pasteAllowed")                                                                              \
    X("copyAllowed")                                                                               \
    X("deleteLineAllowed")                                                                         \
    X("selectAllowed")                                                                             \
    X("cutSelectedObjects")                                                                        \
    X("copySelectedObjects")                                                                       \
    X("pasteObjects")                                                                              \
    X("selectAllObjects")                                                                          \
    X("selectObjects")                                                                             \
    X("cloneDevicesIn:")                                                                           \
    X("cloneExtUF:")
