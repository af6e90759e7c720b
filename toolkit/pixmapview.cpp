/*
 * Loads a picture from a builtin bitmap or a BMP, XBM or GIF 87a file, turns it into a driver
 * image and draws it in one of several modes. A name goes through findImageAndLoad to a cache
 * shared by the views; on a miss a reader fills in the size and pixels, the driver makes the
 * image, and enter files it in the cache. Views with the same key share a counted record, which
 * clearPixmap releases. Readers report bad data by raising an error and rely on that call not
 * returning.
 */
#include "toolkit/pixmapview.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "toolkit/builtinbitmaps.h"
#include "toolkit/deviceimage.h"

namespace qel {

namespace {

// Indexed by the picture mode, so the order must follow the constants from pictureScaled to
// pictureActual. Modes outside that range have no word and give null.
constexpr const char* modeWords[] = {"scaled", "centered", "tiled", "actual"};

}  // namespace

const char* pictureModeWord(int mode) { return mode >= pictureScaled && mode <= pictureActual ? modeWords[mode] : nullptr; }

int pictureModeOfWord(const char* word) {
    for (int mode = pictureScaled; word && mode <= pictureActual; ++mode)
        if (std::strcmp(word, modeWords[mode]) == 0) return mode;
    return -1;
}

QEL_DEFINE_CLASS(PixmapView, "**^^CssssCCCii^",
                 QEL_METHOD("fileName:", static_cast<PixmapView* (PixmapView::*)(const char*)>(&PixmapView::fileName)),
                 QEL_METHOD("clearPixmap", &PixmapView::clearPixmap));

// One driver image shared by the views that show it, found by its key: the path of a file or the
// name of a builtin bitmap. The last view to let go deletes the record.
struct PixmapView::ImageRecord {
    std::string key;
    ImageHandle image;
    std::int16_t width, height;
    int references;
};

namespace {

enum Format : std::uint8_t { formatUnknown = 0, formatXbm = 1, formatGif = 3, formatBmp = 9 };

// Sizes fit a view's 16-bit geometry, and a file cannot ask for gigabytes of pixels.
constexpr long maxPicturePixels = 1L << 26;

// The side limits are tested before the product, which keeps the product within 32 bits. 8192 by
// 8192 just passes with 67108864 pixels; 10000 by 10000 does not.
bool sizeFits(long w, long h) { return w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= maxPicturePixels; }

std::vector<PixmapView::ImageRecord*>& imageCache() {
    static std::vector<PixmapView::ImageRecord*> cache;
    return cache;
}

PixmapView::ImageRecord* cached(const char* key) {
    for (PixmapView::ImageRecord* r : imageCache())
        if (sc_strieq(r->key.c_str(), key)) return r;
    return nullptr;
}

const BuiltinBitmap* builtin(const char* name) {
    for (const BuiltinBitmap& b : builtinBitmaps())
        if (sc_strieq(b.name.c_str(), name)) return &b;
    return nullptr;
}

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Little-endian numbers from a file or from a block of memory; reading past the end
// raises 701.
class Source {
public:
    Source(const PixmapView* owner, std::FILE* file, const std::uint8_t* memory, std::size_t size)
        : owner_(owner), file_(file), memory_(memory), size_(size) {}
    std::uint8_t byte() {
        if (file_) {
            const int c = std::fgetc(file_);
            if (c == EOF) owner_->errorNumberWithStr(701, "");
            return std::uint8_t(c);
        }
        if (pos_ >= size_) owner_->errorNumberWithStr(701, "");
        return memory_[pos_++];
    }
    unsigned u16() {
        // The low byte is read in a statement of its own, because C++ does not fix which operand
        // of | is evaluated first. The bytes 34 12 in hex give 0x1234.
        const unsigned lo = byte();
        return lo | unsigned(byte()) << 8;
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | std::uint32_t(u16()) << 16;
    }
    void seek(std::size_t at) {
        if (file_) {
            // fseek accepts a position past the end of a file, so there the error comes from the
            // next byte read. In memory the end itself is a valid position, but nothing beyond it.
            if (std::fseek(file_, long(at), SEEK_SET) != 0) owner_->errorNumberWithStr(701, "");
            return;
        }
        if (at > size_) owner_->errorNumberWithStr(701, "");
        pos_ = at;
    }
    void read(std::uint8_t* into, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) into[i] = byte();
    }

private:
    const PixmapView* owner_;
    std::FILE* file_;
    const std::uint8_t* memory_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Closes the file however the reader leaves.
struct OpenFile {
    std::FILE* file;
    ~OpenFile() {
        if (file) std::fclose(file);
    }
};

}  // namespace

Object* PixmapView::initialize() {
    super::initialize();
    builtinBitmaps();
    makeFlat();
    borderWidth(2);
    foreground_ = 0;
    pictureBackground_ = View3d::backgroundColorIndex();
    backgroundOnlyColorIndex(-1);
    style_ = styleNormal;
    format_ = formatUnknown;
    pictureMode_ = pictureCentered;
    return this;
}

Object* PixmapView::copy() const {
    auto* twin = static_cast<PixmapView*>(super::copy());
    twin->pixels_.clear();
    twin->colorMap_.clear();
    twin->name_ = sc_strdup(name_);
    twin->fileName_ = sc_strdup(fileName_);
    // The twin shares the image record, so it must be counted; otherwise the first of the two to
    // clear would delete the image under the other.
    if (record_) ++record_->references;
    return twin;
}

Object* PixmapView::free() {
    clearPixmap();
    name_ = static_cast<char*>(sc_free(name_));
    return super::free();
}

ImageHandle PixmapView::image() const { return record_ ? record_->image : nullptr; }

PixmapView* PixmapView::name(const char* s) {
    name_ = sc_strassign(name_, s);
    return this;
}

bool PixmapView::isNameOfInternalBitmap(const char* name) { return name && builtin(name); }

int PixmapView::cachedReferences(const char* key) {
    const ImageRecord* r = cached(key);
    return r ? r->references : 0;
}

PixmapView* PixmapView::clearPixmap() {
    pixels_.clear();
    if (record_ && --record_->references <= 0) {
        auto& cache = imageCache();
        // The record leaves the cache before it is deleted, so a later lookup cannot find a
        // dangling pointer.
        cache.erase(std::remove(cache.begin(), cache.end(), record_), cache.end());
        if (currentDispDriver) currentDispDriver->freeImage(record_->image);
        delete record_;
    }
    record_ = nullptr;
    fileName_ = static_cast<char*>(sc_free(fileName_));
    width_ = height_ = depth_ = rowLength_ = 0;
    return this;
}

PixmapView* PixmapView::fileName(const char* name) { return fileNameWithStyleWithCaution(name, styleNormal, true); }

PixmapView* PixmapView::fileNameNoCaution(const char* name) {
    return fileNameWithStyleWithCaution(name, styleNormal, false);
}

// A null name just clears the view and counts as success. The style is set before the search,
// which reads it to choose between the plain and the greyed builtin picture. A name that is not
// found returns null, with the not-found caution only if asked for.
PixmapView* PixmapView::fileNameWithStyleWithCaution(const char* given, int style, bool caution) {
    if (!given) {
        clearPixmap();
        style_ = std::uint8_t(style);
        return this;
    }
    // The name may be this view's own, which clearing frees.
    const std::string kept = given;
    const char* name = kept.c_str();
    clearPixmap();
    style_ = std::uint8_t(style);
    if (findImageAndLoad(name)) return this;
    if (caution) cautionWithStr("Bitmap file '%s' was not found", name);
    return nullptr;
}

// Tries a builtin bitmap first, then an absolute path, then the install path, that path with an
// .icn ending, the sc_abspath form and, if no install directory is set, the start directory. The
// first file that opens ends the search. If the whole search fails, fileName_ keeps the name as
// given.
bool PixmapView::findImageAndLoad(const char* name) {
    if (isNameOfInternalBitmap(name)) {
        loadInternalBitmap(name);
        return record_ != nullptr;
    }
    if (style_ == styleUnavailable) {
        cautionWithStr("Unavailable bitmap style not available for '%s'", name);
        return false;
    }
    auto attempt = [&](const std::string& p) {
        // fileName_ is set before the load because the readers use it in their error messages and
        // as the cache key.
        fileName_ = sc_strassign(fileName_, p.c_str());
        return loadImageIfExists(p.c_str());
    };
    auto owned = [](char* s) {
        std::string out = s ? s : "";
        sc_free(s);
        return out;
    };
    if (sc_isabspath(name) || name[0] == '\\') return attempt(owned(sc_expandpath(name)));
    std::string p = owned(sc_installpath(name, 1));
    if (attempt(p)) return true;
    if (endsWith(p, ".icon")) {
        // Cutting two characters and adding n turns "save.icon" into "save.icn".
        if (attempt(p.substr(0, p.size() - 2) + "n")) return true;
    } else if (!endsWith(p, ".icn") && attempt(p + ".icn")) {
        return true;
    }
    if (attempt(owned(sc_abspath(name)))) return true;
    if (!installDir || !*installDir) {
        p = std::string(startDir ? startDir : "") + owned(sc_installpath(name, 1));
        if (attempt(p)) return true;
        if (endsWith(p, ".icon") && attempt(p.substr(0, p.size() - 2) + "n")) return true;
    }
    fileName_ = sc_strassign(fileName_, name);
    return false;
}

void PixmapView::share(ImageRecord* r) {
    record_ = r;
    ++r->references;
    width_ = r->width;
    height_ = r->height;
}

// width_ and height_ must be set before this call, as the record takes its size from them. The
// count starts at one for this view, and the pixel arrays are emptied because drawing uses the
// image alone.
void PixmapView::enter(const char* key, ImageHandle image) {
    record_ = new ImageRecord{key, image, width_, height_, 1};
    imageCache().push_back(record_);
    pixels_ = {};
    colorMap_ = {};
}

// False means that the file could not be opened, so the search may go on; a file that opens but
// cannot be read raises an error instead. A cached picture is used without touching the disk, so a
// changed file is not noticed while a view still holds the old picture.
bool PixmapView::loadImageIfExists(const char* path) {
    isInternalBitmap_ = false;
    if (ImageRecord* r = cached(path)) {
        share(r);
        return true;
    }
    std::FILE* probe = std::fopen(path, "rb");
    if (!probe) return false;
    std::fclose(probe);
    fileName_ = sc_strassign(fileName_, path);
    loadImage(path);
    return true;
}

void PixmapView::loadInternalBitmap(const char* name) {
    isInternalBitmap_ = true;
    std::string key = name;
    // The greyed form has a key of its own, so both forms of a bitmap can be cached side by side.
    if (style_ == styleUnavailable) key += "_X";
    fileName_ = sc_strassign(fileName_, key.c_str());
    if (ImageRecord* r = cached(key.c_str())) return share(r);
    const BuiltinBitmap* b = builtin(name);
    if (!b) return cautionWithStr("Internal bitmap file '%s' was not found", name);
    readBmp(nullptr, b->bmp.data(), b->bmp.size());
    if (depth_ > 4) cautionWithStr("Internal bitmap '%s' is not 16 color bitmap", name);
    ImageHandle image = style_ == styleUnavailable
                            ? createUnavailableImage()
                            : currentDispDriver->createImageDepthSizeRowlenCmapNumColors(
                                  pixels_.data(), depth_, {width_, height_}, rowLength_, colorMap_.data(),
                                  int(colorMap_.size() / 3));
    // Comes after the image is made: createUnavailableImage needs the pixels that enter drops, and
    // sets the larger size that enter records.
    enter(key.c_str(), image);
}

void PixmapView::loadImage(const char* path) {
    char head[8] = {};
    {
        OpenFile f{std::fopen(path, "r")};
        if (!f.file) errorNumberWithStr(errErrnoToNumber(errno), path);
        if (std::fread(head, 1, sizeof head, f.file) == 0) head[0] = 0;
    }
    // head was filled with zeros, so a file that ends within a signature does not match it. XBM is
    // recognised by its opening #define, and GIF by version 87a only.
    format_ = std::memcmp(head, "GIF87a", 6) == 0      ? formatGif
              : std::memcmp(head, "#define", 7) == 0 ? formatXbm
              : head[0] == 'B' && head[1] == 'M'     ? formatBmp
                                                     : formatUnknown;
    if (format_ == formatUnknown) {
        addErrorInfo("Unknown Pixmap Format");
        errorNumberWithStr(729, path);
    }
    OpenFile f{std::fopen(path, format_ == formatXbm ? "r" : "rb")};
    if (!f.file) errorNumberWithStr(errErrnoToNumber(errno), path);
    if (format_ == formatXbm) return readXbm(f.file);
    if (format_ == formatGif) return readGif(f.file);
    // readXbm and readGif enter their image themselves. readBmp leaves that to its caller, because
    // it also serves builtin bitmaps, which have another key and may be greyed.
    readBmp(f.file, nullptr, 0);
    enter(path, currentDispDriver->createImageDepthSizeRowlenCmapNumColors(pixels_.data(), depth_, {width_, height_},
                                                                            rowLength_, colorMap_.data(),
                                                                            int(colorMap_.size() / 3)));
}

void PixmapView::readBmp(std::FILE* file, const std::uint8_t* memory, std::size_t size) {
    Source in(this, file, memory, size);
    std::uint32_t header[16];
    // True marks a 32-bit field and false a 16-bit one. The first five fields are the 14-byte file
    // header and the other eleven the 40-byte info header, 54 bytes in all.
    const bool wide[16] = {false, true, false, false, true, true, true, true, false, false, true, true, true, true, true, true};
    bool failed = false;
    escGuard([&] {
        for (int i = 0; i < 16; ++i) header[i] = wide[i] ? in.u32() : in.u16();
    }, [&](int) { failed = true; });
    if (failed) {
        addErrorInfo("Invalid BMP format");
        errorNumberWithStr(701, "");
    }
    const std::uint32_t offset = header[4], headerSize = header[5], compression = header[10], used = header[14];
    const std::int32_t w = std::int32_t(header[6]), h = std::int32_t(header[7]);
    depth_ = std::int16_t(header[9]);
    if (compression != 0) {
        addErrorInfo("Cannot read compressed format");
        errorNumberWithStr(729, fileName_);
    }
    in.seek(14 + headerSize);
    if (file && depth_ == 24) {
        addErrorInfo("Qel cannot read 24 bit .bmp format files");
        errorNumberWithStr(729, fileName_);
    }
    // sizeFits also rejects a negative height, so the rows that follow can be taken as bottom-up.
    if ((depth_ != 1 && depth_ != 4 && depth_ != 8) || !sizeFits(w, h)) {
        addErrorInfo("Unsupported BMP format");
        errorNumberWithStr(729, fileName_);
    }
    // Zero used colours means the full table for the depth, such as 16 for 4 bits.
    const int colors = used ? int(std::min<std::uint32_t>(used, 256)) : 1 << depth_;
    colorMap_.assign(std::size_t(colors) * 3, 0);
    for (int i = 0; i < colors; ++i) {
        std::uint8_t bgrx[4];
        in.read(bgrx, 4);
        // The file stores blue, green, red and a spare byte; the colour map takes red first.
        colorMap_[std::size_t(3 * i)] = bgrx[2];
        colorMap_[std::size_t(3 * i + 1)] = bgrx[1];
        colorMap_[std::size_t(3 * i + 2)] = bgrx[0];
    }
    in.seek(offset);
    width_ = std::int16_t(w);
    height_ = std::int16_t(h);
    // Rows are padded to four bytes: 10 pixels of 4 bits take 40 bits, or 5 bytes, and are stored
    // in 8.
    rowLength_ = std::int16_t(((w * depth_ + 7) / 8 + 3) / 4 * 4);
    pixels_.assign(std::size_t(rowLength_) * std::size_t(h), 0);
    // The file starts with the bottom row, so filling from the last row up leaves the top row
    // first in memory.
    for (int row = h - 1; row >= 0; --row) in.read(&pixels_[std::size_t(row) * std::size_t(rowLength_)], std::size_t(rowLength_));
}

void PixmapView::readXbm(std::FILE* file) {
    int w = 0, h = 0;
    depth_ = 1;
    char line[100];
    std::vector<std::uint8_t> bytes;
    bool haveData = false;
    // Size lines after the data line change nothing: the data was read for the size
    // before it.
    while (!haveData && std::fgets(line, sizeof line, file)) {
        // The last underscore is used, so a picture name may contain others, as in my_icon_width.
        const char* mark = std::strrchr(line, '_');
        if (!mark) continue;
        if (std::strncmp(mark, "_width", 6) == 0) {
            w = std::atoi(mark + 6);
        } else if (std::strncmp(mark, "_height", 7) == 0) {
            h = std::atoi(mark + 7);
        } else if (std::strncmp(mark, "_bits", 5) == 0) {
            const char* p = line;
            if (std::strncmp(p, "static ", 7) == 0) p += 7;
            if (std::strncmp(p, "unsigned ", 9) == 0) p += 9;
            const bool shorts = std::strncmp(p, "short", 5) == 0;
            // The size must be known before the data, because it fixes how many values are read.
            if (!sizeFits(w, h)) {
                addErrorInfo("Picture too large");
                errorNumberWithStr(729, fileName_);
            }
            if (!shorts && std::strncmp(p, "char", 4) != 0) errorNumberWithStrWithStr(640, "int16 or char", p);
            // Rows start on a new value: a width of 20 takes 3 bytes a row, or 2 shorts.
            const std::size_t count = shorts ? std::size_t((w + 15) / 16) * std::size_t(h) : std::size_t((w + 7) / 8) * std::size_t(h);
            std::vector<std::uint8_t> raw;
            std::size_t got = 0;
            char data[100];
            while (got < count) {
                if (!std::fgets(data, sizeof data, file)) errorNumberWithStr(705, fileName_);
                for (char* t = std::strtok(data, ", \t\r\n}"); t && got < count; t = std::strtok(nullptr, ", \t\r\n}")) {
                    char* end = nullptr;
                    const unsigned long v = std::strtoul(t, &end, 16);
                    if (end == t) continue;
                    raw.push_back(std::uint8_t(v));
                    if (shorts) raw.push_back(std::uint8_t(v >> 8));
                    ++got;
                }
            }
            // A row of 16-bit values may hold a byte more than the picture needs.
            const std::size_t rowBytes = std::size_t((w + 7) / 8), stored = shorts ? std::size_t((w + 15) / 16 * 2) : rowBytes;
            for (int y = 0; y < h; ++y)
                bytes.insert(bytes.end(), raw.begin() + std::ptrdiff_t(std::size_t(y) * stored),
                             raw.begin() + std::ptrdiff_t(std::size_t(y) * stored + rowBytes));
            haveData = true;
        }
    }
    if (w <= 0 || h <= 0 || !haveData) errorNumberWithStr(705, fileName_);
    if (!sizeFits(w, h)) {
        addErrorInfo("Picture too large");
        errorNumberWithStr(729, fileName_);
    }
    width_ = std::int16_t(w);
    height_ = std::int16_t(h);
    enter(fileName_, currentDispDriver->createImageDepthSizeRevBitsUnitColors(bytes.data(), 1, {w, h}, true, 8,
                                                                              foreground_, pictureBackground_));
}

// GIF 87a: one frame, decoded by the variable-length LZW scheme into the top-left of
// the logical screen.
void PixmapView::readGif(std::FILE* file) {
    auto byte = [&]() -> int {
        const int c = std::fgetc(file);
        if (c == EOF) errorNumberWithStr(701, "");
        return c;
    };
    auto u16 = [&] {
        const int lo = byte();
        return lo | byte() << 8;
    };
    for (int i = 0; i < 6; ++i) byte();
    const int w = u16(), h = u16(), flags = byte();
    byte(), byte();
    if (!sizeFits(w, h)) {
        addErrorInfo("Picture too large");
        errorNumberWithStr(729, fileName_);
    }
    depth_ = std::int16_t((flags & 7) + 1);
    // Pixels take one byte each here, and rows are rounded up to an even length, or to a multiple
    // of 16 at depth 1: a width of 5 at a greater depth gives 6.
    const int rowlen = depth_ == 1 ? (w + 15) / 16 * 16 : (w + 1) / 2 * 2;
    int colors = 1 << depth_;
    colorMap_.assign(std::size_t(colors) * 3, 0);
    if (flags & 0x80)
        for (auto& c : colorMap_) c = std::uint8_t(byte());
    // Data comes in blocks led by a length byte, and a length of zero ends the chain.
    auto skipBlocks = [&] {
        for (int n = byte(); n; n = byte())
            for (int i = 0; i < n; ++i) byte();
    };
    int c = byte();
    if (c == ';') return;
    if (c == '!') {
        byte();
        skipBlocks();
        c = byte();
    }
    if (c != ',') {
        addErrorInfo("Invalid GIF format");
        const char found[4] = {'\'', char(c), '\'', 0};
        errorNumberWithStrWithStr(640, "','", found);
    }
    u16(), u16();
    const int fw = u16(), fh = u16(), frameFlags = byte();
    if (frameFlags & 0x80) {
        // A frame's own colour map replaces that of the screen. The low three bits n stand for 2
        // << n entries, so 7 gives 256.
        colors = 2 << (frameFlags & 7);
        colorMap_.assign(std::size_t(colors) * 3, 0);
        for (auto& m : colorMap_) m = std::uint8_t(byte());
    }
    pixels_.assign(std::size_t(rowlen) * std::size_t(h), 0);
    const bool interlaced = frameFlags & 0x40;
    int x = 0, y = 0, pass = 0;
    const int passStart[] = {0, 4, 2, 1}, passStep[] = {8, 8, 4, 2};
    // Takes the pixels in file order. The position advances even outside the screen, so an
    // oversized frame is clipped without shifting its rows. An interlaced frame of 10 rows is
    // filled in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9; the inner loop skips a pass that has no
    // row in a small frame.
    auto put = [&](int pixel) {
        if (y < fh) {
            if (x < w && y < h) pixels_[std::size_t(y) * std::size_t(rowlen) + std::size_t(x)] = std::uint8_t(pixel);
            if (++x == fw) {
                x = 0;
                if (!interlaced) {
                    ++y;
                } else {
                    y += passStep[pass];
                    while (y >= fh && pass < 3) y = passStart[++pass];
                }
            }
        }
    };
    // Codes are at most 12 bits wide, so the root size is at most 11; GIF writes 2 to 8.
    const int minCode = byte();
    if (minCode < 1 || minCode > 11) errorNumberWithStr(640, "code size");
    // For 8-bit pixels clear is 256, end is 257, codes start 9 bits wide and the first free code
    // is 258.
    const int clear = 1 << minCode, end = clear + 1;
    int codeSize = minCode + 1, next = end + 1, old = -1, first = 0;
    // A code stands for the string of its prefix code followed by one pixel, its suffix. Codes
    // have at most 12 bits, hence 4096 entries.
    std::vector<int> prefix(4096, 0), suffix(4096, 0), stack;
    for (int i = 0; i < clear; ++i) suffix[std::size_t(i)] = i;
    int blockLeft = byte(), bits = 0;
    std::uint32_t buffer = 0;
    bool ended = blockLeft == 0;
    while (!ended) {
        while (bits < codeSize) {
            if (blockLeft == 0) {
                blockLeft = byte();
                // A zero-length block without an end code is accepted as the end of the picture.
                if (blockLeft == 0) {
                    ended = true;
                    break;
                }
            }
            // New bytes go in above the bits still waiting, since codes are packed from the low
            // bit up. At most 11 bits wait before a byte is added, so 32 bits suffice.
            buffer |= std::uint32_t(byte()) << bits;
            bits += 8;
            --blockLeft;
        }
        if (ended) break;
        int code = int(buffer & ((1u << codeSize) - 1));
        buffer >>= codeSize;
        bits -= codeSize;
        if (code == clear) {
            // After a clear, old is -1: the next code is output by itself and adds no table entry.
            codeSize = minCode + 1, next = end + 1, old = -1;
            continue;
        }
        if (code == end) {
            for (int i = 0; i < blockLeft; ++i) byte();
            skipBlocks();
            break;
        }
        if (old == -1) {
            put(suffix[std::size_t(code)]);
            old = first = code;
            continue;
        }
        // Only the next free code may be used before it is defined; a chain longer than
        // the table loops through entries left from before a clear.
        const int in = code;
        if (code > next) errorNumberWithStr(640, "table entry");
        // The encoder may use a code it is only now defining; its string is the previous one plus
        // that string's first pixel. With 8-bit pixels, after a lone 5, code 258 pushes 5 and
        // continues from code 5, which gives 5, 5.
        if (code == next) {
            stack.push_back(first);
            code = old;
        }
        // The chain yields the string from its end, so the stack turns it round before output.
        while (code >= clear) {
            if (prefix[std::size_t(code)] == code || stack.size() > prefix.size())
                errorNumberWithStr(640, "table entry");
            stack.push_back(suffix[std::size_t(code)]);
            code = prefix[std::size_t(code)];
        }
        first = suffix[std::size_t(code)];
        stack.push_back(first);
        if (next < 4096) {
            prefix[std::size_t(next)] = old;
            suffix[std::size_t(next)] = first;
            // The width grows as soon as the next free code needs another bit: at 512 it goes from
            // 9 to 10. A full table takes no more entries until a clear.
            if (++next == 1 << codeSize && codeSize < 12) ++codeSize;
        }
        old = in;
        while (!stack.empty()) put(stack.back()), stack.pop_back();
    }
    // The pixels are unpacked to a byte each, so the driver must be told 8 bits even when the
    // file's depth was less.
    if (depth_ < 8) depth_ = 8;
    width_ = std::int16_t(w);
    height_ = std::int16_t(h);
    rowLength_ = std::int16_t(rowlen);
    enter(fileName_, currentDispDriver->createImageDepthSizeRowlenCmapNumColors(pixels_.data(), depth_, {w, h}, rowlen,
                                                                                colorMap_.data(), colors));
}

// The shape in the dark bevel colour with a light copy one pixel down and right: the
// greyed look of a disabled tool.
ImageHandle PixmapView::createUnavailableImage() {
    const int w = width_, h = height_, W = w + 1, H = h + 1;
    const int row = ((W * depth_ + 7) / 8 + 3) / 4 * 4;
    std::vector<std::uint8_t> out(std::size_t(row) * std::size_t(H), 0);
    auto source = [&](int x, int y) -> int {
        const std::uint8_t* r = &pixels_[std::size_t(y) * std::size_t(rowLength_)];
        if (depth_ == 4) return x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4;
        if (depth_ == 1) return (r[x / 8] >> (7 - x % 8)) & 1;
        return r[x];
    };
    auto dark = [&](int x, int y) {
        const int i = source(x, y);
        if (std::size_t(3 * i + 2) >= colorMap_.size()) return false;
        // The limit is about half of the largest sum, 765, so a grey of 128, 128, 128 counts as
        // light and one of 127, 127, 127 as dark. An index outside the colour map counts as light.
        return colorMap_[std::size_t(3 * i)] + colorMap_[std::size_t(3 * i + 1)] + colorMap_[std::size_t(3 * i + 2)] <= 383;
    };
    auto set = [&](int x, int y, int v) {
        std::uint8_t* r = &out[std::size_t(y) * std::size_t(row)];
        if (depth_ == 4) {
            r[x / 2] = std::uint8_t(x % 2 ? (r[x / 2] & 0xF0) | v : (r[x / 2] & 0x0F) | v << 4);
        } else if (depth_ == 1) {
            r[x / 8] = std::uint8_t(v ? r[x / 8] | 0x80 >> x % 8 : r[x / 8] & ~(0x80 >> x % 8));
        } else {
            r[x] = std::uint8_t(v);
        }
    };
    for (int y = H - 1; y >= 0; --y)
        for (int x = W - 1; x >= 0; --x) set(x, y, x >= 1 && y >= 1 && dark(x - 1, y - 1) ? 2 : 0);
    // The dark shape is drawn second, so it wins where it overlaps the light copy.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark(x, y)) set(x, y, 1);
    std::uint8_t cmap[9] = {};
    DispDriver* d = currentDispDriver;
    d->mapColorIndexToRGB(pictureBackground_, &cmap[0], &cmap[1], &cmap[2]);
    d->mapColorIndexToRGB(shadow_, &cmap[3], &cmap[4], &cmap[5]);
    d->mapColorIndexToRGB(highlight_, &cmap[6], &cmap[7], &cmap[8]);
    width_ = std::int16_t(W);
    height_ = std::int16_t(H);
    return d->createImageDepthSizeRowlenCmapNumColors(out.data(), depth_, {W, H}, row, cmap, 3);
}

PixmapView* PixmapView::pictureMode(int mode) {
    pictureMode_ = std::uint8_t(mode);
    return this;
}

bool PixmapView::canStretchX() {
    return pictureMode_ == pictureScaled || pictureMode_ == pictureTiled || pictureMode_ == pictureCenteredStretchable;
}
bool PixmapView::canStretchY() { return canStretchX(); }

PackedPoint PixmapView::defaultExtent() { return View3d::defaultExtent() + PackedPoint(width_, height_); }

View* PixmapView::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

View3d* PixmapView::backgroundColorIndex(ColorIndex c) {
    pictureBackground_ = c;
    borderColorIndex(c);
    return this;
}

bool PixmapView::cursorMove() { return superView() ? superView()->cursorMove() : false; }

void PixmapView::paintBackground(DispDriver& d, Region* region) {
    const bool fills = pictureMode_ == pictureCentered || pictureMode_ == pictureActual ||
                       pictureMode_ == pictureCenteredStretchable || !record_;
    if (!fills) return;
    const PackedPoint e = extent();
    // A picture that covers both sides leaves nothing to fill. With no picture the size is zero,
    // so the whole view is filled whatever the mode.
    if (width_ >= e.x() && height_ >= e.y()) return;
    d.setClipRegion(region);
    d.fillColorIndexAtSizeRule(pictureBackground_, origin(), e, ruleCopy);
}

void PixmapView::displayView(DispDriver& d, Region* region) {
    if (!record_) return;
    d.setClipRegion(region);
    auto* im = static_cast<DeviceImage*>(record_->image);
    if (im) {
        // Set at each draw because the image may be shared by views with different colours.
        im->color1 = foreground_;
        im->color2 = pictureBackground_;
    }
    const PackedPoint o = origin(), e = extent(), size(width_, height_);
    auto draw = [&](PackedPoint at, PackedPoint s) { d.drawImageAtSizeFromAtRuleMask(at, s, record_->image, {}, ruleCopy, nullptr); };
    // A larger picture gets a negative offset and sticks out equally on both sides: 40 pixels in
    // 30 start at -5.
    auto centred = [&] { draw(o + PackedPoint((e.x() - size.x()) / 2, (e.y() - size.y()) / 2), size); };
    switch (pictureMode_) {
    case pictureScaled: return draw(o, e);
    case pictureActual: return draw(o, size);
    case pictureCentered:
    case pictureCenteredStretchable: return centred();
    case pictureFitOrCentered:
        if (e.x() >= size.x() && e.y() >= size.y()) return centred();
        return draw(o, e);
    default:
        // Tiles; a picture of no size draws nothing rather than looping.
        if (size.x() <= 0 || size.y() <= 0) return;
        // Tiles start at the view's origin, and the last may run past its edge, where the clip
        // region has to cut it: 20-pixel tiles across 50 start at 0, 20 and 40.
        for (int j = 0; j * size.y() < e.y(); ++j)
            for (int i = 0; i * size.x() < e.x(); ++i) draw(o + PackedPoint(i * size.x(), j * size.y()), size);
    }
}

}  // namespace qel
