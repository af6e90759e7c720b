/*
 * Opens a driver's unit in the instrument I/O library and moves bytes through the opened session.
 * The unit's address comes from the system configuration, and the id returned by the open is what
 * the read and write functions take. Both return a nonzero library status to the caller
 * unreported.
 */
#include "instio/tarqtransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "instio/tarqfunctions.h"

namespace qel {

std::int32_t tarqOpenUnit(const IODriver& driver, const char* interface, const char* kind) {
    const std::string address =
        SysConfig::unitAddress(driver, driver.channel(), driver.gatewayName(), driver.remoteGateway(), interface);
    const std::int32_t id = tarq().tq_open(address.c_str());
    if (id == 0 && driver.remoteGateway()) {
        char text[200];
        std::snprintf(text, sizeof text, "%s interface, at %ld, on machine, %s, not configured", kind,
                      static_cast<long>(driver.channel()), driver.gatewayName());
        driver.addErrorInfo(text);
    }
    return id;
}

std::int32_t tarqMilliseconds(double seconds) {
    // 2.5 seconds give 2500 and 0.0015 gives 1; clamping before the cast keeps large values, such
    // as 1e7 seconds, at 2147483647 instead of overflowing the integer.
    return static_cast<std::int32_t>(std::clamp(seconds * 1000, 0.0, 2147483647.0));
}

int tarqWriteData(IODriver& driver, int id, const void* bytes, int n, bool end) {
    if (driver.loggingEnabled()) driver.logBytesCountMode(bytes, n, IODriver::LogWrite);
    std::int32_t written = 0;
    if (const int status = tarq().tq_write(id, static_cast<const char*>(bytes), n, end, &written)) return status;
    // Reached only with status 0, so this catches a write the library accepted but did not
    // complete.
    if (written != n) driver.shortWrite(n, written);
    return 0;
}

int tarqReadData(IODriver& driver, int id, void* buffer, int n, int* reason, int* got) {
    std::int32_t count = 0, why = 0;
    const int status = tarq().tq_read(id, static_cast<char*>(buffer), n, &why, &count);
    if (driver.loggingEnabled()) driver.logBytesCountMode(buffer, count, IODriver::LogRead);
    if (reason) *reason = why;
    *got = count;
    return status;
}

}  // namespace qel
