#pragma once

// Text forms the kinds' tests compare: a value's data as one line of saved text, and a
// program as its file has it from the main program's object list on.

#include <string>
#include <vector>

namespace qel {

class Container;
class NPortDevice;
class RootContext;

// The program's object of that name; nil when there is none.
NPortDevice* deviceNamed(RootContext* program, const std::string& name);

// The names of the object's outputs, first to last.
std::vector<std::string> outputNames(const NPortDevice* device);

// The value's data as saved, blank space folded to single spaces: "[ 1 2 ]", "(1.5, -2)".
std::string dataText(Container* value);
// The program's saved text from " (deviceList" to its end.
std::string savedDeviceList(RootContext* program);
// The same part of a file of tests/data.
std::string fileDeviceList(const char* file);
// The program of a program file's text ("(deviceList" on, as savedDeviceList answers);
// nil when it did not load. The caller frees it.
RootContext* readDeviceList(const std::string& deviceList);

}  // namespace qel
