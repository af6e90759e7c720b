/*
 * Keeps a table of named values in which each entry owns a copy of its name and, when flagged so,
 * its value. Stores by name and by place end in one step that frees a replaced owned value, and a
 * look-up remembers the place it last found. That memory counts only while the layout number
 * stands, so whatever adds, removes or moves entries takes a new number. Two hints, for entries
 * marked remove and for dirty ones, are raised as such entries are stored and lowered only after a
 * walk over the table.
 */
#include "values/termsymtab.h"

#include <atomic>

#include "runtime/classrecord.h"
#include "runtime/owned.h"

namespace qel {

// The casts choose between the overloads of capacity and isDirty, where getter and setter share a
// name.
QEL_DEFINE_CLASS(TermSymTab, "ii$C",
                 QEL_METHOD("size", &TermSymTab::size),
                 QEL_METHOD("capacity:", static_cast<TermSymTab* (TermSymTab::*)(int)>(&TermSymTab::capacity)),
                 QEL_METHOD("isDirty", static_cast<std::uint8_t (TermSymTab::*)() const>(&TermSymTab::isDirty)),
                 QEL_METHOD("isDirty:", static_cast<TermSymTab* (TermSymTab::*)(std::uint8_t)>(&TermSymTab::isDirty)),
                 QEL_METHOD("atName:", &TermSymTab::atName),
                 QEL_METHOD("nameExists:", &TermSymTab::nameExists),
                 QEL_METHOD("offsetOfName:", &TermSymTab::offsetOfName),
                 QEL_METHOD("offsetOfNameEvenIfNotSet:", &TermSymTab::offsetOfNameEvenIfNotSet),
                 QEL_METHOD("valueAtOffset:", &TermSymTab::valueAtOffset),
                 QEL_METHOD("dirtyAtOffset:", &TermSymTab::dirtyAtOffset),
                 QEL_METHOD("removeSymbol:", &TermSymTab::removeSymbol),
                 QEL_METHOD("clean", &TermSymTab::clean),
                 QEL_METHOD("clear", &TermSymTab::clear));

void TermSymTab::drop(Entry& entry) {
    entry.name = static_cast<char*>(sc_free(entry.name));
    // A value the entry does not own is left alone, for someone else still answers for it.
    if (entry.owned && entry.value) entry.value->free();
    entry = Entry{};
}

namespace {

// One counter serves all tables and hands out numbers from 1, so the 0 a table starts with is
// never a number given out. Relaxed order is enough, since only the uniqueness of each number
// matters.
std::atomic<std::uint64_t> layoutChanges{0};

// Byte for byte the same: the same name without the case-folding compare.
bool sameSpelling(const char* a, const char* b) {
    if (!b) return false;
    for (; *a == *b; ++a, ++b)
        if (!*a) return true;
    return false;
}

}  // namespace

void TermSymTab::relaid() { layout_ = layoutChanges.fetch_add(1, std::memory_order_relaxed) + 1; }

void TermSymTab::checkOffset(int i) const {
    if (!entries_.inRange(i)) errorNumberWithIntWithIntWithInt(401, i, 0, size() - 1);
}

Object* TermSymTab::initialize() {
    super::initialize();
    dirty_ = 1;
    // A number of its own from the start, before any caller can remember a place under 0.
    relaid();
    return this;
}

TermSymTab* TermSymTab::capacity(int n) {
    entries_.resize(n, drop);
    relaid();
    return this;
}

TermSymTab* TermSymTab::isDirty(std::uint8_t flag) {
    dirty_ = flag;
    return this;
}

TermSymTab* TermSymTab::addNameValueOwnedDirtyRemove(const char* name, Object* value, std::uint8_t owned,
                                                     std::uint8_t dirty, std::uint8_t remove) {
    // The append comes first: if it raises, the value has not been taken and still belongs to the
    // caller. Names are not checked for duplicates; a second entry of a name goes to the end,
    // where look-ups by name do not reach it while the first stands.
    Entry& entry = entries_.append(name, drop);
    relaid();
    entry.value = value;
    entry.owned = owned;
    entry.dirty = dirty;
    entry.remove = remove;
    marked_ = marked_ || remove;
    mayHoldDirty_ = mayHoldDirty_ || dirty;
    return this;
}

// Inline: a formula stores its inputs through it on every run.
inline void TermSymTab::put(Entry& entry, Object* value, std::uint8_t owned, std::uint8_t dirty, std::uint8_t remove) {
    // Storing the value the entry holds again must not free it under the new owner.
    if (entry.owned && entry.value && entry.value != value) entry.value->free();
    // With the same value given again and owned 0, the table lets go of it without freeing it.
    entry.value = value;
    entry.owned = owned;
    entry.dirty = dirty;
    entry.remove = remove;
}

TermSymTab* TermSymTab::atNamePutValueOwnedDirty(const char* name, Object* value, std::uint8_t owned,
                                                 std::uint8_t dirty) {
    const int i = offsetOfName(name);
    if (i < 0) return addNameValueOwnedDirtyRemove(name, value, owned, dirty, 0);
    put(entries_[i], value, owned, dirty, entries_[i].remove);
    mayHoldDirty_ = mayHoldDirty_ || dirty;
    return this;
}

TermSymTab* TermSymTab::atOffsetPutValueOwnedDirtyRemove(int i, Object* value, std::uint8_t owned,
                                                         std::uint8_t dirty, std::uint8_t remove) {
    // Checked before anything is stored, so a bad place leaves both the table and the value as
    // they were.
    checkOffset(i);
    put(entries_[i], value, owned, dirty, remove);
    marked_ = marked_ || remove;
    mayHoldDirty_ = mayHoldDirty_ || dirty;
    return this;
}

Object* TermSymTab::atName(const char* name) const {
    const int i = offsetOfName(name);
    // Null also comes back for an entry that holds a null value; nameExists tells the two apart.
    return i < 0 ? nullptr : entries_[i].value;
}

bool TermSymTab::nameExists(const char* name) const { return offsetOfName(name) >= 0; }

int TermSymTab::offsetOfName(const char* name) const {
    // A formula looks up the same few names over and over; a name spelled as the one
    // found last is found where that was, for the first entry of a name is the first
    // of every spelling of it.
    if (lastFound_ >= 0 && lastFoundLayout_ == layout_ && sameSpelling(entries_[lastFound_].name, name))
        return lastFound_;
    // The memory compares with the spelling in the table, not the one last asked for: with an
    // entry "x", a request for "X" comes through here each time. Misses are not remembered either.
    const int i = entries_.find(name);
    if (i >= 0) {
        lastFound_ = i;
        lastFoundLayout_ = layout_;
    }
    return i;
}

const char* TermSymTab::nameAt(int i) const { return entries_.inRange(i) ? entries_[i].name : ""; }

Object* TermSymTab::valueAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].value;
}

