#pragma once

// A view for tests that logs its three drawing hooks, with its name and the clip
// region it was given, into the recording driver's log.

#include <string>

#include "toolkit/view.h"

namespace qel {

class LogView : public View {
    QEL_CLASS(LogView, View)
public:
    static LogView* make(const char* label, PackedPoint origin, PackedPoint extent, bool opaque = false);

    void paintBackground(Region* region) override { note("bg", region); }
    void paintViewport(Region* region) override { note("vp", region); }
    void displayView(Region* region) override { note("view", region); }
    bool isOpaque() override { return opaque; }

    std::string label;
    bool opaque = false;

private:
    void note(const char* hook, Region* region);
};

}  // namespace qel
