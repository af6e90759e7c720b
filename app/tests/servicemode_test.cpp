#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/servicemode.h"

namespace qel {
namespace {

// The client's display text: "default" leaves the service's own display; a text with
// no colon, zero or full stop is a machine name, whose first screen is meant.
TEST(ServiceDisplay, DefaultKeepsTheServicesOwnAndABareNameMeansItsFirstScreen) {
    const struct {
        const char* text;
        std::optional<std::string> display;
    } cases[] = {
        {"default", std::nullopt},
        {"DeFault", std::nullopt},
        {nullptr, std::nullopt},
        {"lab", "lab:0.0"},
        {"lab:1", "lab:1"},
        {":7", ":7"},
        {"host10", "host10"},
        {"a.b", "a.b"},
    };
    for (const auto& c : cases) EXPECT_EQ(serviceDisplay(c.text), c.display) << (c.text ? c.text : "(nil)");
}

}  // namespace
}  // namespace qel
