/*
 * Turns cursor pictures drawn as rows of characters into packed one-bit images and masks, and
 * answers which cursor belongs to a resize zone. A table pairs each drawing with its name, height
 * and hotspot, and the position in that table is the slot number. The first request for a shape
 * parses the whole table once into storage that lives until the program ends, and later requests
 * only index it. Shapes point into that storage, so callers borrow them and own nothing. The zone
 * lookup stands apart: it yields a slot number and parses nothing.
 */
#include "toolkit/stdcursors.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace qel {

// One handle per slot, value-initialised at start-up. The parsing below neither reads nor writes
// this array, so shapes can be asked for whether or not the handles are filled.
CursorHandle stdCursors[numStdCursors] = {};

namespace {

// '#' is an image pixel; '.' a pixel of the mask only, the outline that keeps the
// cursor visible on any background. A cursor whose art has no '.' has no mask.
const char* const runArt[] = {
    "...             ",
    ".#..            ",
    ".##.            ",
    ".##..           ",
    ".###.           ",
    ".###..          ",
    ".####..         ",
    ".#####.         ",
    ".#####..        ",
    ".######.        ",
    ".######..       ",
    ".#######..      ",
    ".########.      ",
    ".########.      ",
    ".#######..      ",
    "......##..      ",
    "     .#.#.      ",
    "     ..##.      ",
    "      ....      ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
};

// Drawn 24 wide and 32 high, so a row packs into 3 bytes where a 16-wide drawing takes 2. The
// arrow has the same outline as runArt, with its tip at the top left, and so shares its hotspot
// {1, 1}.
const char* const placeArt[] = {
    "...                     ",
    ".#..                    ",
    ".##.                    ",
    ".##..                   ",
    ".###.                   ",
    ".###..                  ",
    ".####..                 ",
    ".#####.                 ",
    ".#####..                ",
    ".######.                ",
    ".######..               ",
    ".#######..              ",
    ".########.              ",
    ".########.              ",
    ".#######..              ",
    "......##..              ",
    "     .#.#.              ",
    "     ..##.............. ",
    "      ....############. ",
    "         .#..........#. ",
    "         .#.########.#. ",
    "         .#.#......#.#. ",
    "         .#.#.    .#.#. ",
    "         .#.#.    .#.#. ",
    "         .#.#......#.#. ",
    "         .#.########.#. ",
    "         .#..........#. ",
    "         .############. ",
    "         .............. ",
    "                        ",
    "                        ",
    "                        ",
};

// Holds no '.', so parse hands out a nil mask and only the '#' pixels describe it.
const char* const waitArt[] = {
    "                ",
    "   ##########   ",
    "  #          #  ",
    "   #        #   ",
    "    #      #    ",
    "    #      #    ",
    "     #    #     ",
    "      #  #      ",
    "      #  #      ",
    "     # ## #     ",
    "    # #### #    ",
    "    ########    ",
    "   ##########   ",
    "  ############  ",
    "   ##########   ",
    "                ",
};

const char* const upArrowArt[] = {
    "                ",
    "        #       ",
    "       ###      ",
    "      #####     ",
    "     #######    ",
    "    #########   ",
    "   ###########  ",
    "  ############# ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "                ",
};

const char* const downArrowArt[] = {
    "                ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "      #####     ",
    "  ############# ",
    "   ###########  ",
    "    #########   ",
    "     #######    ",
    "      #####     ",
    "       ###      ",
    "        #       ",
    "                ",
};

// The inner lines cross at column 8, row 8, which is the hotspot; moving the grid means changing
// the table entry as well.
const char* const dragArt[] = {
    "                ",
    " ...............",
    " .#############.",
    " .#.....#.....#.",
    " .#.   .#.   .#.",
    " .#.   .#.   .#.",
    " .#.   .#.   .#.",
    " .#.....#.....#.",
    " .#############.",
    " .#.....#.....#.",
    " .#.   .#.   .#.",
    " .#.   .#.   .#.",
    " .#.   .#.   .#.",
    " .#.....#.....#.",
    " .#############.",
    " ...............",
};

// The hotspot {8, 8} falls on the blank in the middle of the ring. A blank sets neither an image
// nor a mask bit, so the exact spot pointed at stays uncovered.
const char* const pinArt[] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "     .......    ",
    "     .#####.    ",
    "     .#...#.    ",
    "     .#. .#.    ",
    "     .#...#.    ",
    "     .#####.    ",
    "     .......    ",
    "                ",
    "                ",
    "                ",
    "                ",
};

