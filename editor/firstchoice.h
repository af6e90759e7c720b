#pragma once

// The user's first choice of what an object works on (an interface or an instrument)
// when the object never had one: the one usable entry when the configuration holds just
// one, else a pick from a list box of the usable ones.

#include <initializer_list>
#include <vector>

#include "kinds/eventwait.h"

namespace qel {

class Object;

struct FirstChoice {
    int configured;                            // what the configuration holds, usable or not
    std::vector<EventChoice> usable;           // what the object can work on
    const char* title;                         // the list box's
    const char* unknown;                       // 800's text for a name no row has
    std::initializer_list<const char*> lines;  // before the caution of no choice
};

// The value of the user's choice; -1 for none, after a caution in the asker's name.
// 800 for a typed name no row has; Cancel ends silently (error 0).
int pickFirstChoice(const Object* asker, const FirstChoice& first);

}  // namespace qel
