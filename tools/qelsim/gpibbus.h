#pragma once

// A simulated GPIB bus behind the gateway: instruments at primary addresses (some with a
// secondary address too), the gateway as controller at an address of its own. Command
// bytes (sent with ATN) address talkers and listeners, clear, trigger, poll and pass
// control; data go to the addressed listeners and come from the addressed talker. An
// instrument with a secondary address is addressed by its primary followed by its
// secondary; one without ignores a secondary that follows its primary.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace qel::qelsim {

class Instrument;
class Transcript;

class GpibBus {
public:
    explicit GpibBus(Transcript& transcript) : transcript_(transcript) {}

    void attach(int primary, int secondary, Instrument* instrument) { instruments_[{primary, secondary}] = instrument; }
    // The instrument at the address (secondary -1: one without a secondary address).
    Instrument* at(int address, int secondary = -1) const;

    // Bytes sent with ATN asserted, carried out one by one and written to the transcript.
    void command(std::string_view bytes);
    // The gateway addresses an instrument as the only listener, or as the talker with
    // itself listening, as it does before a device link's write or read; its secondary
    // address follows its primary (secondary -1: none).
    void addressListener(int address, int secondary = -1);
    void addressTalker(int address, int secondary = -1);
    enum class Order { Clear, Trigger, Local };
    // A device link's order to its bus instrument, addressed as the only listener (SDC, GET,
    // GTL); the bus interface link's to every instrument (DCL) or the listeners (GET, GTL).
    void order(int address, int secondary, Order what);
    void orderAll(Order what);
    // Addresses the instrument as talker and serially polls it: its status byte.
    int serialPoll(int address, int secondary = -1);
    // Data bytes to the listeners; a message ends with END or a line feed.
    void write(std::string_view data, bool end);
    // The addressed talker (null when there is none or it is the gateway).
    Instrument* talker() const;
    bool serialPolling() const { return serialPoll_; }

    void setAtn(bool on);
    void setRemoteEnable(bool on);
    void interfaceClear();
    void passControl(int address);
    void setAddress(int address) { address_ = address; }
    // A value of the gateway's bus status query (its numbering), 0 for one it lacks.
    int status(int which) const;
    bool serviceRequested() const;
    // An instrument is addressed to listen (it holds NDAC).
    bool listening() const;

private:
    // The bytes, then the secondary address when there is one (-1: none).
    void commands(std::initializer_list<int> bytes, int secondary = -1);
    void record(std::string_view flags, std::string_view bytes);

    // A primary and a secondary address (-1: none).
    using Place = std::pair<int, int>;

    Transcript& transcript_;
    std::map<Place, Instrument*> instruments_;
    std::map<Place, std::string> pending_;  // data of a message not yet ended, by address
    std::set<Place> listeners_;
    Place talker_{-1, -1};
    // The primary a secondary that follows applies to: the last listen or talk address.
    int lastListen_ = -1, lastTalk_ = -1;
    int address_ = 0;
    bool remoteEnable_ = false, controller_ = true, serialPoll_ = false;
};

}  // namespace qel::qelsim
