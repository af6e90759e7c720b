// The two programs a user starts: the same source built with its edition number
// (1 for qel, 2 for qelrun). Everything else happens inside the shared library.

#include "app/qelentry.h"

int main(int argc, char** argv) { return qelEntry(QEL_EDITION, argc, argv); }
