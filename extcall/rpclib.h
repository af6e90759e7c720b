#pragma once

// A remote-function library: the user functions of a program file on another host,
// loaded by a service there under this library's name, made callable here by name.
// Importing starts or shares the service through NetMan; the library is one user of it
// until it goes.

#include <cstdint>
#include <string>
#include <vector>

#include "model/library.h"

namespace qel {

class ComLink;
class RPCFunc;

class RPCLib : public Library {
    QEL_CLASS(RPCLib, Library)
public:
    Object* free() override;
    std::int16_t libType() const override { return remoteFunctions; }

    const std::string& hostName() const { return host_; }
    RPCLib* hostName(const std::string& host);
    const std::string& serviceName() const { return service_; }
    RPCLib* serviceName(const std::string& path);
    RPCLib* displayServer(const std::string& display);
    RPCLib* geometry(const std::string& geometry);
    std::int32_t timeout() const { return timeout_; }
    RPCLib* timeout(std::int32_t seconds);
    // Every function takes the library's time-out.
    void propagateTimeouts();
    bool debugMode() const { return debug_; }
    // Calls of every function then ask the service for its debugger, or no longer do.
    void debugMode(bool flag) override;
    void propagateDebugMode();

    // The service hears of each run of the program, for every function.
    void initPreRun() override;
    void postRun(bool endedInError) override;

    // Has the service (started, or shared with other libraries of the host) load the
    // file under the library's name and makes a function for each it reports. A
    // service that died on the way is forgotten, so the next import starts another.
    void importFromFile(const char* servicePath);
    // The same file on the same host, still served.
    bool isLibrarySame(const char* path, const char* host) const;
    Object* callableNamed(const char* name) const override;
    void eachFunctionName(const std::function<void(const char*)>& each) const override;
    int numFunctions() const { return static_cast<int>(functions_.size()); }
    RPCFunc* functionAt(int i) const { return functions_[i]; }

    // The link of the service that has the library; 862 when it has gone.
    ComLink* serviceLink() const;
    // The same, nil when it has gone.
    ComLink* liveServiceLink() const;
    // The error says the service or its connection died, so its link is of no more use.
    static bool isServiceGone(int code) { return code == 855 || code == 862 || code == 920; }
    // Forgets the service whose link died, sending nothing on it, so that the next
    // import starts another.
    void serviceDied();

private:
    void freeFunctions();
    void endUse();

    std::string host_;
    std::string service_;
    std::string display_;
    std::string geometry_;
    std::int32_t timeout_ = 60;
    bool debug_ = false;
    bool inUse_ = false;
    std::vector<RPCFunc*> functions_;
};

}  // namespace qel
