#pragma once

// The one entry of libqelrun50.so that the launchers call: the edition (1 development,
// 2 run-only) and the launcher's own command line, program name first. Answers the
// status the process is to end with.

#ifdef __cplusplus
extern "C" {
#endif

int qelEntry(int edition, int argc, const char* const* argv);

#ifdef __cplusplus
}
#endif
