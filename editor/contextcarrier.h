#pragma once

// The edit window of one context (a user object, a user function, the main program)
// inside the main window: its work area below the title bar, with the context's own
// pins in two strips beside it. The work area may stay saved text until it is first
// needed. The window follows its context's pins and name, and writes its block of the
// program file ("contextCarrier") when the program is saved.

#include <cstdint>
#include <string>

#include "editor/lineend.h"
#include "editor/workareacarrier.h"
#include "toolkit/window.h"

namespace qel {

class PPConfig;
class PrintLayout;

class Context;
class ContextView;
struct CallGenerator;
class RootContext;
class UserFunc;
class IOPanel;
class LineEditField;
class MenuView;
class PropDlg;
class Stream;
enum class NamedError : std::uint16_t;  // runtime/namederrors.h

// Which view fills the window.
enum ContextClient : std::int32_t { clientTypeNone = 0, clientTypePanel = 2, clientTypeDetail = 3 };

class ContextCarrier : public Window, public LineEnd, public WorkAreaCarrier {
    QEL_CLASS(ContextCarrier, Window)
public:
    // The context's window: the one it has, else a new one, its views read from the
    // block the program file kept for it. Nil for nil.
    static ContextCarrier* forContext(Context* context);
    // The same, but a new window is not brought to life: one whose objects are only to
    // be taken into another work area is never shown.
    static ContextCarrier* readFor(Context* context);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    using Window::model;
    View* model(Object* m) override;
    Context* contextModel() const;
    // The menu commands of an edit window go to it.
    bool wantMenuItemMessages() override { return true; }

    // Views. The work area is built from its saved text on first need; without saved text,
    // the work area places every object of the context itself.
    std::int32_t clientType() override { return clientType_; }
    // 0 is taken with the caution "Unknown active view type".
    ContextCarrier* clientType(std::int32_t t);
    View* clientView() override;
    ContextView* detailView();
    View* detailViewIfExists() override;
    ContextCarrier* detailView(ContextView* v);
    bool detailViewAvailable() const { return detailView_ || detailViewInfo_; }
    View* panelView();
    View* panelViewIfExists() const { return panelView_; }
    bool hasPanelView() const { return panelView_ || panelViewInfo_; }
    ContextCarrier* delayedGetDetailViewFrom(Stream* reader);
    ContextCarrier* delayedGetPanelViewFrom(Stream* reader);
    ContextCarrier* setClientView(View* v) { return setClientViewClearSelectList(v, true); }
    ContextCarrier* setClientViewClearSelectList(View* v, bool clear);

    // Printing (contextcarrierprint.cpp): the window's pages, then, unless it is nested
    // and the options leave out nested user objects, the pages of its objects.
    ContextCarrier* printAllUsingDriver(const char* title, PPConfig* options, PrintLayout* layout);
    ContextCarrier* printObjectPageUsingDriver(const char* title, PPConfig* options, PrintLayout* layout);
    // The work area's group; the options are not read.
    ContextCarrier* printDetailUsingDriver(const char* title, PPConfig* options, PrintLayout* layout);
    // The panel's group: its picture beside the tree of its frames.
    void printPanelUsing(const char* title, PrintLayout* layout);

    // Opening and closing in the main window; warping opens a window for a run and
    // puts it back as it was afterwards.
    ContextCarrier* open();
    ContextCarrier* minimize();
    ContextCarrier* close();
    ContextCarrier* warpOpen();
    ContextCarrier* warpClose();
    ContextCarrier* resetWarpState();
    std::int16_t warpState() const { return warpState_; }
    // Panels copied from this context's rebuild from it once the program stops.
    ContextCarrier* syncUpCarbonCopies();

    // The frame under p on the work area; the window itself elsewhere inside it, nil
    // outside it or for an imported context.
    View* deviceContainingPt(PackedPoint p);

    // Geometry: the title bar, then the strips either side of the client.
    using Window::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint minimumSize();
    PackedPoint nonClientExtent();
    ContextCarrier* clientViewExtent(PackedPoint e);
    View* moveToSize(PackedPoint p, PackedPoint s) override;

    // Colours and font: the dialog colours, the object text font.
    using Window::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using Window::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex();
    using Window::font;
    View* font(FontIndex f) override;
    FontIndex font();

    // Pins: the strips, the pin views by number, where each pin lies, the nearest one
    // to a point of the work area, and new pins for lines drawn to the edge.
    bool terminalsDisplayed() const { return terminalsDisplayed_; }
    IOPanel* inputPanel() const { return inputPanel_; }
    IOPanel* outputPanel() const { return outputPanel_; }
    IOPanel* defaultInputPanel();
    IOPanel* defaultOutputPanel();
    std::int16_t numInputs() const;
    std::int16_t numOutputs() const;
    LineEnd* inputBufferAt(std::int16_t n) override;
    LineEnd* outputBufferAt(std::int16_t n) override;
    int offsetOfInput(LineEnd* v) const;
    int offsetOfOutput(LineEnd* v) const;
    PinHit findInputTermNearest(PackedPoint p) override;
    PinHit findOutputTermNearest(PackedPoint p) override;
    // The work area follows the pointer only while this window is the active one.
    using Window::isActive;
    bool isActive() override { return Window::isActive(); }
    LineEnd* addInputFor(View* frame, std::int16_t i);
    LineEnd* addOutputFor(View* frame, std::int16_t i);
    ContextCarrier* addInputAt(std::int16_t n);
    ContextCarrier* addOutputAt(std::int16_t n);
    ContextCarrier* addExceptionHandler();
    ContextCarrier* deleteInputPin(std::int16_t n) { return deletePin(true, n); }
    ContextCarrier* deleteOutputPin(std::int16_t n) { return deletePin(false, n); }
    ContextCarrier* resizeForIOChange();

