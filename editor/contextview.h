#pragma once

// The work area of one context: the scrolling view on which the context's objects stand
// in their frames (the sub-views, back to front) and the lines between their pins are
// drawn. It owns its lines and frames, keeps the bounds of what it holds for the scroll
// bars, follows scrolls with its lines and anchor point, answers where the pointer is,
// paints the lines and the context's pin marks, and writes and reads its block of a
// program file.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/lineend.h"
#include "toolkit/view3d.h"

namespace qel {

class Collection;
class Connection;
class Context;
class ContextCarrier;
class DevCarrier;
class DeviceRun;
class EchoBox;
class NPortDevice;
class PPConfig;
class PrintLayout;
class RootContext;
class RubberLine;
struct SelectionSplit;
class MemStream;
class Stream;
class ToolTip;
class TreeView;
struct TreeNode;
class UserFunc;
class WorkAreaCarrier;

class ContextView : public View3d, public FrameHost {
    QEL_CLASS(ContextView, View3d)
public:
    Object* initialize() override;
    Object* free() override;

    // The window or frame that holds the work area.
    WorkAreaCarrier* carrier() const { return carrier_; }
    ContextView* carrier(WorkAreaCarrier* c);
    Context* contextModel() const;
    View* hostView() override { return this; }

    // Lines. removeLine leaves the line joined to its pins; its caller frees it.
    Collection* lineList() const { return lineList_; }
    ContextView* addLine(Connection* line);
    void removeLine(PolyLine* line) override;
    ContextView* removeLinesIn(Collection* lines);
    ContextView* updateLineColors();

    // Frames. addDevice also adds the frame's object to the context; detachDevice leaves
    // it there.
    ContextView* addDevice(DevCarrier* frame);
    ContextView* removeDevice(DevCarrier* frame);
    void detachDevice(DevCarrier* frame) override;
    int numDevices() const;
    View* deviceAt(int i) const;
    // The last frame that shows the object, nil when none does.
    DevCarrier* presentationViewFor(const NPortDevice* model) const;
    ContextView* freeViewsOf(const NPortDevice* model);
    // Frees lines, frames and labels and empties the bounds.
    ContextView* clear();

    // The pages of the objects it holds (contextviewprint.cpp).
    ContextView* printSubObjectsUsingDriver(const char* title, PPConfig* options, PrintLayout* layout);
    // The tree a printout shows beside the work area (contextviewhierarchy.cpp): an item for
    // the context under parent, and under it one per object with its number, grid cell,
    // kind, name and how often it is on panelView; expand lists a user object's own
    // objects in place of its item, expandDevs every other object's properties under it.
    ContextView* showObjectHierarchyOnTreeView(TreeView* tree, TreeNode* parent, bool expand, bool expandDevs,
                                               View* panelView);
    // The cell of the print grid (100 by 100, rows lettered from "A", columns numbered from
    // 1) that holds the rectangle's centre.
    static std::string mapLocation(PackedPoint origin, PackedPoint size);
    // How many views of the panel show the frame's object.
    static int isDeviceOnPanel(const DevCarrier* frame, const View* panelView);

    // Questions and hand-offs.
    ContextView* context() const;
    ContextView* rootContext();
    bool notImported() const;
    // Whether the context's program is not running.
    bool notRunning() const;
    ContextView* setModified();

