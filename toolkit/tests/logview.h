#pragma once

// A view for tests that logs its three drawing hooks, with its name and the clip
// region it was given, into the log of the recording driver it was handed. It may have
// a border: the inside rectangle is the outside less nearBorder left and top, farBorder
// right and bottom.

#include <string>

#include "toolkit/view.h"

namespace qel {

class LogView : public View {
    QEL_CLASS(LogView, View)
public:
    static LogView* make(const char* label, PackedPoint origin, PackedPoint extent, bool opaque = false);

    void paintBackground(DispDriver& d, Region* region) override { note(d, "bg", region); }
    void paintViewport(DispDriver& d, Region* region) override { note(d, "vp", region); }
    void displayView(DispDriver& d, Region* region) override { note(d, "view", region); }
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
    void note(DispDriver& d, const char* hook, Region* region);
};

}  // namespace qel
