#pragma once

// The hosts the gateway lists of the configuration dialogs offer: "This host", the gateway
// of every configured instrument (plug-and-play entries have none) and every host chosen
// since the program started, once each and sorted.

#include <string>
#include <vector>

namespace qel {

std::vector<std::string> gatewayHosts();
// A host typed or chosen in a gateway list; empty ones are not kept.
void rememberGateway(const std::string& host);

}  // namespace qel
