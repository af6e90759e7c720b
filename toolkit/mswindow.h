#pragma once

// The screen driver: the main window of the environment and the drawing on it. It keeps
// the driver's own logic (geometry strings, the settings file, window states, the
// window procedure's handling of messages) and puts the window system behind it: one
// top-level window whose backing image all drawing goes to, flushed to the screen as it
// is damaged. The off-screen bitmap and printer drivers are subclasses that draw the
// same way into an image or onto printer pages.

#include <cstdint>
#include <vector>

#include "toolkit/dispdriver.h"
#include "toolkit/geometrystring.h"
#include "toolkit/screendriver.h"

class QFont;
class QWidget;

namespace qel {

class DeviceContext;
struct NativeFont;

// The colours a colour index draws with: plain, and for the exclusive-or rules.
struct HwColor {
    std::uint32_t color = 0;  // 0xRRGGBB
    std::uint32_t xorColor = 0;
};

class MSWindow : public DispDriver {
    QEL_CLASS(MSWindow, DispDriver)
public:
    using StartOptions = ScreenStartOptions;
    static StartOptions startOptions;

    // Opens the screen driver; nil when the window system or the window cannot be had,
    // and when no display can be reached, except in service mode, whose window stays
    // hidden. The display argument is not used.
    static MSWindow* openGeometry(const char* display, const char* geometry);

    Object* initialize() override;
    Object* free() override;
    // Device kind and colour count from the device context.
    void initializeWithDC();

    QWidget* windowHandle() const { return windowHandle_; }
    // Views have no windows of their own: the main window stands for the dummy view's.
    QWidget* dummyWindowHandle() const { return windowHandle_; }
    DeviceContext* getDC() const { return deviceContext_; }
    // Colours are shown as they are: there is no palette.
    void* colorPalette() const { return nullptr; }
    void owner(Object* o) override { owner_ = o; }
    Object* owner() const override { return owner_; }
    void pushDC(DeviceContext* dc);
    DeviceContext* popDC();
    void setWindowOrigin(PackedPoint p);

    // Window states.
    bool isWindowMaximized() override;
    bool isWindowMinimized();
    void hideWindow() override;
    void restoreWindow() override;
    bool showsWindows() const override;
    // With a window: the client size; a size that nearly fills the screen maximises it.
    using DispDriver::extent;
    Rectangle* extent(PackedPoint size) override;
    // The window's client size changed.
    void mswExtent(PackedPoint size);
    void title(const char* text) override;
    void forgetDlgBackgrounds();
    bool destroying() const { return destroying_; }
    int hideCount() const { return hideCount_; }

    // The operating system: its kernel's version; the Windows families never.
    int majorVersion() const;
    int minorVersion() const;
    bool isWindowsNT() const { return true; }
    bool isWindows95() const { return false; }
    bool isWindows32s() const { return false; }

    // The settings file: "/q.ini" below the install directory, section "qel". The
    // answer is a shared buffer that the next call overwrites; nil when the key is missing.
    const char* defaultValueForClass(const char* key, const char* className) override;
    // Qt message boxes on a display; the console form in service mode.
    static int messageBox(const char* text, int level);
    void cannotQuitDialog() override;
    // 0 for Cancel, 1 for Yes, 2 for No.
    int confirmQuitDialog(const char* name) override;
    // A printer driver drawing with this driver's colours and fonts; the caller frees it.
    DispDriver* createPrintDriver() override;
    // Everything the driver shows, printed on a page of its own; saved as a PNG file
    // by screenDumpToFile. The view tree is given back even when the picture fails.
    void screenDump() override;
    bool screenDumpToFile(const char* pngPath);
    static const char* settingsFile();
    // The class-wide print expansion of the print settings.
    double printExpansion() const;
    MSWindow* printExpansion(double e);

    // Screen measurements taken at opening.
    static int screenWidth();
    static int screenHeight();
    static int menuLineHeight();
    static int menuSeparatorHeight();

    void beepFrequencyDuration(int sound, int frequency, int duration) override;

    // The clipboard (mswindowclipboard.cpp); answers are new texts the caller frees.
    bool isClipboardTextAvailable() override;
    char* getClipboardText() override;
    void setClipboardTextLength(const char* text, int length) override;
    bool areClipboardObjectsAvailable() override;
    char* getClipboardObjects() override;
    void setClipboardObjectsLength(const char* text, int length) override;
    // The image is a picture of a view (getImage:).
    void setClipboardObjectsLengthImage(const char* text, int length, ImageHandle image) override;

    // Colours.
    void updateHwColorTable() override;
    int numHWColors() const { return static_cast<int>(hwColorTable_->size()); }
    const HwColor* hwColorTable() const { return hwColorTable_->data(); }
    // -1 for an index beyond the table.
    std::int32_t colorRefAtIndex(ColorIndex i) const;
    std::uint32_t colorValueAtPixel(std::uint32_t v) const { return v; }

    // Fonts.
    static void createAvailableFontList();
    FontIndex translateFontIndexScalableNewPointSize(FontIndex i, bool scalable, int pointSize) override;
    void updateHwFontTable() override;
    void updateHwFontTableAndRepaint() override;
    int numHwFonts() const { return static_cast<int>(hwFontTable_->size()); }
    NativeFont* fontHandleFromIndex(FontIndex i) const;
    bool isRunningJapaneseWindows() override;

