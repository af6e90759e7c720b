// MSWindow: the installed TrueType families, the device fonts built from the font
// table, text output and measurement. Tabs advance to multiples of eight average
// character widths from the start of the text.

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "toolkit/availablefonts.h"
#include "toolkit/devicecontext.h"
#include "toolkit/fonttable.h"
#include "toolkit/mswindow.h"
#include "toolkit/truetypeface.h"

namespace qel {

// A device font; entries of the font table with equal attributes share one.
struct NativeFont {
    QFont font;
    int users = 0;
};

namespace {

constexpr int maxTextBytes = 2048;

struct FontAttributes {
    std::string face;
    int pointSize;
    bool bold, italic;
    int kind;
    bool operator==(const FontAttributes&) const = default;
};

FontAttributes attributesOf(const Fonts* f) {
    const int kind = f->charSet() == charSetKanji    ? fontSetShiftJis
                     : f->charSet() == charSetSymbol ? fontSetSymbol
                                                     : fontSetAnsi;
    return {f->name() ? f->name() : "", f->pointSize(), f->bold(), f->italic(), kind};
}

// The family of an installed face file, registered once with the window system.
QString familyOfFile(const std::string& file) {
    static std::map<std::string, QString> families;
    if (auto it = families.find(file); it != families.end()) return it->second;
    const QStringList found = QFontDatabase::applicationFontFamilies(
        QFontDatabase::addApplicationFont(QString::fromStdString(file)));
    return families[file] = found.isEmpty() ? QString() : found.front();
}

// Glyphs at whole-pixel advances, unshaped, so that the widths of the parts of a text
// add up to the width of the whole.
NativeFont* createNativeFont(const std::string& face, int pointSize, bool bold, bool italic) {
    auto* f = new NativeFont{QApplication::font()};
    const TrueTypeFace tt = trueTypeFaceFor(face.c_str(), bold, italic);
    const QString family = tt.file.empty() ? QString() : familyOfFile(tt.file);
    if (family.isEmpty()) return f;
    f->font = QFont(family);
    f->font.setPixelSize(std::max(1, pointSize));
    f->font.setBold(bold);
    f->font.setItalic(italic);
    f->font.setKerning(false);
    f->font.setHintingPreference(QFont::PreferFullHinting);
    f->font.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

void release(NativeFont*& f) {
    if (f && --f->users == 0) delete f;
    f = nullptr;
}

// Each piece of text between tabs at its position from the start.
template <class Piece>
int forEachTabPiece(const QString& text, const QFontMetrics& metrics, Piece&& piece) {
    const int tab = std::max(1, 8 * metrics.averageCharWidth());
    int x = 0;
    for (qsizetype from = 0;;) {
        const qsizetype to = text.indexOf(u'\t', from);
        const QString part = text.mid(from, to < 0 ? -1 : to - from);
        piece(x, part);
        x += metrics.horizontalAdvance(part);
        if (to < 0) return x;
        x = (x / tab + 1) * tab;
        from = to + 1;
    }
}

}  // namespace

void MSWindow::createAvailableFontList() {
    if (qel::createAvailableFontList()) return;
    messageBoxLevel("No TrueType Fonts found.  Xo Qel requires at least one TrueType font to run.", 2);
    raiseNamed(classRecord(), NamedError::noTrueTypeFonts);
}

// A face that is not installed is stood in for by its metric-compatible family, else by
// its kind: sans, serif or fixed.
FontIndex MSWindow::translateFontIndexScalableNewPointSize(FontIndex i, bool, int) {
    const Fonts* f = fontTable_->fontAt(i);
    if (f->isProperty()) f = fontTable_->fontAt(f->baseFont());
    const char* face = f->name() ? f->name() : "";
    if (const int found = availableFontNamed(face, -1); found >= 0) return found;
    if (sc_strieq(face, "times")) return serifFontIndex();
    if (sc_strieq(face, "courier")) return fixedFontIndex();
    return sansFontIndex();
}

void MSWindow::updateHwFontTable() {
    if (!fontTable_) return;
    for (int i = 0; i < fontTable_->size(); ++i)
        if (fontTable_->fontAt(i)->dirty()) buildHwFont(i);
}

// The device font of an entry: shared with an earlier standard entry of equal attributes,
// else made from the installed face, or the face that stands in for it.
void MSWindow::buildHwFont(FontIndex i) {
    FontTable* t = fontTable_;
    std::vector<NativeFont*>& hw = *hwFontTable_;
    if (static_cast<int>(hw.size()) < t->size()) hw.resize(t->size(), nullptr);
    const Fonts* entry = t->fontAt(i);
    const FontAttributes wanted = attributesOf(entry->isProperty() ? t->fontAt(entry->baseFont()) : entry);
    NativeFont* handle = nullptr;
    for (int j = 0; j < i && !t->fontAt(j)->isProperty(); ++j)
        if (hw[j] && attributesOf(t->fontAt(j)) == wanted) {
            handle = hw[j];
            break;
        }
    if (!handle) {
        std::string face = wanted.face;
        const int found = availableFontNamed(face.c_str(), wanted.kind);
        if (found < 0 || !hasUsableStyle(fontsAvailable()[found], wanted.bold, wanted.italic)) {
            const int stand = translateFontIndexScalableNewPointSize(i, true, -1);
            if (stand < numFontTypesAvailable()) face = fontsAvailable()[stand].faceName;
        }
        handle = createNativeFont(face, wanted.pointSize, wanted.bold, wanted.italic);
    }
    ++handle->users;
    release(hw[i]);
    hw[i] = handle;
}

void MSWindow::updateHwFontTableAndRepaint() {
    updateHwFontTable();
    repaint();
}

void MSWindow::freeHwFonts() {
    if (!hwFontTable_) return;
    for (NativeFont*& f : *hwFontTable_) release(f);
    hwFontTable_->clear();
}

// A font allocated since the last update is made when it is first used.
const QFont& MSWindow::deviceFont(FontIndex i) {
    static const QFont stock = QApplication::font();
    if (!fontTable_ || i < 0 || i >= fontTable_->size()) return stock;
    if (!fontHandleFromIndex(i)) buildHwFont(i);
    return (*hwFontTable_)[i]->font;
}

NativeFont* MSWindow::fontHandleFromIndex(FontIndex i) const {
    if (!hwFontTable_ || i < 0 || i >= numHwFonts()) return nullptr;
    return (*hwFontTable_)[i];
}

bool MSWindow::isRunningJapaneseWindows() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* locale = std::getenv(name); locale && *locale) return std::strncmp(locale, "ja", 2) == 0;
    return false;
}

