#pragma once

// A view for tests that logs its three drawing hooks, with its name and the clip
// region it was given, into the recording driver's log. It may have a border: the
// inside rectangle is the outside less nearBorder left and top, farBorder right and
// bottom.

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

    using View::extent;
    using View::origin;
    PackedPoint origin() const override { return outsideOrigin() + nearBorder; }
    PackedPoint extent() const override { return outsideExtent() - nearBorder - farBorder; }
    Rectangle* origin(PackedPoint p) override { return View::origin(p - nearBorder); }
    Rectangle* extent(PackedPoint e) override { return View::extent(e + nearBorder + farBorder); }

    std::string label;
    bool opaque = false;
    PackedPoint nearBorder, farBorder;

private:
    void note(const char* hook, Region* region);
};

}  // namespace qel
