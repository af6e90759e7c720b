#include "instio/tarqtransfer.h"

#include <cstdint>

#include "instio/iodriver.h"
#include "instio/tarqfunctions.h"

namespace qel {

int tarqWriteData(IODriver& driver, int id, const void* bytes, int n, bool end) {
    if (driver.loggingEnabled()) driver.logBytesCountMode(bytes, n, IODriver::LogWrite);
    std::int32_t written = 0;
    if (const int status = tarq().tq_write(id, static_cast<const char*>(bytes), n, end, &written)) return status;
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