    // The selection: one list of frames for the whole program, all on one work area,
    // in the order they were selected; nil before the first selection. Callers read it
    // and do not keep it.
    static Collection* selectList();
    ContextView* selectDevice(DevCarrier* frame);
    // Refused with a beep for a frame of another work area than the selection's.
    ContextView* addSelection(DevCarrier* frame);
    ContextView* unSelectDevice(DevCarrier* frame);
    ContextView* unSelectAll();
    // Breakpoints (contextviewdebug.cpp): each selected object's, and every one of the
    // work area's program.
    ContextView* toggleBreakpoint();
    ContextView* setBreakpoint();
    ContextView* clearBreakpoint();
    ContextView* clearBreakpoints();
    // Probes (contextviewprobe.cpp): while the left button is held, the object under the
    // pointer with its neighbours (probe) or with all it feeds is marked, and the lines
    // between them. The command objectProbe first waits for the press; lineProbe lets
    // the user pick a line and shows the value it carried last.
    ContextView* objectProbe();
    ContextView* lineProbe();
    // The user picks a line, which goes; 900 while the program runs.
    ContextView* deleteLine();
    ContextView* highlightSingleObject();
    ContextView* highlightDownStreamObjects();
    ContextView* highlightDownStreamObjects(bool probe);
    ContextView* turnOnDeviceProbe(DevCarrier* frame);
    ContextView* turnOnDownStreamDisplay(DevCarrier* frame, bool followSeqOut);
    ContextView* turnOffDownStreamDisplay();
    static bool isProbed(const DevCarrier* frame);
    bool objectsSelected() const;
    bool contextObjectsSelected() const;
    // The selected frames of this work area, last selected first; the caller frees it.
    Collection* localSelectList() const;
    bool isInContext(DevCarrier* frame) const;
    // Selects every object of the active window's context.
    ContextView* selectAllObjects();
    // The selection box: the command waits for a press; the sweep starts at a point.
    ContextView* selectObjects();
    ContextView* interactiveSelectFrom(PackedPoint p);
    ContextView* selectFromUserWithInContext(EchoBox* box, ContextView* target);
    // Toggles the frames of target that entered or left the box since the last pass;
    // toggled holds those that are toggled now.
    ContextView* doDevicesEnteringBoxOrgSizeConWasAdded(EchoBox* box, PackedPoint o, PackedPoint s,
                                                      ContextView* target, Collection* toggled);
    // The frames of the list follow the pointer as an outline and land where the button
    // is released, on the grid; without wait the drag starts from the press under way.
    // A drop outside this work area moves nothing.
    ContextView* moveSelectedObjects();
    ContextView* moveSelectedObjectsNoWait();
    ContextView* moveObjectsWait(Collection* list, bool wait);
    // Object edits (contextviewedit.cpp). hasConn: the frame has a line to or from
    // another object. deleteDevice cuts the object with its lines; 900 while running.
    bool hasConn(DevCarrier* frame) const;
    ContextView* deleteDevice(DevCarrier* frame);
    // Replacing (contextviewreplace.cpp): the user clicks the replacement, an object of
    // this work area without lines; replaceObject swaps the two selected objects, the
    // one with lines being the old one, then the user places the replacement.
    // swapDevices puts the replacement, wired, where the old object stood, and shows it
    // there unless the user is still to place it.
    ContextView* doReplaceObject(DevCarrier* old);
    ContextView* replaceObject();
    ContextView* swapDevices(DevCarrier* old, DevCarrier* replacement, bool shown = true);
    // The replacement, off the screen with its lines while the user places its outline,
    // comes back with them where it is put down; on another work area it goes there
    // without them. Escape takes it away too (the old object stays on the clipboard).
    ContextView* placeReplacement(DevCarrier* replacement);
    ContextView* moveReplacementTo(ContextView* target, DevCarrier* replacement, PackedPoint at);
    // A user function of the selected objects (contextviewmakeuf.cpp): they move into
    // it, the joins that crossed the selection end at its new pins, and a Formula that
    // calls it stands where they stood. 900 while running, 621 for a taken name.
    bool createSubAllowed() const;
    ContextView* createUserFunction();
    UserFunc* makeUserFunctionNamed(const char* name);
    // A user object of this work area becomes a user function of that name, called by a
    // Call object in its place; userObjectToFunction asks for the name when the user
    // object's own will not do. 621 for a taken name, 900 while running.
    ContextView* userObjectToFunction(Context* object);
    UserFunc* makeUserFunctionOf(Context* object, const char* name);
    // A user object of the selected objects (contextviewsub.cpp) in their place, its
    // work area holding them where they stood. 900 while running.
    ContextView* createUserObject();
    Context* makeUserObjectTitled(const char* title);
    // Unpacking (contextviewunpack.cpp): the user object's objects come out onto this,
    // the work area of its context, with the group's top-left at p, joined to what the
    // user object was joined to; the user object goes. unpackUserObject lets the user
    // place them; Escape leaves everything. 900 while running.
    ContextView* unpackUserObject(ContextCarrier* window);
    ContextView* unpackUserObjectAt(Context* object, PackedPoint p);
    // Alignment of the selected frames of this work area along an edge or centre: a
    // row (tops, bottoms, middles) sorted left to right or a column (lefts, rights,
    // centres) top to bottom, the first one staying; the last alignment can be undone.
    enum class Align { top = 2, bottom = 3, centre = 4, left = 5, right = 6 };
    ContextView* alignObjects(Collection* frames, bool column, Align how);
    ContextView* topAlignHorizontal();
    ContextView* bottomAlignHorizontal();
    ContextView* centerAlignHorizontal();
    ContextView* leftAlignVertical();
    ContextView* rightAlignVertical();
    ContextView* centerAlignVertical();
    static bool alignmentSpacingWanted();
    bool spaceEquallyAllowed() const { return notImported(); }
    ContextView* toggleAlignmentSpacing();
    bool alignUndoPermitted() const;
    ContextView* undoLastAlign();
    // The gap Space Equally leaves between frames.
    static constexpr int alignmentSpacing = 20;

