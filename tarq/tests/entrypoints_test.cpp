// The shared library as a caller meets it: loaded by name, its entries bound one by one.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/testsupport/tempfolder.h"
#include "tarq/tarq.h"
#include "tarq/unittable.h"

namespace qel {
// Checks the tq_ C interface along two paths. The first two tests load the shared library with
// dlopen and look its entries up by name, while the others call the entries directly. Tests that
// need units write a table into a temporary folder and point QEL_TARQ_UNITS at it before the first
// call. An open that fails returns 0, and its reason is then read from tq_geterrno.
const char* tarqLibraryPath();
namespace {

// Kept as strings so that an entry which is renamed or not exported shows up as a failed lookup at
// run time. An entry added to the library is checked only once its name stands here.
const char* const entries[] = {
    "tq_open", "tq_timeout", "tq_close", "tq_lock", "tq_unlock", "tq_clear", "tq_flush", "tq_getlulist",
    "tq_getluinfo", "tq_termchr", "tq_write", "tq_read", "tq_gpibbusstatus", "tq_gpibrenctl", "tq_gpibatnctl",
    "tq_gpibpassctl", "tq_gpibsendcmd", "tq_geterrno", "tq_geterrstr", "tq_introff", "tq_intron", "tq_local",
    "tq_map", "tq_readstb", "tq_remote", "tq_setintr", "tq_trigger", "tq_unmap", "tq_vxirminfo", "tq_vxitrigoff",
    "tq_vxitrigon", "tq_xtrig", "tq_mapx", "tq_unmapx", "tq_derefptr", "tq_peekx8", "tq_peekx16", "tq_peekx32",
    "tq_pokex8", "tq_pokex16", "tq_pokex32", "tq_blockmovex", "tq_serialctrl", "tq_serialbreak", "tq_serialstat",
    "tq_serialmclctrl", "tq_serialmclstat", "tq_gpioctrl", "tq_gpiosetwidth", "tq_gpiostat", "tq_onintr",
    "tq_onsrq", "tq_cmd", "tq_bpeek", "tq_bpoke", "tq_wpeek", "tq_wpoke", "tq_lpeek", "tq_lpoke", "tq_wakefd"};

class Library {
public:
    // RTLD_NOW resolves every function the library needs at load time, so an unresolved one gives
    // a null handle here instead of a failure at some later call.
    Library() : handle_(::dlopen(tarqLibraryPath(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_) ::dlclose(handle_);
    }
    // A copy would hold the same handle and close it a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    template <class F>
    F* get(const char* name) const {
        // Nothing checks the cast: F must match the entry's real signature. With glibc a null
        // handle means RTLD_DEFAULT, which searches the running program instead, so the tests
        // assert the handle before they look anything up.
        return reinterpret_cast<F*>(::dlsym(handle_, name));
    }
    void* handle() const { return handle_; }

private:
    void* handle_;
};

TEST(TarqEntryPoints, TheSharedLibraryOffersEveryEntry) {
    Library tarq;
    ASSERT_NE(tarq.handle(), nullptr) << ::dlerror();
    for (const char* name : entries) EXPECT_NE(tarq.get<void>(name), nullptr) << name;
    // The file name must start with libtarq.so: in "/a/libtarq.so" the name is found at 3 and the
    // last slash at 2. A path without a slash works too, since npos + 1 wraps to 0.
    EXPECT_EQ(std::string(tarqLibraryPath()).find("libtarq.so"), std::string(tarqLibraryPath()).rfind('/') + 1);
}

TEST(TarqEntryPoints, BusEntriesWithoutASessionOrMapAreRefused) {
    Library tarq;
    ASSERT_NE(tarq.handle(), nullptr);
    const auto errorNumber = tarq.get<int32_t()>("tq_geterrno");
    // A returned pointer has no room for an error code, so the reason comes from tq_geterrno. The
    // two calls after it return their code directly.
    EXPECT_EQ(tarq.get<void*(int32_t, int32_t, uint32_t, uint32_t, void*)>("tq_map")(1, 3, 0, 0, nullptr), nullptr);
    EXPECT_EQ(errorNumber(), TQ_EBADID);
    tq_rminfo info{};
    EXPECT_EQ(tarq.get<int32_t(int32_t, int32_t, tq_rminfo*)>("tq_vxirminfo")(1, 24, &info), TQ_EBADID);
    EXPECT_EQ(tarq.get<int32_t(int32_t, int32_t, int32_t, int32_t, void*)>("tq_cmd")(1, 0x40000003, 8, 4, &info),
              TQ_EBADID);
    // An address in no map reads as a bus error does: all ones.
    EXPECT_EQ(tarq.get<uint16_t(const void*)>("tq_wpeek")(&info), UINT16_MAX);
    // All ones could also be real data; the error number is what tells a failed peek apart.
    EXPECT_EQ(errorNumber(), TQ_EPARAM);
    const auto text = tarq.get<const char*(int32_t)>("tq_geterrstr");
    EXPECT_STREQ(text(TQ_ETIMEOUT), "Time-out");
    EXPECT_STREQ(text(TQ_ECONNLOST), "Connection lost");
    EXPECT_STREQ(text(-7), "Unknown error");
    // This compares the two pointers, not the characters: asking twice for one code must give the
    // same stored text.
    EXPECT_EQ(text(TQ_ELOCKED), text(TQ_ELOCKED));
}

TEST(TarqEntryPoints, UnitListAndInfoDescribeTheTable) {
    TempFolder folder;
    ScopedEnv units("QEL_TARQ_UNITS", folder.write("tarq.units", "9 COM1 serial /dev/null\n30 lan lan\n").c_str());
    const int32_t* list = nullptr;
    ASSERT_EQ(tq_getlulist(&list), 0);
    EXPECT_EQ(list[0], 9);
    EXPECT_EQ(list[1], 30);
    // The list carries no count; -1 marks its end.
    EXPECT_EQ(list[2], -1);
    tq_luinfo info{};
    ASSERT_EQ(tq_getluinfo(30, &info), 0);
    // Reading by byte offset pins the binary layout callers rely on: name at 4, kind at 72, a text
    // pointer at 88. A moved or resized field fails here even though code using the member names
    // would still compile.
    const auto* bytes = reinterpret_cast<const char*>(&info);
    EXPECT_STREQ(bytes + 4, "lan");
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(bytes + 72), TQ_KIND_LAN);
    EXPECT_STREQ(*reinterpret_cast<const char* const*>(bytes + 88), "lan");
    EXPECT_EQ(tq_getluinfo(8, &info), TQ_ENOTFOUND);
    // /dev/null is no terminal.
    EXPECT_EQ(tq_open("COM1"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND);
}

// A changed file is read again and the table before is dropped once nobody holds it;
// what the entries handed out from it stays the caller's.
TEST(TarqEntryPoints, AChangedUnitTableReplacesTheOldOne) {
    TempFolder folder;
    ScopedEnv units("QEL_TARQ_UNITS", folder.write("tarq.units", "9 COM1 serial /dev/null\n").c_str());
    const int32_t* list = nullptr;
    ASSERT_EQ(tq_getlulist(&list), 0);
    tq_luinfo info{};
    ASSERT_EQ(tq_getluinfo(9, &info), 0);
    // A weak pointer watches the table without holding it. A shared one would keep it alive, and
    // expired() below could not become true.
    const std::weak_ptr<const tq::UnitTable> first = tq::currentUnits();
    folder.write("tarq.units", "20 scope tcp 127.0.0.1:5025\n21 dmm vxi11 localhost inst0\n");
    tq_luinfo changed{};
    // Unit 21 stands only in the new text, so finding it shows that this call picked up the
    // rewritten file.
    ASSERT_EQ(tq_getluinfo(21, &changed), 0);
    EXPECT_STREQ(changed.interface_name, "dmm");
    EXPECT_TRUE(first.expired());
    // list still points at what the first call handed out, so it must read 9, -1 after its table
    // is gone.
    EXPECT_EQ(std::vector<int32_t>(list, list + 2), (std::vector<int32_t>{9, -1}));
    EXPECT_STREQ(info.interface_name, "COM1");
    ASSERT_EQ(tq_getlulist(&list), 0);
    EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{20, 21, -1}));
}

TEST(TarqEntryPoints, AMissingGpibLibraryIsNotFound) {
    TempFolder folder;
    ScopedEnv units("QEL_TARQ_UNITS", folder.write("tarq.units", "14 gpib0 gpib 0\n").c_str());
    ScopedEnv library("QEL_TARQ_GPIB_LIBRARY", nullptr);
    EXPECT_EQ(tq_open("gpib0"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND);
    // The form with a number after a comma gets the same code as the bare name, not TQ_EADDRESS,
    // which a serial unit gives for "COM1,5".
    EXPECT_EQ(tq_open("gpib0,5"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND);
}

TEST(TarqEntryPoints, AMissingUnitTableIsNamedOnce) {
    TempFolder folder;
    const std::string path = folder.file("none.units");
    ScopedEnv units("QEL_TARQ_UNITS", path.c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tq_open("COM1"), 0);
    EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND);
    EXPECT_EQ(tq_open("COM2"), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::size_t at = said.find(path);
    EXPECT_NE(at, std::string::npos) << said;
    // If the path was never printed, at + 1 wraps to 0 and this search finds nothing either, so
    // only the check above fails.
    EXPECT_EQ(said.find(path, at + 1), std::string::npos) << said;
}

// A port on this host that nobody listens on.
std::string closedPort() {
    // The address leaves its port at 0, so bind picks a free one and getsockname reports which.
    // The socket never listens and is closed before the return, so a connection to that port is
    // refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return std::to_string(ntohs(address.sin_port));
}

TEST(TarqEntryPoints, ARefusedConnectionIsNoDeviceNotALostConnection) {
    TempFolder folder;
    const std::string at = "127.0.0.1:" + closedPort();
    ScopedEnv units("QEL_TARQ_UNITS", folder.write("tarq.units", "20 raw tcp " + at + "\n21 rpc vxi11 " + at + " inst0\n30 lan lan\n").c_str());
    // The last: a host whose port mapper does not answer.
    ScopedEnv portmapper("QEL_TARQ_PORTMAPPER", closedPort().c_str());
    // The first three addresses lead to the same closed port; the last gives no port, so the port
    // mapper has to be asked. The plain literals are wrapped because a braced list in a range-for
    // needs elements of one type.
    for (const std::string& address : {std::string("raw"), std::string("rpc"), "lan[" + at + "]:inst0", std::string("lan[127.0.0.1]:inst0")}) {
        EXPECT_EQ(tq_open(address.c_str()), 0) << address;
        EXPECT_EQ(tq_geterrno(), TQ_ENOTFOUND) << address;
    }
}

}  // namespace
}  // namespace qel
