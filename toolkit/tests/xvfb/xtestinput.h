#pragma once

// Input injected into the X server through its XTest extension, as if the user moved
// the pointer and pressed its first button. Kept apart from the Qt headers, whose names
// the X headers' macros would clash with.

namespace qel {

class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // Whether the server was reached and has the extension.
    bool available() const;
    // Screen coordinates.
    void moveTo(int x, int y);
    void button1(bool down);

private:
    void* display_ = nullptr;
    bool extension_ = false;
};

}  // namespace qel
