#pragma once

// What a simulator script describes: its instruments, where each is reached, what it
// answers and how slowly. Read from block text by readScript.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qel::qelsim {

enum class SampleFormat { Int16, Real32, Real64 };

// A binary block of a deterministic waveform: point i of n is sin(2*pi*i/n).
struct BlockSpec {
    std::string header;
    SampleFormat format = SampleFormat::Int16;
    bool bigEndian = true;
    bool definite = true;
    int points = 0;
    // A setting of the instrument whose value is the number of points; empty: points.
    std::string pointsSetting{};
};

struct SettingSpec {
    std::string name;
    std::string value;
    std::vector<std::string> allowed;  // empty: any value
};

// An answer text; {NAME} stands for the setting's value.
struct QuerySpec {
    std::string header;
    std::string answer;
};

// Seconds.
struct Delays {
    double answer = 0;
    double perByte = 0;
    double perCommand = 0;
};

// Where an instrument sits on the gateway's bus: a primary address and, for one with
// extended addressing, a secondary (-1: none).
struct GpibPlace {
    int primary = 0;
    int secondary = -1;
    auto operator<=>(const GpibPlace&) const = default;
};

struct InstrumentSpec {
    std::string name;
    std::string idn;
    bool serial = false;
    bool tcp = false;
    std::vector<std::string> vxi11Devices;
    std::vector<GpibPlace> gpibAddresses;
    std::vector<SettingSpec> settings;
    std::vector<std::string> commands;
    std::vector<QuerySpec> queries;
    std::vector<BlockSpec> blocks;
    Delays delays;
};

// One instrument in a VXI mainframe slot: register-based or message-based (word-serial
// messages go to the instrument named). A register-based one may have a SCPI driver that
// speaks for it as the instrument named: only its driver's connections reach that one.
// Memory is in bytes.
struct VxiDeviceSpec {
    int logicalAddress = 0;
    bool messageBased = false;
    std::string instrument;  // the message-based one's, or its SCPI driver's; empty: none
    int addressSpace = 0;  // 0 none, 24 or 32
    std::uint32_t memoryBase = 0, memorySize = 0;
    std::string model;  // the resource manager's model text
};

struct VxiMainframeSpec {
    std::string name;
    std::vector<VxiDeviceSpec> devices;
};

struct Script {
    std::vector<InstrumentSpec> instruments;
    // GPIO ports whose cable ends in a loopback plug.
    std::vector<std::string> gpioPorts;
    std::vector<VxiMainframeSpec> vxiMainframes;
};

struct ScriptError {
    int line = 0;
    std::string text;
};

// The runtime must be started. Refuses (with the line) unknown blocks, missing values,
// duplicate names, devices or addresses, bad formats and counts.
std::variant<Script, ScriptError> readScript(const std::string& text);

// The last GPIB primary and secondary address.
inline constexpr int maxGpibAddress = 30;
// Most points a block may hold: its bytes stay well within one VXI-11 read.
inline constexpr int maxBlockPoints = 1 << 20;
// The number of points a setting's value asks for: 0 unless a whole number from 1 to
// maxBlockPoints.
int pointsOf(const std::string& text);
// Most bytes of memory a simulated VXI instrument may have.
inline constexpr std::uint32_t maxVxiMemory = 16u << 20;

}  // namespace qel::qelsim
