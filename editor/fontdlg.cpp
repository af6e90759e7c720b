/*
 * Builds the font dialog's fields around a given font and turns the user's choices back into a
 * font table index. defaultFontFontValue must run before editing starts, since it creates the
 * fields that the other methods use without null checks. From then on a change in a field goes
 * through setCurrentFontAndRepaint, which refits the size list and style boxes to the chosen type,
 * finds or adds the font and redraws the sample. Checking the default box takes the opposite path:
 * changeToDefault sets the fields from the stored default. Both paths rely on currentType_ naming
 * the type the size list was last filled for.
 */
#include "editor/fontdlg.h"

#include <algorithm>
#include <numeric>

#include "editor/enumfield.h"
#include "editor/fonttypes.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/availablefonts.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"
#include "toolkit/stdcursors.h"
#include "toolkit/stringview.h"
#include "toolkit/tabvg.h"
#include "toolkit/textview.h"
#include "toolkit/titledvg.h"
#include "values/enum.h"

namespace qel {

// The check boxes and fields reach these methods by name, so the names here must match the
// selector strings passed in defaultFontFontValue.
QEL_DEFINE_CLASS(FontDlg, nullptr, QEL_METHOD("changeToDefault", &FontDlg::changeToDefault),
                 QEL_METHOD("changeFromDefault", &FontDlg::changeFromDefault),
                 QEL_METHOD("fontTypeChanged", &FontDlg::fontTypeChanged),
                 QEL_METHOD("fontSizeChanged", &FontDlg::fontSizeChanged),
                 QEL_METHOD("boldChanged", &FontDlg::boldChanged),
                 QEL_METHOD("italicChanged", &FontDlg::italicChanged));

namespace {

constexpr int fallbackSize = 14;
constexpr PackedPoint sampleExtent{250, 100};

Fonts* fontdlgEntry(FontIndex f) { return currentDispDriver->fontTable()->fontAt(f); }

// The font a font property stands for.
Fonts* referred(FontIndex f) {
    // Follows one step from a property to its base font. A property without a base (baseFont below
    // 0) stands for itself.
    Fonts* e = fontdlgEntry(f);
    return e->isProperty() && e->baseFont() >= 0 ? fontdlgEntry(e->baseFont()) : e;
}

// A face that is not installed shows as the one the driver draws for it.
int typeOfFont(FontIndex f) {
    const Fonts* e = referred(f);
    int type = fontTypeNamed(e->name(), e->charSet());
    if (type < 0) {
        const int drawn = currentDispDriver->translateFontIndexScalableNewPointSize(f, true, -1);
        if (drawn >= 0 && drawn < numFontTypesAvailable())
            type = fontTypeNamed(fontsAvailable()[std::size_t(drawn)].faceName.c_str(), e->charSet());
    }
    // A face still unknown becomes type 0, so the result can be used as an index as long as at
    // least one type is offered; defaultFontFontValue checks that before its first call.
    return std::max(0, type);
}

StringView* fontdlgLabel(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    s->setDefaultExtent();
    return s;
}

CheckBox* checkBox(const char* text, Object* receiver, Selector on, Selector off) {
    CheckBox* box = CheckBox::new_();
    box->label(text);
    box->onAction(Block::new_()->receiverSelector(receiver, on));
    box->offAction(Block::new_()->receiverSelector(receiver, off));
    box->canStretchX(false);
    box->setDefaultExtent();
    return box;
}

// A label over a view.
ViewGroup* fontdlgColumn(const char* text, View* v, ViewGroup* row) {
    ViewGroup* c = ViewGroup::vertical()->edge(false)->leftJustify();
    fontdlgLabel(text)->attachTo(c);
    v->attachTo(c);
    c->attachTo(row);
    return c;
}

bool contains(const std::vector<int>& sizes, int s) { return std::find(sizes.begin(), sizes.end(), s) != sizes.end(); }

}  // namespace

std::string fontDescription(const char* name, int size, bool bold, bool italic) {
    std::string text = std::string(name ? name : "") + ", " + std::to_string(size);
    if (bold) text += ", bold";
    if (italic) text += ", italic";
    return text;
}

Object* FontDlg::initialize() {
    super::initialize();
    title("Select Font");
    addOKButton();
    addCancelButton();
    return this;
}

std::vector<int> FontDlg::sizesOfType(int type) const {
    std::vector<int> sizes;
    for (const FontSizeEntry& s : fontTypesOffered()[std::size_t(type)].sizes) sizes.push_back(s.pointSize);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

const FontStyles& FontDlg::stylesAt(int type, int size) const {
    const FontTypeEntry& t = fontTypesOffered()[std::size_t(type)];
    // In a type that is not scalable the styles can differ from size to size, so the entry of that
    // size decides. A scalable type, or a size that is not listed, gets the styles of the type as
    // a whole.
    for (const FontSizeEntry& s : t.sizes)
        if (!t.scalable && s.pointSize == size) return s.styles;
    return t.styles;
}

std::vector<int> FontDlg::sizesOffered() const {
    std::vector<int> sizes;
    const Enum* m = sizeField_->enumModel();
    for (int i = 0; m && i < m->numEnumPairs(); ++i) sizes.push_back(m->enumOrdinalAt(i));
    return sizes;
}

void FontDlg::fillSizes(const std::vector<int>& sizes, int selected) {
    // The old pairs go first, or the new sizes would be added below them. The point size serves as
    // both text and ordinal (12 is shown as "12" with value 12), which is why enumValue can be
    // read back directly as a size.
    if (Enum* m = sizeField_->enumModel()) m->freeEnumPairs();
    for (int s : sizes) sizeField_->addEnumStrValue(std::to_string(s).c_str(), s);
    sizeField_->enumValue(selected);
}

FontDlg* FontDlg::defaultFontFontValue(FontIndex def, FontIndex font) {
    const auto& types = fontTypesOffered();
    // Has to come before typeOfFont and the lookups below, which index the list of types.
    if (types.empty()) raiseNamed(this, NamedError::noFontTypes);
    default_ = def;
    current_ = font;
    currentType_ = typeOfFont(font);
    fieldVG()->makeVertical()->edge(true)->borderWidth(0);

    TitledVG* sampleGroup = TitledVG::new_();
    sampleGroup->title("Sample");
    sampleGroup->canStretchX(true);
    sample_ = TextView::new_();
    sample_->borderWidth(0);
    sample_->centerJustify();
    // The sample gets its own line array, which setCharSetField later empties and refills in
    // place.
    sample_->privateModel(StrArray::new_());
    FixedView* frame = FixedView::new_()->minimumExtent(sampleExtent);
    frame->stretchViewsToFill(false)->centerJustify()->vcenterJustify();
    sample_->attachTo(frame);
    frame->attachTo(sampleGroup);

    const bool atDefault = def >= 0 && font == def;
    if (def >= 0) {
        title((std::string("Select Font for ") + currentDispDriver->nameOfFont(def)).c_str());
        // The default's type and size are kept from here on, since changeToDefault restores the
        // fields from them. Both are taken from the font a property refers to, while default_
        // keeps the property's own index.
        defaultType_ = typeOfFont(def);
        const Fonts* base = referred(def);
        defaultSize_ = base->pointSize();
        const std::string text = "Default (" +
                                 fontDescription(types[std::size_t(defaultType_)].name.c_str(), defaultSize_,
                                                 base->bold(), base->italic()) +
                                 ")";
        defaultBox_ = checkBox(text.c_str(), this, "changeToDefault", "changeFromDefault");
        defaultBox_->setState(atDefault);
        defaultBox_->attachTo(fieldVG());
        addField(defaultBox_);
    }

    ViewGroup* choices = ViewGroup::horizontal()->edge(false);
    typeField_ = EnumField::new_();
    // The names are listed alphabetically, but the ordinal stays the index into the offered types.
    // With types Times (0) and Courier (1), byName becomes {1, 0}: Courier is listed first and
    // choosing it still yields 1.
    std::vector<int> byName(types.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return sc_stricmp(types[std::size_t(a)].name.c_str(), types[std::size_t(b)].name.c_str()) < 0;
    });
    for (int i : byName) typeField_->addEnumStrValue(types[std::size_t(i)].name.c_str(), i);
    typeField_->enumValue(currentType_);
    typeField_->dependentMessage(this, "fontTypeChanged");
    typeField_->setDefaultExtent();
    fontdlgColumn("Font:", typeField_, choices);
    sizeField_ = EnumField::new_();
    sizeField_->dependentMessage(this, "fontSizeChanged");
    fontdlgColumn("Size:", sizeField_, choices);
    charSetValue_ = fontdlgLabel("Symbol");
    charSetLabel_ = fontdlgLabel("Char Set:");
    ViewGroup* charSet = ViewGroup::vertical()->edge(false)->leftJustify();
    charSetLabel_->attachTo(charSet);
    charSetValue_->attachTo(charSet);
    charSet->attachTo(choices);
    choices->attachTo(fieldVG());
    addField(typeField_);
    addField(sizeField_);

    const Fonts* shown = referred(atDefault ? def : font);
    const int size = atDefault ? defaultSize_ : shown->pointSize();
    const FontTypeEntry& type = types[std::size_t(currentType_)];
    if (type.scalable) {
        fillSizes(scalableSizesIncluding(size), size);
    } else {
        const std::vector<int> sizes = sizesOfType(currentType_);
        // The selected size has to be an entry of the list, so the font's own size is swapped for
        // the listed one that nearestSizeIndex points to. If the type lists no sizes, the font's
        // size is selected as it is.
        fillSizes(sizes, sizes.empty() ? size : sizes[std::size_t(nearestSizeIndex(sizes, size))]);
    }
    sizeField_->setDefaultExtent();
    setCharSetField();

    ViewGroup* lower = ViewGroup::horizontal()->edge(false);
    TitledVG* style = TitledVG::new_();
    style->title("Font Style:");
    style->makeVertical()->edge(false);
    boldBox_ = checkBox("Bold", this, "boldChanged", "boldChanged");
    italicBox_ = checkBox("Italic", this, "italicChanged", "italicChanged");
    boldBox_->attachTo(style);
    italicBox_->attachTo(style);
    style->attachTo(lower);
    sampleGroup->attachTo(lower);
    lower->attachTo(fieldVG());
    addField(boldBox_);
    addField(italicBox_);
    const FontStyles& styles = stylesAt(currentType_, sizeField_->enumValue());
    // Bold is set before italic because the italic rule reads the bold box. Passing the font makes
    // the boxes take over its style where the type leaves a choice.
    setBoldFieldState(styles.bold, styles.varies, shown);
    setItalicFieldState(styles.italic, styles.varies, styles.boldItalic, shown);
    sample_->setDefaultExtent();
    showSample();
    return this;
}

void FontDlg::startEdit() {
    DlgBox::startEdit();
    showSample();
}

void FontDlg::showSample() {
    // A negative index means there is no font to show, and the sample keeps the one it had.
    if (current_ >= 0) sample_->font(current_);
    sample_->repaint();
}

// Three cases: without a bold face the box is off and locked; with both bold and plain faces it
// can be edited; with bold faces alone it is on and locked. A null font leaves an editable box as
// the user set it.
void FontDlg::setBoldFieldState(bool exists, bool varies, const Fonts* font) {
    if (!exists) {
        boldBox_->setState(false);
        boldBox_->disableEditing();
    } else if (varies) {
        if (font) boldBox_->setState(font->bold());
        boldBox_->enableEditing();
    } else {
        boldBox_->setState(true);
        boldBox_->disableEditing();
    }
}

void FontDlg::setItalicFieldState(bool exists, bool varies, bool boldItalicExists, const Fonts* font) {
    // Italic also depends on the current state of the bold box. For a type with plain, bold and
    // italic faces but no bold italic, checking Bold clears and locks Italic; clearing Bold runs
    // this again and unlocks it, still unchecked.
    if (!(exists && (boldItalicExists || !boldBox_->isActive()))) {
        italicBox_->setState(false);
        italicBox_->disableEditing();
    } else if (varies) {
        if (font) italicBox_->setState(font->italic());
        italicBox_->enableEditing();
    } else {
        italicBox_->setState(true);
        italicBox_->disableEditing();
    }
}

// Kanji types show their own characters in the sample as well.
void FontDlg::setCharSetField() {
    StrArray* lines = sample_->lines();
    lines->clear();
    lines->addStr("AaBbCc");
    lines->addStr("XxYyZz");
    // The character set of the type picks both the label and the remaining sample lines: 1 and 3
    // add digits, 2 adds three lines of Japanese characters, and other values raise an error.
    switch (fontTypesOffered()[std::size_t(currentType_)].charSet) {
    case 1:
    case 3:
        charSetValue_->str(fontTypesOffered()[std::size_t(currentType_)].charSet == 1 ? "Ascii" : "Symbol");
        lines->addStr("123456");
        break;
    case 2:
        charSetValue_->str("Kanji");
        lines->addStr("\u3042\u3044\u3046\u3048\u304a");
        lines->addStr("\u30a2\u30a4\u30a6\u30a8\u30aa");
        lines->addStr("\u4e9c\u4e95\u5b87\u7d75\u5fa1");
        break;
    default: raiseNamed(this, NamedError::badFontCharSet);
    }
    // Announced once, after all the lines are in place.
    lines->changed(Change::value);
}

// Clearing the default box leaves the fields as they stand; the font is worked out again from what
// they show, so it may differ from the default's index even when the style is the same.
void FontDlg::changeFromDefault() { setCurrentFontAndRepaint(); }

void FontDlg::fontTypeChanged() {
    // A choice made by hand leaves the default, so its box is cleared first. The box does not
    // exist when the dialog was opened without a default font.
    if (defaultBox_) defaultBox_->setState(false);
    setCurrentFontAndRepaint();
}

void FontDlg::fontSizeChanged() { fontTypeChanged(); }
void FontDlg::boldChanged() { fontTypeChanged(); }
void FontDlg::italicChanged() { fontTypeChanged(); }

void FontDlg::setCurrentFontAndRepaint() {
    const auto& types = fontTypesOffered();
    const int t = typeField_->enumValue();
    const FontTypeEntry& type = types[std::size_t(t)];
    int size = sizeField_->enumValue();
    // Between two scalable types the sizes stay as they are.
    if (!type.scalable || !types[std::size_t(currentType_)].scalable) {
        if (type.scalable) {
            const std::vector<int> sizes = scalableSizesIncluding(default_ >= 0 ? defaultSize_ : -1);
            // A size carried over from a fixed type may be missing from the scalable list. If 17
            // is not in it, the field falls back to 14, so the selected value is one the list is
            // meant to hold.
            if (!contains(sizes, size)) size = fallbackSize;
            fillSizes(sizes, size);
        } else {
            const std::vector<int> sizes = sizesOfType(t);
            if (!sizes.empty()) size = sizes[std::size_t(nearestSizeIndex(sizes, size))];
            fillSizes(sizes, size);
        }
    }
    currentType_ = t;
    const FontStyles& styles = stylesAt(t, size);
    // No font is passed, so a box that stays editable keeps the user's setting while one the type
    // rules out is corrected.
    setBoldFieldState(styles.bold, styles.varies, nullptr);
    setItalicFieldState(styles.italic, styles.varies, styles.boldItalic, nullptr);
    setCharSetField();
    FontTable* table = currentDispDriver->fontTable();
    // Read after the two state calls above, which may have changed the boxes; reading earlier
    // could ask for a bold or italic face the type lacks.
    const bool bold = boldBox_->isActive(), italic = italicBox_->isActive();
    FontIndex f =
        table->searchForFontNamedPointSizeBoldItalicCharSet(type.name.c_str(), std::int16_t(size), bold, italic,
                                                            type.charSet);
    // The table has no such font yet. It is added and the driver's table updated before showSample
    // uses the new index, with the wait cursor shown meanwhile; the push and pop must stay paired.
    if (f < 0) {
        currentDispDriver->pushCursor(stdCursors[waitCursor]);
        f = table->addStdFontNamedPointSizeBoldItalicCharSet(type.name.c_str(), std::int16_t(size), bold, italic,
                                                            type.charSet);
        table->updateDisplayDriverTable();
        currentDispDriver->popCursor();
    }
    current_ = f;
    showSample();
}

void FontDlg::changeToDefault() {
    if (default_ < 0) return;
    const auto& types = fontTypesOffered();
    // Saved before currentType_ is overwritten, because whether the size list can stay depends on
    // the type shown until now.
    const int previous = currentType_;
    // The default's index is taken over directly, without a search by name and size, so
    // selectedFont returns the property itself and not its base font.
    current_ = default_;
    currentType_ = defaultType_;
    const bool scalable = types[std::size_t(defaultType_)].scalable;
    std::vector<int> sizes = sizesOffered();
    if (!scalable || !types[std::size_t(previous)].scalable)
        sizes = scalable ? scalableSizesIncluding(defaultSize_) : sizesOfType(defaultType_);
    // The default's size may be missing from the list, for example 13 when its fixed type offers
    // 10, 12 and 14. The scalable list built around that size then takes its place, so that the
    // default can still be shown.
    if (!contains(sizes, defaultSize_)) sizes = scalableSizesIncluding(defaultSize_);
    fillSizes(sizes, defaultSize_);
    typeField_->enumValue(defaultType_);
    const FontStyles& styles = stylesAt(defaultType_, defaultSize_);
    const Fonts* base = referred(default_);
    // Here the base font is passed, so editable boxes take the default's style instead of keeping
    // the user's. As elsewhere, bold goes first.
    setBoldFieldState(styles.bold, styles.varies, base);
    setItalicFieldState(styles.italic, styles.varies, styles.boldItalic, base);
    setCharSetField();
    showSample();
}

}  // namespace qel
