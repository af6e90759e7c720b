/*
 * Turns script text into a Script, or into a ScriptError with a line number. readScript wraps the
 * text in a stream and has a Reader walk it: nextKey opens a block, the argument helpers take its
 * values in order, and findClosure ends it. Most values are checked as they are read; rules that
 * span blocks wait until those blocks are in. Refusals travel as C++ exceptions and the runtime's
 * errors through escGuard, and readScript turns both into the same kind of result.
 */
#include "tools/qelsim/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include <strings.h>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel::qelsim {
namespace {

// A refusal of our own, carrying its text to readScript, which adds the line.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Borrows the stream. The order of calls is the script's grammar: a helper takes the next
// argument, so swapping two reads changes what a script must say.
class Reader {
public:
    explicit Reader(Stream* in) : in_(in) {}

    Script script() {
        Script out;
        while (const char* key = in_->nextKey()) {
            const std::string block = key;
            if (block == "instrument")
                out.instruments.push_back(instrument());
            else if (block == "gpioport")
                out.gpioPorts.push_back(portName());
            else if (block == "vximainframe")
                out.vxiMainframes.push_back(mainframe());
            else
                refuse("unknown block \"" + block + "\"");
            in_->findClosure();
        }
        // nextKey also gives null when what follows is no block, so leftover text has to be told
        // apart from the end. Uniqueness comes last because a mainframe may name an instrument
        // described further down.
        if (in_->more()) refuse("text outside the instrument blocks");
        checkUnique(out);
        return out;
    }

private:
    [[noreturn]] static void refuse(const std::string& text) { throw Refusal(text); }

    std::string arg(const char* what) {
        const char* value = in_->optionalArg();
        if (!value) refuse(std::string("missing ") + what);
        return value;
    }

    double seconds() {
        const std::string text = arg("a time in seconds");
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // NaN compares false with both bounds, so isfinite is what refuses it. Both 0 and 3600
        // pass.
        if (*end || !std::isfinite(value) || value < 0 || value > 3600)
            refuse("\"" + text + "\" is not a time from 0 to 3600 seconds");
        return value;
    }

    int integer(const char* what, int low, int high) { return integerOf(arg(what), what, low, high); }

    // The absent value is returned unchecked, so it can lie outside the range: a GPIB secondary
    // runs from 0 to 30 and gives -1 when left out.
    int optionalInteger(const char* what, int low, int high, int absent) {
        const char* value = in_->optionalArg();
        return value ? integerOf(value, what, low, high) : absent;
    }

    static int integerOf(const std::string& text, const char* what, int low, int high) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // The *end test refuses trailing characters, as in "12x". A number too large for long
        // comes back as the type's limit, which the callers' ranges turn away.
        if (text.empty() || *end || value < low || value > high)
            refuse("\"" + text + "\" is not " + what + " from " + std::to_string(low) + " to " + std::to_string(high));
        return static_cast<int>(value);
    }

    // One of the words, by its index.
    int choice(const char* what, std::initializer_list<const char*> words) {
        const std::string text = arg(what);
        int i = 0;
        for (const char* word : words) {
            // The match is exact, case included. Callers give the index a meaning, so the order of
            // their words matters.
            if (text == word) return i;
            ++i;
        }
        refuse("\"" + text + "\" is not " + what);
    }

    // Names go into the READY line as fields such as tcp.NAME=PORT, where a blank or '=' would
    // blur the fields, and an instrument's name also becomes a file name, where '/' would change
    // the folder.
    std::string name(const char* what) {
        std::string text = arg(what);
        if (text.empty() || text.find_first_of(" \t\r\n=/\\\"") != std::string::npos)
            refuse("\"" + text + "\" is not a name (no blanks, '=', '/' or quotes)");
        return text;
    }

    std::string portName() {
        std::string text = name("the GPIO port's name");
        if (in_->nextKey()) refuse("a GPIO port takes no settings");
        return text;
    }

