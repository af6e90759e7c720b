#ifndef QEL_RUNTIME_QDCRECORD_H
#define QEL_RUNTIME_QDCRECORD_H

/*
 * Records: building them from field values, finding, extracting, adding, deleting,
 * merging and selecting fields, and comparing record layouts. Field names compare
 * without regard to case and are unique within a record.
 */

#include <stdbool.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Index (from 1) of the first name that repeats an earlier one; 0 when none. */
int16_t qdcFindDuplicateName(int16_t count, const char* const* names);
QDC* qdcCreateRecord(int16_t count, QDC* const* values, const char* const* names);
/* One record per element of the array values (their first dimension). */
QDC* qdcCreateRecordArray(int16_t count, QDC* const* values, const char* const* names);
int16_t qdcNumFields(const QDC* qdc);
int16_t qdcFieldIndex(const VS* vs, const char* name);
int32_t qdcFieldOffset(const VS* vs, const char* name);
bool qdcRecordsConform(const VS* vs1, const VS* vs2, int16_t level);
QDC* qdcGetFieldOfElement(const QDC* qdc, int16_t field, int32_t element);
QDC* qdcGetField(const QDC* qdc, int16_t field);
/* Appends the other's fields to the descriptor, in place. */
int32_t qdcMergeRecordDesc(VS* vs, const VS* other);
int32_t qdcAddFieldAt(QDC* qdc, const QDC* value, const char* name, int16_t position);
/* Appends the values as fields of those names in one step. With layout, a record scalar
   shares *layout as its descriptor when that is the one it gets (the same names and the
   same shared descriptors); otherwise its new descriptor becomes *layout, which holds a
   reference the caller releases. Records built alike thus share one descriptor. */
int32_t qdcAppendFields(QDC* qdc, int16_t count, const QDC* const* values, const char* const* names, VS** layout);
/* A record of the values as fields of those names, as qdcCreateRecord makes it, sharing
   *layout as its descriptor as qdcAppendFields does. */
QDC* qdcCreateRecordShared(int16_t count, const QDC* const* values, const char* const* names, VS** layout);
/* Makes the record scalar hold just these fields with copies of the values, in its own
   block and with *layout as its descriptor, when *layout is that of such a record (as
   qdcCreateRecordShared would share it) and the record's first fields are its fields:
   a record refilled run after run then needs no new block. Answers 1 when it did, 0
   (the record untouched) otherwise. The values must not be parts of the record. */
int32_t qdcRefillRecord(QDC* qdc, int16_t count, const QDC* const* values, const char* const* names, VS** layout);
int32_t qdcDeleteField(QDC* qdc, const char* name);
QDC* qdcSelectFields(const QDC* qdc, const char* const* names, int16_t count);

#ifdef __cplusplus
}
#endif

#endif
