#pragma once

// The frame of one object view on an operator panel: a bevelled border (none, flat,
// concave or convex), an optional title bar with the object's name and the client view
// (the object's icon, detail view or, for a user object, a copy of its panel). What an
// operator may do with it depends on the panel (secured, a carbon copy), the program
// (running, run-only) and the object (imported). It writes its blocks inside the
// panel's "widget" block.

#include <cstdint>

#include "editor/titledview.h"

namespace qel {

class MenuView;
class NPortDevice;
class PanelView;
class Stream;

// What a panel frame holds: 1 icon, 2 a nested panel, 3 detail view (read from a file);
// a frame placed from the work area keeps the work-area frame's 1 (icon) or 5 (open).
enum PanelClient : std::int32_t { panelClientUnknown = 0, panelClientIcon = 1, panelClientPanel = 2,
                                  panelClientDetail = 3, panelClientOpen = 5 };

enum class BorderStyle : std::uint8_t { none, flat, concave, convex };

class PanelCarrier : public TitledView {
    QEL_CLASS(PanelCarrier, TitledView)
public:
    Object* initialize() override;
    Object* copy() const override;

    using TitledView::model;
    View* model(Object* m) override;
    NPortDevice* device() const;
    PanelView* panel() const;

    // The client view, owned by the frame.
    using TitledView::clientView;
    PanelCarrier* clientView(View* v);
    std::int32_t clientType() const { return clientType_; }
    // 0 is stored with the caution "Unknown active view type".
    PanelCarrier* clientType(std::int32_t t);
    PanelView* panelView() const;
    // The client keeps its outside size; the frame grows around it.
    PanelCarrier* clientExtent(PackedPoint e);
    PackedPoint clientExtent();

    // Title bar and border.
    bool hasTitleBar() const { return bar() != nullptr; }
    PanelCarrier* enableTitleBar();
    PanelCarrier* disableTitleBar();
    PanelCarrier* toggleTitleBar();
    BorderStyle borderStyle() const;
    PanelCarrier* borderStyle(BorderStyle s);

    // Colours and fonts: the frame's background, the client's text colour and font.
    ColorIndex defaultBgIndex();
    ColorIndex defaultFgIndex();
    FontIndex defaultFontIndex();
    PanelCarrier* initColorFonts();
    using TitledView::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex();
    using TitledView::font;
    View* font(FontIndex f) override;
    FontIndex font();
    bool haveForegroundColor();
    bool haveForegroundFont();
    bool haveBackgroundColor();
    ColorIndex titleBarBackgroundColorIndex();
    ColorIndex titleBarForegroundColorIndex();
    FontIndex titleBarFont();
    PanelCarrier* titleBarBackgroundColorIndex(ColorIndex c);
    PanelCarrier* titleBarForegroundColorIndex(ColorIndex c);
    PanelCarrier* titleBarFont(FontIndex f);
    bool wantFontAutoResizeCheckBox() const { return true; }
    bool autoResizeOnFontChange() const { return autoResizeOnFontChange_; }
    PanelCarrier* autoResizeOnFontChange(bool flag) { return autoResizeOnFontChange_ = flag, this; }

    // What the operator may do here.
    bool notSecured() const;
    bool notRunning() const;
    bool isImported() const;
    bool isCarbonCopy() const;
    bool editAllowed() const;
    bool moveAllowed() const;
    bool sizeAllowed() const { return moveAllowed(); }
    bool setPropAllowed() const;
    bool deleteAllowed() const;
    bool shouldSize();
    bool isOnPanel() const { return true; }
    PanelCarrier* setModified();

    // Commands of the frame's menu.
    MenuView* defaultMenu();
    // The client view's own menu; nil when it has none.
    MenuView* defaultClientMenu();
    PanelCarrier* moveFromUserCommand();
    PanelCarrier* sizeFromUserCommand();
    // Runs the properties dialog; answers whether it was accepted.
    bool setProperties();
    PanelCarrier* editSource();
    PanelCarrier* openPanel();
    PanelCarrier* deleteFromPanel();
    View* presentationViewFor(const Object* m);

    bool leftButtonDown() override;
    bool nonClientLeftButtonDown() override;
    // The sizing cursor over the corner that sizes the frame.
    bool cursorMove() override;
    // A right press outlines the frame until the release brings its menu.
    bool rightButtonDown() override;
    PanelCarrier* highlightAndWait();
    bool rightButtonUp() override;
    bool nonClientRightButtonUp() override { return rightButtonUp(); }
    bool keyboardEvent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    bool couldTakeFocus() override;
    bool canTakeFocus() override;
    void setFocus() override;

    void saveToLevel(Stream* writer, int level) override;
    using TitledView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    void relayout() { extent(extent()); }
    // The frame's model, name and title defaults on a bar its base made.
    void dressTitleBar();

    std::int32_t clientType_ = panelClientUnknown;
    bool autoResizeOnFontChange_ = false;
};

}  // namespace qel
