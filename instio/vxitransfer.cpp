// Register and memory transfers of a VXI device: range checks before any bus access, the
// windows onto the memory, and the element rules (bus widths, word order, direct access
// or the library's moves).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "instio/tarqfunctions.h"
#include "instio/vxidevice.h"
#include "instio/vxidriver.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "textio/iotranscodes.h"
#include "values/container.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

constexpr std::uint32_t a16Bytes = 64, pageBytes = 65536;
constexpr int mapRegisters = 3, mapMemory = 4;

const char* encodingWord(int encoding) {
    switch (encoding) {
    case ENCODING_REAL32: return "real32";
    case ENCODING_BYTE: return "byte";
    case ENCODING_WORD16: return "word";
    default: return "long word";
    }
}

}  // namespace

// One transfer: what it moves, where, and how. The elements travel in their bus widths,
// packed: a read's piece lands at the start of its elements' slots in the destination's
// own storage and is widened there before the next piece; a write's come from the value's
// storage when it already holds bus values (32-bit integers moved 32 bits at a time), else
// from one buffer of bus values, so that the caller's value and its alternates stay as
// they were.
class VxiTransfer {
public:
    VxiTransfer(VXIDevice& d, bool memory, bool write, int encoding, std::uint32_t offset, bool increment)
        : d_(d), memory_(memory), write_(write), encoding_(encoding), offset_(offset), increment_(increment) {}

    void write(Container* value, int count, const VxiRegisterEntry& logged) {
        begin();
        if (count < 0 || count > value->size()) {
            char line[96];
            std::snprintf(line, sizeof line, "Requested count (%ld) > num values (%ld)", static_cast<long>(count),
                          static_cast<long>(value->size()));
            d_.addErrorInfo(line);
            d_.errorNumber(431);
        }
        n_ = static_cast<std::uint32_t>(count);
        checkRange();
        ClassRecord* cls = encoding_ == ENCODING_REAL32 ? Real::classRecord() : LongInt::classRecord();
        Container* source = value->isKindOf(cls) ? value : value->as(cls);
        if (!source) d_.errorNumberWithStrWithStrWithStr(464, value->typeStr(), encodingWord(encoding_), "");
        pack(source);
        move();
        log(value, logged);
    }

    void read(Container* value, List* dims, const VxiRegisterEntry& logged) {
        begin();
        if (encoding_ == ENCODING_REAL32 ? !value->isReal() : !value->isLongInt())
            raiseNamed(&d_, NamedError::argumentOfWrongType, encoding_ == ENCODING_REAL32 ? "real" : "integer");
        n_ = static_cast<std::uint32_t>(IOPath::shapeValue(value, d_.countSizes(dims)));
        checkRange();
        data_ = static_cast<unsigned char*>(value->writableBits());
        slot_ = encoding_ == ENCODING_REAL32 ? sizeof(double) : sizeof(std::int32_t);
        move();
        log(value, logged);
    }

private:
    void begin() {
        size_ = vxiEncodingSize(encoding_);
        if (size_ == 0) raiseNamed(&d_, NamedError::unknownRegisterEncoding);
        // The instrument's memory is known once its sessions are open.
        d_.vxiEid();
        const std::int32_t byteAccess = memory_ ? d_.memByteAccess_ : d_.a16ByteAccess_;
        oddBytes_ = encoding_ == ENCODING_BYTE && byteAccess != ByteEvenOdd;
        stride_ = oddBytes_ ? 2 : size_;
        halves_ = size_ == 4 && (memory_ ? d_.memWordAccess_ && !d_.memLongWordAccess_
                                         : d_.a16WordAccess_ && !d_.a16LongWordAccess_);
        swap_ = d_.needSwap();
    }

    void move() {
        if (memory_) moveMemory();
        else moveRegisters();
    }

