#pragma once

// Fields of a test's log record gathered while its result is checked and added to the
// record in one step: while the test runs its record holds only its name, and records
// built alike share one descriptor rather than each field's copying it.

#include <array>
#include <cstdint>
#include <string>

#include "expr/smplnode.h"


namespace qel {

class Record;

class SeqLogFields {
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

    struct Entry {
        SimpleValue value;
        const std::string* text = nullptr;
        const char* name = nullptr;
    };
    // First, so that forgetting numbers and texts reads one cache line.
    std::size_t count_ = 0;
    bool holdsValues_ = false;
    // Every log field.
    std::array<Entry, 9> entries_{};
};

}  // namespace qel
