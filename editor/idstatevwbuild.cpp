// The Panel Driver view builds the instrument's panels from the driver's records.

#include <iterator>

#include "editor/compfield.h"
#include "editor/idbitmap.h"
#include "editor/idcoloralarm.h"
#include "editor/idpanel.h"
#include "editor/idstatevw.h"
#include "editor/idtextfld.h"
#include "editor/xyfield.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace ctl = cid::control;

namespace {

// By colour mark, from 101 on; the driver language names them LAVENDER to LIGHT_BLUE.
constexpr const char* panelColors[] = {
    "Instrument Panel Lavender",   "Instrument Panel Dark Blue", "Instrument Panel Dark Beige",
    "Instrument Panel Dark Brown", "Instrument Panel Brown",     "Instrument Panel Dark Green",
    "Instrument Panel Light Beige", "Instrument Panel White",    "Instrument Panel Black",
    "Instrument Panel Yellow",     "Instrument Panel Cyan",      "Instrument Panel Magenta",
    "Instrument Panel Green",      "Instrument Panel Orange",    "Instrument Panel Red",
    "Instrument Panel Light Blue",
};
// A colour record holds red, green, blue and a mark byte. The 16 table entries cover marks 101 to
// 116, so a name added or moved in the table shifts which mark selects which colour.
constexpr int firstPanelMark = 101;
// Label text colour: mark 109 less 101 is table entry 8, "Instrument Panel Black". The three zero
// bytes before it are not read, because a mark in range wins over the RGB values.
constexpr std::uint8_t labelMark[4] = {0, 0, 0, 109};
constexpr std::uint8_t idstatevwbuildStyleHighlight = 2;
constexpr std::uint8_t idstatevwbuildStyleNonDecimal = 3;

int i16(std::span<const std::uint8_t> rec, int at) { return cidI16(rec.data() + at); }

// Adds both hint lines before raising 405, so that they accompany the error. The caller counts on
// this not returning.
void refuseOldDriver(const View* v, const char* doing) {
    v->addErrorInfo("This .cid file is incompatible with this version of Qel.");
    v->addErrorInfo("Please recompile the .id file with the current version of xoidc.");
    v->errorNumberWithStrWithStrWithStr(405, "Panel name", doing, v->name());
}

}  // namespace

// A mark outside 101 to 116, such as 0 or 117, falls through to the plain RGB bytes. Without a
// display driver the result is index 0, so panels can still be built.
ColorIndex IdStateVw::colorIndexFromRGBM(const std::uint8_t* color) {
    DispDriver* d = currentDispDriver;
    if (!d) return 0;
    const int mark = color[3];
    if (mark >= firstPanelMark && mark < firstPanelMark + static_cast<int>(std::size(panelColors)))
        return d->allocColorByName(panelColors[mark - firstPanelMark]);
    return d->allocColorByRGB(color[0], color[1], color[2]);
}

// The background goes through a different call for each kind of view: a View3d also gets a gray
// border, and an IdTextFld has its own setter. A view that is neither keeps its background and
// takes only the foreground.
void IdStateVw::setColorsOn(View* v, const std::uint8_t* background, const std::uint8_t* foreground) {
    const ColorIndex bg = colorIndexFromRGBM(background);
    if (auto* v3 = dynamic_cast<View3d*>(v)) {
        v3->borderColorIndex(currentDispDriver ? currentDispDriver->allocColorByName("Gray") : 0);
        v3->backgroundOnlyColorIndex(bg);
    } else if (auto* text = dynamic_cast<IdTextFld*>(v)) {
        text->backgroundOnlyColorIndex(bg);
    }
    v->foregroundColorIndex(colorIndexFromRGBM(foreground));
}

void IdStateVw::setFontFor(View* v, int cellWidth, int cellHeight) {
    if (!currentDispDriver) return;
    // The large font needs a cell of at least 15 by 25. A cell of 15 by 24 already falls back to
    // the 9x15 font.
    const bool small = cellWidth < 15 || cellHeight < 25;
    v->font(currentDispDriver->allocFontByPropertyName(small ? "Instrument Driver 9x15 Text"
                                                             : "Instrument Driver 15x25 Text"));
}

