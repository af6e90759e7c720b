/*
 * Keeps the driver prefix, address and initialisation options of a plug-and-play instrument and
 * moves them to and from the configuration stream. The prefix and the address each have a flag
 * beside the text, so that null and an empty string stay different.
 */
#include "instio/ppdevice.h"

#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/stream.h"

namespace qel {

QEL_DEFINE_CLASS(PPDevice, nullptr);

PPDevice* PPDevice::vxippPrefix(const char* text) {
    hasPrefix_ = text != nullptr;
    prefix_ = text ? text : "";
    return this;
}

PPDevice* PPDevice::vxippAddrString(const char* text) {
    hasAddress_ = text != nullptr;
    address_ = text ? text : "";
    return this;
}

std::string PPDevice::fullName() const {
    std::string text = std::string(name()) + " (" + (hasPrefix_ ? prefix_ : "??") + " @ ";
    return hasAddress_ ? text + address_.substr(0, 25) + ")" : text + "]";
}

IOBuffer* PPDevice::ioChannel(Object* channel) {
    // Null skips the check and goes straight to the inherited method; any other object must be an
    // IOPath of bus type 5.
    if (channel) {
        auto* path = dynamic_cast<IOPath*>(channel);
        if (!path || path->busType() != 5) {
            char text[160];
            std::snprintf(text, sizeof text, "I/O channel %s is not Plug&Play", channel->name());
            errorNumberWithStr(801, text);
        }
    }
    return super::ioChannel(channel);
}

void PPDevice::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    const auto depth = static_cast<std::int16_t>(level);
    if (hasPrefix_) out->atPutNameStr(depth, "ppFile", prefix_.c_str());
    if (hasAddress_) out->atPutNameStr(depth, "ppAddr", address_.c_str());
    // Both options start as true, so only a switched-off one is written. getFrom takes the mere
    // presence of the key as off and does not look at the "N".
    if (!performQuery_) out->atPutNameStr(depth, "ppquery", "N");
    if (!performReset_) out->atPutNameStr(depth, "ppreset", "N");
}

void PPDevice::getFrom(const char* key, Stream* in) {
    if (std::strcmp(key, "ppFile") == 0) vxippPrefix(in->nextArg());
    else if (std::strcmp(key, "ppAddr") == 0) vxippAddrString(in->nextArg());
    else if (std::strcmp(key, "ppquery") == 0) performQuery(false);
    else if (std::strcmp(key, "ppreset") == 0) performReset(false);
    else super::getFrom(key, in);
}

}  // namespace qel