// The hotspot {14, 14} is the outer corner pixel of the angle, one in from the right and bottom
// edges because the outline takes column 15 and row 15.
const char* const sizeArt[] = {
    "                ",
    "                ",
    "                ",
    "            ....",
    "            .##.",
    "            .##.",
    "            .##.",
    "            .##.",
    "            .##.",
    "            .##.",
    "            .##.",
    "            .##.",
    "   ..........##.",
    "   .###########.",
    "   .###########.",
    "   .............",
};

// The hotspot {2, 2} is the outer corner of the angle; row 1 and column 1 hold the outline.
const char* const selectArt[] = {
    "                ",
    " .............  ",
    " .###########.  ",
    " .###########.  ",
    " .##..........  ",
    " .##.           ",
    " .##.           ",
    " .##.           ",
    " .##.           ",
    " .##.           ",
    " .##.           ",
    " .##.           ",
    " .##.           ",
    " ....           ",
    "                ",
    "                ",
};

const char* const readFileArt[] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "#              #",
    "# #####  ####  #",
    "# #   ## #   ## ",
    " #     ##     # ",
    " #     ##     # ",
    " #     ##     # ",
    "  #   #  #   #  ",
    "   ####   ###   ",
    "                ",
    "                ",
    "                ",
};

const char* const writeFileArt[] = {
    "                ",
    "                ",
    "             #  ",
    "            # ##",
    "           # ## ",
    "          # ##  ",
    "         # ##   ",
    "        # ##    ",
    "       # ##     ",
    "      # ##      ",
    "     # ##       ",
    "    # ##        ",
    "   # ##         ",
    "   ###          ",
    "  #             ",
    " #              ",
};

// Both bars have odd length, 7 pixels, so that they have a true centre pixel, at the hotspot {8,
// 8}.
const char* const plusArt[] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "       ...      ",
    "       .#.      ",
    "       .#.      ",
    "    ....#....   ",
    "    .#######.   ",
    "    ....#....   ",
    "       .#.      ",
    "       .#.      ",
    "       ...      ",
    "                ",
    "                ",
    "                ",
};

// The four lines stop short of a single pixel at {7, 7}, the hotspot. The '.' pixels around it
// keep it apart from the lines.
const char* const replaceArt[] = {
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "................",
    "######.#.######.",
    "................",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      ...       ",
};

// Has neither '#' nor '.', so every image bit stays 0 and the mask is nil. The rows are still
// needed, because parse takes the width from the first one and the height from their number.
const char* const blankArt[] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
};

const char* const helpArt[] = {
    "                ",
    " #              ",
    " ##        ##   ",
    " ##       #  #  ",
    " ###         #  ",
    " ###        #   ",
    " ####      #    ",
    " #####     #    ",
    " ######         ",
    " ######    #    ",
    " ###  #         ",
    "      ##        ",
    "      # #       ",
    "       ##       ",
    "                ",
    "                ",
};

// The two diagonals meet at {8, 8}, the hotspot. There is no '.', so this one has no mask.
const char* const markerArt[] = {
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "     #     #    ",
    "      #   #     ",
    "       # #      ",
    "        #       ",
    "       # #      ",
    "      #   #     ",
    "     #     #    ",
    "                ",
    "                ",
    "                ",
    "                ",
};

const char* const frameArt[] = {
    "                ",
    "                ",
    "  ############# ",
    "  #           # ",
    "  #           # ",
    "  #  #######  # ",
    "  #  #     #  # ",
    "  #  #     #  # ",
    "  #  #     #  # ",
    "  #  #     #  # ",
    "  #  #     #  # ",
    "  #  #######  # ",
    "  #           # ",
    "  #           # ",
    "  ############# ",
    "                ",
};

