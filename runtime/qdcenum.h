#ifndef QEL_RUNTIME_QDCENUM_H
#define QEL_RUNTIME_QDCENUM_H

/* Enumeration pairs (text, ordinal) of Enum containers; texts compare with case. */

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Index of the first pair with that text, -1 when none. */
int16_t qdcEnumIndexOfStr(const QDC* qdc, const char* text);
/* Adds a pair whose ordinal is the current number of pairs. */
int32_t qdcEnumAddStr(QDC* qdc, const char* text);
int32_t qdcEnumDeletePairAt(QDC* qdc, int16_t index);

#ifdef __cplusplus
}
#endif

#endif
