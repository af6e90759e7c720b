#ifndef QEL_EXTCALL_COMOBJREC_H
#define QEL_EXTCALL_COMOBJREC_H

/*
 * The record behind an Object data container (its layout: runtime/comobjrecord.h).
 * Here only making, copying and freeing it; the automation itself
 * (interfaces, events, calls) is added with the rest of the ActiveX layer, and
 * until then the interface pointers stay null. The data-container core reaches
 * these through the hooks that comObjInstallHooks installs at start-up.
 */

#include <stdint.h>

#include "runtime/comobjrecord.h"
#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A zero-filled record, not declared. */
ComObjRec* comObjNew(void);
/* Copies the object of src's record into dst's and resets dst's declaration. */
void comObjCopyData(QDC* dst, const QDC* src);
/* Frees the record of an Object container and clears its data pointer. */
void comObjFreeData(QDC* qdc);
/* Makes the data-container core make, copy and free Object records with the above. */
void comObjInstallHooks(void);

#ifdef __cplusplus
}
#endif

#endif
