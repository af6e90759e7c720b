#pragma once

// The heap layer of the whole system. Ordinary allocations never answer null for a
// non-zero request: when memory runs out the reserve block is given back, so that the
// user can still save, and error 910 is raised. The raw forms answer null instead.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qel {

void sc_reservememory();
void sc_releasereserve();
bool sc_reserveheld();
[[noreturn]] void sc_outofmemory();

void* sc_malloc(std::size_t size);
void* sc_calloc(std::size_t count, std::size_t size);
void* sc_realloc(void* block, std::size_t size);
void* sc_recalloc(void* block, std::size_t oldSize, std::size_t newSize);
void* sc_free(void* block);

// Blocks whose owner gives their size back when freeing them (objects, short texts,
// small tables): zeroed, and taken from the small-block heap (runtime/smallblocks.h)
// up to its limit, from the ordinary heap above it. Under AddressSanitizer every block
// comes from the ordinary heap, so that its checks and leak reports see each one, and
// freeing with another size is reported.
void* sc_smallalloc(std::size_t size);
void* sc_smallfree(void* block, std::size_t size);
// Moves a block to a new size, keeping what both hold and zeroing the rest.
void* sc_smallrecalloc(void* block, std::size_t oldSize, std::size_t newSize);
// Gives the calling thread, the runtime's, small blocks of its own, taken without a
// lock; once, when the runtime starts.
void sc_smallblocksowner();

void* sc_rawmalloc(std::size_t size);
void* sc_rawcalloc(std::size_t count, std::size_t size);
void* sc_rawrealloc(void* block, std::size_t size);

// For tests of clean-up after running out: the allocation (ordinary or raw) after the
// next n fails once as if memory had run out; a negative n fails none. Answers the
// count it replaces: negative when the failure set before has happened or none was set.
long sc_failallocationafter(long n);

void* sc_memmove(void* dst, const void* src, std::ptrdiff_t n);
void* sc_memcpy(void* dst, const void* src, std::size_t n);
void* sc_memset(void* dst, int c, std::size_t n);

// Reverse the byte order of the value at p in place and answer the swapped value.
std::uint16_t sc_swap16(void* p);
std::uint32_t sc_swap32(void* p);
std::uint64_t sc_swap64(void* p);
void sc_swap4(void* p);

std::size_t sc_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
std::size_t sc_fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
int sc_fgetslen(char* buffer, int size, std::FILE* stream);

long sc_heapsize();
long sc_heapsizeexact();

}  // namespace qel

// For compiled user functions: the same heap and the same out-of-memory policy.
extern "C" {
__attribute__((visibility("default"))) void* qelMalloc(std::size_t size);
__attribute__((visibility("default"))) void* qelRealloc(void* block, std::size_t size);
__attribute__((visibility("default"))) void qelFree(void* block);
}