    void log(Container* value, const VxiRegisterEntry& logged) {
        if (IODriver* driver = d_.driver(); driver && driver->loggingEnabled())
            d_.vxiDriver()->logMemAccess(logged, d_.logicalAddress_, value, write_ ? IODriver::LogWrite : IODriver::LogRead,
                                         memory_ ? (d_.addressSpace_ == 24 ? 1 : 2) : 0, increment_);
    }

    // 811 naming the device after the information; without a count, the offset alone.
    [[noreturn]] void outside(long count, const char* tail) {
        char info[120];
        if (tail)
            std::snprintf(info, sizeof info, "Address 0x%.4lx + %ld %s", static_cast<unsigned long>(offset_), count, tail);
        else
            std::snprintf(info, sizeof info, "Address 0x%.4lx is outside of memory", static_cast<unsigned long>(offset_));
        d_.addErrorInfo(info);
        d_.errorNumberWithStr(811, d_.fullName().c_str());
    }

    // Every element must lie inside its space: checked before the bus is touched (without
    // an increment too, so that no element reaches past its space).
    void checkRange() {
        const bool bytes = encoding_ == ENCODING_BYTE;
        const std::uint64_t span = increment_ ? std::uint64_t{n_} * static_cast<std::uint64_t>(stride_) : size_;
        const std::uint64_t end = std::uint64_t{offset_} + (n_ == 0 ? 0 : span);
        const long shown = bytes && increment_ ? static_cast<long>(n_) : static_cast<long>(span);
        if (!memory_) {
            if (end > a16Bytes) outside(shown, bytes && increment_ ? "byte(s) is outside of A16 memory" : "bytes is outside of A16 memory");
            return;
        }
        const std::uint64_t limit = std::uint64_t{d_.memorySize_} * pageBytes;
        if (limit < static_cast<std::uint64_t>(size_) || offset_ > limit - static_cast<std::uint64_t>(size_)) outside(0, nullptr);
        if (!increment_ || end <= limit) return;
        if (write_) outside(shown, bytes ? "byte(s) is outside of memory" : "bytes is outside of memory");
        outside(shown, bytes ? "bytes is outside of memory space" : "bytes is outside memory");
    }

    // Element i of the piece in hand, in its bus width.
    template <class T>
    T get(std::uint32_t i) const {
        T v;
        std::memcpy(&v, piece_ + std::size_t{i} * sizeof v, sizeof v);
        return v;
    }
    template <class T>
    void put(std::uint32_t i, T v) {
        std::memcpy(piece_ + std::size_t{i} * sizeof v, &v, sizeof v);
    }

    // The bus value of element i of a 32-bit transfer: two 16-bit words in the bus's order
    // with the swap (the more significant first), the other way round without it.
    std::uint32_t joined(std::uint32_t i) const {
        const std::uint16_t first = get<std::uint16_t>(2 * i), second = get<std::uint16_t>(2 * i + 1);
        return swap_ ? std::uint32_t{first} << 16 | second : std::uint32_t{second} << 16 | first;
    }
    void split(std::uint32_t i, std::uint32_t w) {
        const auto high = static_cast<std::uint16_t>(w >> 16), low = static_cast<std::uint16_t>(w);
        put<std::uint16_t>(2 * i, swap_ ? high : low);
        put<std::uint16_t>(2 * i + 1, swap_ ? low : high);
    }

    // The value's elements as bus values.
    void pack(Container* source) {
        const void* storage = source->rawBits();
        if (encoding_ == ENCODING_WORD32 && !halves_) {
            // Already 32-bit integers: the library only reads them.
            data_ = static_cast<unsigned char*>(const_cast<void*>(storage));
            return;
        }
        packed_.resize(std::size_t{n_} * static_cast<std::size_t>(size_));
        data_ = piece_ = packed_.data();
        for (std::uint32_t i = 0; i < n_; ++i) {
            std::uint32_t w;
            if (encoding_ == ENCODING_REAL32) {
                double r;
                std::memcpy(&r, static_cast<const double*>(storage) + i, sizeof r);
                const float f = static_cast<float>(r);
                std::memcpy(&w, &f, sizeof w);
            } else {
                std::int32_t v;
                std::memcpy(&v, static_cast<const std::int32_t*>(storage) + i, sizeof v);
                w = static_cast<std::uint32_t>(v);
            }
            if (size_ == 1) put(i, static_cast<std::uint8_t>(w));
            else if (size_ == 2) put(i, static_cast<std::uint16_t>(w));
            else if (halves_) split(i, w);
            else put(i, w);
        }
    }

