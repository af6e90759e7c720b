#pragma once

// The names the watch window follows and what each shows: the variable's type and
// shape and its present value, looked up as a formula would find it outside any
// function (the program's globals, then the main program's declared variables, then
// the undeclared globals). At most 128 names; names are compared without regard to
// case. Each name may ask to pause the run after its variable changes.

#include <string>
#include <vector>

namespace qel {

class Container;

struct WatchRow {
    std::string name;
    // "name:   Int32 Scalar", or "name:   Undefined" without a value.
    std::string title;
    // The value's short text; empty without a value.
    std::string value;
    bool pauseAfterModify = false;
};

class WatchList {
public:
    static constexpr int maxNames = 128;

    // Adds the name, or refreshes it when watched already; answers false for an empty
    // name or a 129th one.
    bool add(const std::string& name);
    int indexOf(const std::string& name) const;
    void clear() { rows_.clear(); }
    // Reads every value again.
    void refresh();
    // The name's row reads its value again; answers whether it asks to pause.
    bool update(const std::string& name);
    const std::vector<WatchRow>& rows() const { return rows_; }
    void pauseAfterModify(int index, bool on) { rows_.at(std::size_t(index)).pauseAfterModify = on; }
    // The row as the window's list shows it.
    std::string line(int index) const;

    // The value a name stands for now; nil when none. The caller does not own it.
    static const Container* valueOf(const std::string& name);
    static WatchRow rowFor(const std::string& name);

private:
    std::vector<WatchRow> rows_;
};

}  // namespace qel