// Records count y upwards from the parent's bottom edge, while views count downwards from the top.
// With the parent at (10, 20) and 200 high, a record of x 5, y 30 and height 40 goes to (15, 20 +
// 200 - 30 - 40) = (15, 150).
PackedPoint IdStateVw::placement(PackedPoint parentOrigin, int parentHeight, int x, int y, int h) {
    return {parentOrigin.x() + x, parentOrigin.y() + parentHeight - y - h};
}

// The parent must already have its outside origin and height, since the result is an absolute
// position and not one relative to the parent.
void IdStateVw::place(View* v, IDPanel* parent, std::span<const std::uint8_t> rec) {
    v->outsideExtent({i16(rec, ctl::kWidth), i16(rec, ctl::kHeight)});
    v->outsideOrigin(placement(parent->outsideOrigin(), parent->outsideHeight(), i16(rec, ctl::kX), i16(rec, ctl::kY),
                               i16(rec, ctl::kHeight)));
}

// Checks the driver's first record, then replaces the whole panel tree and the ordinal list.
// buildSubViews decides whether nested panels are filled now or left for buildSubViewsForPanel.
void IdStateVw::buildMainPanel(bool buildSubViews) {
    CidImage& image = driver()->image();
    const int first = image.setting(cid::header::kFirstControl);
    if (!first || !image.isControl(first) || record(first)[ctl::kType] != cid::kPanel) {
        addErrorInfo("No PANELs defined in Instrument Driver");
        errorNumberWithStrWithStrWithStr(405, "ID PANELs", "", "");
    }
    const std::span<const std::uint8_t> r = record(first);
    // Only a first panel that has both a next sibling and a parent is refused; either one alone
    // passes.
    if (i16(r, ctl::kNextSibling) && i16(r, ctl::kParent)) raiseNamed(this, NamedError::firstPanelNotMain);
    // A main panel without a text offset is taken as the sign of a driver built by an older
    // compiler.
    if (!cidU16(r.data() + ctl::kText)) refuseOldDriver(this, "while attempting to load device ");
    // The checks above raise before this point, so a refused driver leaves the panels already on
    // view untouched.
    freePanels();
    mainPanel_ = IDPanel::new_();
    mainPanel_->sizex(i16(r, ctl::kWidth), i16(r, ctl::kHeight));
    mainPanel_->outsideOrigin(origin());
    mainPanel_->outsideExtent({i16(r, ctl::kWidth), i16(r, ctl::kHeight)});
    setColorsOn(mainPanel_, r.data() + ctl::kBackground, r.data() + ctl::kForeground);
    mainPanel_->widgetOrd(static_cast<std::int16_t>(first));
    mainPanel_->setVisible();
    // Set even when buildSubViews is false, because the main panel's own widgets are built below
    // in either case.
    mainPanel_->subViewsBuiltYet(true);
    mainPanel_->attachTo(this);
    // The list is indexed by negated ordinal, with slot 0 unused: a negativeCount of 5 gives slots
    // 0 to 6, and ordinal -5 sits in slot 5. It must be sized before addWidgetsTo, which drops a
    // view whose slot lies outside the list.
    panelObjects_.assign(static_cast<std::size_t>(image.negativeCount() + 2), nullptr);
    // The next record is the panel's first child only if it names this panel as its parent. For a
    // panel without children it belongs elsewhere, and building it here would put foreign widgets
    // on this panel.
    const int next = i16(r, ctl::kNext);
    if (next && image.isControl(next) && i16(record(next), ctl::kParent) == first) build(mainPanel_, next, buildSubViews);
    // Runs after the build, so that the widgets just added are entered along with the panel.
    mainPanel_->addWidgetsTo(panelObjects_);
}

