#pragma once

// The wire form of values: a descriptor as a type tree and a value's data as runs of
// items in a remote-call message. The reader checks everything it reads before use (kinds,
// counts, dimensions, coordinate fields, enumeration indices, nesting) and frees what it
// built when it refuses.

#include "runtime/qdc.h"

namespace qel {

class NetMsg;

// Most nested records and arrays a received type tree may hold.
inline constexpr int conMaxWireDepth = 32;

void conSerializeType(NetMsg* msg, const VS* vs);
void conSerializeData(NetMsg* msg, const void* data, const VS* vs);
// A new descriptor (the caller holds its reference), or null for a Nil tree and for the
// kinds that carry no value (Library).
VS* conDeserializeType(NetMsg* msg);
// Reads into a block laid out by vs; a text slot's former text is freed.
void conDeserializeData(NetMsg* msg, void* data, const VS* vs);
// The type tree and data of one value: a new handle, or null for a Nil tree and for the
// kinds that carry no value. Data that the bytes left in the message cannot hold is
// refused before its block is made.
QDC* conDeserializeHandle(NetMsg* msg);

}  // namespace qel
