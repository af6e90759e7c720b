#pragma once

// Failures of running panel drivers: a numbered driver message, formatted from its
// template, raised as error 810 with the code and the text.

#include <string>

namespace qel {

// The template of a driver message; "System Error %d" for a code not in the table.
const char* driverMessageTemplate(int code);

// Raises 810 with the code and the message text; the line of the action list, when not 0,
// is appended (never to 1051, which gets a line telling to read the manual instead).
[[noreturn]] void raiseDriverText(int code, const std::string& text, int line);

// A failure naming a record by its address.
[[noreturn]] void raiseDriverRecordMessage(int code, const void* record, int line);

// The interpreter's own failures: the message with the device and component names.
[[noreturn]] void raiseDriverMessage(int code, const std::string& device, const std::string& component, int line);

}  // namespace qel
