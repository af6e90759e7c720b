#pragma once

// The search behind Find: objects offer their property values and pin names to the
// engine one text at a time, and it tests each against the request (FindSpec) and
// reports every hit to its listener, which may also stop the search between objects.
// Which kinds of object are searched at all is the engine's kind filter, one byte per
// row of the object-kind table: a new engine searches no kind until told.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qel {

class NPortDevice;
class Object;
class Stream;

// A search request.
struct FindSpec {
    enum CaseMode : std::int16_t { matchCase = 1, ignoreCase = 2 };
    enum MatchMode : std::int16_t { contain = 1, exactlyMatch = 2, beginWith = 3, endWith = 4 };
    // What a scope level names (the same numbers as the explorer's node kinds).
    enum ScopeLevel : std::int32_t {
        localFunctions = 3,
        importedLibrary = 5,
        importedFunctions = 6,
        entireProgram = 18,
    };

    std::string text;
    // The text's byte length when the dialog set it; the end-with test uses it.
    std::int32_t length = 0;
    std::int16_t caseMode = ignoreCase;
    bool oneHitPerObject = true;
    bool nestedUserObjects = true;
    // Advanced conditions were set (the results window shows it).
    bool advanced = false;
    std::int16_t matchMode = contain;
    std::string scopeText;
    // Not owned; nil for the whole program.
    Object* scope = nullptr;
    std::int32_t scopeLevel = entireProgram;

    // Text and length together, as the dialog sets them.
    void searchFor(const std::string& t) {
        text = t;
        length = static_cast<std::int32_t>(t.size());
    }
};

// A condition on one property (by internal name) that an object must meet before it is
// searched; a condition without a property is absent.
struct FindCondition {
    const char* text = nullptr;
    const char* property = nullptr;
};

// Who hears the hits and may stop the search.
class FindListener {
public:
    // Asked before each object; true ends the search.
    virtual bool wasFindStopButtonHit() = 0;
    // One hit: the whole text tested and the byte offset of the match in it.
    virtual void recordDataFrom(NPortDevice* object, const char* text, std::int32_t index) = 0;

protected:
    ~FindListener() = default;
};

// A listener that keeps every hit, and stops once it holds most of them (0: no limit).
class FindHits final : public FindListener {
public:
    struct Hit {
        NPortDevice* object;
        std::string text;
        std::int32_t index;
    };
    explicit FindHits(std::size_t most = 0) : most_(most) {}
    bool wasFindStopButtonHit() override { return most_ && hits.size() >= most_; }
    void recordDataFrom(NPortDevice* object, const char* text, std::int32_t index) override {
        hits.push_back({object, text, index});
    }
    std::vector<Hit> hits;

private:
    std::size_t most_;
};

class FindEngine {
public:
    FindEngine();

    // The kind filter: every row (and objects of no row) to the value; or the rows of
    // these saved kind names set, never cleared.
    void allObjectsSearch(bool on);
    void objectsToSearch(const std::vector<std::string>& kindNames);
    bool searchesKindRow(int row) const;

    // The request, not owned; a new engine has a request of its own with the defaults.
    void searchStruct(FindSpec* request) { request_ = request ? request : &own_; }
    FindSpec* request() const { return request_; }
    void findDlgBox(FindListener* listener) { listener_ = listener; }

    // Makes the object the one hits are recorded for; false when its kind is filtered out.
    bool shouldSearchObject(NPortDevice* object);
    // False once the listener asks to stop.
    bool continueFind() const { return !listener_ || !listener_->wasFindStopButtonHit(); }
    const char* searchString() const { return request_->text.c_str(); }
    // Replaces the request's text in place; nil is the empty text.
    void searchString(const char* text) { request_->text = text ? text : ""; }
    bool searchSubContexts() const { return request_->nestedUserObjects; }

    // True when the text matched; with post, a match becomes a hit of the current object.
    bool searchForStringMatchPostResults(const char* text, bool post);
    bool searchStringPostResults(const char* text, bool post) { return searchForStringMatchPostResults(text, post); }
    bool searchBooleanPostResults(bool value, bool post);
    bool searchLongPostResults(std::int32_t value, bool post);
    bool searchDoublePostResults(double value, bool post);
    bool searchCoordPostResults(std::int32_t x, std::int32_t y, bool post);
    // Lets write put a text in the saved form, then matches each of its names and
    // values as one text, with posting: a value shows as it is saved.
    void searchWritten(const std::function<void(Stream*)>& write);

    // False when the request's text holds a character no number is written with, or
    // finds neither of a boolean's texts: a value of that type need not be read.
    bool mayBeInNumber() const;
    bool mayBeInBoolean() const;

    // Where the request finds its text in text under its case and match modes; -1 for
    // no match.
    static std::int32_t matchOffset(const FindSpec& request, const char* text);

private:
    // With one hit per object, a posted text of an object already hit is not tested.
    bool alreadyHit(bool post) const { return post && request_->oneHitPerObject && hitRecorded_; }
    FindSpec own_;
    FindSpec* request_ = &own_;
    FindListener* listener_ = nullptr;
    NPortDevice* current_ = nullptr;
    bool hitRecorded_ = false;
    // One byte per kind row, then one for objects of no row.
    std::vector<std::uint8_t> kinds_;
    // Every byte's upper case, read once: a folded compare looks letters up here.
    std::array<unsigned char, 256> upper_;
};

}  // namespace qel
