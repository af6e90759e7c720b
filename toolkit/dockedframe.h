#pragma once

// The bars the main frame keeps along its four edges, between the menu bar and the
// client area: tool rows 26 pixels deep and, at most, one stretchable group of views
// with a splitter on the edge towards the client area, dragged to resize the dock.
// Frame is a plain container that owns its sub-views or only shares them.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class ViewGroup;

enum DockLocation : std::int32_t { dockTop = 0, dockBottom = 1, dockLeft = 2, dockRight = 3 };

class DockedFrame : public View3d {
    QEL_CLASS(DockedFrame, View3d)
public:
    static constexpr int rowDepth = 26;

    Object* initialize() override;
    // Refused: error 999.
    Object* copy() const override;
    Object* free() override;

    DockedFrame* setNumRows(int n);
    int getNumRows() const { return numRows_; }
    // 0 horizontal (top and bottom docks), 1 vertical (left and right).
    DockedFrame* setOrientation(int o);
    int getOrientation() const { return orientation_; }
    DockedFrame* setLocation(int l);
    int getLocation() const { return location_; }
    ViewGroup* stretchGroup() const { return stretchGroup_; }

    // The border widths: 2 on the outer edges, 4 for the splitter with a group.
    int topBorder() const;
    int bottomBorder() const;
    int leftBorder() const;
    int rightBorder() const;

    using View3d::origin;
    using View3d::extent;
    PackedPoint origin() const override;
    PackedPoint extent() const override;
    Rectangle* origin(PackedPoint p) override;
    // The main frame sends 0 for the dimension the dock fills itself.
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;

    DockedFrame* addStretchableView(View* v);
    DockedFrame* removeStretchableView(View* v);
    bool isOverSplitter() const;
    bool nonClientCursorMove() override;
    bool cursorMove() override;
    bool leftButtonDown() override;
    bool nonClientLeftButtonDown() override { return leftButtonDown(); }
    bool rightButtonDown() override { return true; }
    void paintViewport(DispDriver& d, Region* region) override;

private:
    bool vertical() const { return orientation_ == 1; }
    // The main frame laid out again with its own extent, then repainted.
    void relayoutFrame();
    bool dragSplitter();

    std::int16_t orientation_ = 0;
    std::int16_t numRows_ = 0;
    std::int32_t location_ = dockTop;
    ViewGroup* stretchGroup_ = nullptr;
};

class Frame : public View {
    QEL_CLASS(Frame, View)
public:
    Object* initialize() override;
    // Frees the sub-views it owns; those it shares are only detached.
    Object* free() override;
    Frame* ownSubViews(bool flag);
    bool ownSubViews() const { return ownSubViews_; }

private:
    bool ownSubViews_ = true;
};

}  // namespace qel