    // The piece's count bus values into their slots, from the last, since each slot is at
    // least as wide as its bus value: bytes and words sign-extended, floats widened.
    void widen(std::uint32_t count) {
        for (std::uint32_t i = count; i-- > 0;) {
            const std::uint32_t w = size_ == 1 ? get<std::uint8_t>(i) : size_ == 2 ? get<std::uint16_t>(i)
                                    : halves_ ? joined(i) : get<std::uint32_t>(i);
            unsigned char* at = piece_ + std::size_t{i} * slot_;
            if (encoding_ == ENCODING_REAL32) {
                float f;
                std::memcpy(&f, &w, sizeof f);
                double r = f;
                if (IOPath::filterNAN() && (!std::isfinite(f) || (f != 0 && std::fpclassify(f) == FP_SUBNORMAL))) r = numInvalidValue;
                std::memcpy(at, &r, sizeof r);
            } else {
                const std::int32_t v = encoding_ == ENCODING_BYTE    ? static_cast<std::int8_t>(w)
                                       : encoding_ == ENCODING_WORD16 ? static_cast<std::int16_t>(w)
                                                                      : static_cast<std::int32_t>(w);
                std::memcpy(at, &v, sizeof v);
            }
        }
    }

    void check(void* map, const char* info) {
        if (!map) d_.tarqError(info);
    }

    void moveRegisters() {
        const TarqFunctions& tq = tarq();
        const int id = d_.vxiEid();
        if (!d_.a16Map_) {
            if (d_.extendedMapping_) {
                d_.a16Map_ = tq.tq_mapx(id, mapRegisters, 0, 0);
                std::int32_t direct = 0;
                if (d_.a16Map_ && tq.tq_derefptr(id, d_.a16Map_, &direct) == 0) d_.directAccess_ = direct != 0;
            } else {
                d_.a16Map_ = tq.tq_map(id, mapRegisters, 0, 0, nullptr);
                d_.directAccess_ = true;
            }
            check(d_.a16Map_, "Unable to acquire memory for A16 memory space");
        }
        moveElements(d_.a16Map_, offset_, 0, n_);
    }

    // The window holding the element at bus offset first, mapped unless it already is.
    void mapWindowFor(std::uint32_t first) {
        const TarqFunctions& tq = tarq();
        const int id = d_.vxiEid();
        const std::uint32_t u = d_.blockSize_ / pageBytes;
        std::uint32_t page = u * (first / d_.blockSize_);
        // An element across the window's end starts a window of its own.
        if (first + static_cast<std::uint32_t>(size_) > (page + u) * pageBytes) page = first / pageBytes;
        const std::uint16_t pages = static_cast<std::uint16_t>(page == 0 && d_.memorySize_ <= u ? d_.memorySize_ : u);
        if (d_.memoryMap_ && page == d_.mappedPage_ && pages == d_.mapPages_) return;
        if (d_.memoryMap_) {
            const int status = d_.extendedMapping_ ? tq.tq_unmapx(id, d_.memoryMap_, mapMemory, d_.mappedPage_, d_.mapPages_)
                                                   : tq.tq_unmap(id, d_.memoryMap_, mapMemory, d_.mappedPage_, d_.mapPages_);
            d_.memoryMap_ = nullptr;
            if (status != 0) d_.tarqError("Cannot unmap extended memory");
        }
        d_.windowPage_ = page;
        d_.mapPages_ = pages;
        if (d_.extendedMapping_) {
            d_.memoryMap_ = tq.tq_mapx(id, mapMemory, page, pages);
            std::int32_t direct = 0;
            if (d_.memoryMap_ && tq.tq_derefptr(id, d_.memoryMap_, &direct) == 0) d_.directAccess_ = direct != 0;
        } else {
            d_.memoryMap_ = tq.tq_map(id, mapMemory, page, pages, nullptr);
        }
        check(d_.memoryMap_, "Unable to acquire memory for extended memory space");
        d_.mappedPage_ = page;
    }