// Walks one chain of siblings and adds a view to the parent for each record that has one. With
// buildSubViews it recurses into each nested panel; without it such a panel stays an empty shell
// until buildSubViewsForPanel fills it.
void IdStateVw::build(IDPanel* parent, int first, bool buildSubViews) {
    const CidImage& image = driver()->image();
    // A sibling chain longer than the driver has records loops.
    for (int at = first, seen = 0; at && image.isControl(at) && seen < image.slotCount();
         at = i16(record(at), ctl::kNextSibling), ++seen) {
        const std::uint8_t kind = record(at)[ctl::kType];
        switch (kind) {
        case cid::kButton:
        case cid::kDiscreteSelector:
        case cid::kContinuousControl:
        case cid::kInputField:
        case cid::kDisplay:
        case cid::kToggle: buildField(parent, at); break;
        case cid::kXyGraph: buildXY(parent, at); break;
        case cid::kText: buildText(parent, at); break;
        case cid::kBitmap: buildBitmap(parent, at); break;
        case cid::kColorAlarm: buildColorAlarm(parent, at); break;
        case cid::kPanel:
            buildPanel(parent, at);
            if (buildSubViews) {
                // buildPanel returns nothing, so the new panel is fetched as the parent's last
                // sub-view. This and the cast hold only while addPanel appends at the end.
                auto* panel = static_cast<IDPanel*>(parent->subViews()->lastElement());
                panel->subViewsBuiltYet(true);
                const int next = i16(record(at), ctl::kNext);
                if (next && image.isControl(next) && i16(record(next), ctl::kParent) == at) build(panel, next, true);
            }
            break;
        // A link record has no view of its own and is passed over, whereas an unknown kind stops
        // the build with an error.
        case cid::kLink: break;
        default: raiseNamed(this, NamedError::unknownWidgetKind, kind);
        }
    }
}

// Fills a panel that build left as a shell. It goes one level deep: panels nested in this one are
// created as shells in turn.
void IdStateVw::buildSubViewsForPanel(IDPanel* panel, int ord) {
    panel->subViewsBuiltYet(true);
    const int next = i16(record(ord), ctl::kNext);
    if (next && driver()->image().isControl(next) && i16(record(next), ctl::kParent) == ord) build(panel, next, false);
    // The list was filled before these widgets existed, so the panel is entered again together
    // with what it now holds.
    panel->addWidgetsTo(panelObjects_);
}

void IdStateVw::buildField(IDPanel* parent, int ord) {
    // The span is writable here, unlike in the other builders, because the number base is stored
    // back into the record below.
    const std::span<std::uint8_t> rec = record(ord);
    CompField* f = CompField::new_();
    f->widgetOrd(static_cast<std::int16_t>(ord));
    f->stateVector(object());
    // In memory the record's first byte is the base the field writes its number in.
    if (rec[ctl::kType] == cid::kContinuousControl && rec[ctl::kStyle] == idstatevwbuildStyleNonDecimal) rec[0] = 16;
    place(f, parent, rec);
    setFontFor(f, rec[ctl::kFontWidth], rec[ctl::kFontHeight]);
    setColorsOn(f, rec.data() + ctl::kBackground, rec.data() + ctl::kForeground);
    // A highlight toggle shows its state by swapped colours, so one whose component is already
    // nonzero starts out flipped. This follows setColorsOn, which sets the normal colours.
    if (rec[ctl::kType] == cid::kToggle && rec[ctl::kStyle] == idstatevwbuildStyleHighlight &&
        object()->shortValueAtOrd(i16(rec, ctl::kComponent)) != 0)
        f->setFlippedFgBg();
    parent->addDisplayField(f);
    // A text offset of 0 means the record has no label.
    if (cidU16(rec.data() + ctl::kText)) buildLabel(parent, f, rec, ord);
}

// The label stands left of its field, ending 4 pixels before it, 3 pixels below its top.
void IdStateVw::buildLabel(IDPanel* parent, View* field, std::span<const std::uint8_t> rec, int ord) {
    const std::string text = driver()->image().textAt(ord, cidU16(rec.data() + ctl::kText));
    const int n = static_cast<int>(text.size()), cw = rec[ctl::kFontWidth], ch = rec[ctl::kFontHeight];
    IdTextFld* label = IdTextFld::new_();
    // The cast relies on buildField being the caller, which passes a CompField whose font
    // setFontFor has already chosen.
    label->font(static_cast<CompField*>(field)->font());
    const PackedPoint at = placement(parent->outsideOrigin(), parent->outsideHeight(), i16(rec, ctl::kX),
                                     i16(rec, ctl::kY), i16(rec, ctl::kHeight));
    label->outsideExtent({n * cw, ch});
    // The width is characters times the record's cell width, not a measured text width. Four
    // characters in a 9-pixel cell take 36 pixels, so for a field at x 100 the label starts at 60
    // and ends at 96.
    label->outsideOrigin({at.x() - n * cw - 4, at.y() + 3});
    // The label takes the panel's background, not the field's, so that it looks written on the
    // panel. It is given no ordinal and keeps 0, which keeps it out of the ordinal list.
    const std::span<const std::uint8_t> panel = record(parent->widgetOrd());
    setColorsOn(label, panel.data() + ctl::kBackground, labelMark);
    label->str(text.c_str());
    parent->addDisplayField(label);
}