const char* const textArt[] = {
    "     .......    ",
    "     .##.##.    ",
    "     ...#...    ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "       .#.      ",
    "     ...#...    ",
    "     .##.##.    ",
    "     .......    ",
};

// The hotspot {5, 5} is the centre of the ring, not the end of the handle; it is blank, so what
// lies under it shows through.
const char* const probeArt[] = {
    "   .....        ",
    " ...###...      ",
    " .##...##.      ",
    "..#.. ..#..     ",
    ".#..   ..#.     ",
    ".#.     .#.     ",
    ".#..   ..#.     ",
    "..#.. ..#..     ",
    " .##...###..    ",
    " ...###.###..   ",
    "   ......###..  ",
    "        ..###.. ",
    "         ..###. ",
    "          ..#.. ",
    "           ...  ",
    "                ",
};

// The hotspot {7, 3} is the tip where the blades meet, on the first row with an image pixel.
const char* const cutArt[] = {
    "                ",
    "                ",
    "      ...       ",
    "      .#.       ",
    "     ..#..      ",
    "     .#.#.      ",
    "    ..#.#..     ",
    "    .#...#.     ",
    "    .#. .#.     ",
    "   ..#. .#..    ",
    " ...#.. ..#...  ",
    "..###.. ..###.. ",
    ".#.#.#. .#.#.#. ",
    ".#.#.#. .#.#.#. ",
    ".#...#. .#...#. ",
    "..###.. ..###.. ",
};

// Drawn 24 wide but only 20 high; the shape takes its size from the drawing, so the rows need no
// padding to a square.
const char* const forbiddenArt[] = {
    "                        ",
    "                        ",
    "        .........       ",
    "      ...#######...     ",
    "     ..###########..    ",
    "    ..####.....####..   ",
    "    .####..   ..####.   ",
    "   ..#####..   ..###..  ",
    "   .###..##..   ..###.  ",
    "   .##....##..   ..##.  ",
    "   .##.  ..##..   .##.  ",
    "   .##.   ..##..  .##.  ",
    "   .##.    ..##.. .##.  ",
    "   .##..    ..##...##.  ",
    "   .###..    ..##.###.  ",
    "   ..###..    ..####..  ",
    "    .####..   ..####.   ",
    "    ..####.....####..   ",
    "     ..###########..    ",
    "      ...#######...     ",
};

// A diamond symmetric about column 9 and row 9, where the two axes cross and the hotspot lies.
const char* const splitArt[] = {
    "                        ",
    "        ...             ",
    "       ..#..            ",
    "      ..###..           ",
    "     ..#####..          ",
    "    ..#######..         ",
    "   ..#...#...#..        ",
    "  ..##. .#. .##..       ",
    " ..###...#...###..      ",
    " .###############.      ",
    " ..###...#...###..      ",
    "  ..##. .#. .##..       ",
    "   ..#...#...#..        ",
    "    ..#######..         ",
    "     ..#####..          ",
    "      ..###..           ",
    "       ..#..            ",
    "        ...             ",
    "                        ",
    "                        ",
};

const char* const sizeNWSEArt[] = {
    "                ",
    "                ",
    "  ......        ",
    "  .####.        ",
    "  .###..        ",
    "  .###..        ",
    "  .#..#..       ",
    "  .....#.....   ",
    "      ..#..#.   ",
    "       ..###.   ",
    "       ..###.   ",
    "       .####.   ",
    "       ......   ",
    "                ",
    "                ",
    "                ",
};

// The exact mirror image of sizeNWSEArt about column 7. That column maps onto itself, which is why
// both drawings share the hotspot {7, 7}; a change to one should be mirrored in the other.
const char* const sizeNESWArt[] = {
    "                ",
    "                ",
    "       ......   ",
    "       .####.   ",
    "       ..###.   ",
    "       ..###.   ",
    "      ..#..#.   ",
    "  .....#.....   ",
    "  .#..#..       ",
    "  .###..        ",
    "  .###..        ",
    "  .####.        ",
    "  ......        ",
    "                ",
    "                ",
    "                ",
};

