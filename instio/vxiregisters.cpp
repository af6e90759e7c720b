/*
 * Keeps named places of an instrument in offset order, and turns them to and from the saved block.
 * Each new place goes through add(), whether it is described by hand or comes from read(), so both
 * meet the same checks; copying a list clones places that already passed them. Messages and saved
 * keys come from one table indexed by the list's kind, and encodings are looked up in another. The
 * instrument's byte access is not stored here but passed in, so a caller must know it before
 * adding or reading.
 */
#include "instio/vxiregisters.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "textio/iotranscodes.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(VxiRegisterEntry, nullptr);

namespace {

// Bounds the first byte of a register, not its width. A longword at 62 is accepted by add(), and
// the transfer's own range check refuses it, since 62 + 4 = 66 passes the 64 bytes.
constexpr std::uint32_t lastA16Offset = 63;

struct EncodingRow {
    int encoding;
    const char* word;
    int size;
};
// Read in both directions: save() takes the word of a number and read() the number of a word, so
// changing a word makes blocks already saved with it unknown.
constexpr EncodingRow encodings[] = {
    {ENCODING_BYTE, "byte", 1}, {ENCODING_WORD16, "word", 2}, {ENCODING_WORD32, "longword", 4}, {ENCODING_REAL32, "real32", 4}};

// The texts of the four lists, in the order of their kinds; the tails follow "<name>,".
struct ListTexts {
    const char* key;
    const char* label;
    const char* enumName;
    const char* place;     // "register" or "memory location"
    const char* Place;
    const char* oddTail;
    const char* evenTail;
    const char* redundant;
    const char* unknownAdvice;
    const char* unknownName;
};
// kind_ indexes this table directly, so a new kind needs its row at the same position as in the
// Kind enumeration.
constexpr ListTexts texts[] = {
    {"readRegisters", "Register name: ", "Read Register Name", "register", "Register", "must be odd for D8(O) Device",
     "must be even for Device", "Redundant read register name: ", "Use the Instrument menu choice to add register",
     "Unknown register symbolic name: "},
    {"writeRegisters", "Register name: ", "Write Register Name", "register", "Register", " must be odd for D8(O) Device",
     " must be even for Device", "Redundant write register name: ", "Use the Instrument menu choice to add register",
     "Unknown register symbolic name: "},
    {"readMemory", "Memory location name: ", "Read Memory Name", "memory location", "Memory location",
     " be odd for D8(O) Device", " must be even for Device", "Redundant read memory location name: ",
     "Use the Instrument menu choice to add memory location", "Unknown memory location symbolic name: "},
    {"writeMemory", "Memory location name: ", "Write Memory Name", "memory location", "Memory location",
     " must be odd for D8(O) Device", " must be even for Device", "Redundant write memory location name: ",
     "Use the Instrument menu choice to add memory location", "Unknown memory location symbolic name: "},
};

// The information must be attached before the raise, because errorNumberWithStr does not come
// back.
[[noreturn]] void refuse(const Object& who, const std::string& info, const char* error) {
    who.addErrorInfo(info.c_str());
    who.errorNumberWithStr(801, error);
}

// With a word at offset 5 named ctl in the write registers this gives "Address 0x0005 for
// register, ctl, must be even for Device". A very long name is cut at the buffer's size rather
// than overrunning it.
std::string addressInfo(const ListTexts& t, unsigned long offset, const char* name, const char* tail) {
    char text[200];
    std::snprintf(text, sizeof text, "Address 0x%.4lx for %s, %s,%s", offset, t.place, name, tail);
    return text;
}

}  // namespace

const char* vxiEncodingWord(int encoding) {
    for (const EncodingRow& row : encodings)
        if (row.encoding == encoding) return row.word;
    return nullptr;
}

// The comparison is exact, case included, and nil matches nothing. The 0 answer can mean "not
// found" because none of the four encodings has that number.
int vxiEncodingOfWord(const char* word) {
    for (const EncodingRow& row : encodings)
        if (word && std::string(word) == row.word) return row.encoding;
    return 0;
}

// A transfer relies on the 0: it raises for an unknown encoding before it divides by or steps with
// the size.
int vxiEncodingSize(int encoding) {
    for (const EncodingRow& row : encodings)
        if (row.encoding == encoding) return row.size;
    return 0;
}

// Makes new entries instead of sharing them, so clearing or changing one list cannot affect places
// obtained from the other. The order is already right, so nothing is sorted or checked again.
VxiRegisterList::VxiRegisterList(const VxiRegisterList& other) : kind_(other.kind_) {
    for (const auto& entry : other.entries_)
        entries_.emplace_back(VxiRegisterEntry::new_()->set(entry->entryName(), entry->offset(), entry->encoding()));
}

// The copy is completed before anything here changes, so a failure while copying leaves this list
// intact. The old entries go with the twin on return, and pointers that find() gave out earlier
// must not be kept past this.
VxiRegisterList& VxiRegisterList::operator=(const VxiRegisterList& other) {
    if (this == &other) return *this;
    VxiRegisterList twin(other);
    kind_ = twin.kind_;
    entries_.swap(twin.entries_);
    return *this;
}

const char* VxiRegisterList::key() const { return texts[kind_].key; }

