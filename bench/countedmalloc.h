#pragma once

// Counts every allocation of the process, the program's and its libraries' alike, by
// standing in for malloc, calloc and realloc (under AddressSanitizer, through its
// allocator's hook). Include it in one source of a program.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {
std::atomic<std::uint64_t> allocations{0};
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer its allocator serves malloc and free: stand-ins would hand it
// blocks it never made. Its own hook counts instead (declared here: GCC ships no header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));

namespace {
void countAllocation(const volatile void*, std::size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }
const int allocationHookInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, nullptr);
}  // namespace
#else
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

extern "C" void* malloc(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
#endif
