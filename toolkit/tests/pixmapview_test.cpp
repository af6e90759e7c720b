/*
 * Checks picture loading from built-in bitmaps and from BMP, XBM and GIF files, the shared image
 * cache, and how each picture mode draws. The fixture points the install folder at a temporary
 * directory, where tests write files made by the GIF encoders here, spoiled copies of built-in
 * bitmaps or XBM text. A view then loads a file by name, and the test compares the decoded pixels,
 * the error raised, the cached reference count or the drawing log. Views stay alive until
 * teardown, so their cache references add up within a test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/builtinbitmaps.h"
#include "toolkit/deviceimage.h"
#include "toolkit/pixmapview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Log = std::vector<std::string>;

// A GIF 87a of the given pixels (values below 4) in colour code size 2, written with a
// clear code after every two pixels so that every code stays 3 bits wide.
Bytes gif87a(int w, int h, const std::vector<int>& pixels, bool interlaced = false) {
    // The sizes are written as a low byte with a zero high byte, so w and h must stay below 256.
    // The flags 0x81 announce a global table of four colours.
    Bytes out = {'G', 'I', 'F', '8', '7', 'a', std::uint8_t(w), 0, std::uint8_t(h), 0, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i) out.insert(out.end(), {std::uint8_t(60 * i), std::uint8_t(10 * i), 0});
    // The image descriptor takes ten bytes, then comes the root code size 2. That size makes 4 the
    // clear code and 5 the end code.
    out.insert(out.end(), {',', 0, 0, 0, 0, std::uint8_t(w), 0, std::uint8_t(h), 0, std::uint8_t(interlaced ? 0x40 : 0), 2});
    std::vector<int> codes = {4};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // After a clear, the first pixel adds no table entry and the second adds code 6. The
        // decoder would widen its codes on reaching 8, so clearing here keeps it below that.
        if (i && i % 2 == 0) codes.push_back(4);
        codes.push_back(pixels[i]);
    }
    codes.push_back(5);
    Bytes data;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (int c : codes) {
        // Codes are packed from the low bit up. A single pixel 0 gives the codes 4, 0, 5, that is
        // 4 + (5 << 6) = 0x144, written as the bytes 0x44 and 0x01.
        buffer |= std::uint32_t(c) << bits;
        bits += 3;
        while (bits >= 8) data.push_back(std::uint8_t(buffer)), buffer >>= 8, bits -= 8;
    }
    if (bits) data.push_back(std::uint8_t(buffer));
    // The data goes out as one block with a single length byte, so it must not exceed 255 bytes;
    // larger pictures need the other encoder.
    out.push_back(std::uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), {0, ';'});
    return out;
}

// The same picture compressed as GIF encoders do: the table grows with every code and
// the codes widen as it fills.
Bytes gif87aCompressed(int w, int h, const std::vector<int>& pixels) {
    Bytes out = {'G', 'I', 'F', '8', '7', 'a', std::uint8_t(w), 0, std::uint8_t(h), 0, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i) out.insert(out.end(), {std::uint8_t(60 * i), std::uint8_t(10 * i), 0});
    out.insert(out.end(), {',', 0, 0, 0, 0, std::uint8_t(w), 0, std::uint8_t(h), 0, 0, 2});
    const int clear = 4, end = 5;
    int codeSize = 3, next = end + 1;
    std::map<std::pair<int, int>, int> table;
    Bytes data;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto emit = [&](int code) {
        buffer |= std::uint32_t(code) << bits;
        bits += codeSize;
        while (bits >= 8) data.push_back(std::uint8_t(buffer)), buffer >>= 8, bits -= 8;
    };
    emit(clear);
    // Holds the code of the longest run matched so far. It is emitted only when the next pixel
    // makes a run that is not in the table.
    int w0 = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const int k = pixels[i];
        if (auto it = table.find({w0, k}); it != table.end()) {
            w0 = it->second;
            continue;
        }
        emit(w0);
        table[{w0, k}] = next++;
        // The decoder's table lags one entry behind this one, so the width grows after code 8 has
        // been assigned and not after 7. Widening one step earlier would put the two out of step.
        if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
        w0 = k;
    }
    emit(w0);
    emit(end);
    if (bits) data.push_back(std::uint8_t(buffer));
    // A block's length is one byte, so the data is cut into blocks of at most 255 bytes; the zero
    // after the loop ends the chain.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    out.insert(out.end(), {0, ';'});
    return out;
}

class PixmapTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qel-pixmap-XXXXXX";
        dir = mkdtemp(pattern);
        fs::create_directories(dir / "bitmaps");
        savedInstall = installDir;
        // Allocated with sc_strdup because the teardown releases it with sc_free before it puts
        // the saved pointer back.
        installDir = sc_strdup(dir.c_str());
        // imagesAlive is read through this pointer. A static_cast checks nothing at run time, so
        // the fixture's driver must really be a WidgetDriver.
        images = static_cast<WidgetDriver*>(static_cast<DispDriver*>(driver));
    }
    void TearDown() override {
        // The views go first, while the driver their images were made with still exists. The base
        // teardown comes last for the same reason.
        for (PixmapView* v : views) v->free();
        sc_free(installDir);
        installDir = savedInstall;
        fs::remove_all(dir);
        errClear();
        WidgetTest::TearDown();
    }
    PixmapView* view() {
        views.push_back(PixmapView::new_());
        return views.back();
    }
    void write(const fs::path& p, const Bytes& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a view loads it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void writeText(const fs::path& p, const char* text) { std::ofstream(p) << text; }
    // Returns a copy, so tests can spoil bytes without touching the built-in picture. An unknown
    // name gives an empty vector.
    Bytes builtinBytes(const char* name) {
        for (const BuiltinBitmap& b : builtinBitmaps())
            if (b.name == name) return b.bmp;
        return {};
    }
    // The error a load raises, 0 when none.
    int loadError(PixmapView* v, const char* name) {
        int code = 0;
        // The second function receives the code of an error raised by the first. Without an error
        // it is not called and the code stays 0.
        escGuard([&] { v->fileName(name); }, [&](int c) { code = c; });
        return code;
    }
    DeviceImage* imageOf(PixmapView* v) { return static_cast<DeviceImage*>(v->image()); }

    fs::path dir;
    char* savedInstall = nullptr;
    WidgetDriver* images = nullptr;
    std::vector<PixmapView*> views;
};

TEST_F(PixmapTest, EveryBuiltinIsASixteenColourBmpOfItsSize) {
    struct Case {
        const char* name;
        int w, h;
    };
    EXPECT_EQ(builtinBitmaps().size(), 101u);
    for (const Case& c : std::vector<Case>{{"open_intBmp", 16, 15},  {"dataflwd_intBmp", 20, 18},
                                           {"folderop_intBmp", 16, 16}, {"zoomto_intBmp", 15, 15},
                                           {"chkbxon_intBmp", 11, 11},  {"topansu_intBmp", 12, 10},
                                           {"xy_intBmp", 13, 13},       {"pnplogo_intBmp", 75, 41},
                                           {"question_intBmp", 32, 32}}) {
        PixmapView* v = view();
        ASSERT_EQ(v->fileName(c.name), v) << c.name;
        EXPECT_EQ(v->width(), c.w) << c.name;
        EXPECT_EQ(v->height(), c.h) << c.name;
        EXPECT_TRUE(v->isInternalBitmap());
        const Bytes b = builtinBytes(c.name);
        EXPECT_EQ(b[28], 4) << c.name;  // bits per pixel
        // Offset of the pixel data: 14 bytes of file header, 40 of info header and 16 colours of 4
        // bytes make 118.
        EXPECT_EQ(b[10], 118) << c.name;
    }
    EXPECT_TRUE(PixmapView::isNameOfInternalBitmap("OPEN_INTBMP"));
}

// The two spellings share one cache entry. A copied view counts as a further reference, giving 3,
// and freeing it or clearing a view each takes one away. The driver's image must survive until the
// count reaches 0.
TEST_F(PixmapTest, BuiltinImagesAreSharedAndFreedWithTheirLastView) {
    const int before = images->imagesAlive;
    PixmapView* a = view();
    PixmapView* b = view();
    a->fileName("open_intBmp");
    b->fileName("Open_IntBmp");
    EXPECT_EQ(a->image(), b->image());
    EXPECT_EQ(PixmapView::cachedReferences("open_intBmp"), 2);
    auto* twin = static_cast<PixmapView*>(a->copy());
    EXPECT_EQ(PixmapView::cachedReferences("open_intBmp"), 3);
    twin->free();
    a->clearPixmap();
    EXPECT_EQ(PixmapView::cachedReferences("open_intBmp"), 1);
    EXPECT_EQ(images->imagesAlive, before + 1);
    b->clearPixmap();
    EXPECT_EQ(PixmapView::cachedReferences("open_intBmp"), 0);
    EXPECT_EQ(images->imagesAlive, before);
}

TEST_F(PixmapTest, ReloadingItsOwnNameKeepsThePicture) {
    PixmapView* v = view();
    v->fileName("run_intBmp");
    // The argument is the view's own stored name, so the load must not lose that text while it
    // replaces the old picture.
    ASSERT_EQ(v->fileNameWithStyleWithCaution(v->fileName(), styleNormal, true), v);
    EXPECT_STREQ(v->fileName(), "run_intBmp");
    EXPECT_EQ(v->width(), 16);
}

TEST_F(PixmapTest, UnavailableStyleIsCachedApartAndOnePixelLarger) {
    PixmapView* normal = view();
    PixmapView* grey = view();
    normal->fileName("open_intBmp");
    ASSERT_EQ(grey->fileNameWithStyleWithCaution("open_intBmp", styleUnavailable, true), grey);
    EXPECT_STREQ(grey->fileName(), "open_intBmp_X");
    EXPECT_NE(grey->image(), normal->image());
    EXPECT_EQ(grey->width(), 17);
    EXPECT_EQ(grey->height(), 16);
    // Three colours: background, dark and light bevel; pixel (0,0) is background.
    DeviceImage* im = imageOf(grey);
    EXPECT_EQ(im->header.colors.size(), 3u);
    // Two pixels share a byte in this image, and the high half is the left one.
    EXPECT_EQ(im->pixels[0] >> 4, 0);
    // A file in the unavailable style is refused.
    EXPECT_EQ(view()->fileNameWithStyleWithCaution("some.bmp", styleUnavailable, false), nullptr);
}

// "tool.icon" is found as tool.icn, and a name without an ending gets .icn. The upper case name is
// not found: unlike the names of built-in bitmaps, file names are matched by case.
TEST_F(PixmapTest, FilesAreFoundInTheBitmapsFolderWithIconEndings) {
    write(dir / "bitmaps" / "tool.icn", builtinBytes("run_intBmp"));
    write(dir / "bitmaps" / "plain.icn", builtinBytes("stop_intBmp"));
    write(dir / "bitmaps" / "exact.bmp", builtinBytes("pause_intBmp"));
    struct Case {
        const char* name;
        const char* found;  // relative to the bitmaps folder; nullptr: not found
    };
    for (const Case& c : std::vector<Case>{{"tool.icon", "tool.icn"},
                                           {"plain", "plain.icn"},
                                           {"exact.bmp", "exact.bmp"},
                                           {"missing.icn", nullptr},
                                           {"TOOL.ICON", nullptr}}) {
        PixmapView* v = view();
        PixmapView* answer = v->fileNameNoCaution(c.name);
        if (!c.found) {
            EXPECT_EQ(answer, nullptr) << c.name;
            // After a failed search the view still answers with the name it was asked for, not
            // with a path.
            EXPECT_STREQ(v->fileName(), c.name) << c.name;
            continue;
        }
        ASSERT_EQ(answer, v) << c.name;
        EXPECT_EQ(fs::path(v->fileName()), dir / "bitmaps" / c.found) << c.name;
        EXPECT_EQ(v->width(), 16) << c.name;
    }
    // An absolute path is taken as it is; the same path shares its image.
    const std::string absolute = (dir / "bitmaps" / "exact.bmp").string();
    PixmapView* a = view();
    a->fileName(absolute.c_str());
    // One reference is this view's. The other belongs to the "exact.bmp" view from the loop above,
    // which is still alive and is cached under its full path.
    EXPECT_EQ(PixmapView::cachedReferences(absolute.c_str()), 2);
}

TEST_F(PixmapTest, UnreadableFormatsRaise) {
    Bytes truecolour = builtinBytes("run_intBmp");
    // Byte 28 holds the bits per pixel, so the header now claims 24 while the data stays as it
    // was.
    truecolour[28] = 24;
    write(dir / "bitmaps" / "deep.bmp", truecolour);
    Bytes packed = builtinBytes("run_intBmp");
    // Byte 30 is the compression field; 2 stands for run-length coded 4 bit pixels.
    packed[30] = 2;
    write(dir / "bitmaps" / "packed.bmp", packed);
    Bytes short_ = builtinBytes("run_intBmp");
    short_.resize(short_.size() - 10);
    write(dir / "bitmaps" / "short.bmp", short_);
    Bytes gif89 = gif87a(1, 1, {0});
    gif89[4] = '9';
    write(dir / "bitmaps" / "new.gif", gif89);
    Bytes wideCodes = gif87a(1, 1, {0});
    // Thirteen bytes of header, twelve of colours and ten of descriptor put the root code size at
    // index 35.
    wideCodes[35] = 40;  // the root code size, after header, colours and descriptor
    write(dir / "bitmaps" / "codes.gif", wideCodes);
    Bytes huge = gif87a(1, 1, {0});
    // Index 7 is the high byte of the width: 0xA0 * 256 + 1 = 40961.
    huge[7] = 0xA0;  // 40961 pixels wide
    write(dir / "bitmaps" / "huge.gif", huge);
    writeText(dir / "bitmaps" / "bad.xbm", "#define bad_width 8\n#define bad_height 1\nstatic long bad_bits[] = {\n0x01 };\n");
    // Four rows of eight pixels need four bytes, but the text ends after one.
    writeText(dir / "bitmaps" / "cut.xbm", "#define cut_width 8\n#define cut_height 4\nstatic char cut_bits[] = {\n0x01,\n");
    struct Case {
        const char* name;
        int error;
    };
    for (const Case& c : std::vector<Case>{{"deep.bmp", 729}, {"packed.bmp", 729}, {"short.bmp", 701},
                                           {"new.gif", 729}, {"huge.gif", 729}, {"codes.gif", 640}, {"bad.xbm", 640}, {"cut.xbm", 705}}) {
        PixmapView* v = view();
        EXPECT_EQ(loadError(v, c.name), c.error) << c.name;
        // A failed load must leave the view without an image. The error is cleared afterwards so
        // that the next case starts without it.
        EXPECT_EQ(v->image(), nullptr) << c.name;
        errClear();
    }
}

TEST_F(PixmapTest, XbmBitsBecomeAOneBitImage) {
    writeText(dir / "bitmaps" / "mark.xbm",
              "#define mark_width 10\n#define mark_height 2\nstatic unsigned char mark_bits[] = {\n"
              "   0x01, 0x02, 0xff,\n 0x03 };\n");
    // The same bits as 16 bit values. Each is stored low byte first, so 0x0201 becomes 01 02 and
    // 0x03ff becomes ff 03, matching the char file. Ten pixels take two bytes a row in both.
    writeText(dir / "bitmaps" / "wide.xbm",
              "#define wide_width 10\n#define wide_height 2\nstatic short wide_bits[] = {\n 0x0201, 0x03ff };\n");
    for (const char* name : {"mark.xbm", "wide.xbm"}) {
        PixmapView* v = view();
        // Set before the load, because the index checked below as color1 is expected to come from
        // the view's foreground.
        v->foregroundColorIndex(5);
        ASSERT_EQ(v->fileName(name), v) << name;
        DeviceImage* im = imageOf(v);
        EXPECT_EQ(im->depth, 1);
        EXPECT_EQ(im->width, 10);
        EXPECT_EQ(im->pixels, (Bytes{0x01, 0x02, 0xff, 0x03})) << name;
        EXPECT_EQ(im->color1, 5);
    }
}

TEST_F(PixmapTest, GifFramesDecode) {
    const std::vector<int> pixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
    write(dir / "bitmaps" / "plain.gif", gif87a(4, 3, pixels));
    // Interlaced rows arrive in the order 0, 2, 1.
    std::vector<int> interlacedOrder;
    for (int row : {0, 2, 1}) interlacedOrder.insert(interlacedOrder.end(), pixels.begin() + 4 * row, pixels.begin() + 4 * row + 4);
    write(dir / "bitmaps" / "laced.gif", gif87a(4, 3, interlacedOrder, true));
    for (const char* name : {"plain.gif", "laced.gif"}) {
        PixmapView* v = view();
        ASSERT_EQ(v->fileName(name), v) << name;
        DeviceImage* im = imageOf(v);
        EXPECT_EQ(im->depth, 8);
        // The flat comparison below holds only if rows carry no padding, hence a width of 4 and
        // this check first.
        ASSERT_EQ(im->rowLength, 4);
        std::vector<int> got(im->pixels.begin(), im->pixels.end());
        EXPECT_EQ(got, pixels) << name;
        // Entry 3 of the encoder's colour table is 180, 30, 0, which is B4 1E 00 in hexadecimal.
        EXPECT_EQ(im->header.colors[3], 0xB41E00u);
    }
}

TEST_F(PixmapTest, CompressedGifDecodesWithGrowingCodes) {
    // Runs and repeats make long table entries and codes up to 7 bits wide.
    std::vector<int> pixels;
    // i / 7 makes runs of seven equal pixels and i / 40 shifts the pattern by one colour on each
    // row, so the encoder meets both repeats and new strings.
    for (int i = 0; i < 40 * 30; ++i) pixels.push_back((i / 7 + i / 40) % 4);
    write(dir / "bitmaps" / "big.gif", gif87aCompressed(40, 30, pixels));
    PixmapView* v = view();
    ASSERT_EQ(v->fileName("big.gif"), v);
    DeviceImage* im = imageOf(v);
    ASSERT_EQ(im->rowLength, 40);
    EXPECT_EQ(std::vector<int>(im->pixels.begin(), im->pixels.end()), pixels);
}

// The inside starts at 2,2. Centring 11 x 11 in 30 x 20 leaves 19 and 9 spare, so the picture
// moves in by 9 and 4, to 11,6. In the 8 wide view pictureFitOrCentered has too little room and
// scales to 8 x 20 instead. A fill is expected for the centred and actual modes when the picture
// leaves part of the view bare.
TEST_F(PixmapTest, DrawingFollowsThePictureMode) {
    PixmapView* v = view();
    v->fileName("chkbxon_intBmp");  // 11 x 11
    v->outsideOrigin({0, 0});
    struct Case {
        int mode;
        PackedPoint extent;  // inside
        Log drawn;
        bool background;
    };
    const std::vector<Case> cases = {
        {pictureScaled, {30, 20}, {"image 11x11 at 2,2+30,20"}, false},
        {pictureCentered, {30, 20}, {"image 11x11 at 11,6+11,11"}, true},
        {pictureActual, {30, 20}, {"image 11x11 at 2,2+11,11"}, true},
        {pictureFitOrCentered, {30, 20}, {"image 11x11 at 11,6+11,11"}, false},
        {pictureFitOrCentered, {8, 20}, {"image 11x11 at 2,2+8,20"}, false},
        {pictureCentered, {11, 11}, {"image 11x11 at 2,2+11,11"}, false},
    };
    for (const Case& c : cases) {
        v->pictureMode(c.mode);
        v->extent(c.extent);
        // Discards what setting the mode and extent may have logged, so only the two paint calls
        // are judged.
        driver->takeLog();
        v->paintBackground(*driver, nullptr);
        v->displayView(*driver, nullptr);
        Log log = driver->takeLog(), images, fills;
        for (auto& l : log) {
            if (l.rfind("image", 0) == 0) images.push_back(l);
            if (l.rfind("fill", 0) == 0) fills.push_back(l);
        }
        EXPECT_EQ(images, c.drawn) << c.mode;
        EXPECT_EQ(!fills.empty(), c.background) << c.mode;
    }
}

TEST_F(PixmapTest, TilesCoverTheView) {
    write(dir / "bitmaps" / "tile.gif", gif87a(10, 10, std::vector<int>(100, 1)));
    PixmapView* v = view();
    v->fileName("tile.gif");
    v->pictureMode(pictureTiled)->extent({25, 25});
    driver->takeLog();
    v->displayView(*driver, nullptr);
    int tiles = 0;
    for (auto& l : driver->takeLog()) tiles += l.rfind("image", 0) == 0;
    // A 25 pixel side needs three tiles of 10, the last one running over the edge, so 3 * 3 are
    // drawn.
    EXPECT_EQ(tiles, 9);
    EXPECT_TRUE(v->canStretchX());
    EXPECT_FALSE(v->pictureMode(pictureActual)->canStretchX());
}

}  // namespace
}  // namespace qel
