/*
 * Checks three jobs of IODriver without opening a library session: the log of bus bytes, the
 * registry of drivers, and the turning of library error numbers into raised errors. Bytes given to
 * logBytesCountMode() become numbered lines in a bounded StrFifo and, when file logging is on, in
 * a file too. The registry finds a driver by select code, by code and gateway, or by name. Serial
 * drivers serve throughout, even for the error texts of other interface kinds, since those come
 * from a table passed in.
 */
#include "instio/iodriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "instio/rstarq.h"
#include "instio/tarqerrors.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

// The registry and the error state outlive a test, so both are emptied after each one; that lets
// the tests reuse select code 9.
class IODriverTest : public ::testing::Test {
protected:
    void TearDown() override {
        IODriver::removeAll();
        errClear();
    }
    // A registered serial driver; its library session is never opened here.
    RSTarq* serial(int code, const char* gateway = IODriver::thisHost) {
        // The channel must be set before the driver is registered, because atChannelPut() refuses
        // a driver whose own channel differs from the code.
        RSTarq* driver = RSTarq::new_();
        driver->gatewayName(gateway);
        driver->channel(code);
        IODriver::atChannelPut(code, driver);
        return driver;
    }
};

TEST_F(IODriverTest, EachByteMakesOneLogLine) {
    // A line is a five-digit number, the direction, the byte in hex and its character or control
    // name padded to five columns. That makes 21 characters for every byte, which the thread test
    // relies on.
    struct Case {
        int mode;
        unsigned char byte;
        const char* line;
    } cases[] = {
        {IODriver::LogRead, 0x0d, "00000  <  0x0d  <CR> "},
        {IODriver::LogWrite, 0x41, "00000  >  0x41   A   "},
        {IODriver::LogWrite, 0x00, "00000  >  0x00  <NUL>"},
        {IODriver::LogRead, 0x1f, "00000  <  0x1f  <US> "},
        {IODriver::LogRead, 0x7e, "00000  <  0x7e   ~   "},
    };
    for (const Case& c : cases) EXPECT_EQ(IODriver::busLogLine(0, c.mode, c.byte), c.line);
    // Line numbers wrap at 65536, so 65536 is printed as 0 and the field stays five digits wide.
    EXPECT_EQ(IODriver::busLogLine(65536, IODriver::LogRead, 'x').substr(0, 5), "00000");
}

TEST_F(IODriverTest, TheLogKeepsItsNewestLinesAndNumbersThemOnFromZeroAfter65535) {
    RSTarq* driver = serial(9);
    const std::vector<unsigned char> bytes(65537, 'x');
    // Mode 4 is neither read nor write. The refused call must use up no numbers: had its 3 bytes
    // been counted, the last line below would be 00003.
    EXPECT_EQ(raisedCode([&] { driver->logBytesCountMode(bytes.data(), 3, 4); }), 999);
    // 65537 bytes take the numbers 0 to 65535 and then 0 once more, so the newest line is 00000
    // and the one before it 65535.
    driver->logBytesCountMode(bytes.data(), static_cast<int>(bytes.size()), IODriver::LogWrite);
    StrFifo* log = driver->logStream();
    EXPECT_EQ(log->size(), IODriver::defaultLogLines);
    EXPECT_EQ(std::string(log->strAt(log->size() - 1)).substr(0, 5), "00000");
    EXPECT_EQ(std::string(log->strAt(log->size() - 2)).substr(0, 5), "65535");
}

TEST_F(IODriverTest, TwoThreadsLoggingAtOnceLoseNoLine) {
    RSTarq* driver = serial(9);
    // Room for 50000 lines keeps the log from dropping old ones, so a missing line can only be one
    // lost between the threads.
    driver->logStream()->maxElements(50000);
    const std::string bytes(10000, 'x');
    // The other thread stands for an interrupt handler logging on the library's thread.
    std::thread handler([&] {
        for (int i = 0; i < 100; ++i) driver->logBytesCountMode(bytes.data(), 100, IODriver::LogRead);
    });
    // Each thread logs 100 times 100 bytes, 20000 lines together. That stays below 65536, so no
    // number may occur twice.
    for (int i = 0; i < 100; ++i) driver->logBytesCountMode(bytes.data(), 100, IODriver::LogWrite);
    handler.join();
    StrFifo* log = driver->logStream();
    // The log begins with two lines that are not for bytes; the byte lines start at index 2.
    ASSERT_EQ(log->size(), 2 + 20000);
    std::vector<bool> seen(20000);
    for (int i = 2; i < log->size(); ++i) {
        const std::string line = log->strAt(i);
        // A line of another length would mean that the two threads' text got mixed, and its number
        // could not be read reliably.
        ASSERT_EQ(line.size(), 21u) << line;
        seen[static_cast<std::size_t>(std::stoi(line.substr(0, 5)))] = true;
    }
    // With exactly 20000 byte lines, a number given out twice leaves another one unseen.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 20000);
}

