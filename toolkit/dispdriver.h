#pragma once

// The abstract drawing device and the root of the view tree: its sub-views are the main
// window's client view, dialog boxes and pop-up panels. A view draws on the driver its
// drawing hooks are handed; an off-screen or printer driver hands itself, so drawing a
// picture or a page leaves the screen driver alone.

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "runtime/appearance.h"
#include "runtime/eventservice.h"
#include "toolkit/drawingtypes.h"
#include "toolkit/view.h"

namespace qel {

class ColorTable;
class FontTable;
class DispDriver;
class EventPump;
class MenuMap;
class StrArray;
class StrFifo;
class MenuView;
struct NativeMenu;

// The screen driver, which owns focus, caret, cursors, modal state and the event loop,
// and the main window object (the client view of the screen driver), both set by
// start-up.
extern DispDriver* currentDispDriver;
extern View* mainFrame;
// The main program's edit window and its model, set by the main window.
extern View* rootCarrier;
extern Object* rootContext;

// A cursor or image of a concrete driver; the driver alone knows what it points to.
using CursorHandle = void*;
using ImageHandle = void*;

struct FontExtent {
    std::int16_t ascent;
    std::int16_t descent;
    std::int16_t internalLeading;
};

// Sum of the squared differences of the three byte components of two 24-bit colours.
long colorDistSquared(std::uint32_t c1, std::uint32_t c2);

class DispDriver : public View, public Appearance, public EventService {
    QEL_CLASS(DispDriver, View)
public:
    Object* initialize() override;
    Object* free() override;

    // Raises 630 for a line type outside 0 to 9; answers false for 0 (nothing drawn).
    static bool lineTypeDraws(int lineType);

