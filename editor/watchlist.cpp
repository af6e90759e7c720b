/*
 * Keeps the watched names and the text shown for them. rowFor() builds a row from what valueOf()
 * finds at that moment, so a row is a snapshot until update() or refresh() renews it. add() and
 * update() search through indexOf(), which keeps names unique whatever their case.
 */
#include "editor/watchlist.h"

#include "model/context.h"
#include "model/declglobs.h"
#include "model/editorlinks.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/hal.h"
#include "values/runsession.h"

namespace qel {

// A name that is declared but not yet set ends the search with null, so it hides an undeclared
// global of the same name.
const Container* WatchList::valueOf(const std::string& name) {
    bool notSet = false, found = false;
    if (Container* v = DeclGlobs::declaredVariableWithNameNotSetYetFound(name.c_str(), &notSet, &found); found)
        return notSet ? nullptr : v;
    if (auto* program = dynamic_cast<Context*>(processSession().program)) {
        Container* v = program->declaredVariableWithNameNotSetYetFound(name.c_str(), &notSet, &found);
        if (found) return notSet ? nullptr : v;
    }
    return Hal::atGlobalSymbol(name.c_str());
}

WatchRow WatchList::rowFor(const std::string& name) {
    WatchRow row;
    row.name = name;
    const Container* v = valueOf(name);
    row.title = name + ":   " + (v ? std::string(v->typeStr()) + " " + v->shapeStr() : std::string("Undefined"));
    if (v) {
        const char* text = v->conciseString();
        row.value = text ? text : "";
    }
    return row;
}

int WatchList::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (sc_stricmp(rows_[i].name.c_str(), name.c_str()) == 0) return int(i);
    return -1;
}

bool WatchList::add(const std::string& name) {
    if (name.empty()) return false;
    if (indexOf(name) >= 0) {
        update(name);
        return true;
    }
    if (int(rows_.size()) >= maxNames) return false;
    rows_.push_back(rowFor(name));
    return true;
}

bool WatchList::update(const std::string& name) {
    const int i = indexOf(name);
    if (i < 0) return false;
    WatchRow& row = rows_[std::size_t(i)];
    const bool pause = row.pauseAfterModify;
    // Passing the stored name keeps its first spelling: updating "ABC" leaves a row added as "abc"
    // unchanged in name.
    row = rowFor(row.name);
    // rowFor() returns a row with the mark off, so the saved one is put back.
    row.pauseAfterModify = pause;
    return pause;
}

void WatchList::refresh() {
    // Walks a copy, because update() overwrites the rows.
    for (const WatchRow& row : std::vector<WatchRow>(rows_)) update(row.name);
}

std::string WatchList::line(int index) const {
    const WatchRow& row = rows_.at(std::size_t(index));
    return row.value.empty() ? row.title : row.title + "  =  " + row.value;
}

}  // namespace qel
