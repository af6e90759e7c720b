#pragma once

// The body of every test program's main: registers the classes of the folders the tests
// link, starts the message runtime, calls the install functions of the layers the tests
// link, lowest layer first, then runs the tests.

#include <initializer_list>

namespace qel {

int runTests(int argc, char** argv, std::initializer_list<void (*)()> installs);

}  // namespace qel