    // Drawing primitives.
    virtual void drawLineFromToColorIndexLineTypeRule(PackedPoint p1, PackedPoint p2, ColorIndex c, int lineType,
                                                      std::uint8_t rule);
    virtual void fillColorIndexAtSizeRule(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule);
    virtual void textWriteLengthAtFontForegroundBackgroundRule(const char* text, int length, PackedPoint p,
                                                               FontIndex font, ColorIndex fg, ColorIndex bg,
                                                               std::uint8_t rule);
    virtual void drawTraceCountColorIndexLineTypeRule(const PackedPoint* points, int count, ColorIndex c,
                                                      int lineType, std::uint8_t rule);
    // Separate lines, points 2k to 2k + 1, each drawn as one link of a trace: one that
    // runs down or to the right leaves out its end point's pixel.
    virtual void drawLinesCountColorIndexLineTypeRule(const PackedPoint* ends, int count, ColorIndex c, int lineType,
                                                      std::uint8_t rule);
    virtual void fillTraceCountColorIndexRule(const PackedPoint* points, int count, ColorIndex c, std::uint8_t rule);
    virtual int maxNumFillTracePoints() { return 32767; }
    virtual void drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start,
                                                                    double sweep, ColorIndex c, int lineType,
                                                                    std::uint8_t rule, int width);
    virtual void fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start,
                                                                    double sweep, ColorIndex c, int lineType,
                                                                    std::uint8_t rule, int width);
    virtual void setClipRegion(Region* region);
    View* flush() override { return this; }
    ViewGraphics* lockSize(PackedPoint, PackedPoint) override { return this; }
    ViewGraphics* unlock() override { return this; }
    virtual void clearLocks() {}
    virtual void clear();

    // The same with the clip region set first.
    void drawLineFromToColorIndexLineTypeRuleClipBy(PackedPoint p1, PackedPoint p2, ColorIndex c, int lineType,
                                                    std::uint8_t rule, Region* clip);
    void fillColorIndexAtSizeRuleClipBy(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule, Region* clip);
    void textWriteLengthAtFontForegroundBackgroundRuleClipBy(const char* text, int length, PackedPoint p,
                                                             FontIndex font, ColorIndex fg, ColorIndex bg,
                                                             std::uint8_t rule, Region* clip);
    void drawTraceCountColorIndexLineTypeRuleClipBy(const PackedPoint* points, int count, ColorIndex c, int lineType,
                                                    std::uint8_t rule, Region* clip);
    void fillTraceCountColorIndexRuleClipBy(const PackedPoint* points, int count, ColorIndex c, std::uint8_t rule,
                                            Region* clip);
    void drawArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(PackedPoint centre, int radius, double start,
                                                                  double sweep, ColorIndex c, int lineType,
                                                                  std::uint8_t rule, int width, Region* clip);
    void fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(PackedPoint centre, int radius, double start,
                                                                  double sweep, ColorIndex c, int lineType,
                                                                  std::uint8_t rule, int width, Region* clip);
    void drawImageAtSizeFromAtRuleClipByMask(PackedPoint dest, PackedPoint size, ImageHandle image, PackedPoint src,
                                             std::uint8_t rule, Region* clip, ImageHandle mask);

    // Derived drawing: the chrome of the widgets built from the primitives above, pixel
    // exact so that widgets line up. The marquees' clip of nil draws on the whole device;
    // the frames, check boxes, arrows and title-bar buttons keep the clip in force unless
    // handed one.
    void drawMarqueeAtCornerColorClipBy(PackedPoint o, PackedPoint corner, ColorIndex c, Region* clip);
    void drawMarqueeAtCornerClipBy(PackedPoint o, PackedPoint corner, Region* clip);
    void viewMarqueeClipBy(View* v, Region* clip);
    void textOutlineAtColorFontClipBy(const char* text, PackedPoint p, ColorIndex c, FontIndex font, Region* clip);
    void drawBoxAtSizeWidthColorIndexRule(PackedPoint o, PackedPoint s, int width, ColorIndex c, std::uint8_t rule,
                                          Region* clip = nullptr);
    // False (nothing drawn) when n, W or H is below 1.
    bool draw3dBoxAtSizeWidthTopIndexBottomIndex(PackedPoint o, PackedPoint s, int n, ColorIndex top,
                                                 ColorIndex bottom, Region* clip = nullptr);
    bool draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(PackedPoint o, PackedPoint s,
                                                                            ColorIndex topBorder, ColorIndex top,
                                                                            ColorIndex bottom,
                                                                            ColorIndex bottomBorder,
                                                                            Region* clip = nullptr);
    void drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
        PackedPoint o, PackedPoint s, ColorIndex topBorder, ColorIndex top, ColorIndex bottom, ColorIndex bottomBorder,
        ColorIndex inside, ColorIndex mark, bool checked, Region* clip = nullptr);
    // The square of a check box: the side is odd unless stretched to the height.
    void checkBoxOriginExtentForExtStretchYFont(PackedPoint o, PackedPoint s, bool stretchY, FontIndex font,
                                                PackedPoint* boxOrigin, PackedPoint* boxExtent);
    void drawArrowAtSizeColorIndexVerticalUpLeftPushed(PackedPoint o, PackedPoint s, ColorIndex c, bool vertical,
                                                       bool upLeft, bool pushed, Region* clip = nullptr);
    enum TitleBarButton { titleBarClose = 0, titleBarMaximize = 1, titleBarMinimize = 2, titleBarRestore = 3 };
    void drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
        PackedPoint o, PackedPoint s, ColorIndex topBorder, ColorIndex top, ColorIndex bottom, ColorIndex bottomBorder,
        ColorIndex glyph, int type, bool pushed, bool enabled, Region* clip = nullptr);
    // A point of a scaled outline, in units of the size (0 to 1); flag picks colour 1.
    struct PolyPoint {
        double x, y;
        std::uint8_t flag;
    };
    void drawPolyNumPointsAtSizeColorsClipBy(const PolyPoint* points, int count, PackedPoint o, PackedPoint s,
                                             ColorIndex c1, ColorIndex c2, Region* clip);
    // Copies an area of this driver onto another one, when this driver can read images.
    DispObject* displayAtSizeRuleClipByOnOffsetBy(PackedPoint dest, PackedPoint size, std::uint8_t rule, Region* clip,
                                                  DispDriver* other, PackedPoint source) override;

    // Images.
    virtual ImageHandle createImageDepthSizeRevBitsUnitColors(const std::uint8_t* bits, int depth, PackedPoint size,
                                                              bool revBits, int unit, ColorIndex c1, ColorIndex c2);
    virtual ImageHandle createImageDepthSizeRowlenCmapNumColors(const std::uint8_t* pixels, int depth,
                                                                PackedPoint size, int rowlen,
                                                                const std::uint8_t* cmap, int numColors);
    virtual void drawImageAtSizeFromAtRuleMask(PackedPoint dest, PackedPoint size, ImageHandle image,
                                               PackedPoint src, std::uint8_t rule, ImageHandle mask);
    virtual ImageHandle readImageAtSizeIntoAt(PackedPoint o, PackedPoint s, ImageHandle into, PackedPoint at);
    virtual void freeImage(ImageHandle image);
    virtual ImageHandle getImage(View* v);
    virtual void copyImageAtSizeToRule(PackedPoint o, PackedPoint s, PackedPoint dest, std::uint8_t rule);
    virtual void freeInternalImage(ImageHandle image);
    // Writes a picture getImage made as a file: BMP of log2(numColors) bits for a name
    // holding ".bmp", PNG for ".png", else 24-bit JPEG. False when it cannot, or when
    // numColors is not a power of two from 2 up; the image stays the caller's.
    virtual bool saveImageToFile(ImageHandle, const char*, int) { return false; }
    virtual ImageHandle saveBackgroundAtSize(PackedPoint, PackedPoint) { return nullptr; }
    virtual void restoreBackgroundAtSize(ImageHandle saved, PackedPoint o, PackedPoint s);
    virtual void freeBackground(ImageHandle) {}

    // Text measurement.
    virtual int widthOfStringLengthInFont(const char* text, int length, FontIndex font);
    int widthOfStringInFont(const char* text, FontIndex font);
    virtual int heightOf(FontIndex font);
    virtual bool fontExtentOfPFONTEXTENT(FontIndex font, FontExtent* extent);
    int computeEditCharMpEpCfontPos(const char* text, int x, int start, FontIndex font, bool round);
    std::uint32_t computeCharPosCposCfont(const char* text, int offset, FontIndex font);

    // Caret: an exclusive-or line in the generic driver.
    virtual void caretCreateForFont(View* owner, FontIndex font);
    virtual void caretDestroy();
    virtual void caretShow();
    virtual void caretHide();
    virtual void caretPos(PackedPoint p);
    PackedPoint caretPos() const { return caretPosition_; }
    View* caretOwner() const { return caretOwner_; }
    int caretCounter() const { return caretShowCount_; }
    int caretHeight() const { return caretHeight_; }
    virtual void drawCaret();
    virtual void updateCaretClipList() {}

    // Cursors.
    virtual void createDefaultCursors();
    virtual CursorHandle createCursorMaskSizeHotspotRule(const std::uint8_t* bits, const std::uint8_t* mask,
                                                         PackedPoint size, PackedPoint hotspot, std::uint8_t rule);
    virtual void setCursor(CursorHandle) {}
    virtual CursorHandle currentCursor() { return nullptr; }
    virtual void setCursorReally(CursorHandle) {}
    virtual void moveCursor(PackedPoint) {}
    virtual void cursorOn() {}
    virtual void cursorOff() {}
    virtual void clipCursorAtLeftTopRightBottom(int left, int top, int right, int bottom);
    virtual void unClipCursor();
    void pushCursor(CursorHandle c);
    void popCursor();
    void clearCursorStack();
    static int cursorStackDepth();

    // The named colour and font tables, created by the screen driver and shared by all.
    DispDriver* initializeScreenDriver();
    DispDriver* colorTable(ColorTable* t);
    DispDriver* fontTable(FontTable* t);
    ColorTable* colorTable() const { return colorTable_; }
    FontTable* fontTable() const { return fontTable_; }
    int numColors() const { return numColors_; }

    // Colours, forwarded to the table; R G B components are masked to 8 bits.
    ColorIndex allocColorByName(const char* name) override;
    ColorIndex alloc3dColorsByIndexTsBs(ColorIndex i, ColorIndex* ts, ColorIndex* bs);
    ColorIndex alloc3dColorsByNameTsBs(const char* name, ColorIndex* ts, ColorIndex* bs);
    ColorIndex allocColorByRGB(int r, int g, int b);
    ColorIndex alloc3dColorsByRGBTsBs(int r, int g, int b, ColorIndex* ts, ColorIndex* bs);
    const char* nameOfColor(ColorIndex i) const override;
    void freeColor(ColorIndex i);
    // One colour or font reference, ending a block that the caller opened with its key.
    void saveColorTo(ColorIndex i, Stream* writer) const override;
    ColorIndex getColorFrom(Stream* reader) const override;
    void saveFontTo(FontIndex i, Stream* writer) const override;
    FontIndex getFontFrom(Stream* reader) override;
    void saveColorTableToLevel(Stream* writer, int level) const override;
    void saveFontTableToLevel(Stream* writer, int level) const override;
    // The components of a colour on this device; false (nothing stored) for a free slot.
    bool mapColorIndexToRGB(ColorIndex i, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;

    // Fonts, forwarded to the table.
    FontIndex allocFontByPropertyName(const char* name) override;
    FontIndex allocFontByNamePointSizeBoldItalic(const char* face, int pointSize, bool bold, bool italic);
    const char* nameOfFont(FontIndex i) const override;
    void freeFont(FontIndex i);
    virtual bool isFontTranslated(FontIndex) { return false; }
    virtual FontIndex translateFontIndexScalableNewPointSize(FontIndex, bool, int) { return -1; }
    virtual const char* fontFamilyName(FontIndex font);
    virtual bool fontProportional(FontIndex font);
    virtual const char* fontWeightName(FontIndex font);
    virtual int fontWeight(FontIndex font);
    virtual int fontSlant(FontIndex font);
    virtual int fontAscent(FontIndex font);

    // Device colours and fonts are rebuilt by the concrete driver from the tables.
    virtual void updateHwColorTable();
    virtual void updateHwFontTable();
    virtual void updateHwFontTableAndRepaint();
    double magnification() const { return magnification_; }
    DispDriver* magnification(double m);
    virtual bool isRunningJapaneseWindows() { return false; }
    bool isJapaneseVersion() const { return false; }

    // View and geometry.
    using View::origin;
    using View::extent;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    ViewGraphics* outsideOrigin(PackedPoint p) override;
    ViewGraphics* outsideExtent(PackedPoint e) override;
    using ViewGraphics::outsideOrigin;
    using ViewGraphics::outsideExtent;
    View* moveToSize(PackedPoint p, PackedPoint e) override;
    View* addSubView(View* v) override;
    View* removeSubView(View* v) override;
    View* clientView() override { return clientView_; }
    DispDriver* clientView(View* v);
    // v stops being the client view and is detached, not freed; its owner frees it.
    DispDriver* releaseClientView(View* v);
    DispDriver* clientViewOrigin(PackedPoint p);
    DispDriver* clientViewExtent(PackedPoint e);
    DispDriver* displayDriver() override { return this; }
    bool running() const { return running_; }

    // Focus: the view that takes all mouse events, and the keyboard focus.
    DispDriver* setMouseFocus(View* v);
    View* getMouseFocus() const { return mouseFocus_; }
    using View::setFocus;
    virtual DispDriver* setFocus(View* v);
    virtual View* getFocus() { return keyboardFocus_; }
    // Views offered the function keys, in the order they were added.
    DispDriver* addFuncKeyFocus(View* v);
    DispDriver* removeFuncKeyFocus(View* v);

    // The event loop (dispdriverloop.cpp). Each event is read and processed in its own
    // escape frame, so an error is reported and the next event read.
    View* controlStart() override;
    View* controlTerminate() override;
    // True when the loop ended because an error was raised.
    bool serviceControlStart();
    // The service calls of long computations; fatal errors go back to the caller.
    void serviceUser();
    void serviceUserNoTimeCheck() override;
    void serviceUserWait() override;
    void serviceUserWaitFor(double seconds) override;
    // With an event pump: the oldest pending event, waiting for one. Without: no event.
    virtual void readEvent();
    virtual bool eventReady();
    // Waits for an event until the deadline (seconds of eventSeconds); false when it
    // passed first. Timers keep firing while it waits.
    bool eventReadyBefore(double deadline);
    void yield();
    bool processEvent() override;
    bool keyboardEvent() override;
    bool doubleClick() override;
    // The object that performs a menu command; error 999 when nobody answers it.
    Object* findCmdTargetReceiverForSelector(Selector s);
    // The same without raising: nil when nobody answers it.
    Object* cmdTargetFor(Selector s);
    // The window system behind readEvent; not owned. Nil for drivers without input.
    static void eventPump(EventPump* pump);
    static EventPump* eventPump();
    // Seconds on the pump's clock.
    static double eventSeconds();

    // Modal and modeless bookkeeping (dispdrivermodal.cpp).
    DispDriver* setModalBehavior();
    DispDriver* clearModalBehavior();
    int getModalBehavior() const { return modalCount_; }
    DispDriver* addingModalView(View* v);
    DispDriver* removingModalView(View* v);
    DispDriver* addingModelessView(View* v);
    DispDriver* removingModelessView(View* v);
    DispDriver* windowActivated();
    DispDriver* windowDeactivated();
    DispDriver* deactivateModelessViews();
    DispDriver* activateModelessViews();
    // The innermost modal view, nil without one.
    static View* topModalView();

    // Timers, system-command observers and the heartbeat (dispdrivertimers.cpp). Timers
    // fire on the main thread whenever the loop dispatches window-system messages.
    std::int16_t setITimerMessageReceiver(int milliseconds, Selector s, Object* receiver);
    DispDriver* killTimer(int id);
    std::int16_t setTimerMessageReceiver(int milliseconds, Selector s, Object* receiver);
    DispDriver* killTimer();
    DispDriver* notifyOnSysCommandSelector(Object* receiver, Selector s);
    DispDriver* cancelNotifyOnSysCommand(Object* receiver);
    DispDriver* sysCommandNotify();
    const std::atomic<std::uint32_t>* setHeartBeatEvery(int milliseconds);
    const std::atomic<std::uint32_t>* getHeartBeatCount() override;
    DispDriver* stopHeartBeat();

    // Moving and sizing a sub-view of the driver, or the main window itself.
    View* interactiveMove(View* v) override;
    View* interactiveSize(View* v) override;
    View* interactiveShape(View* v) override;

    // Clip list and damage.
    Region* clipList() override;
    void computeClipList() override;
    using View::computeClipList;
    DispDriver* recordDamagedOriginSize(PackedPoint o, PackedPoint s);
    DispDriver* repairDamagedArea();
    Region* damageRegion() const { return damageRegion_; }

    // Clipboard.
    virtual bool isClipboardTextAvailable();
    virtual char* getClipboardText();
    virtual void setClipboardTextLength(const char* text, int length);
    virtual bool areClipboardObjectsAvailable();
    virtual char* getClipboardObjects();
    virtual void setClipboardObjectsLength(const char* text, int length);
    virtual void setClipboardObjectsLengthImage(const char* text, int length, ImageHandle image);

    // Menus (dispdrivermenus.cpp): the driver keeps a record of every menu object's
    // entries, numbered in its menu map; command numbers are menu number x 64 + position.
    MenuMap* menuMap();
    // The new menu's number.
    virtual int newMenuPopup(MenuView* menu, bool popup);
    virtual void deleteMenu(int number);
    virtual void setMainMenu(int number);
    int mainMenu() const { return mainMenu_; }
    // Types: 0 separator, 1 command, 2 sub-menu (opening menu).
    virtual void addMenuItemOfTypeWithNameWithMenuIDToMenu(int type, const char* label, MenuView* menu, int number);
    virtual void insertMenuItemOfTypeWithNameWithMenuIDInMenuAtIndex(int type, const char* label, MenuView* menu,
                                                                     int number, int position);
    virtual void deleteMenuItemFromAtIndex(int number, int position);
    // Shows the menu at p (client coordinates) and tracks it until the user chooses or
    // cancels; a chosen command arrives later as a menu-command event.
    virtual void popupMenuAtSysMenuOwnerWithTitle(int number, PackedPoint p, View* owner, const char* title);
    // The record of a menu; nil for an unknown number.
    NativeMenu* nativeMenu(int number);
    // Before a menu opens: its entries' enabling and check marks from its items.
    void updateMenuStates(int number);
    // A command chosen: queues the menu-command event of its item; false when the number
    // names no item.
    bool menuCommand(int id);

    // Print files (dispdriverprint.cpp): with printToFile set, "page1", "page2" ... in
    // the folder the print command names; pipes are refused with 999.
    std::FILE* openPrintFile();
    void closePrintFile(std::FILE* file);
    std::FILE* printFile() const { return printFile_; }
    // The driver that prints for this one; nil when there is none.
    virtual DispDriver* createPrintDriver() { return nullptr; }
    virtual void screenDump() {}
    // Prepares a new print file for the printer driver's output.
    virtual void initPrintFile(std::FILE* file);

    // Platform queries and services.
    virtual void hideWindow();
    virtual void restoreWindow();
    // Whether its windows reach a screen someone sees (not an off-screen stand-in).
    virtual bool showsWindows() const { return false; }
    virtual bool isWindowMaximized();
    // Opens a document or address with the desktop's associated program.
    virtual bool openURL(const char* url);
    // The recent-file list of the user, at most max names; storing it replaces it.
    StrFifo* getMRUFileList(int max);
    void setMRUFileList(StrArray* list);
    virtual void title(const char*) {}
    View* toFront() override { return this; }
    View* toBack() override { return this; }
    void beep();
    virtual void beepFrequencyDuration(int sound, int frequency, int duration);
    char* getFileTitle(const char* path);
    virtual void owner(Object*) {}
    // The application object that the event loop calls back.
    virtual Object* owner() const { return nullptr; }
    // Buttons a message box answers with.
    enum MessageBoxButton { boxOk = 1, boxCancel = 2, boxYes = 6, boxNo = 7 };
    virtual void cannotQuitDialog() {}
    virtual int confirmQuitDialog(const char*) { return 0; }
    const char* defaultValueFor(const char* key);
    virtual const char* defaultValueForClass(const char*, const char*) { return nullptr; }
    bool isPrinter() const { return isPrinter_; }
    bool isBitmap() const { return isBitmap_; }
    static bool toolTipsEnabled();
    static void toolTipsEnabled(bool flag);
    // A message box without owner: "Caution" for level 1, "Error" otherwise; answers
    // the button pressed. Without a screen driver to show it, the console form.
    static int messageBoxLevel(const char* text, int level);
    static int consoleMessageBox(const char* text, int level);
    // The screen driver shows the boxes once it reaches a display.
    using MessageBoxShower = int (*)(const char* text, int level);
    static void messageBoxShower(MessageBoxShower shower);

    // Event-loop hooks of a concrete driver: moving and sizing the main window itself.
    virtual bool moveFromUser() { return true; }
    virtual void sizeFromUser() {}
    virtual bool fromUser() { return true; }

protected:
    bool running_ = false;
    Region* damageRegion_ = nullptr;
    Region* cachedClipList_ = nullptr;
    std::int32_t numColors_ = 0;
    View* clientView_ = nullptr;
    ColorTable* colorTable_ = nullptr;
    FontTable* fontTable_ = nullptr;
    double magnification_ = 0;
    View* mouseFocus_ = nullptr;
    View* keyboardFocus_ = nullptr;
    Collection* funcKeyFocus_ = nullptr;
    std::int32_t modalCount_ = 0;
    std::int16_t caretHeight_ = 0;
    PackedPoint caretPosition_;
    View* caretOwner_ = nullptr;
    std::int16_t caretShowCount_ = 0;
    bool isPrinter_ = false;
    bool isBitmap_ = false;
    MenuMap* menuMap_ = nullptr;
    std::FILE* printFile_ = nullptr;
    int mainMenu_ = 0;

private:
    void showHelp();
    void freeMenus();
};

}  // namespace qel