    // The clipboard holds objects as program text: a main program holding them and the
    // lines among them, with its work area holding their frames. Error 900 while the
    // program runs (Cut and Paste). A user function given goes with them as the main
    // program's function.
    std::string objectsText(Collection* frames, NPortDevice* function = nullptr);
    ContextView* copySelectedObjects();
    ContextView* cutSelectedObjects();
    ContextView* pasteObjects();
    // Cut (contextviewcut.cpp): the objects go to the clipboard as text and leave with
    // their lines. The joins to objects left behind are remembered: a paste into this
    // work area before the next cut joins them again where both pins are still there
    // and the input free.
    ContextView* cutObjectsIn(Collection* frames);
    ContextView* rejoinCutLines(const std::vector<NPortDevice*>& pasted);
    // A work area that goes takes its remembered cut with it.
    static void forgetCutOf(const ContextView* area);
    // Clone: a copy of the objects that the user places, and the same text on the
    // clipboard. 900 while running.
    ContextView* cloneDevicesIn(Collection* frames);
    // The function of the window (an imported one) copied into the program's own user
    // functions and opened, as a pasted one (contextviewpasteuf.cpp).
    ContextView* cloneExtUF(ContextCarrier* window);
    // A program read from the clipboard that holds a user function and no objects: its
    // first function joins this program's and opens. Answers whether it did.
    bool pasteFunctionOf(RootContext* program);
    // The function joins the program's own, renamed when its name is taken; open shows
    // its window.
    ContextView* pasteUFDisplayCarrier(NPortDevice* function, bool open);
    // The objects of the text put into this work area with their group's top-left at
    // p and selected; answers how many. 729 for a text that holds no objects.
    int pasteTextAt(const char* text, PackedPoint p);
    // The frames of the list that stand on this work area, in the context's order.
    std::vector<DevCarrier*> framesInContextOrder(Collection* list) const;
    // The frames with their objects and every line at them go, the program marked
    // modified; nothing reaches the clipboard.
    ContextView* deleteObjects(Collection* frames);
    // The frames and lines of the text, read into a main program of their own that
    // the caller frees, with its work area; nil for a text that is no program.
    static RootContext* readObjectsText(const char* text, ContextView*& area);
    static RootContext* readObjectsFrom(MemStream* in, ContextView*& area);
    // Merge: the objects and lines of a program file, placed by the user as a paste.
    // 729 with the stream's file name for a file that holds no objects.
    ContextView* pasteDevicesFrom(MemStream* in);
    // The user places the objects read (the caller frees the program); answers the work
    // area that took them, nil after Escape. 729 for a program without objects.
    ContextView* placeObjectsOf(RootContext* program, ContextView* from, const char* source = "(clipboard)");
    // Lets the user put down an outline of the rectangles (origins relative to the
    // group's top-left; extent the group's size), scrolling the view given: answers the
    // work area under the place and the place, nil when Escape cancelled or no work
    // area may take it. The outline is refused over the work areas of exclude and the
    // work areas inside their contexts.
    // Given sized, the outline of one object may be sized too: a drag with the button
    // held past the press sets its extent there.
    static constexpr const char* placeObjectsPrompt = "Click left mouse button to place objects (Press Esc to cancel)";
    static constexpr const char* placeObjectPrompt = "Click with left mouse button to place object (Press Esc to cancel)";
    static ContextView* placeOutline(View* scrollContext, const std::vector<std::pair<PackedPoint, PackedPoint>>& rects,
                                     PackedPoint extent, PackedPoint& at, const char* okay = placeObjectsPrompt,
                                     const char* refused = nullptr, Collection* exclude = nullptr,
                                     PackedPoint* sized = nullptr);
    // The lines at every pin of the frame, once each, from the highest pin down.
    static void collectLinesAt(DevCarrier* frame, Collection* lines);