// The checks run in a fixed order, and the first that fails decides which error the user sees.
// Insertion comes last, which is what keeps a refused place out of the list. The nil test on the
// name has to come first, since the later messages and the search use it.
void VxiRegisterList::add(const Object& who, const char* name, std::uint32_t offset, int encoding, int byteAccess) {
    const ListTexts& t = texts[kind_];
    if (!name || !SymbolicExpr::isValidNameIsIO(name, false))
        who.errorNumberWithStrWithStrWithStr(630, t.label, name ? name : "", " is invalid");
    // Only registers have an upper limit here. Memory depends on the instrument's size, which the
    // transfer checks once the sessions are open.
    if (isRegisters() && offset > lastA16Offset) {
        char info[160];
        std::snprintf(info, sizeof info, "Address 0x%.4lx for register, %s, is outside of A16 memory",
                      static_cast<unsigned long>(offset), name);
        who.addErrorInfo(info);
        who.errorNumberWithStr(801, "Illegal address");
    }
    // With odd-only access a byte at offset 4 is refused and one at 5 passes; with even and odd
    // access both pass.
    if (byteAccess == ByteOdd && encoding == ENCODING_BYTE && offset % 2 == 0)
        refuse(who, addressInfo(t, offset, name, t.oddTail), "Illegal address");
    // 32-bit places need only an even offset, not a multiple of four: a longword at 6 is accepted.
    if (offset % 2 && (encoding == ENCODING_WORD16 || encoding == ENCODING_WORD32 || encoding == ENCODING_REAL32))
        refuse(who, addressInfo(t, offset, name, t.evenTail), "Illegal address");
    if (encoding == ENCODING_BYTE && byteAccess == NoByteAccess)
        refuse(who, std::string(t.Place) + ", " + name + ", is not configured for byte access", "Illegal format");
    if (find(name)) refuse(who, std::string(t.redundant) + name, "Redundant name");
    // Finds the first place whose offset is not below the new one. With places at 2, 4 and 8, a
    // new one at 4 goes in at position 1, ahead of the old 4.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), offset,
                                     [](const Owned<VxiRegisterEntry>& e, std::uint32_t o) { return e->offset() < o; });
    entries_.emplace(at, VxiRegisterEntry::new_()->set(name, offset, encoding));
}

// A linear search, because the order is by offset and not by name. The list keeps ownership of the
// entry returned.
VxiRegisterEntry* VxiRegisterList::find(const char* name) const {
    for (const auto& entry : entries_)
        if (name && ::strcasecmp(entry->entryName(), name) == 0) return entry.get();
    return nullptr;
}

VxiRegisterEntry* VxiRegisterList::at(const Object& who, const char* name) const {
    if (VxiRegisterEntry* entry = find(name)) return entry;
    who.addErrorInfo(texts[kind_].unknownAdvice);
    who.errorNumberWithStrWithStr(801, texts[kind_].unknownName, name ? name : "");
}

VxiRegisterEntry* VxiRegisterList::atPosition(int position) const {
    return position >= 0 && position < count() ? entries_[static_cast<std::size_t>(position)].get() : nullptr;
}

// The values are positions in offset order, ready for atPosition(), and hold only until the list
// changes. With status at offset 2 and ctl at 6, the sorted names are ctl = 1 and status = 0.
Enum* VxiRegisterList::names() const {
    auto* names = static_cast<Enum*>(Enum::new_());
    if (entries_.empty()) return names;
    names->name(texts[kind_].enumName);
    for (int i = 0; i < count(); ++i) names->addEnumStrValue(entries_[static_cast<std::size_t>(i)]->entryName(), i);
    names->sortEnumByStr(0);
    return names;
}

// An empty list writes nothing, not even its key. Offsets go out as signed 32-bit numbers and
// read() casts them back, so one of 0x80000000 or more keeps its bits.
void VxiRegisterList::save(Stream* out, int level) const {
    if (entries_.empty()) return;
    const auto depth = static_cast<std::int16_t>(level);
    out->atPutName(depth, key())->putInt(count())->newLine();
    for (const auto& entry : entries_)
        out->atPutName(static_cast<std::int16_t>(level + 1), entry->entryName())
            ->putLong(static_cast<std::int32_t>(entry->offset()))
            ->putValue(vxiEncodingWord(entry->encoding()))
            ->putCloseParen()
            ->newLine();
    out->closeBlockAt(depth);
}

// Adds to whatever the list already holds; it does not clear it. A place that add() refuses ends
// the reading with the error, and the places before it stay.
void VxiRegisterList::read(const Object& who, Stream* in, int byteAccess) {
    const std::int32_t n = in->nextInt32();
    // Declared outside the loop so that it carries over from one place to the next. It is still 0
    // if the very first word is unknown.
    int encoding = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const char* key = in->nextKey();
        if (!key) break;
        // Copied because the stream is read further before the name is used.
        const std::string name = key;
        const auto offset = static_cast<std::uint32_t>(in->nextInt32());
        const char* word = in->optionalArg();
        if (const int found = vxiEncodingOfWord(word))
            encoding = found;
        else
            who.cautionWithStr("Unknown parameter \"%s\" ", word ? word : "");
        add(who, name.c_str(), offset, encoding, byteAccess);
        in->findClosure();
    }
}

}  // namespace qel