    VxiMainframeSpec mainframe() {
        VxiMainframeSpec spec;
        spec.name = name("the mainframe's name");
        // Kept per mainframe: two mainframes may both have a device at address 5, one mainframe
        // may not.
        std::set<int> addresses;
        while (const char* found = in_->nextKey()) {
            if (std::string(found) != "device") refuse("unknown block \"" + std::string(found) + "\" in a VXI mainframe");
            VxiDeviceSpec device;
            // Address 0 is the mainframe's own resource manager.
            device.logicalAddress = integer("a logical address", 1, 255);
            if (!addresses.insert(device.logicalAddress).second)
                refuse("two VXI devices at logical address " + std::to_string(device.logicalAddress));
            device.messageBased = choice("a device class (register, message)", {"register", "message"}) == 1;
            // A message-based device must name its instrument right after the class; a
            // register-based one may do so later, in a scpi block.
            if (device.messageBased) device.instrument = name("the instrument's name");
            while (const char* key = in_->nextKey()) {
                // In a message-based device scpi fails this test and ends at the unknown block
                // refusal below, so it can't replace the instrument already named.
                if (std::string(key) == "scpi" && !device.messageBased) {
                    device.instrument = name("the SCPI driver's instrument");
                    in_->findClosure();
                    continue;
                }
                if (std::string(key) == "model") {
                    device.model = arg("the model text");
                    // The resource manager answers on one line.
                    if (device.model.find_first_of("\r\n") != std::string::npos) refuse("a model text is one line");
                    in_->findClosure();
                    continue;
                }
                if (std::string(key) != "memory") refuse("unknown block \"" + std::string(key) + "\" in a VXI device");
                device.addressSpace = choice("an address space (A24, A32)", {"A24", "A32"}) ? 32 : 24;
                // The base must leave room for at least one unit. For A24 the limit is 16777216,
                // so the highest base is 16776960; for A32 it is 4294901760, which still fits 32
                // bits.
                const std::uint32_t unit = device.addressSpace == 24 ? 256 : 65536;
                const std::uint64_t limit = device.addressSpace == 24 ? 1ull << 24 : 1ull << 32;
                device.memoryBase = bytes("the memory's base", unit, limit - unit);
                device.memorySize = bytes("the memory's size", unit, maxVxiMemory);
                // Added in 64 bits, as an A32 sum can pass 32 bits and wrap to a small number. In
                // A24, base 16776960 with size 512 makes 16777472, past 16777216, and is refused.
                if (device.memoryBase + std::uint64_t{device.memorySize} > limit) refuse("the memory ends past its address space");
                in_->findClosure();
            }
            spec.devices.push_back(device);
            in_->findClosure();
        }
        return spec;
    }

    // A byte count that is a multiple of unit, up to high.
    std::uint32_t bytes(const char* what, std::uint32_t unit, std::uint64_t high) {
        const std::string text = arg(what);
        char* end = nullptr;
        errno = 0;
        // Base 0 takes hexadecimal too, so 0x100 is 256. strtoull would accept a minus sign and
        // wrap the value, hence the test of the first character; errno, cleared beforehand, shows
        // overflow.
        const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
        if (text.empty() || text[0] == '-' || *end || errno || value > high || value % unit)
            refuse("\"" + text + "\" is not " + what + " (a multiple of " + std::to_string(unit) + " up to " +
                   std::to_string(high) + ")");
        return static_cast<std::uint32_t>(value);
    }

    InstrumentSpec instrument() {
        InstrumentSpec spec;
        spec.name = name("the instrument's name");
        // Blocks may come in any order. A repeated idn replaces the earlier one, while repeated
        // settings, commands, queries, blocks and addresses add up.
        while (const char* found = in_->nextKey()) {
            const std::string key = found;
            if (key == "idn") {
                spec.idn = arg("the identity text");
            } else if (key == "serial") {
                spec.serial = true;
            } else if (key == "tcp") {
                spec.tcp = true;
            } else if (key == "vxi11") {
                spec.vxi11Devices.push_back(arg("the VXI-11 device name"));
            } else if (key == "gpib") {
                const int primary = integer("a primary address", 0, maxGpibAddress);
                spec.gpibAddresses.push_back({primary, optionalInteger("a secondary address", 0, maxGpibAddress, -1)});
            } else if (key == "setting") {
                spec.settings.push_back(setting());
            } else if (key == "command") {
                spec.commands.push_back(arg("the command's header"));
            } else if (key == "query") {
                QuerySpec query;
                query.header = arg("the query's header");
                query.answer = arg("the query's answer");
                spec.queries.push_back(query);
            } else if (key == "block") {
                spec.blocks.push_back(block());
            } else if (key == "delay") {
                delays(spec.delays);
            } else {
                refuse("unknown block \"" + key + "\" in instrument \"" + spec.name + "\"");
            }
            in_->findClosure();
        }
        // Checked after the loop, since a block may refer to a setting written below it.
        for (const BlockSpec& block : spec.blocks)
            if (!block.pointsSetting.empty()) checkPointsSetting(spec, block);
        return spec;
    }

    // A block counted by a setting: the setting is the instrument's, its value a count.
    static void checkPointsSetting(const InstrumentSpec& spec, const BlockSpec& block) {
        // Names compare without regard to case, and the first match decides. The check covers the
        // setting's starting value, not its allowed ones.
        for (const SettingSpec& setting : spec.settings) {
            if (strcasecmp(setting.name.c_str(), block.pointsSetting.c_str()) != 0) continue;
            if (pointsOf(setting.value) == 0)
                refuse("\"" + setting.value + "\" of \"" + setting.name + "\" is not a number of points from 1 to "
                       + std::to_string(maxBlockPoints));
            return;
        }
        refuse("no setting \"" + block.pointsSetting + "\" counts the points of \"" + block.header + "\"");
    }

    SettingSpec setting() {
        SettingSpec spec;
        spec.name = arg("the setting's name");
        spec.value = arg("the setting's value");
        while (const char* key = in_->nextKey()) {
            if (std::string(key) != "allowed") refuse("unknown block \"" + std::string(key) + "\" in a setting");
            while (const char* value = in_->optionalArg()) spec.allowed.push_back(value);
            in_->findClosure();
        }
        // Without an allowed list any value will do. With one, the starting value must match an
        // entry exactly; several allowed blocks form a single list.
        if (!spec.allowed.empty() && std::find(spec.allowed.begin(), spec.allowed.end(), spec.value) == spec.allowed.end())
            refuse("the value of \"" + spec.name + "\" is not among its allowed values");
        return spec;
    }

