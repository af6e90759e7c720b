#ifndef QEL_RUNTIME_COMOBJRECORD_H
#define QEL_RUNTIME_COMOBJRECORD_H

/*
 * The layout of the record behind an Object data container: one ActiveX object and
 * its declaration. The value class reads and sets its fields; the ActiveX layer above
 * makes, copies and frees it (extcall/comobjrec.h).
 */

#include <stdint.h>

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

#ifdef __cplusplus
}
#endif

#endif
