#pragma once

// The frame of an object on a work area. It draws a 3-pixel border around its client
// view, the object's icon view or its open view; with the open view it may add a title
// bar on top and the pin strips beside it. It keeps the lines that end at the object's
// pins and knows where each pin lies on its edge. The stored rectangle is the outside
// one, border and selection shadow included; origin and extent answer the inside.

#include <cstdint>

#include "editor/lineend.h"
#include "toolkit/view.h"

namespace qel {

class Collection;
class IdList;
class IOPanel;
class NPortDevice;
class TitleBar;

// Which view fills a frame.
enum FrameClient : std::int32_t { clientUnknown = 0, clientIcon = 1, clientOpen = 5 };

class DevCarrier : public View, public LineEnd {
    QEL_CLASS(DevCarrier, View)
public:
    static constexpr int borderWidth = 3;
    static constexpr int gridUnit = 10;
    static int shadowWidth() { return shadowWidth_; }
    // Cleared only while printing or a screen dump runs: frames then stay where they are.
    static bool snapToGridEnabled() { return snapToGridEnabled_; }
    static void snapToGridEnabled(bool flag) { snapToGridEnabled_ = flag; }
    // The smallest multiple of the grid unit above v: 0 to 9 give 10, 10 to 19 give 20.
    static int snapUp(int v);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    using View::model;
    View* model(Object* m) override;
    NPortDevice* device() const;
    FrameHost* context() const override { return context_; }
    DevCarrier* context(FrameHost* host);
    View* endView() override { return this; }

    // Geometry.
    using View::origin;
    using View::extent;
    PackedPoint origin() const override;
    PackedPoint extent() const override;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint minimumSize();
    PackedPoint defaultExtent() override;
    PackedPoint nonClientExtent();
    DevCarrier* clientViewOrigin(PackedPoint p);
    DevCarrier* clientViewExtent(PackedPoint e);
    PackedPoint pinCenter();
    PackedPoint snapDeltaForSize(PackedPoint p, PackedPoint s);
    DevCarrier* snapToGrid();
    View* moveToSize(PackedPoint p, PackedPoint s) override;
    bool containsPt(PackedPoint p) const override;
    PackedPoint visualOrigin() override { return outsideOrigin(); }
    PackedPoint visualExtent() override;
    PackedPoint visualCorner() { return visualOrigin() + visualExtent() - onePoint; }
    DevCarrier* visualOrigin(PackedPoint p);
    DevCarrier* visualExtent(PackedPoint e);
    DevCarrier* visualCorner(PackedPoint p);
    int xPosn(DevCarrier* other) { return other->visualOrigin().x() < visualOrigin().x() ? 1 : -1; }
    int yPosn(DevCarrier* other) { return other->visualOrigin().y() < visualOrigin().y() ? 1 : -1; }
    bool canStretchX() override;
    bool canStretchY() override;
    bool isOpaque() override { return !selected_; }

    // Client views. The frame owns both; one of them is its client.
    View* clientView() override;
    std::int32_t clientType() const { return clientType_; }
    View* iconViewIfExists() const { return iconView_; }
    View* openViewIfExists() const { return openView_; }
    DevCarrier* iconView(View* v);
    DevCarrier* openView(View* v);
    // Makes the view of that type its client (1 icon, 5 open) and lays it out.
    DevCarrier* setClientView(std::int32_t type);

    // Title bar.
    TitleBar* defaultTitleBar();
    View* titleBar() override;
    TitleBar* titleBarIfExists() const { return titleBar_; }
    bool hasTitleBar() const;
    bool openViewHasTitleBar() const;
    bool showTitle() const { return showTitle_; }
    DevCarrier* showTitle(bool flag) { return showTitle_ = flag, this; }
    DevCarrier* enableTitleBar();
    DevCarrier* disableTitleBar();
    DevCarrier* toggleTitleBar();
    DevCarrier* titleBarBackgroundColorIndex(ColorIndex c);
    DevCarrier* titleBarForegroundColorIndex(ColorIndex c);
    DevCarrier* titleBarFont(FontIndex f);
    bool titleBarAvailable() const { return clientType_ != clientIcon; }
    bool terminalsAvailable() const { return clientType_ != clientIcon; }
    bool restoreAllowed() const { return clientType_ == clientIcon; }
    bool isAtomic() const { return clientType_ != clientOpen; }