TEST_F(IODriverTest, FileLoggingCompletesTheFileAfterEveryCall) {
    TempFolder folder;
    RSTarq* driver = serial(9);
    driver->logFilename(folder.file("bus.log").c_str());
    driver->enableFileLogging();
    driver->logBytesCountMode("A\n", 2, IODriver::LogWrite);
    // The file is read while logging is still enabled, so each call must have written its lines
    // out before returning. It holds the byte lines without the log's two opening lines.
    EXPECT_EQ(fileText(folder.file("bus.log")), "00000  >  0x41   A   \n00001  >  0x0a  <LF> \n");
    driver->clearLogFile();
    driver->logFileFlush();
    EXPECT_EQ(fileText(folder.file("bus.log")), "");
}

// A log file that cannot be opened is named in the error; the log keeps its line and
// takes the next ones once file logging is off.
TEST_F(IODriverTest, ALogFileThatCannotBeOpenedIsNamed) {
    TempFolder folder;
    RSTarq* driver = serial(9);
    // The folder "missing" is never created, so the file cannot be opened.
    const std::string file = folder.file("missing/bus.log");
    driver->logFilename(file.c_str());
    driver->enableFileLogging();
    const Raised r = raised([&] { driver->logBytesCountMode("A", 1, IODriver::LogWrite); });
    EXPECT_EQ(r.code, 700);
    EXPECT_NE(r.message.find(file), std::string::npos) << r.message;
    errClear();
    driver->disableFileLogging();
    driver->logBytesCountMode("B", 1, IODriver::LogRead);
    StrFifo* log = driver->logStream();
    // Two opening lines, the "A" from the failed call and the "B" after it. The line is kept
    // although writing it to the file raised an error.
    ASSERT_EQ(log->size(), 4);
    EXPECT_EQ(std::string(log->strAt(3)).substr(5), "  <  0x42   B   ");
}

TEST_F(IODriverTest, TheRegistryFindsDriversIgnoringCase) {
    RSTarq* local = serial(9);
    RSTarq* remote = serial(9, "lab-pc");
    // Both drivers are registered under code 9; the gateway tells them apart.
    EXPECT_EQ(IODriver::atChannelAtGateway(9, "THIS HOST"), local);
    EXPECT_EQ(IODriver::atChannelAtGateway(9, "LAB-PC"), remote);
    EXPECT_STREQ(remote->name(), "serial9 on lab-pc");
    EXPECT_EQ(IODriver::atName("SERIAL9"), local);
    // Two drivers under one name are listed once.
    remote->name("serial9");
    EXPECT_EQ(IODriver::channelNamesFor(3), std::vector<std::string>{"serial9"});
}

TEST_F(IODriverTest, RegisteringUnderAnotherCodeIsRefused) {
    RSTarq* driver = RSTarq::new_();
    driver->channel(8);
    // The driver says 8 but is registered under 7. The check comes before anything is stored, so
    // the count stays 0.
    EXPECT_EQ(raised([&] { IODriver::atChannelPut(7, driver); }).message,
              "Internal Error:  Attempt to change channel number from 7 to 8");
    EXPECT_EQ(IODriver::driverCount(), 0);
    // The registry never took this driver, so removeAll() would not reach it and the test frees it
    // itself.
    driver->free();
}

TEST_F(IODriverTest, ADriverSomethingDependsOnStaysRegistered) {
    RSTarq* driver = serial(9);
    Object* watcher = RSTarq::new_();
    driver->addDependent(watcher);
    // A refused removal returns false and leaves the driver in place, so whoever depends on it
    // keeps a valid pointer.
    EXPECT_FALSE(IODriver::removeDriver(driver));
    EXPECT_EQ(IODriver::atChannel(9), driver);
    driver->removeDependent(watcher);
    watcher->free();
    EXPECT_TRUE(IODriver::removeDriver(driver));
    EXPECT_EQ(IODriver::atChannel(9), nullptr);
}

