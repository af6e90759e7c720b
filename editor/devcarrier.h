#pragma once

// The frame of an object on a work area. It draws a 3-pixel border around its client
// view, the object's icon view or its open view; with the open view it may add a title
// bar on top and the pin strips beside it. It keeps the lines that end at the object's
// pins and knows where each pin lies on its edge. The stored rectangle is the outside
// one, border and selection shadow included; origin and extent answer the inside.

#include <cstdint>
#include <string>

#include "editor/lineend.h"
#include "toolkit/view.h"

namespace qel {

class Collection;
class IdList;
class ContextView;
class PropDlg;
class IOPanel;
class MenuView;
class NPortDevice;
class PPConfig;
class PrintLayout;
class Stream;
class TitleBar;
enum class NamedError : std::uint16_t;  // runtime/namederrors.h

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
    // The views, built first from their remembered text when they were read but not
    // yet needed; null when the object has none.
    View* iconView();
    View* openView();
    bool iconViewAvailable() const { return iconView_ || iconViewInfo_; }
    bool openViewAvailable() const { return openView_ || openViewInfo_; }
    // The open view the icon stands for: built from its saved text, or made from the kind
    // when the file kept only the icon.
    virtual View* openViewOfIcon();
    const char* iconViewInfo() const { return iconViewInfo_; }
    const char* openViewInfo() const { return openViewInfo_; }
    DevCarrier* delayedGetIconViewFrom(Stream* reader);
    DevCarrier* delayedGetOpenViewFrom(Stream* reader);
    // 2 and 3 (panel, detail) are taken as the open view; 0 gives a caution.
    DevCarrier* clientType(std::int32_t k);
    // Makes the view of that type its client (1 icon, 5 open); the caller sizes it.
    DevCarrier* setClientView(std::int32_t type);
    // Switches the client, keeping the body centre where it was.
    DevCarrier* toAltView(std::int32_t type);
    DevCarrier* open();
    DevCarrier* close();
    DevCarrier* releaseViews();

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
    // The title bar, made when missing.
    TitleBar* ensureTitleBar();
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
    ColorIndex defaultBgIndex();
    ColorIndex defaultFgIndex();
    FontIndex defaultFontIndex();
    ColorIndex titleBarBackgroundColorIndex();
    ColorIndex titleBarForegroundColorIndex();
    FontIndex titleBarFont();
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
    // The selection is the work area's: select makes the frame the only selected one.
    DevCarrier* select();
    DevCarrier* unSelect();
    DevCarrier* toggleSelect();
    DevCarrier* isFound(bool flag) { return found_ = flag, this; }
    bool isFound() const { return found_; }
    DevCarrier* showDownStreamFrom(bool flag);

    // Printing (devcarrierprint.cpp): the object's page of a printout (its picture made
    // from a copy of the frame, labelled with its number, and its description), or the
    // contents of a user object when the options ask for them; and the object alone.
    DevCarrier* printAllUsingDriver(const char* title, PPConfig* options, PrintLayout* layout);
    DevCarrier* printObjectPageUsingDriver(const char* title, PPConfig* options, PrintLayout* layout);
    DevCarrier* printObject();
    DevCarrier* plotObject();
    // The open view's own print-out of its kind (transactions, texts), after the page.
    DevCarrier* printExtendedObjectUsing(PrintLayout* layout);
    // The copy a page shows; nil for an object with neither an open view nor a shown icon.
    DevCarrier* printPicture();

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

    // Disconnects and frees every line of the frame and repaints where they were.
    DevCarrier* freeConnections();
    // The records follow a pin change of the model (devcarrierlines.cpp); false for
    // another code.
    bool pinChangedAt(Change change, std::int16_t n);
    DevCarrier* addInputAt(std::int16_t n);
    DevCarrier* addOutputAt(std::int16_t n);
    // Re-places the lines after the frame moved or its pins changed; reroute: route the
    // moved ones too.
    DevCarrier* updateLines(bool reroute);

    // Pin strips beside the open view.
    bool terminalsDisplayed() const { return terminalsDisplayed_; }
    DevCarrier* enableShowTerminals() { return terminalsDisplayed_ = true, this; }
    DevCarrier* disableShowTerminals() { return terminalsDisplayed_ = false, this; }
    IOPanel* inputPanel() const { return inputPanel_; }
    IOPanel* outputPanel() const { return outputPanel_; }
    DevCarrier* inputPanel(IOPanel* strip);
    DevCarrier* outputPanel(IOPanel* strip);
    IOPanel* defaultInputPanel();
    IOPanel* defaultOutputPanel();
    DevCarrier* releaseIOPanels();
    DevCarrier* showTerminals();
    DevCarrier* hideTerminals();
    DevCarrier* toggleShowTerminals() { return terminalsDisplayed_ ? hideTerminals() : showTerminals(); }

    // Program files: the frame's keys, each a block at the level given; the caller
    // brackets them. The pin centre is written relative to p.
    void saveToLevel(Stream* writer, int level) override { saveToLevelRelativeTo(writer, level, {}); }
    void saveToLevelRelativeTo(Stream* writer, int level, PackedPoint p);
    using View::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    Object* awake() override;

    // Painting.
    void paintViewport(DispDriver& d, Region* region) override;
    DevCarrier* repaintBorder();
    DevCarrier* beginExecution();
    DevCarrier* endExecution();
    // The data-flow display: a box travels along each line of every data output, of the
    // outputs whose flag is set (one per output from the first), or of the error
    // output, one line after the other; nothing while the frame is not shown.
    DevCarrier* fireAllTorpedoes() { return fireTorpedoes(nullptr, 0); }
    DevCarrier* fireSomeTorpedoes(const std::uint8_t* flags, int count) { return fireTorpedoes(flags, count); }
    DevCarrier* fireErrorTorpedoes();
    // The line into input n carries its value to the frame.
    DevCarrier* animateInput(std::int16_t n);
    DevCarrier* setBreakpoint();
    DevCarrier* clearBreakpoint();
    // After pins were added or removed: the client keeps its width and grows to the strips.
    DevCarrier* resizeForIOChange();