    // Colours and fonts.
    using View::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return bgColor_; }
    View* backgroundColorIndex(ColorIndex c, ColorIndex, ColorIndex) override { return backgroundColorIndex(c); }
    DevCarrier* backgroundColorIndex(ColorIndex c);
    ColorIndex highlightColorIndex() const { return topColor_; }
    ColorIndex shadowColorIndex() const { return bottomColor_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex();
    View* font(FontIndex f) override;
    FontIndex font();

    // Selection shadow and marks.
    DevCarrier* showSelectHighlight();
    DevCarrier* hideSelectHighlight();
    bool isSelected() const { return selected_; }
    DevCarrier* isFound(bool flag) { return found_ = flag, this; }
    DevCarrier* showDownStreamFrom(bool flag);

    // Pins and the lines that end at them.
    PackedPoint locationOfInput(std::int16_t i) override;
    PackedPoint locationOfOutput(std::int16_t i) override;
    std::int16_t inputNear(PackedPoint p);
    std::int16_t actualInputNear(PackedPoint p);
    std::int16_t outputNear(PackedPoint p);
    PinHit findInputNearestAllInputs(PackedPoint p, bool all) override;
    PinHit findOutputNearest(PackedPoint p) override;
    Object* inputAt(std::int16_t i) override;
    Object* outputAt(std::int16_t i) override;
    PolyLine* inputConnectionAt(std::int16_t i) override;
    // The lines leaving output i, or null before the first.
    Collection* outputConnectionsAt(std::int16_t i) const;
    LineEnd* atInputAttach(std::int16_t i, PolyLine* line) override;
    LineEnd* atOutputAttach(std::int16_t i, PolyLine* line) override;
    LineEnd* atInputRemove(std::int16_t i, PolyLine* line) override;
    LineEnd* atOutputRemove(std::int16_t i, PolyLine* line, LineEnd* dest, std::int16_t destPin) override;
    ColorIndex colorIndexForInput(std::int16_t i) override;
    ColorIndex colorIndexForOutput(std::int16_t i) override;
    void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) override;

    // Pin strips beside the open view.
    bool terminalsDisplayed() const { return terminalsDisplayed_; }
    DevCarrier* enableShowTerminals() { return terminalsDisplayed_ = true, this; }
    DevCarrier* disableShowTerminals() { return terminalsDisplayed_ = false, this; }
    IOPanel* inputPanel() const { return inputPanel_; }
    IOPanel* outputPanel() const { return outputPanel_; }

    // Painting.
    void paintViewport(DispDriver& d, Region* region) override;
    DevCarrier* repaintBorder();

    DevCarrier* setModified();
    bool notImported() const;

protected:
    // Places the title bar, the strips and the client inside the present rectangle.
    void layout();
    int titleHeight() const;
    // The outside extent without the shadow.
    PackedPoint bodyExtent() const;
    std::int16_t nearestOf(PackedPoint p, int from, int to, bool outputs, bool freeOnly);

    IdList* inputConnections_ = nullptr;
    IdList* outputConnections_ = nullptr;
    FrameHost* context_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    IOPanel* inputPanel_ = nullptr;
    IOPanel* outputPanel_ = nullptr;
    View* iconView_ = nullptr;
    View* openView_ = nullptr;
    std::int32_t clientType_ = clientUnknown;
    bool showTitle_ = true;
    bool terminalsDisplayed_ = false;
    bool selected_ = false;
    bool found_ = false;
    bool downStreamFrom_ = false;
    ColorIndex bgColor_ = 0;
    ColorIndex topColor_ = 0;
    ColorIndex bottomColor_ = 0;
    ColorIndex fgColor_ = 0;
    FontIndex textFont_ = 0;
    bool autoResizeOnFontChange_ = false;
    char* iconViewInfo_ = nullptr;
    char* openViewInfo_ = nullptr;

private:
    static int shadowWidth_;
    static bool snapToGridEnabled_;
};

}  // namespace qel
