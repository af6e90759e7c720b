#pragma once

// An I/O configuration entry for an instrument driven by a plug-and-play instrument
// driver: the driver's prefix, the instrument's VISA address and the two options of the
// driver's initialisation. It has no interface of its own and carries no transactions.

#include <string>

#include "textio/iopath.h"

namespace qel {

class PPDevice : public IOPath {
    QEL_CLASS(PPDevice, IOPath)
public:
    int busType() const override { return 5; }
    const char* typeStr() const override { return "VXIpp"; }
    const char* vxippPrefix() const { return hasPrefix_ ? prefix_.c_str() : nullptr; }
    PPDevice* vxippPrefix(const char* text);
    const char* vxippAddrString() const { return hasAddress_ ? address_.c_str() : nullptr; }
    PPDevice* vxippAddrString(const char* text);
    bool performQuery() const { return performQuery_; }
    PPDevice* performQuery(bool on) {
        performQuery_ = on;
        return this;
    }
    bool performReset() const { return performReset_; }
    PPDevice* performReset(bool on) {
        performReset_ = on;
        return this;
    }
    const char* fullAddrStr() const { return vxippAddrString(); }
    // "name (prefix @ address)", the address cut to 25 characters, "??" for no prefix.
    std::string fullName() const;
    // 801 for an interface that is not a plug-and-play one.
    IOBuffer* ioChannel(Object* channel);
    using IOPath::ioChannel;

    void saveToLevel(Stream* writer, int level) override;
    using IOPath::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    bool hasPrefix_ = false;
    std::string prefix_;
    bool hasAddress_ = true;
    std::string address_ = "GPIB-VXI0::12::INSTR";
    bool performQuery_ = true;
    bool performReset_ = true;
};

}  // namespace qel