    // The open view's colour and font answers; without an open view, none.
    bool haveForegroundColor();
    bool haveForegroundFont();
    bool haveBackgroundColor();
    bool wantFontAutoResizeCheckBox() const { return true; }
    bool autoResizeOnFontChange() const { return autoResizeOnFontChange_; }
    DevCarrier* autoResizeOnFontChange(bool flag) { return autoResizeOnFontChange_ = flag, this; }
    bool isBreakpointSet() const;
    DevCarrier* toggleBreakpoint();
    DevCarrier* help();

    // Pointer: a left press selects an unselected frame before it is handled; over a
    // pin or the resize zone the frame shows their cursors.
    bool processEvent() override;
    bool cursorMove() override;
    // A press on a pin, or with Shift or Control, is the work area's; in the corner it
    // sizes the frame; elsewhere the selection follows the pointer.
    bool leftButtonDown() override;
    DevCarrier* groupMoveFromUser();
    // The pointer lies in the corner that sizes the frame.
    bool shouldShowResize();
    static constexpr int resizeZone = 12;

    // Runs the properties dialog; answers whether it was accepted.
    bool setProperties();
    // The properties dialog with the frame's entries and its views' pages, not yet run;
    // the views hold their pages until told the dialog's end.
    PropDlg* propertiesDialog();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    DevCarrier* setModified();
    bool notImported() const;
    // The work area the frame stands on; nil when none.
    ContextView* workArea() const;

    // The object menu (devcarriermenu.cpp), built afresh each time; the caller frees it.
    MenuView* defaultMenu();
    // The client view's own entries, or with the icon shown those of the open view's
    // icon menu; nil for none.
    MenuView* defaultClientMenu();
    // The items a kind of frame adds after the pin sub-menus, in menu text.
    virtual std::string ownMenuItems() const { return {}; }
    bool rightButtonDown() override { return true; }
    bool rightButtonUp() override;
    bool doubleClick() override;
    bool keyboardEvent() override;
    DevCarrier* popUpMenuAt(PackedPoint p);
    bool notRunning() const;
    bool minimizeAllowed() const { return clientType_ != clientIcon; }
    bool cloneAllowed() const;
    bool replacementAllowed() const;
    bool deleteAllowed() const { return notRunning() && notImported(); }
    // Opens the object, with its kind's open view when none was kept.
    DevCarrier* restore();
    DevCarrier* clone();
    DevCarrier* replace();
    // Cut: the object and its lines leave the work area; 900 while the program runs.
    DevCarrier* cut();
    DevCarrier* editDescription();
    // The description of any object, compiled and remote functions too, read-only.
    static void showDescription(Object* object);
    DevCarrier* insertTemplate();
    // The description template of the object's pins, as the description editor inserts it.
    std::string descriptionTemplate();
    // "Description of "NAME"", with the kind's name after it when short enough.
    std::string descriptionTitle();

    // Adding and deleting pins (devcarrierpinedit.cpp); the menu's tests first. A
    // position below 0 adds after the last data pin; a pin that is not optional only
    // beeps.
    bool moreDataInputsAllowed() const;
    bool moreDataOutputsAllowed() const;
    bool moreControlInputsAllowed() const;
    bool exceptionHandlerAllowed() const;
    bool deleteInputsAllowed() const;
    bool deleteOutputsAllowed() const;
    DevCarrier* addDataInput() { return addDataInputAt(-1); }
    DevCarrier* addDataInputAt(std::int16_t p);
    DevCarrier* addDataOutput() { return addDataOutputAt(-1); }
    DevCarrier* addDataOutputAt(std::int16_t p);
    DevCarrier* addControlInput();
    DevCarrier* addExceptionHandler();
    DevCarrier* deleteInput() { return deletePinChosen(true); }
    DevCarrier* deleteOutput() { return deletePinChosen(false); }
    DevCarrier* deleteInputPin(std::int16_t n) { return deletePin(true, n); }
    DevCarrier* deleteOutputPin(std::int16_t n) { return deletePin(false, n); }

protected:
    DevCarrier* fireTorpedoes(const std::uint8_t* flags, int count);
    DevCarrier* deletePinChosen(bool input);
    DevCarrier* deletePin(bool input, std::int16_t n);
    DevCarrier* inputGoingAt(std::int16_t n);
    DevCarrier* outputGoingAt(std::int16_t n);
    DevCarrier* inputGoneAt(std::int16_t n);
    DevCarrier* outputGoneAt(std::int16_t n);
    // Places the title bar, the strips and the client inside the present rectangle.
    void layout();
    int titleHeight() const;
    // The outside extent without the shadow.
    PackedPoint bodyExtent() const;
    // The strips' widths for the present title and client: the smaller of the client's
    // and the title bar's widths (0 without a title bar).
    int titleWidthForStrips();
    DevCarrier* resizeClientForStrips(int width);
    // Frees the strip held there unless it is the new one.
    DevCarrier* holdStrip(IOPanel*& field, IOPanel* strip);
    // Builds a view from its remembered text; the program is not marked modified.
    View* buildRemembered(std::int32_t type, char*& info, View* present, NamedError twice);
    // Builds the view of that type from its block where the reader stands; NO, with
    // nothing read, when it must be kept as text first.
    bool readActiveView(std::int32_t type, Stream* reader);
    // Makes the view of that type and reads it from the stream; null when none is made.
    View* readView(std::int32_t type, Stream* in);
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
