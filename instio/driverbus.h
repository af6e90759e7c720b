#pragma once

// What the panel-driver actions do on the bus, kept apart so that a driver runs against
// an instrument of the I/O configuration or, in tests, against a recorder.

#include <cstdio>
#include <memory>
#include <string>

namespace qel {

class IODevice;

class DriverBus {
public:
    enum class Command { trigger, clear, remote, local, localLockout, abort };

    virtual ~DriverBus() = default;
    virtual bool live() const = 0;
    virtual void write(const std::string& bytes, bool end) = 0;
    // One byte and whether it came with END; false when the instrument sent nothing.
    virtual bool readByte(unsigned char& byte, bool& end) = 0;
    // Up to count bytes, ending early when the instrument sends nothing more or, asked to
    // stop at END, with the byte that came with it; end tells whether the last byte did.
    virtual int readBytes(unsigned char* into, int count, bool stopAtEnd, bool& end);
    virtual void command(Command c) = 0;
    virtual int serialPoll() = 0;
    // WAIT and the interval of polling for a status bit.
    virtual void pause(double seconds);
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using File = std::unique_ptr<std::FILE, CloseFile>;
    // The file UPLOAD writes (replaced) or DOWNLOAD reads; empty when it cannot be opened.
    virtual File openFile(const std::string& name, bool forWriting);
    // Binary data comes in the other byte order than this host's.
    virtual bool needSwap() const { return false; }
    // The instrument's address, sub-address, live mode and time-out as actions see and
    // change them; kept here unless the bus has a device behind it.
    virtual long address() const { return address_; }
    virtual void setAddress(long address) {
        address_ = address;
        live_ = address > 0;
    }
    const std::string& subAddress() const { return subAddress_; }
    void setSubAddress(const std::string& text) { subAddress_ = text; }
    virtual void setLive(bool on) { live_ = on; }
    virtual double timeout() const { return timeout_; }
    virtual void setTimeout(double seconds) { timeout_ = seconds; }

protected:
    long address_ = 0;
    bool live_ = true;
    std::string subAddress_;
    double timeout_ = 30.0;
};

// The bus of a configured instrument: its I/O device, so that its time-out, its bus
// monitor and its errors apply.
class DeviceBus : public DriverBus {
public:
    explicit DeviceBus(IODevice* device) : device_(device) {}
    bool live() const override;
    void setLive(bool on) override;
    double timeout() const override;
    void setTimeout(double seconds) override;
    void write(const std::string& bytes, bool end) override;
    bool readByte(unsigned char& byte, bool& end) override;
    int readBytes(unsigned char* into, int count, bool stopAtEnd, bool& end) override;
    void command(Command c) override;
    int serialPoll() override;
    bool needSwap() const override;

private:
    IODevice* device_;
};

}  // namespace qel
