#pragma once

// How the drivers of the instrument I/O library's units report the library's errors: one
// table of error numbers, and the texts that name each kind of interface in it.

namespace qel {

class IODriver;

struct TarqErrorTexts {
    const char* manualInfo[2];  // information before 3 and 4 (null: none)
    const char* noUnit;         // 3: the text before the select code
    const char* badDescriptor;  // 4: the text before the select code
    int badParameter;           // 5: 811 with the text, else 999
    const char* notActive;      // 10, 20: the text before "<select code> not active"
    const char* lockedInfo;     // 11: the information, then 811 with
    const char* lockedWith;     // the text before the select code
    const char* unlockWithout;  // 12: 811 with the text and the name; null: 999 naming the device
    const char* timedOutWith;   // 15: the text before the select code
};

extern const TarqErrorTexts serialTarqErrors, gpibTarqErrors, gpioTarqErrors, tcpTarqErrors;

// The library's error number for a connection the other end closed.
inline constexpr int lostConnection = 6;

// The driver's error for the library's error number. On a remote gateway a lost connection
// closes and forgets the session first, and a time-out adds the LAN information.
[[noreturn]] void raiseTarqError(IODriver& driver, int number, const TarqErrorTexts& texts);

}  // namespace qel
