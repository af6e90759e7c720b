/*
 * Settles which entry an object works on, asking the user when the configuration holds more than
 * one, and hands back that entry's value.
 */
#include "editor/firstchoice.h"

#include <string>

#include "instio/ioconfigdialogs.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/object.h"

namespace qel {

int pickFirstChoice(const Object* asker, const FirstChoice& first) {
    const auto noChoice = [&] {
        for (const char* line : first.lines) asker->addCautionInfo(line);
        asker->caution("No Xo-IB or VXI instruments configured");
        return -1;
    };
    if (first.configured == 0 || first.usable.empty()) return noChoice();
    // The test is on the configured count, not the usable one: with 3 configured and 1 usable the
    // list box still opens, with a single row.
    if (first.configured == 1) return first.usable.front().value;
    std::vector<std::string> names;
    for (const EventChoice& row : first.usable) names.push_back(row.text);
    const ListChoice choice = ioConfigDialogs().listBox(first.title, names);
    if (choice.cancelled) escRaise(0);
    // A typed name that matches no row arrives as a row outside the list, so the error has to come
    // before the indexing below.
    if (choice.row < 0 || choice.row >= static_cast<int>(names.size()))
        asker->errorNumberWithStr(800, (std::string(first.unknown) + " " + choice.typed).c_str());
    return first.usable[static_cast<std::size_t>(choice.row)].value;
}

}  // namespace qel