std::uint8_t TermSymTab::dirtyAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].dirty;
}

std::uint8_t TermSymTab::ownedAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].owned;
}

std::uint8_t TermSymTab::removeAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].remove;
}

Object* TermSymTab::removeSymbol(const char* name) {
    const int i = offsetOfName(name);
    if (i >= 0) {
        // Only the first entry of the name goes; a later one of the same name is then the one
        // found.
        entries_.removeAt(i, drop);
        relaid();
    }
    return nullptr;
}

TermSymTab* TermSymTab::dropMarked() {
    // From the end, so that the entries moved up by a removal are ones already looked at.
    for (int i = size() - 1; i >= 0; --i)
        if (entries_[i].remove) {
            entries_.removeAt(i, drop);
            relaid();
        }
    marked_ = false;
    return this;
}

TermSymTab* TermSymTab::settleDirty() {
    // One dirty entry is enough to keep the hint standing.
    for (int i = 0; i < size(); ++i)
        if (entries_[i].dirty) return this;
    mayHoldDirty_ = false;
    return this;
}

TermSymTab* TermSymTab::clear() {
    entries_.clear(drop);
    relaid();
    return this;
}

Object* TermSymTab::copy() const {
    Owned<TermSymTab> twin(static_cast<TermSymTab*>(super::copy()));
    // Must come before anything that can raise, or giving up the twin would free the receiver's
    // entries.
    twin->entries_.forget();  // the receiver's until the twin has its own
    twin->relaid();
    for (int i = 0; i < size(); ++i) {
        const Entry& entry = entries_[i];
        twin->addNameValueOwnedDirtyRemove(entry.name, entry.value, 0, entry.dirty, entry.remove);
    }
    return twin.release();
}

Object* TermSymTab::free() {
    // The entries go first, while the object that holds them still exists.
    entries_.release(drop);
    relaid();
    return super::free();
}

}  // namespace qel
