#include "app/web/webthread.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "app/web/httpdaemon.h"
#include "toolkit/mainthreadtasks.h"
#include "toolkit/statusbar.h"

namespace qel {
namespace {

std::mutex threadLock;
// Never destroyed: a process that ends with the server running must not abort for it.
std::thread& serverThread = *new std::thread;
std::atomic<bool> running{false};

// One request's answer, shared by the waiting server thread and the main thread, so a
// late answer reaches its own request and nobody else's.
struct Job {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    WebPicture picture;
};

void serverThreadMain(int port) {
    httpDebugOn();
    webRegisterUrls();
    httpDaemon(port);
    webLogText("Error initiating web server\n");
    running = false;
}

std::string tempName(const char* extension) {
    const char* folder = std::getenv("TMPDIR");
    const std::string base = std::string(folder && *folder ? folder : "/tmp") + "/qel";
    for (int n = 0; n < 1000; ++n) {
        const std::string name = base + std::to_string(n) + extension;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
    }
    return {};
}

}  // namespace

bool webStartThread(int port) {
    std::lock_guard<std::mutex> hold(threadLock);
    if (running) return true;
    // A thread whose daemon ended by itself (a port it could not bind) is gathered now.
    if (serverThread.joinable()) serverThread.join();
    running = true;
    serverThread = std::thread(serverThreadMain, port);
    return true;
}

bool webStopThread() {
    std::lock_guard<std::mutex> hold(threadLock);
    if (running) {
        webLogText("Stopping Web Server\n");
        httpShutdownSocket();
    }
    if (serverThread.joinable()) {
        // The daemon ends after the request it serves, which waits for the main thread at
        // most the time-out: the main thread answers those requests while it waits here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(webGetTimeout() + 5);
        while (running && std::chrono::steady_clock::now() < deadline) {
            runMainThreadTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (running) {
            webLogText("-- terminating thread\n");
            serverThread.detach();
        } else {
            serverThread.join();
        }
    }
    running = false;
    return true;
}

bool webThreadRunning() { return running; }

std::string webRequestImage(WebViewKind kind, const std::string& text) {
    auto job = std::make_shared<Job>();
    postToMainThread([job, kind, text] {
        if (StatusBar* bar = StatusBar::mainBar()) bar->displayHttpServerActive();
        WebPicture picture = renderWindowImage(kind, text);
        if (StatusBar* bar = StatusBar::mainBar()) bar->displayHttpServerInActive();
        std::lock_guard<std::mutex> hold(job->lock);
        if (job->abandoned) {
            webDropPicture(picture);
            return;
        }
        job->picture = std::move(picture);
        job->finished = true;
        job->done.notify_one();
    });
    std::unique_lock<std::mutex> hold(job->lock);
    const auto limit = std::chrono::duration<double>(webGetTimeout());
    if (job->done.wait_for(hold, std::chrono::duration_cast<std::chrono::milliseconds>(limit),
                           [&] { return job->finished; }))
        return webWritePicture(job->picture);
    job->abandoned = true;
    hold.unlock();
    return webErrorPage("Time-out occurred.\n");
}

std::string webTempImageName() { return tempName(".png"); }
std::string webTempHtmlName() { return tempName(".html"); }

void webPostLogError() {
    postToMainThread([] {
        if (StatusBar* bar = StatusBar::mainBar()) bar->displayHttpServerError();
    });
}

}  // namespace qel
