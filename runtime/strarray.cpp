/*
 * Stores texts in a slot array of heap pointers that the array itself owns and frees. The adding
 * methods here, including reading a file and copying, all end in addStrPtr, which grows the slots
 * when needed and raises the recorded width. Slots from count_ up to capacity_ hold null, and
 * growing, packing and emptying keep it so, because addStrPtr and freeContents free whatever a
 * slot holds. Searches scan the slots in order and answer an index, or -1 when nothing matches.
 */
#include "runtime/strarray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scopedfile.h"
#include "runtime/sctext.h"
#include "runtime/textlength.h"

namespace qel {

// strAt and capacity are overloaded, so a cast picks the overload each selector calls.
QEL_DEFINE_CLASS(StrArray, "*iii",
                 QEL_METHOD("addStrPtr:", &StrArray::addStrPtr),
                 QEL_METHOD("addStr:", &StrArray::addStr),
                 QEL_METHOD("addStr:length:", &StrArray::addStrLength),
                 QEL_METHOD("addContentsOf:", &StrArray::addContentsOf),
                 QEL_METHOD("strAt:", static_cast<const char* (StrArray::*)(int) const>(&StrArray::strAt)),
                 QEL_METHOD("str:at:", static_cast<StrArray* (StrArray::*)(const char*, int)>(&StrArray::strAt)),
                 QEL_METHOD("capacity:", static_cast<StrArray* (StrArray::*)(int)>(&StrArray::capacity)),
                 QEL_METHOD("maxWidth", &StrArray::maxWidth),
                 QEL_METHOD("size", &StrArray::size),
                 QEL_METHOD("curNumElements", &StrArray::curNumElements),
                 QEL_METHOD("sort", &StrArray::sort),
                 QEL_METHOD("sortCaseSensitive", &StrArray::sortCaseSensitive),
                 QEL_METHOD("sortCaseInsensitive", &StrArray::sortCaseInsensitive),
                 QEL_METHOD("removeDuplicates", &StrArray::removeDuplicates),
                 QEL_METHOD("packContents", &StrArray::packContents),
                 QEL_METHOD("containsStr:", &StrArray::containsStr),
                 QEL_METHOD("containsStrIgnoreCase:", &StrArray::containsStrIgnoreCase),
                 QEL_METHOD("offsetOfStr:", &StrArray::offsetOfStr),
                 QEL_METHOD("offsetOfStrIgnoreCase:", &StrArray::offsetOfStrIgnoreCase),
                 QEL_METHOD("offsetOfStrAnywhereMatchCase:", &StrArray::offsetOfStrAnywhereMatchCase),
                 QEL_METHOD("indexOfStrStartingWith:startIndex:numChars:",
                            &StrArray::indexOfStrStartingWithStartIndexNumChars),
                 QEL_METHOD("readFrom:", &StrArray::readFrom),
                 QEL_METHOD("allStrings", &StrArray::allStrings),
                 QEL_METHOD("clear", &StrArray::clear),
                 QEL_METHOD("freeContents", &StrArray::freeContents));

namespace {

// Longest piece that one read of a line takes, line feed included.
constexpr int linePieceSize = 300;

// Heap block size that allocatedSize counts for a request of n bytes.
std::size_t blockSize(std::size_t n) { return std::max<std::size_t>(16, 8 * ((n + 15) / 8)); }

}  // namespace

// No slots are allocated here; the first add does that through growForAdd.
Object* StrArray::initialize() {
    DepObject::initialize();
    texts_ = nullptr;
    capacity_ = 0;
    count_ = 0;
    maxWidth_ = 0;
    return this;
}

void StrArray::growForAdd() {
    // Capacity runs 0, 10, 20, 40: doubling keeps reallocations rare, and the floor of 10 gets an
    // empty array started.
    if (count_ == capacity_) capacity(std::max(2 * capacity_, 10));
}

void StrArray::checkIndex(int i, int high) const {
    // high is inclusive. Callers pass count_ - 1, so in an empty array it is -1 and every index
    // raises the error.
    if (i < 0 || i > high) boundsErrorRange(i, 0, high);
}

// Takes ownership of text, which must come from the sc_ allocator because the array releases it
// with sc_free.
StrArray* StrArray::addStrPtr(char* text) {
    // If growing raises, held frees the text; release() hands it over only once a slot is ready.
    OwnedBlock<char> held(text);  // until the array holds it
    growForAdd();
    sc_free(texts_[count_]);
    texts_[count_++] = held.release();
    maxWidth_ = std::max(maxWidth_, textLength(text));
    return this;
}

StrArray* StrArray::addStr(const char* text) { return addStrPtr(sc_strdup(text)); }

// Copies exactly n bytes and adds the terminator itself, so text needs none. A negative n counts
// as 0, and then text is not read at all.
StrArray* StrArray::addStrLength(const char* text, int n) {
    n = std::max(n, 0);
    auto* piece = static_cast<char*>(sc_malloc(static_cast<std::size_t>(n) + 1));
    if (n > 0) std::memcpy(piece, text, static_cast<std::size_t>(n));
    piece[n] = '\0';
    return addStrPtr(piece);
}

StrArray* StrArray::addContentsOf(const StrArray* other) {
    if (!other) return this;
    for (int i = 0; i < other->size(); ++i) addStr(other->strAt(i));
    return this;
}

const char* StrArray::strAt(int i) const {
    checkIndex(i, count_ - 1);
    return texts_[i];
}

StrArray* StrArray::strAt(const char* text, int i) {
    checkIndex(i, count_ - 1);
    texts_[i] = sc_strassign(texts_[i], text);
    return this;
}

// Sets the number of slots exactly. Shrinking below count_ frees the texts that no longer fit,
// which must happen before the reallocation drops their pointers.
StrArray* StrArray::capacity(int n) {
    n = std::max(n, 0);
    for (int i = n; i < count_; ++i) texts_[i] = static_cast<char*>(sc_free(texts_[i]));
    count_ = std::min(count_, n);
    texts_ = static_cast<char**>(sc_realloc(texts_, sizeof(char*) * static_cast<std::size_t>(n)));
    // Reallocated memory is not cleared. Going from 10 to 20 nulls slots 10 to 19; capacity_ must
    // still hold the old value here.
    if (n > capacity_) std::fill(texts_ + capacity_, texts_ + n, nullptr);
    capacity_ = n;
    return this;
}

StrArray* StrArray::sort() { return sortCaseSensitive(); }

StrArray* StrArray::sortCaseSensitive() {
    sc_sortptrs(texts_, count_, false, 0, [](const char* a, const char* b) { return sc_strcmp(a, b); });
    return this;
}

StrArray* StrArray::sortCaseInsensitive() {
    sc_sortptrs(texts_, count_, false, 0, [](const char* a, const char* b) { return sc_stricmp(a, b); });
    return this;
}

// Leaves the array in sorted order, not in the order of adding. Freed entries become null slots,
// which packContents then closes up.
StrArray* StrArray::removeDuplicates() {
    sort();
    const char* kept = nullptr;
    for (int i = 0; i < count_; ++i) {
        if (!texts_[i]) continue;
        if (kept && sc_stricmp(texts_[i], kept) == 0)
            texts_[i] = static_cast<char*>(sc_free(texts_[i]));
        else
            kept = texts_[i];
    }
    return packContents();
}

// Drops null entries and keeps the others in order, without changing the capacity.
StrArray* StrArray::packContents() {
    char** const end = std::remove(texts_, texts_ + count_, nullptr);
    const int kept = static_cast<int>(end - texts_);
    // std::remove leaves old pointers behind the kept ones: a, null, b becomes a, b, b. Nulling
    // the last slot stops b from being freed twice.
    std::fill(texts_ + kept, texts_ + capacity_, nullptr);
    count_ = kept;
    return this;
}

bool StrArray::containsStr(const char* text) const { return offsetOfStr(text) >= 0; }

bool StrArray::containsStrIgnoreCase(const char* text) const { return offsetOfStrIgnoreCase(text) >= 0; }

int StrArray::offsetOfStr(const char* text) const {
    for (int i = 0; i < count_; ++i)
        if (sc_strcmp(texts_[i], text) == 0) return i;
    return -1;
}

int StrArray::offsetOfStrIgnoreCase(const char* text) const {
    for (int i = 0; i < count_; ++i)
        if (sc_stricmp(texts_[i], text) == 0) return i;
    return -1;
}

// Answers the index of the first text that contains the given one, not the position inside that
// text.
int StrArray::offsetOfStrAnywhereMatchCase(const char* text) const {
    for (int i = 0; i < count_; ++i)
        if (texts_[i] && sc_strstr(texts_[i], text)) return i;
    return -1;
}

int StrArray::indexOfStrStartingWithStartIndexNumChars(const char* prefix, int start, int n) const {
    start = std::max(start, 0);
    for (int k = 0; k < count_; ++k) {
        // The search wraps round: with 5 texts and start 3 it visits 3, 4, 0, 1, 2. An empty array
        // never gets here, so there is no division by zero.
        const int i = (start + k) % count_;
        if (sc_strnicmp(texts_[i], prefix, n) == 0) return i;
    }
    return -1;
}

// Appends to what the array already holds. Answers null, with the array unchanged, when the file
// cannot be opened.
StrArray* StrArray::readFrom(const char* path) {
    const ScopedFile file(std::fopen(path, "r"));
    if (!file) return nullptr;
    // fgets keeps the line feed and needs a byte for the terminator, so a piece has at most 299
    // characters; a longer line becomes several texts.
    char piece[linePieceSize];
    while (std::fgets(piece, sizeof piece, file.get())) addStr(piece);
    return this;
}

// The caller owns the joined text and must release it with sc_free.
char* StrArray::allStrings() const {
    if (count_ == 0) return nullptr;
    // One separator between neighbours: "ab" and "c" need 1 + 3 characters, plus the terminator.
    // The early return for an empty array keeps this unsigned subtraction from wrapping.
    std::size_t length = static_cast<std::size_t>(count_) - 1;
    for (int i = 0; i < count_; ++i) length += sc_strlen(texts_[i]);
    auto* joined = static_cast<char*>(sc_malloc(length + 1));
    char* p = joined;
    for (int i = 0; i < count_; ++i) {
        if (i > 0) *p++ = '\n';
        const std::size_t n = sc_strlen(texts_[i]);
        if (n > 0) std::memcpy(p, texts_[i], n);
        p += n;
    }
    *p = '\0';
    return joined;
}

// Unlike freeContents, also calls changed().
StrArray* StrArray::clear() {
    freeContents();
    changed();
    return this;
}

Object* StrArray::copy() const {
    Owned<StrArray> twin(static_cast<StrArray*>(DepObject::copy()));
    // The fields are reset before the first add, so that the twin builds its own slots and neither
    // writes to nor frees those of this array.
    twin->texts_ = nullptr;
    twin->capacity_ = 0;
    twin->count_ = 0;
    twin->maxWidth_ = 0;
    for (int i = 0; i < count_; ++i) twin->addStr(texts_[i]);
    return twin.release();
}

// Keeps the slot array and its capacity for reuse; only the texts go.
StrArray* StrArray::freeContents() {
    for (int i = 0; i < capacity_; ++i) texts_[i] = static_cast<char*>(sc_free(texts_[i]));
    count_ = 0;
    maxWidth_ = 0;
    return this;
}

// The texts go first, while the slots still point to them, then the slots, and the base part last.
Object* StrArray::free() {
    freeContents();
    texts_ = static_cast<char**>(sc_free(texts_));
    return DepObject::free();
}

std::size_t StrArray::allocatedSize() const {
    std::size_t size = DepObject::allocatedSize();
    if (!texts_) return size;
    for (int i = 0; i < count_; ++i)
        if (texts_[i]) size += blockSize(sc_strlen(texts_[i]));
    return size + blockSize(4 * static_cast<std::size_t>(capacity_));
}

}  // namespace qel