void IdStateVw::buildXY(IDPanel* parent, int ord) {
    const CidImage& image = driver()->image();
    const std::span<const std::uint8_t> rec = record(ord);
    XYField* xy = XYField::new_();
    xy->widgetOrd(static_cast<std::int16_t>(ord));
    xy->stateVector(object());
    setColorsOn(xy, rec.data() + ctl::kBackground, rec.data() + ctl::kForeground);
    parent->addDisplayField(xy);
    // The graph's traces and markers follow it along the next links, and the first record of
    // another kind ends them. The count of records seen stops a chain that loops.
    for (int at = i16(rec, ctl::kNext), seen = 0; at && image.isControl(at) && seen < image.slotCount();
         at = i16(record(at), ctl::kNext), ++seen) {
        const std::span<const std::uint8_t> r = record(at);
        if (r[ctl::kType] == cid::kTrace) xy->addTrace(at, colorIndexFromRGBM(r.data() + ctl::kForeground));
        else if (r[ctl::kType] == cid::kMarker) xy->addMarker(at, colorIndexFromRGBM(r.data() + ctl::kForeground));
        else break;
    }
    place(xy, parent, rec);
    xy->autoSnap(false);
    xy->autoTic(false);
}

// Creates only the shell; the children come from build or buildSubViewsForPanel. Unlike the main
// panel, it is not made visible here.
void IdStateVw::buildPanel(IDPanel* parent, int ord) {
    const std::span<const std::uint8_t> rec = record(ord);
    IDPanel* panel = IDPanel::new_();
    panel->widgetOrd(static_cast<std::int16_t>(ord));
    place(panel, parent, rec);
    panel->sizex(i16(rec, ctl::kWidth), i16(rec, ctl::kHeight));
    setColorsOn(panel, rec.data() + ctl::kBackground, rec.data() + ctl::kForeground);
    parent->addPanel(panel);
}

void IdStateVw::buildBitmap(IDPanel* parent, int ord) {
    // Held until the panel takes it: a damaged picture raises while it loads.
    Owned<IdBitmap> b(IdBitmap::new_());
    b->widgetOrd(static_cast<std::int16_t>(ord));
    b->stateVector(object());
    place(b.get(), parent, record(ord));
    b->showNamedPicture();
    parent->addDisplayField(b.release());
}

void IdStateVw::buildColorAlarm(IDPanel* parent, int ord) {
    const std::span<const std::uint8_t> rec = record(ord);
    IdColorAlarm* a = IdColorAlarm::new_();
    a->widgetOrd(static_cast<std::int16_t>(ord));
    a->stateVector(object());
    place(a, parent, rec);
    // Only the background is read from the record; no foreground is set on an alarm.
    a->backgroundOnlyColorIndex(colorIndexFromRGBM(rec.data() + ctl::kBackground));
    parent->addDisplayField(a);
}

void IdStateVw::buildText(IDPanel* parent, int ord) {
    const std::span<const std::uint8_t> rec = record(ord);
    IdTextFld* text = IdTextFld::new_();
    text->widgetOrd(static_cast<std::int16_t>(ord));
    place(text, parent, rec);
    setFontFor(text, rec[ctl::kFontWidth], rec[ctl::kFontHeight]);
    setColorsOn(text, rec.data() + ctl::kBackground, rec.data() + ctl::kForeground);
    // Without a text offset no string is stored, and the field draws as an empty text.
    if (const int at = cidU16(rec.data() + ctl::kText)) text->str(driver()->image().textAt(ord, at).c_str());
    parent->addDisplayField(text);
}

}  // namespace qel