TEST_F(IODriverTest, SerialCodesAreCheckedBeforeTheLibraryIsCalled) {
    RSTarq* driver = serial(9);
    EXPECT_EQ(raisedCode([&] { driver->parity(5); }), 801);
    EXPECT_EQ(raisedCode([&] { driver->handshake(2); }), 801);
    // Unlocking what was never locked calls no library entry: the library is not even
    // attached here.
    EXPECT_EQ(raisedCode([&] { driver->unlockInterface(); }), 811);
}

// The library's errors as each interface kind reports them; on a remote gateway a lost
// connection and a time-out say so first.
TEST_F(IODriverTest, TheLibrarysErrorsNameTheInterfaceKind) {
    struct Case {
        const TarqErrorTexts* texts;
        int number;
        const char* gateway;
        int code;
        const char* message;  // a part of the message
        const char* info;     // the last information line; null: none
    };
    const char* here = IODriver::thisHost;
    // The same number can raise different codes by kind: 5 is 811 for serial but 999 for GPIB and
    // TCP. Number 15 ends with the router line on lab1 and has no information lines on this host.
    const Case cases[] = {
        {&serialTarqErrors, 3, here, 801, "No Serial interface at address: 9", "use the Xo I/O Configuration utility for windows"},
        {&gpioTarqErrors, 4, here, 801, "Invalid device descriptor for GPIO Interface:9", "Refer to the Qel installation manual"},
        {&gpibTarqErrors, 3, here, 801, "No Xo-IB interface at address: 9", nullptr},
        {&serialTarqErrors, 5, here, 811, "TARQ call made with bad parameter", nullptr},
        {&gpibTarqErrors, 5, here, 999, "TARQ call made with bad parameter", nullptr},
        {&gpibTarqErrors, 20, here, 801, "Xo-IB interface at address 9 not active", nullptr},
        {&serialTarqErrors, 11, here, 811, "with serial interface 9", "Another process has locked the serial interface"},
        {&gpibTarqErrors, 12, here, 811, "Unlock attempted without prior lock on interface:serial9", nullptr},
        {&gpioTarqErrors, 12, here, 999, "Unlock attempted without prior lock on device", nullptr},
        {&serialTarqErrors, 6, "lab1", 853, "", "or router failure"},
        {&serialTarqErrors, 15, "lab1", 811, "with serial interface at 9", "or router failure"},
        {&gpioTarqErrors, 15, here, 811, "with GPIO interface at 9", nullptr},
        {&gpibTarqErrors, 17, here, 811, "", nullptr},
        {&tcpTarqErrors, 3, here, 801, "No TCP interface at address: 9", nullptr},
        {&tcpTarqErrors, 5, here, 999, "TARQ call made with bad parameter", nullptr},
        {&tcpTarqErrors, 10, here, 801, "TCP interface at 9 not active", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.message);
        RSTarq* driver = serial(9, c.gateway);
        int code = 0;
        std::string message;
        std::vector<std::string> info;
        // The raised code, message and information lines are copied inside the handler, because
        // errClear() below wipes the error state. A code still 0 afterwards means nothing was
        // raised.
        escGuard([&] { raiseTarqError(*driver, c.number, *c.texts); },
                 [&](int raised) {
                     code = raised;
                     message = errorState.errorMessageBuffer;
                     info = errorInfoLines();
                 });
        errClear();
        EXPECT_EQ(code, c.code);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        if (c.info) {
            // back() needs at least one line, so an empty list has to end the test here.
            ASSERT_FALSE(info.empty());
            EXPECT_EQ(info.back(), c.info);
        } else {
            EXPECT_TRUE(info.empty()) << info.front();
        }
        EXPECT_EQ(driver->session(), 0);
        IODriver::removeAll();
    }
}

TEST(ReadEnd, EndWinsOverCountAndTerminator) {
    // The argument is a set of bits. 1 | 4 is 5 and gives End, 1 | 2 is 3 and gives Terminator;
    // Count is the answer when 1 stands alone, and no bit at all means the read failed.
    EXPECT_EQ(readEndOf(1 | 4), ReadEnd::End);
    EXPECT_EQ(readEndOf(1 | 2), ReadEnd::Terminator);
    EXPECT_EQ(readEndOf(1), ReadEnd::Count);
    EXPECT_EQ(readEndOf(0), ReadEnd::Failed);
}

}  // namespace
}  // namespace qel