    // The menus' tests.
    bool cutAllowed() const;
    bool copyAllowed() const;
    bool pasteAllowed() const;
    bool deleteAllowed() const;
    bool deleteLineAllowed() const;
    bool hasLocalOrExtUF() const;
    bool addToPanelAllowed() const;
    bool selectAllowed() const;
    bool isStopped() const;

    // Pointer and keys.
    bool processEvent() override;
    bool cursorMove() override;
    bool processCursorMove();
    // What lies under the pointer: 1 background, 2 a pin to start a line from, 3 a
    // line, 4 a line to delete, 5 a frame, 6 nothing. isInput: 1 input, 0 output, 255
    // none.
    int whatToDoShowTermTipIsInputShowLine(PinHit& pin, bool& showTermTip, std::uint8_t& isInput, Connection*& line);
    bool leftButtonDown() override;
    // A Control-press on a frame: dragged, it adds the frame under the press to the
    // selection; released in place, it toggles the frame under the release.
    ContextView* checkForPossibleMouseDragIndicatingClone();
    bool nonClientLeftButtonDown() override;
    bool keyboardEvent() override;
    ContextView* homeUp();
    ContextView* homeDown();
    // Drag scrolling while a button is held; the distance scrolled.
    PackedPoint interactiveScrollFrom(PackedPoint start);
    // Within the 6 by 6 square around the pin.
    static bool isOnPinOfTerm(PackedPoint p, const PinHit& pin);
    ContextView* grabMouseFocus();
    ContextView* startTimerForLineHighlight();
    ContextView* doLineHighlight();
    ContextView* clearAnyTipNoCursorChange();
    ContextView* clearAnyTip();
    ToolTip* createLineTip(Connection* line);
    ToolTip* createTermTipIsInputAbsolutely(PinHit pin, bool isInput, bool absolutely);
    ContextView* createEndpointTermTips();
    ContextView* showTermNameIsInput(PinHit pin, bool isInput);
    ContextView* hideCurrentTermName();
    // The pin-name tip shown now, nil when none is.
    static ToolTip* termTip();
    // Off while a line is probed.
    static bool mouseHandlingEnabled();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // Drawing a line from a pin with the mouse. drawLine answers whether the user
    // finished with the right button held, which asks for another line from the pin.
    bool drawLineFromIsOutputIsTerm(PinHit pin, bool isOutput, bool isTerm);
    ContextView* multiDrawLineFromIsOutputIsTerm(PinHit pin, bool isOutput, bool isTerm);
    // Whether a line from start to end may not be made; isOutput: start is an output.
    static bool isIllegalConnectionEndDirection(PinHit start, PinHit end, bool isOutput);
    // The point of an axis-parallel line nearest to q.
    static PackedPoint nearestPtOnLineTo(const PolyLine* line, PackedPoint q);
    // Draws the line by exclusive-or: a second call removes it.
    ContextView* drawConnection(PolyLine* line);
    // A line the user drew: added and routed; an error of the router leaves it added.
    ContextView* addInteractiveLine(Connection* line);