    // Primitives.
    void setClipRegion(Region* region) override;
    void drawLineFromToColorIndexLineTypeRule(PackedPoint p1, PackedPoint p2, ColorIndex c, int lineType,
                                              std::uint8_t rule) override;
    void drawTraceCountColorIndexLineTypeRule(const PackedPoint* points, int count, ColorIndex c, int lineType,
                                              std::uint8_t rule) override;
    void drawLinesCountColorIndexLineTypeRule(const PackedPoint* ends, int count, ColorIndex c, int lineType,
                                              std::uint8_t rule) override;
    void fillTraceCountColorIndexRule(const PackedPoint* points, int count, ColorIndex c, std::uint8_t rule) override;
    void drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start,
                                                            double sweep, ColorIndex c, int lineType,
                                                            std::uint8_t rule, int width) override;
    void fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start,
                                                            double sweep, ColorIndex c, int lineType,
                                                            std::uint8_t rule, int width) override;
    void fillColorIndexAtSizeRule(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule) override;
    void textWriteLengthAtFontForegroundBackgroundRule(const char* text, int length, PackedPoint p, FontIndex font,
                                                       ColorIndex fg, ColorIndex bg, std::uint8_t rule) override;
    View* flush() override;
    void copyImageAtSizeToRule(PackedPoint o, PackedPoint s, PackedPoint dest, std::uint8_t rule) override;
    // Polylines of at most this many points, each starting at the last of the one before.
    static constexpr int traceChunkPoints = 1000;
    struct TraceChunk {
        int first, count;
    };
    static std::vector<TraceChunk> traceChunks(int count);

    // Text measurement.
    int widthOfStringLengthInFont(const char* text, int length, FontIndex font) override;
    int heightOf(FontIndex font) override;
    bool fontExtentOfPFONTEXTENT(FontIndex font, FontExtent* extent) override;

    // Images: DeviceImage records; pictures of views are images of the window system.
    ImageHandle createImageDepthSizeRevBitsUnitColors(const std::uint8_t* bits, int depth, PackedPoint size,
                                                      bool revBits, int unit, ColorIndex c1, ColorIndex c2) override;
    ImageHandle createImageDepthSizeRowlenCmapNumColors(const std::uint8_t* pixels, int depth, PackedPoint size,
                                                        int rowlen, const std::uint8_t* cmap, int numColors) override;
    void drawImageAtSizeFromAtRuleMask(PackedPoint dest, PackedPoint size, ImageHandle image, PackedPoint src,
                                       std::uint8_t rule, ImageHandle mask) override;
    ImageHandle readImageAtSizeIntoAt(PackedPoint, PackedPoint, ImageHandle, PackedPoint) override { return nullptr; }
    void freeImage(ImageHandle image) override;
    void freeInternalImage(ImageHandle image) override;
    ImageHandle getImage(View* v) override;
    bool saveImageToFile(ImageHandle image, const char* name, int numColors) override;
    void restoreBackgroundAtSize(ImageHandle, PackedPoint, PackedPoint) override {}

    // Caret: two pixels wide, the height of its font, drawn exclusive-or.
    void caretCreateForFont(View* owner, FontIndex font) override;
    void drawCaret() override;

    // Cursors.
    CursorHandle createCursorMaskSizeHotspotRule(const std::uint8_t* bits, const std::uint8_t* mask, PackedPoint size,
                                                 PackedPoint hotspot, std::uint8_t rule) override;
    void setCursor(CursorHandle c) override;
    CursorHandle currentCursor() override;
    void setCursorReally(CursorHandle c) override;
    void clipCursorAtLeftTopRightBottom(int left, int top, int right, int bottom) override;
    void unClipCursor() override;

protected:
    // The window system; started by the first driver, on the off-screen platform when
    // no display can be reached.
    static void startWindowSystem();
    // Draws into another device from now on; the old context is deleted.
    void replaceDC(DeviceContext* dc);
    std::uint32_t colorFor(ColorIndex c, std::uint8_t rule) const;
    // The display driver's tables, used by reference: the borrower drops them before
    // it is freed, so that they are freed only with their owner.
    void borrowTablesOf(MSWindow* display);
    void borrowHwFontTableOf(MSWindow* display);

    QWidget* windowHandle_ = nullptr;
    DeviceContext* deviceContext_ = nullptr;
    std::vector<DeviceContext*>* dcStack_ = nullptr;
    View* dummyView_ = nullptr;
    Object* owner_ = nullptr;
    bool isPlotter_ = false;
    bool destroying_ = false;
    std::vector<HwColor>* hwColorTable_ = nullptr;
    std::vector<NativeFont*>* hwFontTable_ = nullptr;
    std::int32_t hideCount_ = 0;

private:
    // The main window and its procedure.
    class MainWindow;
    void createMainWindow(const char* geometry);
    void placeWindow(const WindowRect& r);
    void destroyMainWindow();
    void openScreen(const char* geometry);
    void freeHwFonts();
    void buildHwFont(FontIndex i);
    const QFont& deviceFont(FontIndex i);
    static CursorHandle systemCursor(int shape);
    static void freeCursors();
    int lineWidth(int lineType) const;
    void drawPolyline(const std::vector<PackedPoint>& points, ColorIndex c, int lineType, std::uint8_t rule);
};

}  // namespace qel
