#pragma once

// The operator panel of a context: a free surface on which copies of some of its
// objects' views sit, each in a panel frame. Frames stay where they are put (on the
// panel's grid); Tab visits them row by row. A carbon copy shows a copy of a context's
// own panel and follows it; it cannot be changed itself. A background picture lies behind
// every frame. The panel's block of a program file holds its grid, picture, background
// and one "widget" block per frame.

#include <cstdint>
#include <vector>

#include "editor/ptabvg.h"

namespace qel {

class DevCarrier;
class GenField;
class MenuView;
class NPortDevice;
class PanelCarrier;
class PixmapView;
class SelectPixmapVG;
class TreeView;
struct TreeNode;

class PanelView : public PTabVG {
    QEL_CLASS(PanelView, PTabVG)
public:
    static constexpr int defaultGridSize = 10;
    // Frames whose tops differ by less than this are one row of the Tab order.
    static constexpr int tabRowHeight = 30;

    // An offset to the nearest multiple of the grid, halves away from zero.
    static int snap(int d, int grid);
    // The frames in Tab order: rows from the top, each from the left; ties keep their order.
    static std::vector<View*> tabOrderOf(const std::vector<View*>& frames);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Placing and removing frames.
    PanelCarrier* addDeviceFor(DevCarrier* frame);
    PanelView* addDevice(PanelCarrier* frame, bool translate = true);
    PanelView* removeDevice(PanelCarrier* frame);
    PanelView* deleteDevice(PanelCarrier* frame);
    PanelView* clear();
    PanelView* freeViewsOf(const NPortDevice* model);
    std::vector<PanelCarrier*> frames() const;
    View* presentationViewFor(const Object* model);
    PanelCarrier* carrierForClient(const View* client);
    View* deviceContainingPt(PackedPoint p);

    // Tab order and focus.
    PanelView* computeFieldOrdering();
    bool fieldOrderStale() const { return fieldOrderStale_; }
    View* firstEditFieldNoAutoExec();
    void activateFieldOnTab(View* v) override;
    void activateFieldOnBackTab(View* v) override;

    // The frames whose views are the panel's Enter and Escape buttons; the first button
    // placed or read keeps a role, a later one gives it up.
    PanelCarrier* defaultButtonCarrier() const { return defaultButtonCarrier_; }
    PanelCarrier* escapeButtonCarrier() const { return escapeButtonCarrier_; }
    PanelView* handleButtonCarrierStuffFor(View* view, PanelCarrier* frame);
    PanelView* removeDefaultButtonCarrier();
    PanelView* removeEscapeButtonCarrier();
    // Focus requests and the buttons' role changes from the views on the panel.
    View* superViewNotifyCode(View* sender, std::int16_t code) override;

    // The background picture, behind every frame; nil when the panel has none.
    PixmapView* pictureView() const { return pictureView_; }
    int pictureMode() const { return pictureMode_; }
    PanelView* pictureMode(int mode);
    // Places the picture of that file (a caution when it cannot be found).
    PanelView* attachImage(const char* fileName);
    PanelView* freePicture();
    using PTabVG::extent;
    Rectangle* extent(PackedPoint e) override;
    void paintViewport(DispDriver& d, Region* region) override;

    // The "Panel" page of the properties dialog: grid and background picture.
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    GenField* gridField() const { return gridField_; }
    SelectPixmapVG* pictureSelector() const { return pictureSelector_; }

    // Grid, bounds and scrolling.
    int gridSize() const { return gridSize_; }
    PanelView* gridSize(int g) { return gridSize_ = g, this; }
    int unitWidth() override { return gridSize_; }
    int unitHeight() override { return gridSize_; }
    PanelView* computeBounds();
    int boundsLeft() const { return boundsLeft_; }
    int boundsTop() const { return boundsTop_; }
    int boundsRight() const { return boundsRight_; }
    int boundsBottom() const { return boundsBottom_; }
    int dataLeft() override { return left() + boundsLeft_; }
    int dataRight() override { return left() + boundsRight_; }
    int dataTop() override { return top() + boundsTop_; }
    int dataBottom() override { return top() + boundsBottom_; }
    View* scroll(int dx, int dy) override;
    PackedPoint defaultExtent() override;
    // Snaps a frame's place relative to the panel to the grid and keeps it inside.
    PanelView* snapFrame(PanelCarrier* frame);

    // Moving and sizing frames by the user, on the grid.
    View* interactiveMove(View* v) override;
    View* interactiveSize(View* v) override;

    // The tree a printout shows beside the panel (panelviewhierarchy.cpp): an item for the
    // panel and its size under parent, and under it one per frame with its object, place
    // and size, and the background picture's; expand lists a user object's own panel in
    // place of its frame, expandDevs every other object's properties under its frame.
    PanelView* showObjectHierarchyOnTreeView(TreeView* tree, TreeNode* parent, bool expand, bool expandDevs);

    // Carbon copies: copies of the context's own panel that rebuild from it.
    bool carbonCopy() const { return carbonCopy_; }
    PanelView* makeCarbonCopy();
    PanelView* syncUpCarbonCopies();

    // Colours: the panel's own background; the frames keep theirs.
    ColorIndex defaultBgIndex() override;
    ColorIndex defaultFgIndex() override { return -1; }
    FontIndex defaultFontIndex() override { return -1; }
    bool haveForegroundColor() override { return false; }
    bool haveForegroundFont() override { return false; }
    bool allowDoubleClickWhenImported() override { return true; }
    using PTabVG::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;

    bool isModified() const;
    PanelView* setModified();
    bool notSecured() const;
    bool isLocked() const;

    // A right press outlines what it would open a menu for until the release: the whole
    // panel where it is a copy, else the frame under the pointer.
    bool processEvent() override;
    bool handleRBDEvent();
    PanelView* highlightAndWait();
    // Outlines the frame at p until the next event; false when no frame is there.
    bool highlightFrameAt(PackedPoint p);
    bool leftButtonDown() override;
    // Where a copy is shown (panelviewmenu.cpp): its menu, unless the program is secured
    // or the edition runs only; the panel in its context's window leaves the click to
    // its frames.
    bool rightButtonUp() override;
    MenuView* accessMenu();
    // The context's window, switched to its panel.
    PanelView* openPanel();
    // The object that called the running user function, or that last showed the panel,
    // highlighted on its work area.
    PanelView* openCallerSource();
    PanelView* openSource();
    bool keyboardEvent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    Object* awake() override;

private:
    PanelView* readWidget(Stream* reader);
    PanelView* readPicture(const char* keyword, Stream* reader);
    PanelView* coverWithPicture();
    // The main program's panel while its window shows it; nil otherwise.
    PanelView* shownMainPanel() const;
    View* focusOnNextFrame(View* focused);
    PanelView* copyFramesFrom(const PanelView* source);

    int gridSize_ = defaultGridSize;
    int boundsLeft_ = 0;
    int boundsTop_ = 0;
    int boundsRight_ = 0;
    int boundsBottom_ = 0;
    bool fieldOrderStale_ = false;
    bool carbonCopy_ = false;
    int pictureMode_ = 1;
    PixmapView* pictureView_ = nullptr;
    PanelCarrier* defaultButtonCarrier_ = nullptr;
    PanelCarrier* escapeButtonCarrier_ = nullptr;
    ViewGroup* mainPage_ = nullptr;
    GenField* gridField_ = nullptr;
    SelectPixmapVG* pictureSelector_ = nullptr;
};

}  // namespace qel