    // Piece by piece, each inside one window; every element at offset + i * stride.
    void moveMemory() {
        std::uint32_t done = 0;
        if (n_ == 0) return;
        do {
            const std::uint32_t first = offset_ + (increment_ ? done * static_cast<std::uint32_t>(stride_) : 0);
            mapWindowFor(first);
            const std::uint32_t windowStart = d_.mappedPage_ * pageBytes;
            const std::uint32_t windowEnd = windowStart + std::uint32_t{d_.mapPages_} * pageBytes;
            std::uint32_t count = n_ - done;
            if (increment_) {
                const std::uint32_t fit = (windowEnd - first - static_cast<std::uint32_t>(size_)) / static_cast<std::uint32_t>(stride_) + 1;
                count = std::min(count, fit);
            }
            moveElements(d_.memoryMap_, first - windowStart, done, count);
            done += count;
        } while (done < n_);
    }

    // count elements from element from on, the first at offset at of the map.
    void moveElements(void* map, std::uint32_t at, std::uint32_t from, std::uint32_t count) {
        if (count == 0) return;
        piece_ = data_ + std::size_t{from} * (write_ ? static_cast<std::size_t>(size_) : slot_);
        movePiece(map, at, count);
        if (!write_) widen(count);
    }

    void movePiece(void* map, std::uint32_t at, std::uint32_t count) {
        const TarqFunctions& tq = tarq();
        const int id = d_.vxiEid();
        auto* base = static_cast<unsigned char*>(map);
        const std::uint32_t step = increment_ ? static_cast<std::uint32_t>(stride_) : 0;
        const bool direct = d_.directAccess_;
        // The library's move of the piece straight to or from the buffer.
        auto blockMove = [&](int width, bool inc, std::uint32_t n, bool swap) {
            const auto program = reinterpret_cast<uintptr_t>(piece_);
            if (write_)
                tq.tq_blockmovex(id, nullptr, program, width, 1, map, at, width, inc ? 1 : 0, n, swap ? 1 : 0);
            else
                tq.tq_blockmovex(id, map, at, width, inc ? 1 : 0, nullptr, program, width, 1, n, swap ? 1 : 0);
        };
        if (encoding_ == ENCODING_BYTE) {
            if (!direct && !(oddBytes_ && increment_)) return blockMove(8, increment_, count, false);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t o = at + i * step;
                std::uint8_t b = write_ ? get<std::uint8_t>(i) : 0;
                if (direct) write_ ? (void)tq.tq_bpoke(base + o, b) : (void)(b = tq.tq_bpeek(base + o));
                else write_ ? (void)tq.tq_pokex8(id, map, o, b) : (void)tq.tq_peekx8(id, map, o, &b);
                if (!write_) put(i, b);
            }
            return;
        }
        if (encoding_ == ENCODING_WORD16) {
            if (!direct) return blockMove(16, increment_, count, false);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t o = at + i * step;
                if (write_) tq.tq_wpoke(base + o, get<std::uint16_t>(i));
                else put(i, tq.tq_wpeek(base + o));
            }
            return;
        }
        if (!halves_) {
            // Floats go through the library's move but for a register's long poke.
            const bool poke = direct && (encoding_ != ENCODING_REAL32 || (write_ && !memory_));
            if (!poke) return blockMove(32, increment_, count, swap_);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t o = at + i * step;
                if (write_) tq.tq_lpoke(base + o, get<std::uint32_t>(i));
                else put(i, tq.tq_lpeek(base + o));
            }
            return;
        }
        // Two 16-bit words per element, in the order split() and joined() give them.
        const bool realMemoryWrite = encoding_ == ENCODING_REAL32 && memory_ && write_ && increment_;
        if (increment_ && (!direct || realMemoryWrite)) return blockMove(16, true, 2 * count, false);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t o = at + i * step;
            for (std::uint32_t h = 0; h < 2; ++h) {
                const std::uint32_t half = 2 * i + h;
                if (direct && !realMemoryWrite) {
                    if (write_) tq.tq_wpoke(base + o + 2 * h, get<std::uint16_t>(half));
                    else put(half, tq.tq_wpeek(base + o + 2 * h));
                } else if (write_) {
                    tq.tq_pokex16(id, map, o + 2 * h, get<std::uint16_t>(half));
                } else {
                    std::uint16_t v = 0;
                    tq.tq_peekx16(id, map, o + 2 * h, &v);
                    put(half, v);
                }
            }
        }
    }

    VXIDevice& d_;
    bool memory_, write_;
    int encoding_;
    std::uint32_t offset_;
    bool increment_;
    int size_ = 0, stride_ = 0;
    bool oddBytes_ = false, halves_ = false, swap_ = false;
    std::uint32_t n_ = 0;
    std::size_t slot_ = 0;  // bytes of a read's destination element
    unsigned char* data_ = nullptr;
    unsigned char* piece_ = nullptr;
    std::vector<unsigned char> packed_;
};