    // Geometry. Data bounds are relative to the view's origin.
    ContextView* computeBounds();
    int dataLeft() override { return left() + dataLeft_; }
    int dataRight() override { return left() + dataRight_; }
    int dataTop() override { return top() + dataTop_; }
    int dataBottom() override { return top() + dataBottom_; }
    PackedPoint defaultExtent() override;
    using View3d::origin;
    using View3d::extent;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint anchorPt() override { return anchorPt_; }
    bool anchorValid() const { return anchorValid_; }
    View* scroll(int dx, int dy) override;
    // Refused, leaving everything where it is, when a frame or line would leave the
    // coordinate range.
    ContextView* scrollNoSnap(int dx, int dy);
    View* scrollComplete() override;
    int unitWidth() override { return gridUnit; }
    int unitHeight() override { return gridUnit; }
    static constexpr int gridUnit = 10;

    // Presentation answers: the work area's colour is its border's; it has no font.
    using View3d::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return borderColorIndex(); }
    View3d* backgroundColorIndex(ColorIndex c) override;
    bool rightButtonDown() override { return true; }
    bool doubleClick() override { return true; }

    // Hit testing.
    PinHit findInputNearestAllInputsEvenIfImported(PackedPoint p, bool allInputs, bool evenIfImported);
    PinHit findInputNearest(PackedPoint p) { return findInputNearestAllInputsEvenIfImported(p, false, false); }
    PinHit findAbsoluteInputNearest(PackedPoint p) { return findInputNearestAllInputsEvenIfImported(p, false, true); }
    PinHit findOutputNearestEvenIfImported(PackedPoint p, bool evenIfImported);
    PinHit findOutputNearest(PackedPoint p) { return findOutputNearestEvenIfImported(p, false); }
    View* deviceContainingPt(PackedPoint p);
    ContextView* contextContainingSizeWillModify(PackedPoint o, PackedPoint s, bool willModify);
    Connection* lineNearWillModify(PackedPoint p, bool willModify);

    // Routing: with autoRoute on, the lines get paths round the frames; with it off,
    // they only follow their pins.
    static bool autoRoute() { return autoRoute_; }
    static void autoRoute(bool flag) { autoRoute_ = flag; }
    ContextView* routeLinesUpdateStatusBar(Collection* lines, bool show);
    ContextView* routeLines(Collection* lines) { return routeLinesUpdateStatusBar(lines, true); }
    ContextView* routeLine(Connection* line);
    // Every frame onto the grid, every line routed again whatever autoRoute says
    // (contextviewcleanup.cpp); an error of the router is raised after the repaint.
    ContextView* cleanUpLines();

    // Painting: the pin marks on the border, the lines under the frames, nubs.
    void paintViewport(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;
    DispObject* displayAtSize(PackedPoint o, PackedPoint s) override;
    void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) override;
    // Brings the lines at the context's own pins onto them after a scroll or resize;
    // repaint: the old and new places of the lines that moved.
    ContextView* updateInternalLinesRepaint(bool repaint);
    PackedPoint lastLineExtent() const { return lastLineExtent_; }

    // The block in a program file.
    void saveToLevel(Stream* writer, int level) override;
    void getFrom(const char* keyword, Stream* reader) override;
    // Reads the work-area block of the context's edit window, as the program file gave
    // it to the context to keep ("detail" in its "contextCarrier" block).
    ContextView* readKeptDetail();
    // Lines read whose end is not there yet, kept for reconnection; owned.
    Collection* pendingLines() const { return pendingLines_; }
    // Frames for the objects that have none, in the context's order on rows below what
    // stands already, and lines for the joins that no line shows. A work area just read
    // that held nothing takes the size of what it holds, up to its own; one being edited
    // keeps its size, which its window gave it.
    enum class EmptyArea { fit, keep };
    ContextView* placeUnplacedObjects(EmptyArea empty = EmptyArea::fit);