    // The line-end side, so that what works on frames works on the window: its pin
    // objects are the context's pin objects inside, and it holds no lines itself.
    View* endView() override { return this; }
    FrameHost* context() const override { return nullptr; }
    PackedPoint locationOfInput(std::int16_t i) override;
    PackedPoint locationOfOutput(std::int16_t i) override;
    Object* inputAt(std::int16_t i) override;
    Object* outputAt(std::int16_t i) override;
    PolyLine* inputConnectionAt(std::int16_t) override { return nullptr; }
    LineEnd* atInputAttach(std::int16_t, PolyLine*) override { return nullptr; }
    LineEnd* atOutputAttach(std::int16_t, PolyLine*) override { return nullptr; }
    LineEnd* atInputRemove(std::int16_t, PolyLine*) override { return nullptr; }
    LineEnd* atOutputRemove(std::int16_t, PolyLine*, LineEnd*, std::int16_t) override { return nullptr; }
    ColorIndex colorIndexForInput(std::int16_t) override { return 0; }
    ColorIndex colorIndexForOutput(std::int16_t) override { return 0; }
    void paintNubPosHorizontalSource(ColorIndex, PackedPoint, bool, bool) override {}
    PinHit findInputNearestAllInputs(PackedPoint p, bool) override { return findInputTermNearest(p); }
    PinHit findOutputNearest(PackedPoint p) override { return findOutputTermNearest(p); }

    // Program files and change handling.
    bool canSaveWindowInfo() override { return true; }
    void saveToLevel(Stream* writer, int level) override;
    using Window::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    Object* awake() override;
    Window* prepareToOpen() override;
    ContextCarrier* updateTitleBar();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // The operator panel: made empty, filled from the selection of the work area, shown
    // instead of the work area and back; the two view buttons of the title bar switch
    // between them while both exist.
    virtual ContextCarrier* createPanel();
    ContextCarrier* addToUserPanel();
    ContextCarrier* toPanel();
    ContextCarrier* toDetail();
    ContextCarrier* deletePanel();
    bool createPanelAllowed() const;
    bool deletePanelAllowed() const;
    bool notSecured() const;
    ContextCarrier* addUserProgButtons();
    ContextCarrier* removeUserProgButtons();
    View* toPanelButton() const { return toPanelButton_; }
    View* toDetailButton() const { return toDetailButton_; }
    // The window's menu (contextcarriermenu.cpp), built afresh each time from the model's
    // answers; the caller frees it. The client menu holds a user object's conversions.
    MenuView* defaultMenu();
    MenuView* defaultClientMenu();
    bool rightButtonDown() override { return true; }
    bool rightButtonUp() override;
    // Menu tests.
    bool notRunning() const;
    bool notImported() const;
    bool sizingAllowed();
    bool cloneAllowed() const { return notRunning() && notImported(); }
    bool deleteAllowed() const;
    bool moreDataInputsAllowed() const;
    bool moreDataOutputsAllowed() const;
    bool moreControlInputsAllowed() const;
    bool exceptionHandlerAllowed() const;
    bool deleteInputsAllowed() const;
    bool deleteOutputsAllowed() const;
    bool canBeUnpacked() const;
    bool canBecomeUserFunction() const;
    bool makeUOAllowed() const;
    bool genCallBoxAllowed() const;
    // A user object, or a user function or the main program that has both a work area
    // and a panel; not secured, stopped, its pop-up panel hidden and not imported.
    bool canBeSecured();
    bool programExplorerVisible() const;
    // Menu commands.
    // The context's help topic; the main program's window opens its dialog's.
    virtual ContextCarrier* help();
    ContextCarrier* editDescription();
    ContextCarrier* insertTemplate();
    ContextCarrier* addDataInput();
    ContextCarrier* addDataOutput();
    ContextCarrier* addControlInput();
    ContextCarrier* deleteInput();
    ContextCarrier* deleteOutput();
    // The main window prints this window with its print options and printer dialog.
    ContextCarrier* print();
    ContextCarrier* locate();
    ContextCarrier* findCalls();
    ContextCarrier* findCallers();
    ContextCarrier* createPanelFromMenu();
    // Asks first; Yes deletes the panel.
    ContextCarrier* deletePanelFromMenu();
    ContextCarrier* makeUserFunction();
    // The user puts the user object's icon down where a work area may take it (not in
    // the function itself); Escape leaves the function as it was.
    ContextCarrier* convertUFtoUO();
    ContextCarrier* unpack();
    // The context alone, secured, in a file the user chooses; an existing file is kept
    // as a backup first.
    ContextCarrier* saveSecuredVersion();
    // The Generate sub-menu (contextcarriergenerate.cpp): the user places a new object
    // that calls this window's function.
    ContextCarrier* genCallBox();
    ContextCarrier* genFormulaCallBox();
    ContextCarrier* genIfThenElseBox();
    ContextCarrier* genShowPanel();
    ContextCarrier* genHidePanel();
    // What those place: the function's name as callers give it and its inputs.
    CallGenerator callGenerator() const;
    // How a formula calls the function: with its library's name for an imported one.
    std::string nameString() const;
    // The names of the function's inputs, separated by ", ".
    std::string inputTermList() const;
    // The context itself (contextcarrierobject.cpp): a user object goes with its frame on
    // the parent's work area, a user function leaves the program's functions; 900 while
    // a program runs.
    ContextCarrier* deleteContext();
    ContextCarrier* clone();
    // Empties the context's program (frames, lines, panel and objects); the window then
    // shows its empty work area.
    ContextCarrier* clear();
    // The context's object text and a picture of the window go to the clipboard.
    ContextCarrier* copyToClipboard();
    // Pictures (contextcarrierimage.cpp): the views still kept as saved text are built
    // without a report, a build that fails leaving them missing; the panel's picture is
    // written to a file, 318 for a window without a panel, 704 for a file that cannot be
    // written.
    ContextCarrier* createDelayedViewsNoError();
    ContextCarrier* savePanelImageNumColors(const char* name, int numColors);
    // The view that shows the model: this window for its own, else what its panel or
    // work area answer; nil when none does.
    View* presentationViewFor(Object* m);
    // The work area's edit commands sent to the window (contextcarrierforward.cpp; the
    // list is in workareacommands.h) go on to its work area.
    static Word forwardToWorkArea(Object* receiver, SelectorId selector, Word a1, Word a2, Word a3);
    bool createSubAllowed() const;
    bool contextObjectsSelected() const;
    bool hasLocalOrExtUF() const;

