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

// One transfer: what it moves, where, and how.
class VxiTransfer {
public:
    VxiTransfer(VXIDevice& d, bool memory, bool write, int encoding, std::uint32_t offset, bool increment)
        : d_(d), memory_(memory), write_(write), encoding_(encoding), offset_(offset), increment_(increment) {}

    void run(Container* value, int count, const VxiRegisterEntry& logged) {
        size_ = vxiEncodingSize(encoding_);
        if (size_ == 0) raiseNamed(&d_, NamedError::unknownRegisterEncoding);
        // The instrument's memory is known once its sessions are open.
        d_.vxiEid();
        const std::int32_t byteAccess = memory_ ? d_.memByteAccess_ : d_.a16ByteAccess_;
        oddBytes_ = encoding_ == ENCODING_BYTE && byteAccess != ByteEvenOdd;
        stride_ = oddBytes_ ? 2 : size_;
        Container* source = value;
        if (write_) {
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
            source = value->isKindOf(cls) ? value : value->as(cls);
            if (!source) d_.errorNumberWithStrWithStrWithStr(464, value->typeStr(), encodingWord(encoding_), "");
            pack(source);
        } else {
            if (encoding_ == ENCODING_REAL32 ? !value->isReal() : !value->isLongInt())
                raiseNamed(&d_, NamedError::registerArgumentType, encoding_ == ENCODING_REAL32 ? "real" : "integer");
            if (count < 0) {
                d_.addErrorInfo("Count transaction field");
                d_.errorNumber(404);
            }
            if (count == 0) {
                value->numDims(0);
            } else {
                value->numDims(1);
                const std::int32_t sizes[1] = {count};
                value->dimSizes(sizes);
            }
            n_ = static_cast<std::uint32_t>(value->curNumElements());
            checkRange();
            words_.assign(n_, 0);
        }
        if (memory_) moveMemory();
        else moveRegisters();
        if (!write_) unpack(value);
        if (IODriver* driver = d_.driver(); driver && driver->loggingEnabled())
            d_.vxiDriver()->logMemAccess(logged, d_.logicalAddress_, value, write_ ? IODriver::LogWrite : IODriver::LogRead,
                                         memory_ ? (d_.addressSpace_ == 24 ? 1 : 2) : 0, increment_);
    }

private:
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

