/*
 * Draws the built-in pictures in memory and encodes them as BMP file images, so no picture files
 * are needed for them. A list of entries pairs a name and a size with a drawing function;
 * builtinBitmaps runs each function on a fresh canvas, encodes the result and adds the switch
 * pictures, which have a drawing routine of their own. The shapes end in Canvas::dot, which does
 * the clipping. The whole table is built on the first call and the same one is returned
 * afterwards.
 */
#include "toolkit/builtinbitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace qel {

namespace {

// The sixteen colours of every built-in picture.
enum Ink : std::uint8_t {
    // The values are the 4-bit pixels written to the file and the positions in palette, so the two
    // lists must keep the same order: teal is 6, and entry 6 there is {0, 128, 128}.
    black, maroon, darkGreen, olive, navy, purple, teal, silver,
    gray, red, green, yellow, blue, magenta, cyan, white,
};

constexpr std::uint8_t palette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},  {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// A 4-bit canvas, top row first, with the few shapes the icons are made of.
class Canvas {
public:
    // Starts out silver, so whatever a recipe leaves undrawn is silver; the picture named blank is
    // nothing else. Pixels take a byte each here and are packed two to a byte in bmp().
    Canvas(int w, int h) : w_(w), h_(h), px_(std::size_t(w * h), silver) {}
    // The single place that writes pixels after construction. Points outside the canvas are
    // dropped, so the shapes may run over an edge without checks of their own.
    void dot(int x, int y, Ink c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[std::size_t(y * w_ + x)] = c;
    }
    // A width or height of zero or less draws nothing.
    void fill(int x, int y, int w, int h, Ink c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) dot(i, j, c);
    }
    // The outline lies inside the given size: a box at 0 with width 11 has its right side in
    // column 10.
    void box(int x, int y, int w, int h, Ink c) {
        for (int i = x; i < x + w; ++i) dot(i, y, c), dot(i, y + h - 1, c);
        for (int j = y; j < y + h; ++j) dot(x, j, c), dot(x + w - 1, j, c);
    }
    // Takes one step per pixel of the longer axis and draws both ends. From (2,10) to (8,3) n is
    // 7, and step 4 gives x = 2 + 24 / 7 = 5 and y = 10 - 4 = 6. When both ends are the same point
    // n is 0, and the test avoids dividing by it.
    void line(int x0, int y0, int x1, int y1, Ink c) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int k = 0; k <= n; ++k)
            dot(x0 + (n ? (x1 - x0) * k / n : 0), y0 + (n ? (y1 - y0) * k / n : 0), c);
    }
    // The extra r / 2 rounds the shape: with r = 4 the limit is 18 instead of 16, so the offsets
    // (4,1) and (3,3) are included and the sides do not end in single pixels.
    void disc(int cx, int cy, int r, Ink c) {
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (i * i + j * j <= r * r + r / 2) dot(cx + i, cy + j, c);
    }
    // A triangle pointing right (dir 0), left (1), down (2) or up (3) in the box.
    void triangle(int x, int y, int w, int h, int dir, Ink c) {
        // k counts from the base to the point, and len is the length of the strip drawn at that
        // depth. With dir 0, w = 9 and h = 11, the strip is 11 long at k = 0, 11 - 88 / 18 = 7 at
        // k = 4 and 11 - 176 / 18 = 2 at k = 8; from centres it on the axis.
        for (int k = 0; k < (dir < 2 ? w : h); ++k) {
            const int across = dir < 2 ? h : w;
            const int len = across - 2 * k * across / (2 * (dir < 2 ? w : h));
            const int from = (across - len) / 2;
            for (int t = from; t < from + len; ++t) {
                if (dir == 0) dot(x + k, y + t, c);
                if (dir == 1) dot(x + w - 1 - k, y + t, c);
                if (dir == 2) dot(x + t, y + k, c);
                if (dir == 3) dot(x + t, y + h - 1 - k, c);
            }
        }
    }
    // Letters of a 3 x 5 font, for the few icons that carry one.
    void letter(char ch, int x, int y, Ink c) {
        // Rows run from the top and are parted by a bar; a hash sign is a drawn pixel and a dot
        // leaves the background as it is.
        static const struct {
            char ch;
            const char* rows;
        } font[] = {{'i', ".#.|...|.#.|.#.|.#."}, {'!', ".#.|.#.|.#.|...|.#."}, {'?', "##.|..#|.#.|...|.#."},
                    {'x', "#.#|#.#|.#.|#.#|#.#"}, {'y', "#.#|#.#|.#.|.#.|.#."}, {'w', "#.#|#.#|#.#|###|#.#"},
                    {'h', "#.#|#.#|###|#.#|#.#"}, {'f', "###|#..|##.|#..|#.."}, {'v', "#.#|#.#|#.#|#.#|.#."}};
        // A character that is not in the table draws nothing, so a recipe that wants a new letter
        // needs a new entry here.
        for (const auto& f : font) {
            if (f.ch != ch) continue;
            int row = 0, col = 0;
            for (const char* p = f.rows; *p; ++p) {
                if (*p == '|') {
                    ++row, col = 0;
                    continue;
                }
                if (*p == '#') dot(x + col, y + row, c);
                ++col;
            }
        }
    }
    int width() const { return w_; }
    int height() const { return h_; }

    // A BMP file image: 40-byte header, 16 colours, 4 bits a pixel, bottom row first.
    std::vector<std::uint8_t> bmp() const {
        // Rounds the row up to whole bytes and then to a multiple of four, as BMP requires. A
        // picture 75 wide needs 38 bytes and gets 40; one 11 wide needs 6 and gets 8.
        const int row = ((w_ * 4 + 7) / 8 + 3) / 4 * 4;
        // The pixels start at 118: 14 bytes of file header, 40 of picture header and 16 colours of
        // 4 bytes. A picture of 16 by 15 has rows of 8 bytes and comes to 118 + 120 = 238.
        const std::uint32_t size = 118 + std::uint32_t(row * h_);
        std::vector<std::uint8_t> out;
        // Writes the low byte first, whatever the byte order of the machine, because BMP fields
        // are little-endian.
        auto u16 = [&](unsigned v) { out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8)); };
        auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        out.push_back('B'), out.push_back('M');
        u32(size), u16(0), u16(0), u32(118);
        // The positive height is what tells a reader that the rows run from the bottom up, so it
        // belongs together with the loop below that starts at the last row.
        u32(40), u32(std::uint32_t(w_)), u32(std::uint32_t(h_)), u16(1), u16(4), u32(0), u32(std::uint32_t(row * h_));
        u32(2835), u32(2835), u32(16), u32(0);
        // BMP stores a colour as blue, green, red and a zero byte, the reverse of the order in
        // palette.
        for (const auto& c : palette) out.push_back(c[2]), out.push_back(c[1]), out.push_back(c[0]), out.push_back(0);
        for (int y = h_ - 1; y >= 0; --y) {
            // The left pixel of a pair goes into the high four bits: red (9) followed by white
            // (15) gives 0x9F. Bytes beyond the last pixel stay zero and pad the row.
            std::vector<std::uint8_t> bytes(std::size_t(row), 0);
            for (int x = 0; x < w_; ++x)
                bytes[std::size_t(x / 2)] |= std::uint8_t(px_[std::size_t(y * w_ + x)] << (x % 2 ? 0 : 4));
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

using Recipe = std::function<void(Canvas&)>;

// A white sheet two thirds as wide as the canvas, centred. On 16 by 15 it covers columns 3 to 12
// and rows 1 to 13, which is what the recipes that draw on top of it count on.
void page(Canvas& c) {
    const int w = c.width() * 2 / 3, h = c.height() - 2;
    const int x = (c.width() - w) / 2;
    c.fill(x, 1, w, h, white);
    c.box(x, 1, w, h, black);
}

// On 16 by 16 the body covers rows 5 to 14 and the tab rows 3 to 5. The body is drawn after the
// tab and hides its lowest row, so the two join; the open folder adds a flap from column 4 and row
// 8 down to the lower right corner.
void folder(Canvas& c, bool open) {
    const int w = c.width() - 2, h = c.height() * 2 / 3, y = c.height() - h - 1;
    c.fill(1, y - 2, w / 2, 3, olive);
    c.fill(1, y, w, h, yellow);
    c.box(1, y, w, h, olive);
    if (open) c.fill(4, y + 3, w - 3, h - 3, olive);
}

// A picture told apart from its neighbours by a mark drawn from its name, for roles
// that have no simpler shape.
void marked(Canvas& c, const char* name) {
    // An FNV-1a hash of the name, which relies on unsigned arithmetic wrapping round. The same
    // name gives the same mark in every run, and renaming an entry changes its look.
    unsigned hash = 2166136261u;
    for (const char* p = name; *p; ++p) hash = (hash ^ std::uint8_t(*p)) * 16777619u;
    c.box(1, 1, c.width() - 2, c.height() - 2, navy);
    const Ink inks[] = {red, darkGreen, blue, purple, teal, maroon};
    // The cells are 2 by 2 with a gap of one; a 16 by 15 canvas has four columns and three rows of
    // them. A cell is filled when the hash bit numbered by its column plus row is set, so cells on
    // one diagonal go together, and one ink serves the whole picture.
    for (int j = 3; j < c.height() - 3; j += 3)
        for (int i = 3; i < c.width() - 3; i += 3) {
            if ((hash >> ((i + j) % 29)) & 1) c.fill(i, j, 2, 2, inks[(hash >> 3) % 6]);
        }
}

// Variants that end in "u" (up) and "d" (down) differ in their shading.
void pressedLook(Canvas& c, bool down) {
    // The bottom and right lines come last and so own the two corners they share with the left and
    // top lines.
    c.line(0, 0, c.width() - 1, 0, down ? gray : white);
    c.line(0, 0, 0, c.height() - 1, down ? gray : white);
    c.line(0, c.height() - 1, c.width() - 1, c.height() - 1, down ? white : gray);
    c.line(c.width() - 1, 0, c.width() - 1, c.height() - 1, down ? white : gray);
}

// A push pin: lying on its side, point to the left (up: the window may go), or pushed
// in, point down (down: the window stays).
void pushPin(Canvas& c, bool in) {
    if (in) {
        // On 20 by 18 the head covers rows 2 and 3, the body rows 4 to 8, the collar rows 9 and
        // 10, and the needle runs from row 11 to 15 in column 10.
        const int x = c.width() / 2;
        c.fill(x - 2, 2, 5, 2, red);
        c.fill(x - 1, 4, 3, 5, red);
        c.fill(x - 4, 9, 9, 2, maroon);
        c.line(x, 11, x, c.height() - 3, black);
    } else {
        // Measured back from the right: on 16 by 15 the head takes columns 12 and 13, the body 7
        // to 11, the collar 5 and 6, and the needle 2 to 4. The offsets have to change together or
        // the parts come apart.
        const int y = c.height() / 2, right = c.width() - 3;
        c.fill(right - 1, y - 2, 2, 5, red);
        c.fill(right - 6, y - 1, 5, 3, red);
        c.fill(right - 8, y - 4, 2, 9, maroon);
        c.line(2, y, right - 9, y, black);
    }
    pressedLook(c, in);
}

// The triangle fills a box half the canvas in size, set a quarter in from the top and left: 8 by 7
// at (4,3) on a canvas of 16 by 15.
void arrow(Canvas& c, int dir, Ink ink) {
    c.triangle(c.width() / 4, c.height() / 4, c.width() / 2, c.height() / 2, dir, ink);
}

// The offsets of 1 and 2 centre a 3 by 5 letter on the disc's middle. The radius comes from the
// width alone, so the canvas should be square; on 32 by 32 it is 13.
void symbolCircle(Canvas& c, Ink ink, char ch, Ink letterInk) {
    c.disc(c.width() / 2, c.height() / 2, c.width() / 2 - 3, ink);
    c.letter(ch, c.width() / 2 - 1, c.height() / 2 - 2, letterInk);
}

struct Entry {
    const char* name;
    int w, h;
    Recipe draw;
};

// The two positions of the operator switches, on toward the top or the right: a paddle
// lever on its plate, a rocker pressed on one half, a slide's knob at one end of its slot.
enum class SwitchKind { paddle, rocker, slide };

// Each switch is drawn once, in coordinates along and across its axis, and the two helpers turn
// these into canvas positions for either direction.
void switchPicture(Canvas& c, SwitchKind kind, bool vertical, bool on) {
    const int w = c.width(), h = c.height();
    // Along the switch's axis: a = 0 at the off end; across it: b.
    const int len = vertical ? h : w, wide = vertical ? w : h;
    // For a vertical switch a counts up from the bottom edge, while canvas rows count down. With h
    // = 40, a = 2 and la = 10 the fill covers rows 28 to 37.
    auto fillAB = [&](int a, int b, int la, int lb, Ink ink) {
        if (vertical)
            c.fill(b, h - a - la, lb, la, ink);
        else
            c.fill(a, b, la, lb, ink);
    };
    auto boxAB = [&](int a, int b, int la, int lb, Ink ink) {
        if (vertical)
            c.box(b, h - a - la, lb, la, ink);
        else
            c.box(a, b, la, lb, ink);
    };
    switch (kind) {
        case SwitchKind::paddle: {
            fillAB(2, 2, len - 4, wide - 4, silver);
            boxAB(2, 2, len - 4, wide - 4, gray);
            fillAB(len / 2 - 4, wide / 2 - 4, 8, 8, gray);
            const int lever = wide / 3;
            // The lever runs from the middle toward one end. With a length of 40 it covers 20 to
            // 35 when on and 4 to 19 when off, and it is drawn after the hub so that it lies on
            // top.
            const int from = on ? len / 2 : 4, to = on ? len - 4 : len / 2;
            fillAB(from, wide / 2 - lever / 2, to - from, lever, white);
            boxAB(from, wide / 2 - lever / 2, to - from, lever, black);
            break;
        }
        case SwitchKind::rocker: {
            fillAB(1, 1, len - 2, wide - 2, black);
            // With a length of 40 the off half covers 2 to 19 and the on half 20 to 37. The second
            // half takes what the first leaves, so an odd length would leave no gap. The pressed
            // half is gray and carries the light edge and the coloured spot.
            const int half = (len - 4) / 2;
            fillAB(2, 2, half, wide - 4, on ? silver : gray);
            fillAB(2 + half, 2, len - 4 - half, wide - 4, on ? gray : silver);
            fillAB(on ? len - 5 : 3, 3, 2, wide - 6, white);
            fillAB(on ? 4 + half : 2 + half - 2, wide / 2 - 1, 2, 2, on ? red : darkGreen);
            break;
        }
        case SwitchKind::slide: {
            fillAB(2, wide / 2 - 2, len - 4, 4, black);
            const int knob = len / 3;
            // With a length of 40 the knob is 13 long and starts at 25 when on and at 2 when off,
            // so it stops level with the ends of the slot.
            const int at = on ? len - 2 - knob : 2;
            fillAB(at, 3, knob, wide - 6, silver);
            boxAB(at, 3, knob, wide - 6, black);
            fillAB(at + knob / 2 - 1, 5, 2, wide - 10, gray);
            break;
        }
    }
}

// The pictures of the Toggle Control's switches, named as the files they stand for.
void addSwitchPictures(std::vector<BuiltinBitmap>& out) {
    const struct {
        const char* stem;
        SwitchKind kind;
    } kinds[] = {{"pd", SwitchKind::paddle}, {"rk", SwitchKind::rocker}, {"sl", SwitchKind::slide}};
    for (const auto& k : kinds)
        for (bool vertical : {true, false})
            for (bool on : {true, false}) {
                // Swapping the sides gives both directions the same length of 40 and width of 24
                // along their own axes, so the proportions in switchPicture hold for both.
                Canvas c(vertical ? 24 : 40, vertical ? 40 : 24);
                switchPicture(c, k.kind, vertical, on);
                // Builds names such as pdvrton.gif or slhoroff.gif, twelve in all. The bytes are a
                // BMP image whatever the ending says.
                out.push_back({std::string(k.stem) + (vertical ? "vrt" : "hor") + (on ? "on" : "off") + ".gif", c.bmp()});
            }
}

std::vector<Entry> recipes() {
    // Keeps only the pointer to the name, which is enough because the entries pass string
    // literals; a temporary string would be gone by the time the recipe runs.
    auto mark = [](const char* name) { return [name](Canvas& c) { marked(c, name); }; };
    // Takes the common stem rather than the entry's name, so that the up and down pictures of a
    // pair draw their mark from the same hash and differ in shading and, for most pairs, in size.
    auto shaded = [](const char* name, bool down) {
        return [name, down](Canvas& c) {
            marked(c, name);
            pressedLook(c, down);
        };
    };
    return {
        {"add2pan", 16, 15, [](Canvas& c) { c.box(2, 2, 12, 11, navy), c.fill(7, 4, 2, 7, green), c.fill(4, 6, 8, 2, green); }},
        {"brkpt", 16, 15, [](Canvas& c) { c.disc(8, 7, 5, red); }},
        {"chkbxoff", 11, 11, [](Canvas& c) { c.fill(0, 0, 11, 11, white), c.box(0, 0, 11, 11, gray); }},
        {"chkbxon", 11, 11, [](Canvas& c) {
             c.fill(0, 0, 11, 11, white), c.box(0, 0, 11, 11, gray);
             // The tick is drawn twice, the second time one row lower, to make its strokes two
             // pixels thick.
             c.line(2, 5, 4, 7, black), c.line(4, 7, 8, 3, black), c.line(2, 6, 4, 8, black), c.line(4, 8, 8, 4, black);
         }},
        {"copy", 16, 15, [](Canvas& c) { c.fill(2, 1, 8, 9, white), c.box(2, 1, 8, 9, black), c.fill(6, 5, 8, 9, white), c.box(6, 5, 8, 9, navy); }},
        {"cut", 16, 15, [](Canvas& c) { c.line(4, 1, 10, 9, black), c.line(11, 1, 5, 9, black), c.disc(4, 11, 2, navy), c.disc(11, 11, 2, navy); }},
        {"dataflwd", 20, 18, shaded("dataflw", true)},
        {"dataflwu", 16, 15, shaded("dataflw", false)},
        {"defmenu", 16, 16, [](Canvas& c) { c.fill(1, 2, 14, 12, white), c.box(1, 2, 14, 12, black), c.fill(1, 2, 14, 3, navy); }},
        {"errored", 16, 15, [](Canvas& c) { c.disc(8, 7, 6, red), c.letter('!', 7, 5, white); }},
        {"execflwd", 20, 18, shaded("execflw", true)},
        {"execflwu", 16, 15, shaded("execflw", false)},
        {"exploreu", 16, 15, shaded("explore", false)},
        {"explored", 20, 18, shaded("explore", true)},
        {"find", 16, 15, [](Canvas& c) { c.disc(6, 6, 4, cyan), c.line(9, 9, 14, 14, black), c.line(10, 9, 14, 13, black); }},
        {"findres", 16, 15, [](Canvas& c) { page(c), c.disc(9, 8, 3, cyan), c.line(11, 10, 14, 13, black); }},
        {"foldercl", 16, 16, [](Canvas& c) { folder(c, false); }},
        {"folderop", 16, 16, [](Canvas& c) { folder(c, true); }},
        {"function", 16, 15, [](Canvas& c) { c.letter('f', 4, 5, navy), c.letter('x', 9, 5, navy); }},
        {"new", 16, 15, [](Canvas& c) { page(c); }},
        {"global", 16, 16, [](Canvas& c) { c.disc(8, 8, 6, blue), c.line(2, 8, 14, 8, green), c.line(8, 2, 8, 14, green); }},
        {"local", 16, 16, [](Canvas& c) { c.disc(8, 8, 4, teal); }},
        {"open", 16, 15, [](Canvas& c) { folder(c, true); }},
        {"panel", 16, 16, [](Canvas& c) { c.fill(1, 1, 14, 14, white), c.box(1, 1, 14, 14, navy), c.fill(3, 4, 5, 3, gray), c.fill(3, 9, 10, 3, gray); }},
        {"paste", 16, 15, [](Canvas& c) { c.fill(2, 2, 9, 12, olive), c.fill(5, 1, 3, 2, gray), c.fill(7, 6, 7, 8, white), c.box(7, 6, 7, 8, black); }},
        {"pause", 16, 15, [](Canvas& c) { c.fill(4, 3, 3, 9, navy), c.fill(9, 3, 3, 9, navy); }},
        {"profileu", 16, 15, shaded("profile", false)},
        {"profiled", 20, 18, shaded("profile", true)},
        {"pnplogo", 75, 41, [](Canvas& c) { c.fill(2, 2, 71, 37, navy), c.letter('v', 30, 18, white), c.letter('i', 35, 18, white); }},
        {"print", 16, 15, [](Canvas& c) { c.fill(4, 1, 8, 5, white), c.box(4, 1, 8, 5, black), c.fill(1, 6, 14, 6, gray), c.box(1, 6, 14, 6, black); }},
        {"property", 16, 15, [](Canvas& c) { page(c), c.line(5, 5, 10, 5, black), c.line(5, 8, 10, 8, black), c.line(5, 11, 10, 11, black); }},
        {"run", 16, 15, [](Canvas& c) { c.triangle(4, 2, 9, 11, 0, green); }},
        {"save", 16, 15, [](Canvas& c) { c.fill(1, 1, 14, 13, navy), c.fill(4, 1, 8, 5, white), c.fill(4, 9, 8, 5, gray); }},
        {"compile", 16, 15, mark("compile")},
        {"running", 16, 15, [](Canvas& c) { c.disc(8, 7, 5, green); }},
        {"stopped", 16, 15, [](Canvas& c) { c.disc(8, 7, 5, red); }},
        {"paused", 16, 15, [](Canvas& c) { c.disc(8, 7, 5, yellow); }},
        {"stepin", 16, 15, [](Canvas& c) { c.fill(7, 1, 2, 8, navy), c.triangle(4, 9, 8, 5, 2, navy); }},
        {"stepover", 16, 15, [](Canvas& c) { c.line(2, 10, 8, 3, navy), c.line(8, 3, 12, 8, navy), c.triangle(9, 8, 6, 5, 2, navy); }},
        {"stepout", 16, 15, [](Canvas& c) { c.fill(7, 6, 2, 8, navy), c.triangle(4, 1, 8, 5, 3, navy); }},
        {"stop", 16, 15, [](Canvas& c) { c.fill(4, 3, 8, 8, maroon); }},
        {"actived", 20, 18, shaded("active", true)},
        {"activeu", 16, 15, shaded("active", false)},
        {"lprobe", 16, 15, mark("lprobe")},
        {"delline", 16, 15, [](Canvas& c) { c.line(2, 7, 13, 7, black), c.line(5, 3, 10, 11, red), c.line(10, 3, 5, 11, red); }},
        {"topanu", 16, 15, shaded("topan", false)},
        {"topand", 20, 18, shaded("topan", true)},
        {"todetd", 20, 18, shaded("todet", true)},
        {"todetu", 16, 15, shaded("todet", false)},
        {"topansu", 12, 10, shaded("topans", false)},
        {"topansd", 12, 10, shaded("topans", true)},
        {"todetsd", 12, 10, shaded("todets", true)},
        {"todetsu", 12, 10, shaded("todets", false)},
        {"dllfunc", 16, 16, mark("dllfunc")},
        {"dllhfunc", 16, 16, mark("dllhfunc")},
        {"userfunc", 16, 16, mark("userfunc")},
        {"userobj", 16, 16, mark("userobj")},
        {"vwglobal", 16, 16, mark("vwglobal")},
        {"zoomto", 15, 15, [](Canvas& c) { c.disc(6, 6, 4, white), c.box(2, 2, 9, 9, black), c.line(10, 10, 14, 14, black); }},
        {"stacku", 16, 15, shaded("stack", false)},
        {"stackd", 20, 18, shaded("stack", true)},
        {"watch", 16, 16, [](Canvas& c) { c.disc(8, 8, 6, white), c.line(8, 8, 8, 4, black), c.line(8, 8, 11, 8, black); }},
        {"inst", 16, 16, mark("inst")},
        {"instfnd", 16, 16, mark("instfnd")},
        {"instlive", 16, 16, mark("instlive")},
        {"intf", 16, 16, mark("intf")},
        {"prev", 16, 15, [](Canvas& c) { arrow(c, 1, navy); }},
        {"next", 16, 15, [](Canvas& c) { arrow(c, 0, navy); }},
        {"pinu", 16, 15, [](Canvas& c) { pushPin(c, false); }},
        {"pind", 20, 18, [](Canvas& c) { pushPin(c, true); }},
        {"fclose", 16, 15, [](Canvas& c) { c.line(4, 3, 11, 10, black), c.line(11, 3, 4, 10, black); }},
        {"xy", 13, 13, [](Canvas& c) { c.letter('x', 2, 4, black), c.letter('y', 8, 4, black); }},
        {"wh", 13, 13, [](Canvas& c) { c.letter('w', 2, 4, black), c.letter('h', 8, 4, black); }},
        {"version", 32, 32, [](Canvas& c) { symbolCircle(c, navy, 'v', white); }},
        {"qeldoc", 16, 16, [](Canvas& c) { page(c), c.fill(6, 5, 4, 2, blue), c.fill(6, 9, 4, 2, blue); }},
        {"blank", 32, 32, [](Canvas&) {}},
        {"info", 32, 32, [](Canvas& c) { symbolCircle(c, blue, 'i', white); }},
        {"warning", 32, 32, [](Canvas& c) { c.triangle(2, 3, 28, 26, 3, yellow), c.letter('!', 15, 14, black); }},
        {"critical", 32, 32, [](Canvas& c) { symbolCircle(c, red, 'x', white); }},
        {"question", 32, 32, [](Canvas& c) { symbolCircle(c, blue, '?', white); }},
        {"object", 16, 16, [](Canvas& c) { c.fill(2, 3, 12, 10, white), c.box(2, 3, 12, 10, navy), c.fill(2, 3, 12, 3, navy); }},
        {"enum", 16, 16, mark("enum")},
        {"const", 16, 16, mark("const")},
        {"oleprop", 16, 16, mark("oleprop")},
        {"oledprop", 16, 16, mark("oledprop")},
        {"method", 16, 16, mark("method")},
        {"dmethod", 16, 16, mark("dmethod")},
        {"event", 16, 16, mark("event")},
        {"eventhnd", 16, 16, mark("eventhnd")},
    };
}

}  // namespace

// The static local is filled on the first call, and the language makes other threads wait until it
// is complete. The reference stays good until the process ends.
const std::vector<BuiltinBitmap>& builtinBitmaps() {
    static const std::vector<BuiltinBitmap> table = [] {
        std::vector<BuiltinBitmap> out;
        for (const Entry& e : recipes()) {
            Canvas c(e.w, e.h);
            e.draw(c);
            // Entries from the list get a suffix, so cut becomes cut_intBmp; the switch pictures
            // added afterwards keep their file-like names. A lookup has to use the full name.
            out.push_back({std::string(e.name) + "_intBmp", c.bmp()});
        }
        addSwitchPictures(out);
        return out;
    }();
    return table;
}

}  // namespace qel
