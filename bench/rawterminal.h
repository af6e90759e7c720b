#pragma once

// Benchmarks' raw way to a serial line: the terminal opened and put in raw mode with
// termios alone, as a program that needs no library would do it.

#include <fcntl.h>
#include <termios.h>

#include <string>

inline int openRawTerminal(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}