// Text: the background colour and the rule are not used.
void MSWindow::textWriteLengthAtFontForegroundBackgroundRule(const char* text, int length, PackedPoint p,
                                                             FontIndex font, ColorIndex fg, ColorIndex,
                                                             std::uint8_t) {
    if (!deviceContext_ || !text || length <= 0) return;
    const QString s = QString::fromUtf8(text, std::min(length, maxTextBytes));
    QPainter& painter = deviceContext_->painter();
    const QFont& f = deviceFont(font);
    const QFontMetrics metrics(f);
    painter.setFont(f);
    painter.setPen(QColor::fromRgb(static_cast<QRgb>(colorFor(fg, ruleCopy) | 0xFF000000u)));
    const int baseline = p.y() + metrics.ascent();
    const int width = forEachTabPiece(s, metrics, [&](int x, const QString& piece) {
        if (!piece.isEmpty()) painter.drawText(QPoint(p.x() + x, baseline), piece);
    });
    deviceContext_->damaged(QRect(p.x(), p.y(), width, metrics.height()));
}

int MSWindow::widthOfStringLengthInFont(const char* text, int length, FontIndex font) {
    if (!text || length <= 0) return 0;
    return forEachTabPiece(QString::fromUtf8(text, length), QFontMetrics(deviceFont(font)),
                           [](int, const QString&) {});
}

int MSWindow::heightOf(FontIndex font) { return QFontMetrics(deviceFont(font)).height(); }

// From the face's own tables: the typographic ascent and descent, and how far the
// ascent that text is set with reaches above them.
bool MSWindow::fontExtentOfPFONTEXTENT(FontIndex font, FontExtent* extent) {
    const QFont& f = deviceFont(font);
    const QRawFont raw = QRawFont::fromFont(f);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    if (!raw.isValid() || f.pixelSize() <= 0 || os2.size() < 78 || head.size() < 20) return false;
    const auto word = [](const QByteArray& table, int at) {
        return qFromBigEndian<qint16>(reinterpret_cast<const uchar*>(table.constData()) + at);
    };
    const double scale = double(f.pixelSize()) / static_cast<quint16>(word(head, 18));
    const int ascent = static_cast<int>(std::lround(word(os2, 68) * scale));
    const int descent = static_cast<int>(std::lround(-word(os2, 70) * scale));
    const int textAscent = static_cast<int>(std::lround(static_cast<quint16>(word(os2, 74)) * scale));
    *extent = {static_cast<std::int16_t>(ascent), static_cast<std::int16_t>(descent),
               static_cast<std::int16_t>(textAscent - ascent)};
    return true;
}

}  // namespace qel
