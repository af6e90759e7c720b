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

// Server side: the name of the file answering one request (a picture or an error page),
// or nothing when none could be written.
std::string webRequestImage(WebViewKind kind, const std::string& text);
// Main side: draws the view of the kind into a file; the file's name, or an error page's.
std::string renderWindowImage(WebViewKind kind, const std::string& text);

// New empty files of this user in the temporary folder, made exclusively: qel<n>.png and
// qel<n>.html for the first n from 0 to 999 that is free; nothing when none is.
std::string webTempImageName();
std::string webTempHtmlName();

// Tells the main window's status bar that the log cannot be written.
void webPostLogError();

}  // namespace qel
