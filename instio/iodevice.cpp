#include "instio/iodevice.h"

#include <cstdio>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "textio/iotranscodes.h"

namespace qel {

QEL_DEFINE_CLASS(IODevice, nullptr, QEL_METHOD("spoll", &IODevice::spoll), QEL_METHOD("trigger", &IODevice::trigger));

Object* IODevice::initialize() {
    super::initialize();
    arraySep(",");
    arrayFormat(false);
    multiFieldSyntax(false);
    timeout(5.0);
    littleEndianDevice(false);
    return this;
}

int IODevice::busType() const { subclassResponsibility("busType"); }

IOPath* IODevice::channel(int) { subclassResponsibility("channel:"); }

void IODevice::unsupported(const char* what) const {
    errorNumberWithStrWithStrWithStr(313, what, "on I/O device type ", typeStr());
}

IODevice* IODevice::abort() { unsupported("abort"); }
int IODevice::spoll() { unsupported("SPOLL"); }
IODevice* IODevice::trigger() { unsupported("TRIGGER"); }
IODevice* IODevice::remote() { unsupported("REMOTE"); }
IODevice* IODevice::local() { unsupported("LOCAL"); }
IODevice* IODevice::localLockout() { unsupported("LOCAL LOCKOUT"); }
IODevice* IODevice::downloadStateFromNumBytes(const void*, int) { unsupported("Download State"); }
IODevice* IODevice::downloadStateFromNumBytesCmnd(const void*, int, const char*) { unsupported("Download State"); }
IOBuffer* IODevice::execute(int) { unsupported("Command"); }

IOPath* IODevice::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
    Container* value, int encoding, int signPrefix, int prefixKind, const char* prefixText, bool widthGiven, int width,
    bool precisionGiven, int minDigits, int justify, std::int32_t count) {
    if (encoding < ENCODING_INT32 || encoding > ENCODING_HEX) errorNumberWithStr(999, "unknown data type");
    if (prefixKind != PREFIX_DEFAULT)
        return super::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
            value, encoding, signPrefix, prefixKind, prefixText, widthGiven, width, precisionGiven, minDigits, justify,
            count);
    if (encoding == ENCODING_INT32) errorNumberWithStr(999, "unknown prefix type");
    // An instrument takes the radix from the program message's own prefix.
    return super::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
        value, encoding, signPrefix, PREFIX_TEXT, encoding == ENCODING_OCT ? "#Q" : "#H", widthGiven, width,
        precisionGiven, minDigits, justify, count);
}

void IODevice::saveChannelToLevel(Stream* out, int level) {
    // A device never bound has no select code that could be read back.
    if (selectCode_ < 0) return;
    char code[16];
    std::snprintf(code, sizeof code, "%d", selectCode_);
    out->atPutNameValue(static_cast<std::int16_t>(level), "channel", code);
}

}  // namespace qel
