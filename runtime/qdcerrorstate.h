#ifndef QEL_RUNTIME_QDCERRORSTATE_H
#define QEL_RUNTIME_QDCERRORSTATE_H

/*
 * The error state of the record-mode core (client library, service manager): the
 * last error a qdc function recorded. Not part of qelrun50, whose functions raise.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The number of the last recorded error; 0 until the first. */
int16_t qelGetErrorNumber(void);
/* Its message, owned by the library; null until the first error. */
const char* qelGetErrorString(void);

#ifdef __cplusplus
}
#endif

#endif