namespace {

// The entry a read's log line names: the read list's of that name, else its last.
const VxiRegisterEntry& loggedEntry(const VxiRegisterList& list, const char* name, VxiRegisterEntry& fallback) {
    if (const VxiRegisterEntry* e = list.find(name)) return *e;
    if (const VxiRegisterEntry* e = list.last()) return *e;
    return fallback;
}

}  // namespace

IOPath* VXIDevice::writeRegisterCountIncrementName(Container* value, int count, bool increment, const char* name) {
    const VxiRegisterEntry* e = lists_[VxiRegisterList::WriteRegisters].at(*this, name);
    VxiTransfer(*this, false, true, e->encoding(), e->offset(), increment).write(value, count, *e);
    return this;
}

IOPath* VXIDevice::writeMemoryCountIncrementName(Container* value, int count, bool increment, const char* name) {
    const VxiRegisterEntry* e = lists_[VxiRegisterList::WriteMemory].at(*this, name);
    VxiTransfer(*this, true, true, e->encoding(), e->offset(), increment).write(value, count, *e);
    return this;
}

IOPath* VXIDevice::readRegisterCountIncrementEncodingOffsetName(Container* value, List* count, bool increment, int encoding,
                                                                std::int32_t offset, const char* name) {
    Owned<VxiRegisterEntry> fallback(VxiRegisterEntry::new_()->set(name ? name : "", static_cast<std::uint32_t>(offset), encoding));
    const VxiRegisterEntry& logged = loggedEntry(lists_[VxiRegisterList::ReadRegisters], name, *fallback);
    VxiTransfer(*this, false, false, encoding, static_cast<std::uint32_t>(offset), increment).read(value, count, logged);
    return this;
}

IOPath* VXIDevice::readMemoryCountIncrementEncodingOffsetName(Container* value, List* count, bool increment, int encoding,
                                                              std::int32_t offset, const char* name) {
    Owned<VxiRegisterEntry> fallback(VxiRegisterEntry::new_()->set(name ? name : "", static_cast<std::uint32_t>(offset), encoding));
    const VxiRegisterEntry& logged = loggedEntry(lists_[VxiRegisterList::ReadMemory], name, *fallback);
    VxiTransfer(*this, true, false, encoding, static_cast<std::uint32_t>(offset), increment).read(value, count, logged);
    return this;
}

}  // namespace qel