    // The value's elements as bus values.
    void pack(Container* source) {
        words_.assign(n_, 0);
        for (std::uint32_t i = 0; i < n_; ++i) {
            if (encoding_ == ENCODING_REAL32) {
                const float f = static_cast<float>(*static_cast<const double*>(source->scalarValueAtOffset(static_cast<std::int32_t>(i))));
                std::memcpy(&words_[i], &f, sizeof f);
            } else {
                words_[i] = static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(source->scalarValueAtOffset(static_cast<std::int32_t>(i))));
            }
        }
    }

    // Bus values into the destination: bytes and words sign-extended, floats widened.
    void unpack(Container* dest) {
        for (std::uint32_t i = 0; i < n_; ++i) {
            void* at = dest->writableValueAtOffset(static_cast<std::int32_t>(i));
            const std::uint32_t w = words_[i];
            if (encoding_ == ENCODING_REAL32) {
                float f;
                std::memcpy(&f, &w, sizeof f);
                double r = f;
                if (IOPath::filterNAN() && (!std::isfinite(f) || (f != 0 && std::fpclassify(f) == FP_SUBNORMAL))) r = numInvalidValue;
                *static_cast<double*>(at) = r;
            } else {
                const std::int32_t v = encoding_ == ENCODING_BYTE    ? static_cast<std::int8_t>(w)
                                       : encoding_ == ENCODING_WORD16 ? static_cast<std::int16_t>(w)
                                                                      : static_cast<std::int32_t>(w);
                *static_cast<std::int32_t*>(at) = v;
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
        const TarqFunctions& tq = tarq();
        const int id = d_.vxiEid();
        auto* base = static_cast<unsigned char*>(map);
        std::uint32_t* w = words_.data() + from;
        const std::uint32_t step = increment_ ? static_cast<std::uint32_t>(stride_) : 0;
        const bool direct = d_.directAccess_;
        const bool longAccess = memory_ ? (!d_.memWordAccess_ || d_.memLongWordAccess_)
                                        : (!d_.a16WordAccess_ || d_.a16LongWordAccess_);
        auto blockMove = [&](int width, std::uint32_t offset, bool inc, void* buffer, std::uint32_t n, bool swap) {
            const auto program = reinterpret_cast<uintptr_t>(buffer);
            if (write_)
                tq.tq_blockmovex(id, nullptr, program, width, 1, map, offset, width, inc ? 1 : 0, n, swap ? 1 : 0);
            else
                tq.tq_blockmovex(id, map, offset, width, inc ? 1 : 0, nullptr, program, width, 1, n, swap ? 1 : 0);
        };
        if (encoding_ == ENCODING_BYTE) {
            if (direct || (oddBytes_ && increment_)) {
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::uint32_t o = at + i * step;
                    std::uint8_t b = static_cast<std::uint8_t>(w[i]);
                    if (direct) write_ ? (void)tq.tq_bpoke(base + o, b) : (void)(b = tq.tq_bpeek(base + o));
                    else write_ ? (void)tq.tq_pokex8(id, map, o, b) : (void)tq.tq_peekx8(id, map, o, &b);
                    w[i] = b;
                }
                return;
            }
            std::vector<std::uint8_t> bytes(count);
            for (std::uint32_t i = 0; i < count && write_; ++i) bytes[i] = static_cast<std::uint8_t>(w[i]);
            blockMove(8, at, increment_, bytes.data(), count, false);
            for (std::uint32_t i = 0; i < count && !write_; ++i) w[i] = bytes[i];
            return;
        }
        if (encoding_ == ENCODING_WORD16) {
            if (direct) {
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::uint32_t o = at + i * step;
                    if (write_) tq.tq_wpoke(base + o, static_cast<std::uint16_t>(w[i]));
                    else w[i] = tq.tq_wpeek(base + o);
                }
                return;
            }
            std::vector<std::uint16_t> words(count);
            for (std::uint32_t i = 0; i < count && write_; ++i) words[i] = static_cast<std::uint16_t>(w[i]);
            blockMove(16, at, increment_, words.data(), count, false);
            for (std::uint32_t i = 0; i < count && !write_; ++i) w[i] = words[i];
            return;
        }
        const bool swap = d_.needSwap();
        if (longAccess) {
            const bool real = encoding_ == ENCODING_REAL32;
            // Floats go through the library's move but for a register's long poke.
            const bool poke = direct && (!real || (write_ && !memory_));
            if (poke) {
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::uint32_t o = at + i * step;
                    if (write_) tq.tq_lpoke(base + o, w[i]);
                    else w[i] = tq.tq_lpeek(base + o);
                }
                return;
            }
            blockMove(32, at, increment_, w, count, swap);
            return;
        }
        // Two 16-bit words per element: with the swap the more significant one first.
        std::vector<std::uint16_t> halves(2 * std::size_t{count});
        for (std::uint32_t i = 0; i < count && write_; ++i) {
            const auto high = static_cast<std::uint16_t>(w[i] >> 16), low = static_cast<std::uint16_t>(w[i]);
            halves[2 * i] = swap ? high : low;
            halves[2 * i + 1] = swap ? low : high;
        }
        const bool realMemoryWrite = encoding_ == ENCODING_REAL32 && memory_ && write_ && increment_;
        if (direct && !realMemoryWrite) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t o = at + i * step;
                for (std::uint32_t h = 0; h < 2; ++h) {
                    if (write_) tq.tq_wpoke(base + o + 2 * h, halves[2 * i + h]);
                    else halves[2 * i + h] = tq.tq_wpeek(base + o + 2 * h);
                }
            }
        } else if (increment_) {
            blockMove(16, at, true, halves.data(), 2 * count, false);
        } else {
            for (std::uint32_t i = 0; i < count; ++i)
                for (std::uint32_t h = 0; h < 2; ++h) {
                    if (write_) tq.tq_pokex16(id, map, at + 2 * h, halves[2 * i + h]);
                    else tq.tq_peekx16(id, map, at + 2 * h, &halves[2 * i + h]);
                }
        }
        for (std::uint32_t i = 0; i < count && !write_; ++i) {
            const std::uint16_t first = halves[2 * i], second = halves[2 * i + 1];
            w[i] = swap ? std::uint32_t{first} << 16 | second : std::uint32_t{second} << 16 | first;
        }
    }

    VXIDevice& d_;
    bool memory_, write_;
    int encoding_;
    std::uint32_t offset_;
    bool increment_;
    int size_ = 0, stride_ = 0;
    bool oddBytes_ = false;
    std::uint32_t n_ = 0;
    std::vector<std::uint32_t> words_;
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
    VxiTransfer(*this, false, true, e->encoding(), e->offset(), increment).run(value, count, *e);
    return this;
}

IOPath* VXIDevice::writeMemoryCountIncrementName(Container* value, int count, bool increment, const char* name) {
    const VxiRegisterEntry* e = lists_[VxiRegisterList::WriteMemory].at(*this, name);
    VxiTransfer(*this, true, true, e->encoding(), e->offset(), increment).run(value, count, *e);
    return this;
}

IOPath* VXIDevice::readRegisterCountIncrementEncodingOffsetName(Container* value, int count, bool increment, int encoding,
                                                                std::int32_t offset, const char* name) {
    Owned<VxiRegisterEntry> fallback(VxiRegisterEntry::new_()->set(name ? name : "", static_cast<std::uint32_t>(offset), encoding));
    const VxiRegisterEntry& logged = loggedEntry(lists_[VxiRegisterList::ReadRegisters], name, *fallback);
    VxiTransfer(*this, false, false, encoding, static_cast<std::uint32_t>(offset), increment).run(value, count, logged);
    return this;
}

IOPath* VXIDevice::readMemoryCountIncrementEncodingOffsetName(Container* value, int count, bool increment, int encoding,
                                                              std::int32_t offset, const char* name) {
    Owned<VxiRegisterEntry> fallback(VxiRegisterEntry::new_()->set(name ? name : "", static_cast<std::uint32_t>(offset), encoding));
    const VxiRegisterEntry& logged = loggedEntry(lists_[VxiRegisterList::ReadMemory], name, *fallback);
    VxiTransfer(*this, true, false, encoding, static_cast<std::uint32_t>(offset), increment).run(value, count, logged);
    return this;
}

}  // namespace qel