    // The properties dialog (contextcarrierprops.cpp): the title, the trig mode and how
    // the panel pops up while a program runs. The main program's window has pages of
    // its own instead.
    ContextCarrier* setProperties();
    virtual ContextCarrier* addPropertiesTo(PropDlg* dialog);
    virtual ContextCarrier* setPropertiesFrom(PropDlg* dialog);
    // 621 or 629 for a title a user function may not take; a user object takes any. The
    // dialog's title field sends the second at each change and on OK.
    void verifyTitleStr(const char* text) const;
    ContextCarrier* verifyTitleStr(LineEditField* field);
    bool showOnExecAllowed() const;
    bool showOnExec() const;
    ContextCarrier* createPopUpPanel();
    // Off drops the pop-up panel; on needs a panel.
    ContextCarrier* toggleShowOnExec();
    ContextCarrier* trigModeDeg() { return trigMode(2, false); }
    ContextCarrier* trigModeRad() { return trigMode(1, false); }
    ContextCarrier* trigModeGrad() { return trigMode(3, false); }
    ContextCarrier* trigModeDegAndRepaint() { return trigMode(2, true); }
    ContextCarrier* trigModeRadAndRepaint() { return trigMode(1, true); }
    ContextCarrier* trigModeGradAndRepaint() { return trigMode(3, true); }
    bool isDegMode() const;
    bool isRadMode() const;
    bool isGradMode() const;
    bool panelViewActive() const { return clientType_ == clientTypePanel; }

protected:
    // Builds a view from its saved text; the program is not marked modified by it.
    View* buildFromInfo(int type, char*& info, View* present, NamedError twice);
    // The view of that type (the detail one a work area) when its class can be made here;
    // null, with nothing made, otherwise.
    View* makeView(int type);
    // Reads the view made for its block from the stream given and takes it on.
    View* readView(View* v, Stream* in);
    ContextCarrier* deletePin(bool input, std::int16_t n);
    ContextCarrier* trigMode(std::int16_t mode, bool repaint);
    // The function becomes a user object of the work area given, its frame at the place.
    Context* adoptAsUserObject(UserFunc* function, RootContext* root, ContextView* target, PackedPoint at);
    // 900 while a program runs.
    void refuseWhileRunning() const;
    // Frees the strip held there unless it is the new one.
    ContextCarrier* holdStrip(IOPanel*& field, IOPanel* strip);

    std::int32_t clientType_ = clientTypeNone;
    ContextView* detailView_ = nullptr;
    View* panelView_ = nullptr;
    char* detailViewInfo_ = nullptr;
    char* panelViewInfo_ = nullptr;
    // The main program's number formats, kept as read and written back.
    char* numberFormatsInfo_ = nullptr;
    View* toPanelButton_ = nullptr;
    View* toDetailButton_ = nullptr;
    IOPanel* inputPanel_ = nullptr;
    IOPanel* outputPanel_ = nullptr;
    bool terminalsDisplayed_ = true;
    std::int16_t warpState_ = 3;
};

}  // namespace qel
