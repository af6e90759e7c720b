#pragma once

// The register and memory descriptions of a VXI instrument: four lists of named places
// (read registers, write registers, read memory, write memory), each kept in offset order
// with names unique in any case, and the bus widths the instrument takes in its A16 space
// and in its memory. Every place is checked when it is described, so a transfer never
// meets an offset or width the instrument refuses; the saved block is read through the
// same checks.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/object.h"
#include "runtime/owned.h"

namespace qel {

class Enum;
class Stream;

class VxiRegisterEntry : public Object {
    QEL_CLASS(VxiRegisterEntry, Object)
public:
    const char* entryName() const { return name_.c_str(); }
    // Bytes from the start of the A16 space (registers) or of the instrument's memory.
    std::uint32_t offset() const { return offset_; }
    // BYTE 50, WORD16 51, WORD32 52, REAL32 24.
    int encoding() const { return encoding_; }
    VxiRegisterEntry* set(const char* name, std::uint32_t offset, int encoding) {
        name_ = name;
        offset_ = offset;
        encoding_ = static_cast<std::int16_t>(encoding);
        return this;
    }

private:
    std::string name_;
    std::uint32_t offset_ = 0;
    std::int16_t encoding_ = 0;
};

// Byte access settings: none, D8(O) (odd addresses only), D8(EO) (even and odd).
enum VxiByteAccess : std::int32_t { NoByteAccess = 0, ByteOdd = 1, ByteEvenOdd = 2 };

class VxiRegisterList {
public:
    enum Kind { ReadRegisters, WriteRegisters, ReadMemory, WriteMemory };
    explicit VxiRegisterList(Kind kind) : kind_(kind) {}
    VxiRegisterList(const VxiRegisterList& other);
    VxiRegisterList& operator=(const VxiRegisterList& other);

    bool isRegisters() const { return kind_ == ReadRegisters || kind_ == WriteRegisters; }
    // Checks the place and adds it in offset order (before places at the same offset);
    // raises in who's name (630 for a bad name, else 801 after its information) and
    // leaves the list as it was.
    void add(const Object& who, const char* name, std::uint32_t offset, int encoding, int byteAccess);
    // The place of that name (any case); 801 naming it when there is none.
    VxiRegisterEntry* at(const Object& who, const char* name) const;
    VxiRegisterEntry* find(const char* name) const;
    // Nil at or past the end.
    VxiRegisterEntry* atPosition(int position) const;
    const VxiRegisterEntry* last() const { return entries_.empty() ? nullptr : entries_.back().get(); }
    int count() const { return static_cast<int>(entries_.size()); }
    void clear() { entries_.clear(); }
    // The names as an enumeration sorted by name, each valued with its position; named
    // for the list when there is any.
    Enum* names() const;

    // "(readRegisters N" and one line "(name offset word)" per place, at level.
    void save(Stream* out, int level) const;
    // The items of a saved list after its key: a count, then that many places, added with
    // the checks. An unknown encoding word is cautioned and keeps the one before it.
    void read(const Object& who, Stream* in, int byteAccess);
    // The list's key in the saved block.
    const char* key() const;

private:
    Kind kind_;
    std::vector<Owned<VxiRegisterEntry>> entries_;
};

// The word of an encoding in the saved block ("byte", "word", "longword", "real32"); nil
// for any other.
const char* vxiEncodingWord(int encoding);
// The encoding of a word; 0 when it is none.
int vxiEncodingOfWord(const char* word);
// Bytes one element of the encoding takes on the bus; 0 for none of the four.
int vxiEncodingSize(int encoding);

}  // namespace qel
