/*
 * Turns a numbered driver failure into error 810. The two formatting functions fetch the code's
 * template, fill it with a record address or with the device and component names, and pass the
 * text to raiseDriverText, which adds the action list line and raises.
 */
#include "instio/drivermessage.h"

#include <cstdint>
#include <cstdio>

#include "runtime/errors.h"

namespace qel {

namespace {

struct Row {
    int code;
    const char* text;
};

// The rows come from the .def file through the macro, so a new message is added there; with a
// repeated code the first row wins.
constexpr Row kRows[] = {
#define QEL_DRIVER_MESSAGE(code, text) {code, text},
#include "instio/drivermessages.def"
#undef QEL_DRIVER_MESSAGE
};

}  // namespace

const char* driverMessageTemplate(int code) {
    for (const Row& r : kRows)
        if (r.code == code) return r.text;
    return "System Error %d";
}

void raiseDriverText(int code, const std::string& text, int line) {
    std::string message = text;
    if (code == 1051) errAddInfo("Refer to your instrument manual for further information.");
    else if (line != 0) message += ", line " + std::to_string(line);
    errNumberWithStrStr(810, std::to_string(code).c_str(), message.c_str());
}

void raiseDriverRecordMessage(int code, const void* record, int line) {
    // snprintf cuts the message at 99 characters and still terminates it.
    char text[100];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, driverMessageTemplate(code), static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(record)));
#pragma GCC diagnostic pop
    raiseDriverText(code, text, line);
}

void raiseDriverMessage(int code, const std::string& device, const std::string& component, int line) {
    char text[500];
    // An unknown code is recognised below by the template's address: it gets the same fallback
    // pointer as -1, and its number is then printed instead of the names.
    const char* pattern = driverMessageTemplate(code);
    // The interpreter's templates take three texts; those without them ignore the rest,
    // and an unknown code shows its number.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    if (driverMessageTemplate(code) == driverMessageTemplate(-1)) std::snprintf(text, sizeof text, pattern, code);
    else std::snprintf(text, sizeof text, pattern, device.c_str(), component.empty() ? "???" : component.c_str(), "");
#pragma GCC diagnostic pop
    raiseDriverText(code, text, line);
}

}  // namespace qel
