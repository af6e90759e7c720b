#pragma once

// The keeper of this environment's connections to the service managers of other hosts
// and to the services started there for remote libraries. Every connection is a record
// that counts its users: libraries on one host and display share one service and its
// link, which ends with the last of them; a manager connection lasts while a start needs
// it. Used from the main thread only.

#include <memory>
#include <string>
#include <vector>

namespace qel {

class ComLink;
class NetMsg;

// One open connection and those who share it.
struct Resource {
    std::shared_ptr<ComLink> link;
    std::string sourceName;  // "servicemanager", or the library path of a service
    std::string host;        // as the caller gave it
    std::string libraryName;
    std::string displayServer;
    int users = 0;
};

class NetMan {
public:
    // Seconds every wait for a reply lasts (0: no limit).
    static void timeout(double seconds);
    static double timeout();
    // Keeps every service manager connection open once made, for debugging a manager
    // (the start-up option "cdm").
    static void keepServiceManagers(bool keep);
    // This computer's name, without its domain.
    static std::string computerName();

    // The link of a service on host that has the library at path loaded under alias:
    // an existing record for the alias gets one user more; else a service of that host
    // for the same display loads the library; else a service is started and loads it.
    static ComLink* getServiceAt(const std::string& host, const std::string& path, const std::string& alias,
                                 const std::string& display, const std::string& geometry);
    // One user less; the last unloads the library, and the last library of a service
    // ends the service.
    static void doneWithService(const std::string& host, const std::string& alias);
    // Nil when none.
    static Resource* checkForServiceAt(const std::string& host, const std::string& alias);
    // Forgets every record of a link found dead, sending nothing on it.
    static void removeResource(const ComLink* link);

    // Turns a reply's status into an error naming service and host; success does nothing.
    static void decipherStatus(NetMsg* msg, const std::string& service, const std::string& host);

private:
    static void initializeServiceAt(const std::string& host, const std::string& path, const std::string& alias,
                                    const std::string& display, const std::string& geometry);
    static void loadLibrary(const std::string& path, ComLink* link, const std::string& host,
                            const std::string& alias);
    static void unloadLibrary(ComLink* link, const std::string& host, const std::string& alias);
    // Takes the record out of its host's list: true when it was the host's last.
    static bool dropRecord(const Resource* r);
    static ComLink* getServiceManagerAt(const std::string& host);
    static void doneWithServiceManagerAt(const std::string& host);
};

}  // namespace qel
