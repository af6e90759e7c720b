// A stand-in of the EPConnect VXI bus-access library: its environment record and answer
// are set by the test (epcStandinAnswer); the build renames an entry out of the way
// (-DEpcName=absent_EpcName) to make a library that lacks it.

#include <cstdint>
#include <cstring>

#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace {
unsigned char adapter = 0;
std::int16_t status = 0;
int verifications = 0;
}  // namespace

EXPORTED void epcStandinAnswer(unsigned char firstByte, std::int16_t answer) {
    adapter = firstByte;
    status = answer;
}
EXPORTED int epcStandinVerifications() { return verifications; }

EXPORTED std::int16_t EpcVerifyEnvironment(unsigned char* record) {
    ++verifications;
    // The whole record is written, as the library does: a shorter buffer shows.
    std::memset(record, 0xEE, 296);
    record[0] = adapter;
    return status;
}
EXPORTED std::int16_t EpcOpenSession(std::int16_t* session) {
    *session = 1;
    return 0;
}
EXPORTED std::int16_t EpcCloseSession(std::int16_t) { return 0; }
EXPORTED std::int16_t EpcUnmapBusMemory(std::int16_t, void*) { return 0; }
EXPORTED std::int16_t EpcMapBusMemoryExt(std::int16_t, std::int16_t, std::int16_t, std::uint32_t, void** map) {
    *map = nullptr;
    return 40;
}
EXPORTED std::int16_t EpcValidateBusMapping(std::int16_t, void*) { return 0; }
