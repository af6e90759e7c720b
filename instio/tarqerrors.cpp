/*
 * Turns an error number of the instrument I/O library into the error a driver raises. Four tables
 * supply the wording for serial, GPIB, GPIO and TCP interfaces, and one function picks the texts
 * by number. Information lines and gateway handling come before the raising call, since nothing
 * after that call runs. The select code put into the texts is the driver's channel.
 */
#include "instio/tarqerrors.h"

#include <cstdio>
#include <string>

#include "instio/iodriver.h"
#include "instio/tarqfunctions.h"
#include "runtime/namederrors.h"

namespace qel {

const TarqErrorTexts serialTarqErrors = {
    {"Refer to the Qel installation manual, or,", "use the Xo I/O Configuration utility for windows"},
    "No Serial interface at address: ",
    "Invalid device descriptor for serial Interface: ",
    811,
    "Serial interface at ",
    "Another process has locked the serial interface",
    "with serial interface ",
    nullptr,
    "with serial interface at ",
};

const TarqErrorTexts gpibTarqErrors = {
    {nullptr, nullptr},
    "No Xo-IB interface at address: ",
    "Invalid device descriptor for Xo-IB Interface: ",
    999,
    "Xo-IB interface at address ",
    "Unable to acquire lock ",
    " with Xo-IB interface ",
    " Unlock attempted without prior lock on interface: ",
    "with Xo-IB interface at ",
};

const TarqErrorTexts gpioTarqErrors = {
    {"Refer to the Qel installation manual", nullptr},
    "No GPIO interface at address: ",
    "Invalid device descriptor for GPIO Interface:",
    999,
    "GPIO interface at ",
    "Unable to acquire lock ",
    "with GPIO interface ",
    nullptr,
    "with GPIO interface at ",
};

const TarqErrorTexts tcpTarqErrors = {
    {nullptr, nullptr},
    "No TCP interface at address: ",
    "Invalid device descriptor for TCP Interface: ",
    999,
    "TCP interface at ",
    "Unable to acquire lock ",
    "with TCP interface ",
    nullptr,
    "with TCP interface at ",
};

void raiseTarqError(IODriver& driver, int number, const TarqErrorTexts& texts) {
    const long code = driver.channel();
    // The cases have no break: each one ends in a call that raises, so control must not come back
    // from it into the next case.
    switch (number) {
    case 3:
    case 4:
        for (const char* line : texts.manualInfo)
            if (line) driver.addErrorInfo(line);
        driver.errorNumberWithStrWithInt(801, number == 3 ? texts.noUnit : texts.badDescriptor, code);
    case 5:
        // badParameter is compared with 811 alone; the 999 in the other tables selects the named
        // error instead of being passed on.
        if (texts.badParameter == 811) driver.errorNumberWithStr(811, "TARQ call made with bad parameter");
        raiseNamed(&driver, NamedError::tarqBadParameter);
    case lostConnection:
        // The gateway's session has to be dropped before the next line raises, because that line
        // leaves the function.
        if (driver.remoteGateway()) driver.gatewayLost();
        driver.errorNumberWithStrWithStr(811, "TARQ error: ", tarq().tq_geterrstr(number));
    case 8: driver.errorNumberWithStr(313, "Attempted action ");
    case 9: driver.errorNumber(915);
    case 10:
    // With serialTarqErrors and channel 9 the text is "Serial interface at 9 not active".
    case 20: driver.errorNumberWithStr(801, (texts.notActive + std::to_string(code) + " not active").c_str());
    case 11:
        driver.addErrorInfo(texts.lockedInfo);
        driver.errorNumberWithStrWithInt(811, texts.lockedWith, code);
    case 12:
        // Only gpibTarqErrors has this text; the other three tables hold null and take the named
        // error.
        if (texts.unlockWithout) driver.errorNumberWithStrWithStr(811, texts.unlockWithout, driver.name());
        raiseNamed(&driver, NamedError::unlockWithoutLock, driver.name());
    case 15:
        if (driver.remoteGateway()) driver.addGatewayTimeoutInfo();
        driver.errorNumberWithStrWithInt(811, texts.timedOutWith, code);
    case 17: driver.errorNumber(811);
    // Numbers without a case of their own are reported in the library's own words.
    default: driver.errorNumberWithStrWithStr(811, "TARQ error: ", tarq().tq_geterrstr(number));
    }
}

}  // namespace qel
