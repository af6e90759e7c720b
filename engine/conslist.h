#pragma once

// Lisp-style lists of two-word cells that the compile phases keep their working sets in
// (blob bodies, thread lists, guard lists, association lists). Cells come from the pool
// of the engine session, which lives as long as one compile: the pipeline prepares it
// at the start and releases every cell in one step at the end. No cell is freed alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qel {

struct ConsCell {
    void* car;
    ConsCell* cdr;
};

class ConsPool {
public:
    static constexpr std::int32_t minFirstBlock = 32;
    static constexpr std::int32_t maxLaterBlock = 128;

    // The first block holds two cells per object to compile, at least 32.
    void init(std::int32_t numObjects);
    // Frees every block; lists made since init must not be used afterwards.
    void release();
    ConsCell* cons(void* car, ConsCell* cdr);

    std::int32_t capacity() const { return capacity_; }
    std::int32_t used() const { return used_; }
    std::size_t numBlocks() const { return blocks_.size(); }

private:
    void newBlock(std::int32_t cells);

    std::vector<std::unique_ptr<ConsCell[]>> blocks_;
    ConsCell* current_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t used_ = 0;
};

using ConsTest = std::function<bool(void*)>;

// Allocating operations take their cells from the session's pool.
ConsCell* cons(void* car, ConsCell* cdr);
ConsCell* consList1(void* x);
ConsCell* consList2(void* x, void* y);

void* consCar(const ConsCell* list);
void* consFirst(const ConsCell* list);
ConsCell* consCdr(const ConsCell* list);
ConsCell* consRest(const ConsCell* list);
void* consSecond(const ConsCell* list);
void* consThird(const ConsCell* list);
ConsCell* consNthCdr(std::int32_t n, ConsCell* list);
void* consNth(std::int32_t n, ConsCell* list);
std::int32_t consLength(const ConsCell* list);
bool consHasRest(const ConsCell* list);
bool consIsSingle(const ConsCell* list);
ConsCell* consLastCell(ConsCell* list);

// New cells for the elements up to the first nil element.
ConsCell* consCopy(const ConsCell* list);
ConsCell* consAppend(const ConsCell* a, ConsCell* b);
// Joins b to a's last cell; b when a is nil.
ConsCell* consConc(ConsCell* a, ConsCell* b);
ConsCell* consReverse(const ConsCell* list);
ConsCell* consNReverse(ConsCell* list);
// Same elements in the same order; a nil element on both sides ends the walk as equal.
bool consEqual(const ConsCell* a, const ConsCell* b);
bool consEvery(const ConsTest& test, const ConsCell* list);
// For a list of lists: the test holds for the first item of some element.
bool consSomeHead(const ConsTest& test, const ConsCell* list);
bool consMember(const void* x, const ConsCell* list);
// New cells for the elements other than x, up to the first nil element.
ConsCell* consRemove(const void* x, const ConsCell* list);
// The first entry (a list) whose car is the key.
ConsCell* consAssoc(const void* key, ConsCell* alist);
ConsCell* consAssocAddUnique(void* key, void* value, ConsCell* alist);
ConsCell* consAssocAdd(void* key, void* value, ConsCell* alist);
ConsCell* consFirstN(std::int32_t n, const ConsCell* list);
ConsCell* consSubList(ConsCell* list, std::int32_t from, std::int32_t to);
// The elements in hexadecimal on standard output, separated by " ".
void consPrint(const ConsCell* list);

// What consSplice asks of the list's elements: whether to replace one, its
// replacement list, and the nested list (a blob's body) to splice first.
struct ConsSplicer {
    ConsTest test;
    std::function<ConsCell*(void*)> replace;
    std::function<ConsCell*(void*)> body;
    std::function<void(void*, ConsCell*)> setBody;
};

// Replaces in place each element the test picks by the list its replacement answers,
// nested bodies first; answers the new first cell. An element whose replacement is
// empty raises 999 rather than vanishing from the code.
ConsCell* consSplice(ConsCell* list, const ConsSplicer& splicer);

}  // namespace qel
