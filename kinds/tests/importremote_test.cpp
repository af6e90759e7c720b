// Import Library's remote kind without a service: its settings set from data, the names
// older program files gave its control inputs, the inputs going when the kind changes,
// and the settings a load needs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extcall/netman.h"
#include "kinds/importlib.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/strarray.h"
#include "values/longint.h"

namespace qel {
namespace {

// Pins are numbered from 1, so the loop runs up to and including numInputs(). The names come back
// in pin order, which lets the tests compare order as well as content.
std::vector<std::string> importInputNames(const NPortDevice* device) {
    std::vector<std::string> names;
    for (std::int16_t n = 1; n <= device->numInputs(); ++n) names.emplace_back(device->inputAt(n)->name());
    return names;
}

// A remote Import with every control input its kind offers.
Import* remoteImportWithAllInputs(RootContext* program) {
    // The import joins the program and gets its kind before its names are asked for, because the
    // names offered depend on the kind. The callers keep the program alive for as long as they use
    // the returned pointer.
    auto* import = static_cast<Import*>(Import::new_());
    program->addDevice(import);
    import->libType(Import::remoteFunction);
    Owned<StrArray> names(import->controlInputNames());
    // The name list counts from 0 and the pins from 1, so numInputs() + 1 appends: the first name
    // becomes pin 1 and the seventh pin 7.
    for (int i = 0; i < names->size(); ++i)
        import->addControlInputNamedAt(names->strAt(i), static_cast<std::int16_t>(import->numInputs() + 1));
    return import;
}

// Sets a control pin's value and performs its action directly, without running the program. The
// assertion leaves only this helper when the pin is not found, so the calling test carries on
// after the failure.
void feedImportPin(Import* import, const char* pin, std::int32_t value) {
    InputTerm* term = import->inputTagged(pin);
    ASSERT_NE(term, nullptr) << pin;
    term->newOwnedSignal(static_cast<LongInt*>(LongInt::new_())->longValue(value));
    import->perform(term->message());
}

TEST(ImportControlInputs, TheRemoteKindsTimeoutAndDebugFlagComeFromData) {
    Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
    Import* import = remoteImportWithAllInputs(program.get());
    EXPECT_EQ(importInputNames(import),
              (std::vector<std::string>{"Library Name", "Remote Host Name", "Remote File Name", "Remote Timeout",
                                        "Display Server", "Geometry (800x500+0-0)", "Remote Debug"}));
    feedImportPin(import, "Remote Timeout", 5);
    EXPECT_EQ(import->timeoutVal(), 5);
    // The 0 comes after a stored 5 on purpose: reading 60 afterwards shows that zero selects the
    // default instead of keeping the earlier timeout.
    feedImportPin(import, "Remote Timeout", 0);
    EXPECT_EQ(import->timeoutVal(), 60);
    // A 2 shows that the flag takes a number other than 1 as true; the 0 then has to turn it off
    // again.
    feedImportPin(import, "Remote Debug", 2);
    EXPECT_TRUE(import->remoteDebug());
    feedImportPin(import, "Remote Debug", 0);
    EXPECT_FALSE(import->remoteDebug());
}

// Each case starts from the seven remote inputs and sets a kind. User and compiled functions keep
// just "Library Name", which they share with the remote kind, while setting the remote kind again
// must leave all seven in their order.
TEST(ImportControlInputs, ChangingTheKindDeletesTheInputsItDoesNotOffer) {
    const struct {
        Import::LibKind to;
        std::vector<std::string> left;
    } cases[] = {
        {Import::userFunction, {"Library Name"}},
        {Import::compiledFunction, {"Library Name"}},
        {Import::remoteFunction,
         {"Library Name", "Remote Host Name", "Remote File Name", "Remote Timeout", "Display Server",
          "Geometry (800x500+0-0)", "Remote Debug"}},
    };
    for (const auto& c : cases) {
        // Changing the kind deletes pins, so each case needs a new program and import to start
        // from the full set.
        Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
        Import* import = remoteImportWithAllInputs(program.get());
        import->libType(c.to);
        EXPECT_EQ(importInputNames(import), c.left) << c.to;
    }
    // From compiled to remote, the file inputs go.
    Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
    // The opposite direction needs an import that begins as compiled, with its two file inputs
    // added by hand at pins 1 and 2. Neither is offered by the remote kind, so the count drops
    // from 2 to 0.
    auto* import = static_cast<Import*>(Import::new_());
    program->addDevice(import);
    import->libType(Import::compiledFunction);
    import->addControlInputNamedAt("File Name", 1);
    import->addControlInputNamedAt("Definition File", 2);
    import->libType(Import::remoteFunction);
    EXPECT_EQ(import->numInputs(), 0);
}

class ImportProgramFiles : public KindTest {};

// The text holds three older spellings: "Host Name" gains its "Remote" prefix, "XWindow Display
// Server" loses its first word, and "geometry" gets a capital. The pins keep the order they have
// in the file.
TEST_F(ImportProgramFiles, OlderFilesPinNamesReadAsTheCurrentOnes) {
    Owned<RootContext> program(readDeviceList(
        " (deviceList\n"
        "  (device 1 IMPORT (properties (name \"Import Library\") (libType RPC) (libName \"rl\"))\n"
        "   (interface (input 1 (name \"Host Name\") (type control))\n"
        "    (input 2 (name \"XWindow Display Server\") (type control))\n"
        "    (input 3 (name \"geometry (800x500+0-0)\") (type control))))\n"
        "  (configuration)))\n"));
    // A failed read shows the error buffer's text, which says more than a null pointer would.
    ASSERT_NE(program.get(), nullptr) << errorState.errorMessageBuffer;
    EXPECT_EQ(importInputNames(program->deviceAt(0)),
              (std::vector<std::string>{"Remote Host Name", "Display Server", "Geometry (800x500+0-0)"}));
}

// Each case leaves one setting blank and fills in the other. Both failures raise 642, so only the
// message text tells which setting was found missing.
TEST(ImportRemoteKind, ALoadWithoutHostOrRemoteFileIs642) {
    const struct {
        const char* host;
        const char* file;
        const char* missing;
    } cases[] = {
        {"", "/a/lib.qel", "Host name must be specified"},
        {"somehost", "", "Remote service must be specified"},
    };
    for (const auto& c : cases) {
        Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
        auto* import = static_cast<Import*>(Import::new_());
        program->addDevice(import);
        import->libType(Import::remoteFunction);
        import->hostNameStr(c.host)->remoteFileNameStr(c.file);
        const Raised r = raised([&] { import->loadLib(); });
        EXPECT_EQ(r.code, 642) << c.missing;
        EXPECT_NE(r.message.find(c.missing), std::string::npos) << r.message;
        // A refused load must also leave no library registered in the program under the import's
        // library name.
        EXPECT_EQ(program->getLibraryNamed(import->libraryNameStr()), nullptr);
        // Clears the raised error so that the next case starts without it.
        errClear();
    }
}

// "localhost" stands for this computer, by its name, whatever case it is written in; a
// host with a port keeps its text. Without a manager to reach the load fails naming the
// host it tried.
TEST(ImportRemoteKind, LocalhostIsLoadedFromThisComputersName) {
    // The expected name is asked for at run time because it differs from one computer to another;
    // the cases therefore hold std::string instead of literals.
    const std::string own = NetMan::computerName();
    const struct {
        std::string host;
        std::string named;
    } cases[] = {{"localhost", own}, {"LocalHost", own}, {"localhost:1", "localhost:1"}};
    for (const auto& c : cases) {
        Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
        auto* import = static_cast<Import*>(Import::new_());
        program->addDevice(import);
        import->libType(Import::remoteFunction);
        import->hostNameStr(c.host.c_str())->remoteFileNameStr("/a/lib.qel");
        const Raised r = raised([&] { import->loadLib(); });
        EXPECT_EQ(r.code, 851) << c.host;
        // Searching for "host, " together with the name ties the match to the host the message
        // reports. For "LocalHost" that must be the computer's own name, and for "localhost:1" the
        // text as given, port included.
        EXPECT_NE(r.message.find("host, " + c.named), std::string::npos) << c.host << ": " << r.message;
        EXPECT_EQ(program->getLibraryNamed(import->libraryNameStr()), nullptr);
        errClear();
    }
}

}  // namespace
}  // namespace qel
