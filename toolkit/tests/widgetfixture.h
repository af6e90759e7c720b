#pragma once

// Widgets under test: the loop fixture's recording driver with the colour and font
// tables a screen driver has, and input that a widget's own press loop reads.

#include <optional>
#include <string>
#include <vector>

#include "runtime/sctext.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

class StatusBar;

// The loop's driver with the font metrics a screen driver answers: ascent 10 of the
// recording driver's 13-pixel text.
class WidgetDriver : public LoopDriver {
    QEL_CLASS(WidgetDriver, LoopDriver)
public:
    bool fontExtentOfPFONTEXTENT(FontIndex, FontExtent* e) override {
        *e = {10, 3, 2};
        return true;
    }
    // Images are the screen driver's records; drawing one is logged as
    // "image WxH at X,Y+W,H".
    ImageHandle createImageDepthSizeRevBitsUnitColors(const std::uint8_t* bits, int depth, PackedPoint size,
                                                      bool revBits, int unit, ColorIndex c1, ColorIndex c2) override;
    ImageHandle createImageDepthSizeRowlenCmapNumColors(const std::uint8_t* pixels, int depth, PackedPoint size,
                                                        int rowlen, const std::uint8_t* cmap, int numColors) override;
    void drawImageAtSizeFromAtRuleMask(PackedPoint dest, PackedPoint size, ImageHandle image, PackedPoint src,
                                       std::uint8_t rule, ImageHandle mask) override;
    void freeImage(ImageHandle image) override;
    // A picture of a view is an image of its outside extent without pixels; saved, it is a
    // file holding "WxH colours".
    ImageHandle getImage(View* v) override;
    void freeInternalImage(ImageHandle image) override { freeImage(image); }
    bool saveImageToFile(ImageHandle image, const char* name, int numColors) override;
    int imagesAlive = 0;
    // The desktop's clipboard, for objects only.
    bool areClipboardObjectsAvailable() override { return clipboard.has_value(); }
    char* getClipboardObjects() override { return clipboard ? sc_strdup(clipboard->c_str()) : nullptr; }
    void setClipboardObjectsLength(const char* text, int length) override { clipboard.emplace(text, length); }
    void setClipboardObjectsLengthImage(const char* text, int length, ImageHandle) override {
        setClipboardObjectsLength(text, length);
    }
    std::optional<std::string> clipboard;
};

class WidgetTest : public LoopTest {
protected:
    void SetUp() override;

    // Queues a press at p, pointer moves to each of path with the button held, and the
    // release at the last point; then reads the press and dispatches it as the loop
    // would, so that the widget's press loop reads the rest.
    void pressDragRelease(PackedPoint p, const std::vector<PackedPoint>& path);
    // Reads one queued event and dispatches it.
    void dispatchNext();
    // A colour of the table by name.
    ColorIndex color(const char* name);
    // A status bar along the bottom of a 640 x 480 screen, drawn on the driver and made
    // the main one; the caller frees it.
    StatusBar* attachMainStatusBar();
};

}  // namespace qel
