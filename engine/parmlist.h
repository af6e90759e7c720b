#pragma once

// The data containers a caller hands a context's input pins, or takes back from its
// output pins. Each slot holds a container, nothing, or (in an output list) no value
// yet; the three are told apart by the slot's state, not by a marker in the pointer.

#include <cstdint>
#include <vector>

struct QDC;

namespace qel {

class ParmSlot {
public:
    enum class State : std::uint8_t { Empty, NoValue, Held };

    ParmSlot() = default;
    ParmSlot(ParmSlot&& other) noexcept : state_(other.state_), qdc_(other.qdc_) { other.forget(); }
    ParmSlot& operator=(ParmSlot&& other) noexcept;
    ParmSlot(const ParmSlot&) = delete;
    ParmSlot& operator=(const ParmSlot&) = delete;
    ~ParmSlot() { release(); }

    State state() const { return state_; }
    bool isEmpty() const { return state_ == State::Empty; }
    bool hasNoValue() const { return state_ == State::NoValue; }
    // Nil unless the slot holds a container.
    QDC* qdc() const { return qdc_; }

    // Frees a held container and leaves the slot empty.
    void release();
    // Releases, then marks the slot as not yet produced.
    void markNoValue();
    // Releases, then holds the container with one more reference (nil leaves it empty).
    void share(QDC* qdc);

private:
    void forget() {
        state_ = State::Empty;
        qdc_ = nullptr;
    }

    State state_ = State::Empty;
    QDC* qdc_ = nullptr;
};

class ParmList {
public:
    explicit ParmList(std::int32_t count) : slots_(static_cast<std::size_t>(count > 0 ? count : 0)) {}

    std::int32_t count() const { return static_cast<std::int32_t>(slots_.size()); }
    // Slots are numbered from 1, as the instructions number them; nil outside the list.
    ParmSlot* at(std::int32_t k) { return k >= 1 && k <= count() ? &slots_[k - 1] : nullptr; }

    // Every slot empty: an input list before a call.
    ParmList& initializedForInput();
    // Every slot without a value: an output list before a call.
    ParmList& initializedForOutput();

private:
    std::vector<ParmSlot> slots_;
};

}  // namespace qel
