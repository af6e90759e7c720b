#pragma once

// A bevelled view of two parts stacked: a title bar across the top and one client view
// filling the rest. Colours and the model reach both parts; dragging or sizing the
// client moves or sizes the whole, and a titled view that is the client of another
// passes its origin and size requests up to it.

#include "toolkit/view3d.h"

namespace qel {

class TitleBar;

class TitledView : public View3d {
    QEL_CLASS(TitledView, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    View* titleBar() override;
    // Replaces the field only: the old bar is neither detached nor freed.
    TitledView* titleBar(TitleBar* bar);
    TitledView* title(const char* text);
    static TitleBar* newTitleBar();
    TitledView* enableTitleBar();
    TitledView* disableTitleBar();

    View* clientView() override { return client_; }
    // The old client is detached and kept by the caller.
    TitledView* setClientView(View* v);
    // The old client is freed.
    TitledView* clientView(View* v);

    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* backgroundColorIndex(ColorIndex a, ColorIndex b, ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;
    View* model(Object* m) override;
    using View3d::model;

    int minimumClientWidth();
    TitledView* clientViewOrigin(PackedPoint p);
    TitledView* clientViewExtent(PackedPoint e);
    View* interactiveMove(View* v) override;
    View* interactiveSize(View* v) override;
    View* interactiveShape(View* v) override;
    bool leftButtonDown() override;

    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;

protected:
    TitleBar* bar() const { return titleBar_; }
    View* client() const { return client_; }

private:
    void storeClient(View* v);
    // The super-view when this view is its client; nil otherwise.
    TitledView* enclosingTitledView() const;

    TitleBar* titleBar_ = nullptr;
    View* client_ = nullptr;
};

}  // namespace qel
