#pragma once

// Fields of a test's log record gathered while its result is checked and added to the
// record in one step: while the test runs its record holds only its name, and records
// built alike share one descriptor rather than each field's copying it.

#include <array>
#include <cstdint>
#include <string>

struct VS;

namespace qel {

class Container;
class Record;
struct SimpleValue;

// Aligned: a test's usual fields lie on one cache line.
class alignas(64) SeqLogFields {
public:
    SeqLogFields() = default;
    ~SeqLogFields();
    SeqLogFields(const SeqLogFields&) = delete;
    SeqLogFields& operator=(const SeqLogFields&) = delete;

    // A number, or a copy of a value (400 naming the field for none).
    void add(const SimpleValue& value, const char* name);
    // The text must outlive the adding.
    void addText(const std::string& text, const char* name);
    // Adds what was gathered to the record, sharing *layout where it fits
    // (qdcAppendFields), and forgets it.
    void addTo(Record* record, VS** layout);
    // A new record of what was gathered, sharing *layout as addTo does, and forgets it.
    Record* newRecord(VS** layout);
    // Makes the record hold just what was gathered, in place, where its first fields are
    // of *layout (qdcRefillRecord), and forgets it; false, keeping it, where they are not.
    bool refill(Record* record, VS** layout);
    // Forgets what was gathered.
    void clear();

private:
    // The containers and names of what was gathered.
    struct Views;
    void gather(Views& views, std::array<const char*, 9>& names) const;

    enum class Held : std::uint8_t { real, int32, value, text };
    struct Entry {
        const char* name;
        union {
            double d;
            std::int32_t i;
            Container* value;  // a copy, owned
            const std::string* text;
        };
    };
    // The count and kinds first, and entries of two words: forgetting what was gathered
    // and gathering a test's usual three fields touch one cache line.
    std::uint8_t count_ = 0;
    bool holdsValues_ = false;
    std::array<Held, 9> held_{};
    // Every log field.
    std::array<Entry, 9> entries_{};
};

}  // namespace qel
