#pragma once

// The daemon's state inside its own files: settings are written by the main thread and
// read by the server thread, so the texts sit behind a lock and are read as copies.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/web/httpdaemon.h"

namespace qel {

struct HttpUrlEntry {
    HttpHandler handler;
    int methodMask;
    std::string pattern;
    void* parameter;
};

struct HttpSettings {
    std::string docRoot = "/www";
    std::string listenAddress = "127.0.0.1";
    double readTimeout = 10.0;
    bool putAllowed = false;
    std::string user, password, realm;
};

struct HttpState {
    std::atomic<int> debugLevel{0};
    std::atomic<int> listenSocket{-1};
    std::atomic<int> port{0};
    std::atomic<bool> shutdownRequested{false};
    std::atomic<HttpHook> logHook;
    std::atomic<HttpHook> errorHook;
    std::vector<HttpUrlEntry> urls;  // set before the daemon runs
    std::string lastMessage;
    std::mutex lock;
    HttpSettings settings;

    HttpSettings copy() {
        std::lock_guard<std::mutex> hold(lock);
        return settings;
    }
};

HttpState& httpState();

// A progress line (kinds 1 to 8, only with debugging on) or an error (kind 0).
void httpLog(int kind, HttpRequest* request, const char* format, ...) __attribute__((format(printf, 3, 4)));
void httpSetLastMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends what is written so far; marks the peer gone when it cannot be reached.
void httpFlush(HttpRequest* request);
void httpPut(HttpRequest* request, class HttpReader& reader);
void httpDebugPage(const char* pattern, HttpRequest* request, void* parameter);

}  // namespace qel
