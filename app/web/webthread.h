#pragma once

// The web server's thread and the hand-over of each picture request to the main thread,
// which alone may touch views and drivers: the request is posted to the event loop, the
// server thread waits for its own answer up to the time-out.

#include <string>

#include "app/web/webmanager.h"

namespace qel {

// Starts the thread serving the port; nothing when one runs.
bool webStartThread(int port);
// Stops it: the daemon is asked to end after the request it serves, and the thread is
// waited for (a bounded wait, then the thread is left to end by itself).
bool webStopThread();
bool webThreadRunning();

// A view's picture as the main thread leaves it: drawn there, written to its file by the
// server thread, so that a running program pays for the drawing only.
struct WebPicture {
    std::string file;      // the answer when nothing was drawn: an error page
    void* image = nullptr; // the display driver's picture, freed once written
    std::string failure;   // the error page's message should writing the picture fail
};

// Server side: the name of the file answering one request (a picture or an error page),
// or nothing when none could be written.
std::string webRequestImage(WebViewKind kind, const std::string& text);
// Main side: draws the view of the kind, or makes the error page.
WebPicture renderWindowImage(WebViewKind kind, const std::string& text);
// Server side: the picture's file, or its error page; the picture is freed.
std::string webWritePicture(WebPicture& picture);
// Either side: an answer nobody waits for any more, freed or deleted.
void webDropPicture(WebPicture& picture);

// New empty files of this user in the temporary folder, made exclusively: qel<n>.png and
// qel<n>.html for the first n from 0 to 999 that is free; nothing when none is.
std::string webTempImageName();
std::string webTempHtmlName();

// Tells the main window's status bar that the log cannot be written.
void webPostLogError();

}  // namespace qel