// The arrow fills rows 0 to 18 and the rows below are padding, so the hotspot row is 9, the middle
// of the arrow, and not 12, the middle of the drawing.
const char* const sizeNSArt[] = {
    "   ...          ",
    "  ..#..         ",
    " ..###..        ",
    "..#####..       ",
    ".#######.       ",
    "....#....       ",
    "   .#.          ",
    "   .#.          ",
    "   .#.          ",
    "   .#.          ",
    "   .#.          ",
    "   .#.          ",
    "   .#.          ",
    "....#....       ",
    ".#######.       ",
    "..#####..       ",
    " ..###..        ",
    "  ..#..         ",
    "   ...          ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
};

// The arrow fills columns 0 to 18 and rows 0 to 8, so its centre and hotspot is {9, 4}; the rest
// is padding to 24 by 16.
const char* const sizeWEArt[] = {
    "   ...       ...        ",
    "  ..#.       .#..       ",
    " ..##.       .##..      ",
    "..###.........###..     ",
    ".#################.     ",
    "..###.........###..     ",
    " ..##.       .##..      ",
    "  ..#.       .#..       ",
    "   ...       ...        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
};
// One table entry. The height is stored because rows is a bare pointer that has lost the array's
// length; the width is left to parse. The hotspot is column first, then row, counted from 0 at the
// top left.
struct CursorArt {
    const char* name;
    const char* const* rows;
    int height;
    PackedPoint hotspot;
};

// The position of an entry is its slot, so entries must stay in the order of the slot numbers. An
// entry too many does not compile, but one too few does: it leaves nil rows, which parse would
// pass to strlen. The first two slots share one drawing and differ only in name.
const CursorArt arts[numStdCursors] = {
    {"defaultCursor", runArt, int(std::size(runArt)), {1, 1}},
    {"runCursor", runArt, int(std::size(runArt)), {1, 1}},
    {"placeCursor", placeArt, int(std::size(placeArt)), {1, 1}},
    {"waitCursor", waitArt, int(std::size(waitArt)), {8, 8}},
    {"upArrowCursor", upArrowArt, int(std::size(upArrowArt)), {1, 1}},
    {"downArrowCursor", downArrowArt, int(std::size(downArrowArt)), {15, 15}},
    {"dragCursor", dragArt, int(std::size(dragArt)), {8, 8}},
    {"pinCursor", pinArt, int(std::size(pinArt)), {8, 8}},
    {"sizeCursor", sizeArt, int(std::size(sizeArt)), {14, 14}},
    {"selectCursor", selectArt, int(std::size(selectArt)), {2, 2}},
    {"readFileCursor", readFileArt, int(std::size(readFileArt)), {8, 8}},
    {"writeFileCursor", writeFileArt, int(std::size(writeFileArt)), {8, 8}},
    {"plusCursor", plusArt, int(std::size(plusArt)), {8, 8}},
    {"replaceCursor", replaceArt, int(std::size(replaceArt)), {7, 7}},
    {"blankCursor", blankArt, int(std::size(blankArt)), {1, 1}},
    {"helpCursor", helpArt, int(std::size(helpArt)), {1, 1}},
    {"markerCursor", markerArt, int(std::size(markerArt)), {8, 8}},
    {"frameCursor", frameArt, int(std::size(frameArt)), {8, 8}},
    {"textCursor", textArt, int(std::size(textArt)), {8, 8}},
    {"probeCursor", probeArt, int(std::size(probeArt)), {5, 5}},
    {"cutCursor", cutArt, int(std::size(cutArt)), {7, 3}},
    {"forbiddenCursor", forbiddenArt, int(std::size(forbiddenArt)), {12, 12}},
    {"splitCursor", splitArt, int(std::size(splitArt)), {9, 9}},
    {"sizeNWSECursor", sizeNWSEArt, int(std::size(sizeNWSEArt)), {7, 7}},
    {"sizeNESWCursor", sizeNESWArt, int(std::size(sizeNESWArt)), {7, 7}},
    {"sizeNSCursor", sizeNSArt, int(std::size(sizeNSArt)), {4, 9}},
    {"sizeWECursor", sizeWEArt, int(std::size(sizeWEArt)), {9, 4}},
};

