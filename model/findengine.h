#pragma once

// The search behind the Find command: objects offer their property values and pin names
// to it, and it keeps those that match the search text as results. The rule here is
// the headless one (the text anywhere in the value, letters of either case); the find
// dialog's engine may refine which objects it searches and how it shows the results.

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class NPortDevice;

// A condition on one property (by internal name) that an object must meet before it is
// searched; a condition without a property is absent.
struct FindCondition {
    const char* text = nullptr;
    const char* property = nullptr;
};

class FindEngine {
public:
    struct Result {
        NPortDevice* object;
        std::string text;
    };

    virtual ~FindEngine() = default;

    // Makes the object the one results are posted for; false when it is not searched.
    virtual bool shouldSearchObject(NPortDevice* object);
    const char* searchString() const { return search_.c_str(); }
    // Keeps a copy; nil is the empty text.
    void searchString(const char* text) { search_ = text ? text : ""; }
    // True when the value matches; with post, a match becomes a result of the object.
    bool searchStringPostResults(const char* text, bool post);
    bool searchLongPostResults(std::int32_t value, bool post);
    bool searchDoublePostResults(double value, bool post);
    // The search goes on until this many results (0: no limit).
    void maxResults(std::size_t n) { max_ = n; }
    virtual bool continueFind() const { return max_ == 0 || results_.size() < max_; }
    void searchSubContexts(bool flag) { subContexts_ = flag; }
    virtual bool searchSubContexts() const { return subContexts_; }
    const std::vector<Result>& results() const { return results_; }

protected:
    virtual bool matches(const char* text) const;

private:
    std::string search_;
    NPortDevice* current_ = nullptr;
    std::vector<Result> results_;
    std::size_t max_ = 0;
    bool subContexts_ = true;
};

}  // namespace qel
