#pragma once

// The record behind an Object data container belongs to the ActiveX layer, which lies
// above the data-container core: that layer installs these hooks at start-up. Until
// then no record can be made, and making an Object container raises 999.

struct QDC;

namespace qel {

struct ObjectRecordHooks {
    void* (*make)();                             // a new record, not declared
    void (*copyData)(QDC* dst, const QDC* src);  // src's object into dst's own record
    void (*freeData)(QDC* qdc);                  // frees the record and clears qdc->data
};

// Installs hooks (nil: none); answers those installed before.
const ObjectRecordHooks* installObjectRecordHooks(const ObjectRecordHooks* hooks);

// The installed hooks, or the refusing ones.
const ObjectRecordHooks& objectRecordHooks();

}  // namespace qel