// Owns the bytes that its shape points to. A plain copy would have a shape still pointing into the
// source's vectors, so elements are filled in place and handed out by reference.
struct ParsedCursor {
    std::vector<std::uint8_t> bits, mask;
    CursorShape shape;
};

// Packs a drawing into rows of whole bytes, top row first, leftmost pixel in the highest bit. In
// runArt, row 1 is ".#.." and starts at byte 1 * 2 = 2: the image byte becomes 0x40 and the mask
// byte 0xF0. The drawing needs at least one row, and no row may be shorter than the first, since
// the first sets the width for all.
void parse(const CursorArt& art, ParsedCursor& out) {
    const int width = static_cast<int>(std::strlen(art.rows[0]));
    // Rounds up to whole bytes: 16 pixels give 2, 24 give 3, and a width of 17 would also give 3.
    const int rowBytes = (width + 7) / 8;
    bool hasMask = false;
    // Both vectors get their final size, zero-filled, before any bit is set. The loop only ORs
    // bits in, so leftovers from an earlier use would otherwise show, and the pointers taken at
    // the end rely on no later reallocation.
    out.bits.assign(std::size_t(rowBytes) * art.height, 0);
    out.mask.assign(out.bits.size(), 0);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < width; ++x) {
            const char c = art.rows[y][x];
            // Column 0 gives 0x80 and column 7 gives 0x01; column 8 starts again at 0x80 in the
            // next byte.
            const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
            if (c == '#') out.bits[y * rowBytes + x / 8] |= bit;
            // Only a '.' counts as having a mask. Without one the mask bits would merely equal the
            // image bits, and the shape gets nil instead.
            if (c == '.') hasMask = true;
            // The mask covers image pixels as well as the outline, so '#' sets a bit in both
            // planes and '.' in this one only.
            if (c != ' ') out.mask[y * rowBytes + x / 8] |= bit;
        }
    // The data pointers stay valid only as long as out's vectors are neither resized nor
    // destroyed. The name is borrowed from the table's string literal.
    out.shape = {art.name, {width, art.height}, art.hotspot, out.bits.data(), hasMask ? out.mask.data() : nullptr};
}

}  // namespace

// Returns the shape of a slot, parsing all drawings on the first call; the language makes that
// initialisation run once even if several threads arrive together. The reference and the pointers
// in the shape stay good until static objects are destroyed at exit.
const CursorShape& stdCursorShape(int slot) {
    static const std::vector<ParsedCursor> parsed = [] {
        // Created at full size so that no element moves while the shapes are being filled.
        // Returning the vector hands over its buffer, so the pointers inside the shapes survive.
        std::vector<ParsedCursor> all(numStdCursors);
        for (int i = 0; i < numStdCursors; ++i) parse(arts[i], all[i]);
        return all;
    }();
    // at() throws std::out_of_range for a slot beyond the table. A negative slot converts to a
    // huge unsigned index and throws too.
    return parsed.at(slot).shape;
}

// Maps resize zones 0 to 7 to the two-headed arrow along which that zone is dragged. The table
// reads the same from both ends, so zones z and 7 - z share a cursor: 0 and 7 give sizeNWSECursor,
// 2 and 5 give sizeNESWCursor.
StdCursor zoneCursor(int zone) {
    static constexpr StdCursor cursors[] = {sizeNWSECursor, sizeNSCursor,   sizeNESWCursor, sizeWECursor,
                                            sizeWECursor,   sizeNESWCursor, sizeNSCursor,   sizeNWSECursor};
    // The range is tested before the table is indexed; -1 or 8, for instance, gives the general
    // sizeCursor. The cast keeps the comparison between signed values.
    return zone >= 0 && zone < int(std::size(cursors)) ? cursors[zone] : sizeCursor;
}

}  // namespace qel