    BlockSpec block() {
        BlockSpec spec;
        spec.header = arg("the block query's header");
        // The words stand in the order of SampleFormat, since the index is cast to it: real32 is
        // index 1, SampleFormat::Real32. Reordering either one alone would mix up the formats.
        spec.format = static_cast<SampleFormat>(choice("a format (int16, real32, real64)", {"int16", "real32", "real64"}));
        spec.bigEndian = choice("a byte order (big, little)", {"big", "little"}) == 0;
        spec.definite = choice("a block kind (definite, indefinite)", {"definite", "indefinite"}) == 0;
        const std::string points = arg("a number of points");
        // "{PTS}" has 5 characters, so substr(1, 3) gives PTS and points stays 0. A bare "{}" is
        // too short for a name and is refused as a number.
        if (points.size() > 2 && points.front() == '{' && points.back() == '}')
            spec.pointsSetting = points.substr(1, points.size() - 2);
        else
            spec.points = integerOf(points, "a number of points", 1, maxBlockPoints);
        return spec;
    }

    void delays(Delays& out) {
        // Takes pairs of word and seconds until the arguments run out: answer 0.5 byte 0.001 sets
        // two delays and leaves perCommand as it was. A repeated word overwrites the earlier
        // value.
        while (const char* found = in_->optionalArg()) {
            const std::string which = found;
            if (which == "answer")
                out.answer = seconds();
            else if (which == "byte")
                out.perByte = seconds();
            else if (which == "command")
                out.perCommand = seconds();
            else
                refuse("unknown delay \"" + which + "\" (answer, byte, command)");
        }
    }

    static void checkUnique(const Script& script) {
        std::set<std::string> names, devices, headers;
        std::set<GpibPlace> addresses;
        for (const InstrumentSpec& spec : script.instruments) {
            if (!names.insert(spec.name).second) refuse("two instruments are named \"" + spec.name + "\"");
            // rfind with position 0 is a prefix test: a device name starting with "gpib" is
            // refused even when no other instrument has it. Device names are unique over the whole
            // script, not per instrument.
            for (const std::string& device : spec.vxi11Devices)
                if (device.rfind("gpib", 0) == 0 || !devices.insert(device).second)
                    refuse("VXI-11 device \"" + device + "\" is taken");
            // Places compare by both numbers, so primary 5 alone and primary 5 with secondary 2
            // can stand side by side; the same pair twice is refused.
            for (const GpibPlace& place : spec.gpibAddresses)
                if (!addresses.insert(place).second)
                    refuse("two instruments at GPIB address " + std::to_string(place.primary)
                           + (place.secondary >= 0 ? "," + std::to_string(place.secondary) : ""));
        }
        std::set<std::string> ports;
        for (const std::string& port : script.gpioPorts)
            if (!ports.insert(port).second) refuse("two GPIO ports are named \"" + port + "\"");
        std::set<std::string> messageInstruments;
        for (const VxiMainframeSpec& frame : script.vxiMainframes) {
            // Mainframes share one set of names with the GPIO ports, so a mainframe can't take a
            // GPIO port's name either.
            if (!ports.insert(frame.name).second) refuse("the name \"" + frame.name + "\" is taken");
            for (const VxiDeviceSpec& device : frame.devices) {
                if (device.instrument.empty()) continue;
                if (!names.count(device.instrument)) refuse("no instrument is named \"" + device.instrument + "\"");
                // One set serves all mainframes and both kinds of device, so an instrument can
                // fill a single slot in the whole script, be it message-based or behind a SCPI
                // driver.
                if (!messageInstruments.insert(device.instrument).second)
                    refuse("instrument \"" + device.instrument + "\" is in two VXI slots");
            }
        }
    }

    Stream* in_;
};

}  // namespace

// 0 can stand for "not a count" because counts start at 1. "100" gives 100; "1e3" gives 0, as
// strtol stops at the e.
int pointsOf(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end || value < 1 || value > maxBlockPoints ? 0 : static_cast<int>(value);
}

std::variant<Script, ScriptError> readScript(const std::string& text) {
    // The text goes on as a C string, which a NUL would cut short, silently losing the rest of the
    // script.
    if (text.find('\0') != std::string::npos) return ScriptError{1, "a NUL byte in the script"};
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    std::variant<Script, ScriptError> result;
    // A Refusal is caught inside the guarded body, so it never crosses escGuard. The second
    // function handles errors raised by the runtime, copying the message into the result before
    // errClear.
    escGuard(
        [&] {
            try {
                result = Reader(in.get()).script();
            } catch (const Refusal& refusal) {
                result = ScriptError{in->lineNumber(), refusal.what()};
            }
        },
        [&](int) {
            result = ScriptError{in->lineNumber(), errorState.errorMessageBuffer};
            errClear();
        });
    return result;
}

}  // namespace qel::qelsim
