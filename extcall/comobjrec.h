#ifndef QEL_EXTCALL_COMOBJREC_H
#define QEL_EXTCALL_COMOBJREC_H

/*
 * The record behind an Object data container: one ActiveX object and its
 * declaration. Here only making, copying and freeing it; the automation itself
 * (interfaces, events, calls) is added with the rest of the ActiveX layer, and
 * until then the interface pointers stay null. The data-container core reaches
 * these through the hooks that comObjInstallHooks installs at start-up.
 */

#include <stdint.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declared object kinds. */
enum { COM_DECLARED_ENVIRONMENT = 1, COM_DECLARED_COM = 2, COM_DECLARED_ANY = 3 };

typedef struct ComObjRec {
    int32_t objectKind; /* 0 nothing yet, 1 reached through the target, 2 interfaces obtained */
    unsigned char isDeclared;
    void* declaringNPort;
    int32_t declaredObjectKind;
    char* declaredObjectType; /* owned: type library and class names joined by a point */
    void* targetNPort;
    unsigned char clsid[16];
    unsigned char iid[16];
    void* iUnknown;
    void* iDispatch;
    void* eventSink;
    unsigned char eventsEnabled;
} ComObjRec;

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
