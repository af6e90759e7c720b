#ifndef QEL_RUNTIME_QDCCREATE_H
#define QEL_RUNTIME_QDCCREATE_H

/* The creation functions of the family that only the environment uses. */

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

QDC* qdcCreateShortScalar(int16_t v);
QDC* qdcCreateFloatScalar(float v);
/* An Object container over a new ActiveX object record. */
QDC* qdcCreateObjectScalar(void);
/* A Library container; the library object is stored in its data field afterwards. */
QDC* qdcCreateLibraryScalar(void);
QDC* qdcCreateNil(void);
QDC* qdcCreateNoPing(void);
/* One more holder of the handle. */
QDC* qdcRetain(QDC* qdc);
/* Writes value into dest's own block when dest has one holder and both are scalars of
   the same kind whose value is all in the block (Int32, Real, Complex, PComplex);
   answers 0 and changes nothing otherwise. */
int qdcCopyScalarInPlace(QDC* dest, const QDC* value);

#ifdef __cplusplus
}
#endif

#endif