    // The filing of frames: a new frame for an object read (by default of the class the
    // kind names), which then reads its own keys, and a frame's block written with its
    // places less an origin (by default the frame's own). Tests and tools set others.
    static DevCarrier* (*frameMaker)(NPortDevice* model);
    static void (*frameSaver)(DevCarrier* frame, Stream* writer, int level, PackedPoint origin);

private:
    PinHit userDrawLineFromIsOutputIsTermConnectionTerm(PinHit pin, bool isOutput, bool isTerm, Connection* line,
                                                        bool& again);
    PinHit doConnectionStuffAtDirAnchorBoxNl(PackedPoint p, bool isOutput, PinHit anchor, EchoBox* box,
                                             RubberLine* nl);
    bool lineCollidesWithTip(const RubberLine* nl);

    // The selected frames in the context's order, their objects and the corners of the
    // box round them.
    std::vector<DevCarrier*> selectedFramesInOrder(std::vector<NPortDevice*>& objects, PackedPoint& low,
                                                   PackedPoint& high) const;
    // The frames go to the new context's work area, where they stood relative to each
    // other, and the objects into the context as the split says; answers that work area.
    ContextView* moveFramesInto(Context* into, const SelectionSplit& split, const std::vector<DevCarrier*>& frames);
    // The object that stands for the new context joins the context and its outer joins,
    // gets its frame and lines, centred on the box the selection filled when centre, and
    // is selected.
    DevCarrier* placeStandIn(NPortDevice* stand, DeviceRun* into, const SelectionSplit& split, PackedPoint low,
                             PackedPoint high, bool centre);
    // The outsides of the frames relative to the group's top-left, and the group's extent.
    std::vector<std::pair<PackedPoint, PackedPoint>> frameOutline(PackedPoint& extent) const;

    struct ReadState;
    // The frame of each object, the last one where there are several.
    std::unordered_map<const NPortDevice*, DevCarrier*> framesByModel() const;
    // Without an anchor point read, the pin centre of the first frame, else the origin.
    void keepAnchor();
    void drawUnshownLines(const std::unordered_map<const NPortDevice*, DevCarrier*>& frames);
    void readConfiguration(Stream* reader);
    void readConnect(Stream* reader);
    void readFrame(Stream* reader);
    void readStackingOrder(Stream* reader);
    // The configuration block of the objects given: their frames and the lines into them
    // from one of them or (not for a selection) from one of the context's pins.
    // Moves the objects of the program read, their frames and lines, from its work area
    // into this one, the group's top-left at p; answers how many.
    int adoptObjectsOf(RootContext* program, ContextView* from, PackedPoint p);
    void saveConfigurationOf(const std::vector<NPortDevice*>& objects, Stream* writer, int level, bool selection);
    void attachFrame(DevCarrier* frame);
    // A colour of the driver's table by name; 0 without a table.
    static ColorIndex namedColor(const char* name);
    // Whether every frame, line and the anchor stay in the coordinate range.
    bool scrollKeepsCoordinates(int dx, int dy);
    // A line with an end at one of the context's own pins, at an edge of the view.
    static bool isAtContextPin(const Connection* line);

    WorkAreaCarrier* carrier_ = nullptr;
    Collection* lineList_ = nullptr;
    Collection* pendingLines_ = nullptr;
    std::int16_t dataLeft_ = 0;
    std::int16_t dataTop_ = 0;
    std::int16_t dataRight_ = 0;
    std::int16_t dataBottom_ = 0;
    PackedPoint lastLineExtent_;
    bool anchorValid_ = false;
    PackedPoint anchorPt_;
    // While a configuration block is read: the frames by object and the inputs taken.
    ReadState* reading_ = nullptr;
    static bool autoRoute_;
    // The frames of the last alignment and their origins before it, less the anchor.
    std::vector<std::pair<DevCarrier*, PackedPoint>> alignUndo_;
};

}  // namespace qel
