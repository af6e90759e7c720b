#pragma once

// The system's I/O configuration services (class side only): the I/O configuration file
// and its instruments, the select-code table, attaching the outside bus libraries (the
// instrument I/O library, VISA, EPConnect), the hold on the instrument library's
// interrupt and service-request handlers, and unit names.
//
// The library is bound whole or not at all: a file that lacks a required entry point
// stays unattached with the error, never with empty slots. The configuration file is
// written beside itself and renamed over, so a write that stops half-way leaves the old
// file whole.

#include <cstdint>
#include <string>

#include "runtime/depobject.h"

namespace qel {

class IOPath;
class Stream;

class SysConfig : public DepObject {
    QEL_CLASS(SysConfig, DepObject)
public:
    // The library file the instrument I/O library is loaded from ("libtarq.so.1"; a
    // path with "/" names the file itself). Changing it drops an attached library.
    static const char* tarqLibraryName();
    static void tarqLibraryName(const char* name);
    static void initTarq();
    static bool isTARQAttached();
    // 801 with advice when the library is not attached.
    static void verifyTARQisAttached();
    static bool findTARQ();
    // Closes every device's and driver's session; the library stays attached.
    static void freeTarq();
    // Closes the sessions and releases the library (tests, and the end of a run).
    static void dropTarq();
    static bool haveGoofy();

    // The VISA library ("libvisa.so.0"), bound whole or not at all, as the instrument
    // library is. Changing its name drops an attached library.
    static const char* visaLibraryName();
    static void visaLibraryName(const char* name);
    static void initVISA();
    static bool isVISAAttached();
    static void verifyVISAisAttached();
    static bool findVISA();
    static void freeVisa();

    // The EPConnect VXI bus-access library ("libbmvxi.so"): its environment says whether
    // VXI memory is reached in 64 KB windows. Asked again by each new VXI device.
    static const char* epConnectLibraryName();
    static void epConnectLibraryName(const char* name);
    static void initEPConnect();
    static bool needSlidingWindow();
    // A VXI memory window: 64 KB with the sliding window, else 1 MB.
    static std::uint32_t pageSizeInBytes();

    // Select codes: 313 for a code not in the table.
    static int driverClassForSelectCode(int code);
    static const char* deviceFileForSelectCode(int code);
    // The library's unit name of a select code; empty when it has none.
    static std::string nameForChannel(int code);
    // The name of the library's first LAN unit; empty when it has none.
    static std::string lanUnitName();
    // The library address of an interface: the unit of the select code on this host, or
    // the select code through the LAN unit on a remote gateway. 801 in who's name when
    // there is none; interface names the kind in the message ("Serial interface").
    static std::string unitAddress(const Object& who, int code, const char* gateway, bool remote,
                                   const char* interface);

    // Nested hold on the library's handlers.
    static void interruptsOff();
    static void interruptsOn();
    static bool handlersHeld();

    // Interface kinds offered: a kind is offered once its device class is built.
    static bool haveXoib();
    static bool haveSerial();
    static bool haveGpio();
    static bool haveVxi();
    static bool haveTcp();
    static bool havePlugPlay();
    static bool haveAnyIO();
    static bool haveCertainIO();
    // The bus type of a type text of the file, 0 when it is none; and the text written
    // for a bus type.
    static int busTypeForText(const char* text);
    static const char* textForBusType(int busType);
    // A new device of that bus type, nil when the kind is not built.
    static IOPath* newDeviceOfBusType(int busType);

    // The configuration file: qel.io in the configuration folder unless set.
    static std::string configFilePath();
    static void configFilePath(const std::string& path);
    static void readSysConfig();
    // Reads the configuration list from a stream; path names the file in cautions.
    static void readSysConfigFrom(Stream* in, const char* path);
    static void writeSysConfig();
    // The file's text for the configuration list.
    static std::string sysConfigText();

private:
    // The advice and 801 for a bus library that is not attached; kind names it ("TARQ").
    static void libraryNotFound(const char* kind, const char* fileName);
};

}  // namespace qel
