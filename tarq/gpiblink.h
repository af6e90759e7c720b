#pragma once

// A GPIB board of the bus library, or one device on it. Reads run in short slices of
// the library's time-out, so that the wake-up descriptor ends them between slices.

#include <cstdint>
#include <memory>

#include "tarq/link.h"

namespace qel::tq {

struct GpibLibrary;

class GpibLink : public Link {
public:
    // primary -1: the board itself. TQ_ENOTFOUND when the bus library is missing.
    static int open(int board, int primary, int secondary, std::unique_ptr<Link>& link);
    ~GpibLink() override;
    GpibLink(const GpibLink&) = delete;
    GpibLink& operator=(const GpibLink&) = delete;

    int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                bool& end) override;
    int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) override;
    int clear() override;
    int lock() override;
    int unlock() override;
    int trigger() override;
    int remote() override;
    int local() override;
    int readStb(std::uint8_t& status) override;
    int sendCommand(const std::uint8_t* bytes, std::int32_t count) override;
    int atn(bool on) override;
    int ren(bool on) override;
    int passControl(std::int32_t address) override;
    int busStatus(std::int32_t request, std::int32_t& value) override;

private:
    GpibLink(const GpibLibrary& library, int board, int ud, bool device)
        : gpib_(library), board_(board), ud_(ud), device_(device) {}
    // The error number of the library's last failing call, or 0.
    int failure(int status) const;
    int commands(const std::uint8_t* bytes, long count);

    const GpibLibrary& gpib_;
    int board_;
    int ud_;
    bool device_;
    bool locked_ = false;
    int eos_ = -1;  // the end-of-string byte the library has for reads (-1: none)
};

}  // namespace qel::tq
