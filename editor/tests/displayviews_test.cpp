#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "editor/tests/menulabels.h"
#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/enumfield.h"
#include "editor/fontfield.h"
#include "editor/listview.h"
#include "editor/selectpixmapvg.h"
#include "editor/genfield.h"
#include "editor/numformatvg.h"
#include "editor/propdlg.h"
#include "editor/pindicators.h"
#include "editor/ptextdisplay.h"
#include "editor/ptoggle.h"
#include "editor/tests/frametesting.h"
#include "editor/viewclasses.h"
#include "kinds/alphanumeric.h"
#include "kinds/coloralarm.h"
#include "kinds/meter.h"
#include "kinds/thermometer.h"
#include "kinds/label.h"
#include "kinds/logalpha.h"
#include "kinds/toggle.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outputterm.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/buttonset.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/pixmapview.h"
#include "toolkit/rolodex.h"
#include "toolkit/tests/recordingdriver.h"
#include "toolkit/tests/tablewatcher.h"
#include "toolkit/textview.h"
#include "toolkit/ticmarks.h"
#include "values/cstring.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

using TextLines = std::vector<std::string>;
using P = PackedPoint;

Container* integer(int v) { return static_cast<LongInt*>(LongInt::new_())->longValue(v); }
Container* real(double v) { return static_cast<Real*>(Real::new_())->realValue(v); }

// The open views of the displays, label and toggle, each on its object and attached to
// the recording driver; objects come first so that the views are freed before them.
class DisplayViewTest : public CautionFrameTest {
protected:
    template <class K>
    K* display() {
        K* m = static_cast<K*>(K::new_());
        m->addInput()->name("Data");
        made.push_back(m);
        return m;
    }
    template <class V>
    V* view(NPortDevice* m, P extent = {120, 60}) {
        return openView<V>(m, extent);
    }
    static void show(NPortDevice* m, Container* value) {
        Owned<Container> held(value);
        m->inputAt(1)->signal(value);
        m->execute();
        m->inputAt(1)->signal(nullptr);
    }
    static void read(DepObject* v, const char* text) {
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text)));
        v->getFrom(in.get());
    }
    static std::string saved(View* v) {
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
};

// A value of the class already held reaches the view through the value object alone.
TEST_F(DisplayViewTest, TheAlphaNumericShowsEachValueAndAClear) {
    auto* m = display<AlphaNumeric>();
    auto* v = view<PAlphaNumeric>(m);
    EXPECT_EQ(v->shownLines(), TextLines{});
    struct Step {
        const char* what;
        Container* value;  // nil for a clear
        TextLines shown;
    };
    const Step steps[] = {
        {"first value", integer(7), {"7"}},
        {"same class, copied into the held value", integer(-12), {"-12"}},
        {"another class replaces the held value", static_cast<CString*>(CString::new_())->strValue("hi"), {"hi"}},
        {"same class again, through the value that replaced the old one",
         static_cast<CString*>(CString::new_())->strValue("ho"), {"ho"}},
        {"clear", nullptr, {}},
        {"first value after the clear", static_cast<CString*>(CString::new_())->strValue("back"), {"back"}},
    };
    for (const Step& s : steps) {
        if (s.value)
            show(m, s.value);
        else
            m->clear();
        EXPECT_EQ(v->shownLines(), s.shown) << s.what;
    }
}

// The view keeps the log's lines, no more than its buffer, with the newest in sight.
TEST_F(DisplayViewTest, TheLogKeepsItsBufferAndShowsTheLastLine) {
    auto* m = display<LogAlpha>();
    auto* v = view<PLogAlpha>(m, {120, 2 * 13 + 4 + 2 * 2});
    read(v, "(bufferSize 4)\n");
    EXPECT_EQ(m->bufferSize(), 4);
    for (int i = 1; i <= 6; ++i) show(m, integer(i));
    EXPECT_EQ(v->shownLines(), (TextLines{"3", "4", "5", "6"}));
    const TextView* t = v->textView();
    EXPECT_GE(t->yOriginOf(3), t->top());
    EXPECT_LE(t->yOriginOf(3) + t->lineHeight() - 1, t->bottom()) << "the last line is in sight";
    EXPECT_LT(t->yOriginOf(0), t->top());
    read(v, "(bufferSize 9)\n");
    EXPECT_EQ(m->bufferSize(), 4) << "a file's buffer size came with the object";
    m->clear();
    EXPECT_EQ(v->shownLines(), TextLines{});
    EXPECT_TRUE(recording->cautions.empty());
}

// "C&lear" in the object menu empties the view only: the log keeps its values and lines,
// and what arrives afterwards shows, within the buffer as before.
TEST_F(DisplayViewTest, TheLogsClearItemEmptiesTheViewOnly) {
    auto* m = display<LogAlpha>();
    auto* v = view<PLogAlpha>(m, {120, 2 * 13 + 4 + 2 * 2});
    read(v, "(bufferSize 3)\n");
    for (int i = 1; i <= 4; ++i) show(m, integer(i));
    Owned<MenuView> menu(v->defaultMenu());
    ASSERT_EQ(menutesting::labels(menu.get()), "C&lear");
    EXPECT_STREQ(menu->itemAt(0)->descriptionStr(), "Clears all the data displayed by the Logging Alphanumeric");
    menu->itemAt(0)->execute();
    EXPECT_EQ(v->shownLines(), TextLines{});
    EXPECT_EQ(m->lines(), (std::deque<std::string>{"2", "3", "4"}));
    show(m, integer(5));
    EXPECT_EQ(v->shownLines(), TextLines{"5"});
    for (int i = 6; i <= 8; ++i) show(m, integer(i));
    EXPECT_EQ(v->shownLines(), (TextLines{"6", "7", "8"}));
}

// A display's own number format goes with its view's keys and shows the same text
// where it is read; a log without one says so.
TEST_F(DisplayViewTest, TheNumberFormatIsWrittenAndReadBack) {
    auto* from = display<AlphaNumeric>();
    auto* to = display<AlphaNumeric>();
    from->numberFormat().set(static_cast<Formatter*>(Formatter::new_())->intBase(3));  // hexadecimal
    auto* written = view<PAlphaNumeric>(from);
    auto* read_ = view<PAlphaNumeric>(to);
    read(read_, saved(written).c_str());
    for (AlphaNumeric* m : {from, to}) show(m, integer(255));
    EXPECT_NE(written->shownLines(), TextLines{"255"});
    EXPECT_EQ(read_->shownLines(), written->shownLines()) << saved(written);
    const std::string log = saved(view<PLogAlpha>(display<LogAlpha>()));
    EXPECT_NE(log.find("(noformatter)"), std::string::npos) << log;
    EXPECT_TRUE(recording->cautions.empty());
}

// The display's properties have a "Number" page: a format of its own chosen there shows
// at once when the dialog is accepted and is saved with the view; a cancelled dialog
// changes nothing. The label has no number format and no page.
TEST_F(DisplayViewTest, TheNumberPageGivesTheDisplayItsOwnFormat) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        auto* m = display<AlphaNumeric>();
        auto* v = view<PAlphaNumeric>(m);
        show(m, integer(255));
        Owned<PropDlg> dialog(PropDlg::new_());
        v->addPropertiesTo(dialog.get());
        NumFormatVG* page = v->numberPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(dialog->roloDex()->vgAtLabel("Number"), page);
        EXPECT_TRUE(page->globalBox()->isActive());
        page->globalBox()->selectEdit();
        page->baseField()->enumValue(3);  // hexadecimal
        if (accepted)
            v->setPropertiesFrom(dialog.get());
        else
            v->cancelledPropertiesFrom(dialog.get());
        EXPECT_EQ(m->numberFormat().isOwn(), accepted);
        EXPECT_EQ(v->shownLines() == TextLines{"255"}, !accepted);
        EXPECT_EQ(saved(v).find("formatter") != std::string::npos, accepted) << saved(v);
    }
    auto* label = static_cast<Label*>(Label::new_());
    made.push_back(label);
    Owned<PropDlg> dialog(PropDlg::new_());
    view<PLabel>(label)->addPropertiesTo(dialog.get());
    EXPECT_EQ(dialog->roloDex()->vgAtLabel("Number"), nullptr);
}

// The indicators' view keys read back as written: the layout, tic marks, logarithmic
// scale, label spacing, brief mode and the zone colours that differ from the defaults; a
// misspelt layout reads as vertical.
TEST_F(DisplayViewTest, IndicatorViewsWriteWhatTheyRead) {
    struct Case {
        const char* keys;
        std::vector<const char*> saved;
    };
    const Case bars[] = {
        {"(layout horizontal)\n(noTics)\n(logDevice)\n(labelSpacing 3)\n(fastmode on)\n(hicolor \"Blue\")\n",
         {"(layout horizontal)", "(noTics)", "(logDevice)", "(labelSpacing 3)", "(fastmode on)", "(hicolor \"Blue\")"}},
        {"(layout vertcal)\n", {"(layout vertical)", "(fastmode off)"}},
    };
    for (const Case& c : bars) {
        auto* from = view<PFillBar>(display<Thermometer>());
        read(from, c.keys);
        const std::string first = saved(from);
        for (const char* key : c.saved) EXPECT_NE(first.find(key), std::string::npos) << key << "\n" << first;
        EXPECT_EQ(first.find("midcolor"), std::string::npos) << first;
        auto* to = view<PFillBar>(display<Thermometer>());
        read(to, first.c_str());
        EXPECT_EQ(saved(to), first);
    }
    auto* meter = view<PUmeter>(display<Meter>());
    EXPECT_EQ(saved(meter).find("extratics"), std::string::npos);
    read(meter, "(extratics)\n");
    EXPECT_TRUE(meter->ticMarks()->drawingTicMarks());
    EXPECT_NE(saved(meter).find("(extratics)"), std::string::npos) << saved(meter);
    auto* alarm = view<PColorAlarm>(display<ColorAlarm>());
    read(alarm, "(3dborder off)\n(layout rectangle)\n");
    const std::string lamp = saved(alarm);
    EXPECT_FALSE(alarm->isRound());
    for (const char* key : {"(3dborder off)", "(layout rectangle)"}) EXPECT_NE(lamp.find(key), std::string::npos) << lamp;
    EXPECT_EQ(lamp.find("midcolor"), std::string::npos) << "its own mid colour is its default";
    EXPECT_TRUE(recording->cautions.empty());
}

// An indicator's own number format, chosen on its "Number" page (which offers no integer
// formats), shows in the read-out and the scale's labels alike, and is saved and read
// back with the view's keys.
TEST_F(DisplayViewTest, AnIndicatorsNumberFormatLabelsItsScale) {
    auto* m = display<Meter>();
    auto* v = view<PUmeter>(m, {160, 120});
    read(v, "(extratics)\n");
    show(m, real(0.5));
    v->display();
    EXPECT_EQ(v->ticMarks()->formatValue(0.5), "0.5");
    Owned<PropDlg> dialog(PropDlg::new_());
    dialog->addMainTab();
    v->addPropertiesTo(dialog.get());
    NumFormatVG* page = v->numberPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->baseField()->superView(), nullptr);
    page->globalBox()->selectEdit();
    page->notationField()->enumValue(Formatter::scientific);
    v->setPropertiesFrom(dialog.get());
    ASSERT_TRUE(m->numberFormat().isOwn());
    v->display();
    const std::string shown = m->text();
    EXPECT_NE(shown, "0.5");
    EXPECT_EQ(v->ticMarks()->formatValue(0.5), shown);
    const std::string keys = saved(v);
    ASSERT_NE(keys.find("formatter"), std::string::npos) << keys;
    auto* to = display<Meter>();
    auto* copy = view<PUmeter>(to, {160, 120});
    read(copy, keys.c_str());
    show(to, real(0.5));
    EXPECT_EQ(to->text(), shown);
    EXPECT_EQ(saved(copy), keys);
}

// Without a format of its own an indicator's scale is labelled as its read-out reads, in
// the shared format ("0.4n", not "4e-10"), on every kind, linear or logarithmic, and so
// is a copy's (a panel's).
TEST_F(DisplayViewTest, AnIndicatorsScaleReadsAsItsReadOutInTheSharedFormat) {
    struct Case {
        double min, max;
        bool log;
        double tic;
        const char* text;
    };
    const Case cases[] = {{0, 1e-9, false, 4e-10, "0.4n"},
                          {-0.1, 0.1, false, -0.05, "-50m"},
                          {1, 1e6, true, 1e5, "100k"},
                          {0, 20000, false, 12345.678, "12.35k"}};
    for (const char* kind : {"Meter", "FillBar", "Thermometer", "Tank"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.text);
            AlphaNumeric* m = nullptr;
            PIndicator* v = nullptr;
            if (std::string(kind) == "Meter") {
                auto* meter = display<Meter>();
                meter->range().set(c.min, c.max);
                m = meter, v = view<PUmeter>(m, {160, 120});
            } else {
                auto* bar = display<Thermometer>();
                bar->range().set(c.min, c.max);
                m = bar;
                if (std::string(kind) == "FillBar") v = view<PFillBar>(m, {90, 180});
                if (std::string(kind) == "Thermometer") v = view<PThermometer>(m, {90, 180});
                if (std::string(kind) == "Tank") v = view<PTank>(m, {90, 180});
            }
            v->showTics(true);
            v->isLogarithmic(c.log);
            show(m, real(c.tic));
            ASSERT_EQ(m->text(), c.text);
            driver->takeLog();
            v->display();
            EXPECT_EQ(v->ticMarks()->formatValue(c.tic), c.text);
            const auto written = RecordingDriver::textsWritten(driver->takeLog());
            for (const auto& w : written) EXPECT_EQ(w.text.find_first_of("eE"), std::string::npos) << w.text;
            EXPECT_GT(written.size(), 3u) << "the scale is labelled";
            auto* twin = static_cast<PIndicator*>(v->copy());
            made.push_back(twin);
            EXPECT_EQ(twin->ticMarks()->formatValue(c.tic), c.text);
        }
}

// The common page shows the view's settings and applies them on OK; a bar's limits are
// taken only in order, with a caution otherwise, and its colours in either case.
TEST_F(DisplayViewTest, TheIndicatorsPageAppliesLayoutScaleAndLimits) {
    struct Case {
        double low, high;
        bool taken;
    };
    for (const Case& c : {Case{10, 50, true}, Case{50, 10, false}}) {
        SCOPED_TRACE(c.low);
        recording->cautions.clear();
        auto* m = display<Thermometer>();
        auto* v = view<PThermometer>(m, {60, 160});
        const double low = m->lowSplitValue(), high = m->highSplitValue();
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        v->addPropertiesTo(dialog.get());
        const PIndicator::Page& page = v->page();
        ASSERT_NE(page.layout, nullptr);
        EXPECT_EQ(page.layout->activeButton(), 1);
        EXPECT_TRUE(page.digital->isActive());
        EXPECT_TRUE(page.tics->isActive());
        EXPECT_FALSE(page.log->isActive());
        EXPECT_EQ(page.spacing->enumValue(), 2);
        ASSERT_NE(page.high, nullptr);
        EXPECT_EQ(page.high->container()->realValue(), high);
        EXPECT_EQ(page.low->container()->realValue(), low);
        page.layout->activateButton(0);
        page.digital->setState(false);
        page.tics->setState(false);
        page.spacing->enumValue(3);
        static_cast<Real*>(page.low->container())->realValue(c.low);
        static_cast<Real*>(page.high->container())->realValue(c.high);
        const ColorIndex blue = driver->allocColorByName("Blue");
        page.colors[1]->enumValue(blue);
        m->clearModified();
        v->setPropertiesFrom(dialog.get());
        EXPECT_FALSE(v->isVertical());
        EXPECT_EQ(v->outsideExtent(), PackedPoint(160, 60));
        EXPECT_TRUE(v->isBrief());
        EXPECT_FALSE(v->showsTics());
        EXPECT_EQ(v->labelSpacing(), 3);
        EXPECT_EQ(v->midColor(), blue);
        EXPECT_EQ(m->lowSplitValue(), c.taken ? c.low : low);
        EXPECT_EQ(m->highSplitValue(), c.taken ? c.high : high);
        const std::vector<std::string> refused{"The High Limit must be >= to the Low Limit."};
        EXPECT_EQ(recording->cautions, c.taken ? std::vector<std::string>{} : refused);
        EXPECT_TRUE(m->isModified());
        EXPECT_EQ(v->page().layout, nullptr);
        const std::string keys = saved(v);
        for (const char* key : {"(layout horizontal)", "(noTics)", "(labelSpacing 3)", "(fastmode on)", "(midcolor \"Blue\")"})
            EXPECT_NE(keys.find(key), std::string::npos) << key << "\n" << keys;
    }
}

// The Color Alarm's own pages: the lamp's shape and border, the read-out, each band's
// text (not where a pin feeds it), limit and colour; and a font for each band's text,
// with which the lamp writes it, saved where it differs from the default and read back.
TEST_F(DisplayViewTest, TheColorAlarmsPagesSetItsLampTextsAndFonts) {
    auto* m = display<ColorAlarm>();
    m->lowTextStr("cold")->midTextStr("fine")->hiTextStr("warm");
    m->lowSplitValue(2);
    m->highSplitValue(8);
    InputTerm* pin = m->addInput();
    pin->name("Mid Text");
    m->configControlInputNamedAt("Mid Text", m->numInputs());
    auto* v = view<PColorAlarm>(m, {75, 75});
    Owned<PropDlg> dialog(PropDlg::new_());
    dialog->addMainTab()->addFontsTab();
    v->addPropertiesTo(dialog.get());
    const PColorAlarm::AlarmPage& page = v->alarmPage();
    ASSERT_NE(page.layout, nullptr);
    EXPECT_EQ(page.layout->activeButton(), 1);
    EXPECT_TRUE(page.border3d->isActive());
    EXPECT_TRUE(page.digital->isActive());
    EXPECT_EQ(v->page().tics, nullptr);
    EXPECT_STREQ(page.texts[ColorAlarm::high]->str(), "warm");
    EXPECT_TRUE(page.texts[ColorAlarm::high]->editEnabled());
    EXPECT_FALSE(page.texts[ColorAlarm::mid]->editEnabled());
    ASSERT_NE(page.fonts[ColorAlarm::high], nullptr);
    EXPECT_EQ(page.fonts[ColorAlarm::high]->fontValue(), v->defaultAlarmFont());

    page.layout->activateButton(0);
    page.border3d->setState(false);
    page.digital->setState(false);
    page.texts[ColorAlarm::high]->str("HOT");
    page.texts[ColorAlarm::mid]->str("ignored");
    static_cast<Real*>(v->page().high->container())->realValue(9);
    const FontIndex bold = driver->allocFontByNamePointSizeBoldItalic("Sans", 14, true, false);
    ASSERT_NE(bold, v->defaultAlarmFont());
    page.fonts[ColorAlarm::high]->fontValue(bold);
    m->clearModified();
    v->setPropertiesFrom(dialog.get());
    EXPECT_FALSE(v->isRound());
    EXPECT_FALSE(v->doing3dBorder());
    EXPECT_TRUE(v->isBrief());
    EXPECT_STREQ(m->hiTextStr(), "HOT");
    EXPECT_STREQ(m->midTextStr(), "fine");
    EXPECT_EQ(m->highSplitValue(), 9);
    EXPECT_EQ(v->textFont(ColorAlarm::high), bold);
    EXPECT_EQ(v->textFont(ColorAlarm::low), v->defaultAlarmFont());
    EXPECT_TRUE(m->isModified());
    EXPECT_TRUE(recording->cautions.empty());

    show(m, real(12));
    driver->takeLog();
    v->display();
    const std::vector<std::string> drawn = driver->takeLog();
    const std::string hot = "text 'HOT' ";
    const auto written = std::find_if(drawn.begin(), drawn.end(), [&](const std::string& call) { return call.starts_with(hot); });
    ASSERT_NE(written, drawn.end());
    EXPECT_NE(written->find(" f" + std::to_string(bold) + " "), std::string::npos) << *written;

    const std::string keys = saved(v);
    EXPECT_NE(keys.find("(hifont"), std::string::npos) << keys;
    for (const char* unchanged : {"(midfont", "(lowfont"}) EXPECT_EQ(keys.find(unchanged), std::string::npos) << keys;
    auto* again = view<PColorAlarm>(display<ColorAlarm>(), {75, 75});
    read(again, keys.c_str());
    EXPECT_EQ(again->textFont(ColorAlarm::high), bold);
    EXPECT_EQ(again->textFont(ColorAlarm::mid), again->defaultAlarmFont());
    EXPECT_FALSE(again->isRound());
}

// A text wider than its lamp is cut at the lamp's edge: a round lamp's at the chord
// through the text's half height, a rectangular one's inside its rim (with or without
// the bevel). The cut is measured on the view's height, the read-out's included: in a
// view taller than wide the round lamp's radius does not hang on the read-out's height.
TEST_F(DisplayViewTest, TheColorAlarmsTextStaysInsideItsLamp) {
    struct Case {
        bool round, border3d, readOut;
        PackedPoint extent;
    };
    const Case cases[] = {{true, true, false, {75, 75}},  {true, false, false, {75, 75}}, {false, true, false, {75, 75}},
                          {false, false, false, {75, 75}}, {true, true, true, {75, 150}},  {false, true, true, {75, 150}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.round ? "round" : "rectangle") + (c.border3d ? " bevelled" : " flat") +
                     (c.readOut ? " over its read-out" : ""));
        auto* m = display<ColorAlarm>();
        m->hiTextStr("Overheated, shut the valve");
        auto* v = view<PColorAlarm>(m, c.extent);
        read(v, (std::string(c.readOut ? "(fastmode off)\n" : "(fastmode on)\n") + (c.border3d ? "" : "(3dborder off)\n")).c_str());
        v->isRound(c.round);
        show(m, real(0.9));
        driver->takeLog();
        v->display();
        const std::vector<std::string> drawn = driver->takeLog();
        const auto text = std::find_if(drawn.begin(), drawn.end(), [](const std::string& l) { return l.starts_with("text 'Over"); });
        ASSERT_NE(text, drawn.end());
        const auto clip = std::find_if(std::make_reverse_iterator(text), drawn.rend(),
                                       [](const std::string& l) { return l.starts_with("clip "); });
        ASSERT_NE(clip, drawn.rend());
        // The rim is 5 pixels wide; the text's clip is one rectangle, here "[x,y+w,h]".
        const PackedPoint o = v->origin(), e = v->extent();
        const auto rect = [](int x, int y, int w, int h) {
            return "[" + std::to_string(x) + "," + std::to_string(y) + "+" + std::to_string(w) + "," + std::to_string(h) + "]";
        };
        std::string inside = rect(o.x() + 6, o.y() + 6, e.x() - 12, e.y() - 12);
        if (c.round) {
            const int r = std::min(e.x(), e.y()) / 2 - (c.border3d ? 5 : 1);
            const int half = driver->heightOf(v->textFont(ColorAlarm::high)) / 2;
            const int k = static_cast<int>(std::sqrt(r * r - half * half)), g = (e.y() - 2 * r) / 2;
            const int top = std::max(5, g), bottom = std::min(g + 2 * r, e.y() - 5);
            inside = rect(o.x() + e.x() / 2 - k, o.y() + top, 2 * k, bottom - top);
        }
        EXPECT_EQ(*clip, "clip " + inside);
    }
}

// The Meter's page configures its three sub-ranges: one switched off greys its colour and
// bounds and keeps them; a bound fed by a pin cannot be edited; OK takes the bounds as typed.
TEST_F(DisplayViewTest, TheMetersPageConfiguresItsSubRanges) {
    auto* m = display<Meter>();
    m->setSubRange(0, 0.8, 1);
    m->setSubRange(2, 0, 0.3);
    m->subRange(2).shown = false;
    InputTerm* pin = m->addInput();
    pin->name("Range 1 Max");
    m->configControlInputNamedAt("Range 1 Max", m->numInputs());
    auto* v = view<PUmeter>(m, {160, 120});
    Owned<PropDlg> dialog(PropDlg::new_());
    dialog->addMainTab();
    v->addPropertiesTo(dialog.get());
    EXPECT_EQ(v->page().tics->isActive(), false);
    EXPECT_EQ(v->page().high, nullptr);
    const PUmeter::SubRangeRow& red = v->subRangeRow(0);
    const PUmeter::SubRangeRow& green = v->subRangeRow(2);
    ASSERT_NE(red.enable, nullptr);
    EXPECT_TRUE(red.enable->isActive());
    EXPECT_TRUE(red.min->editEnabled());
    EXPECT_FALSE(red.max->editEnabled());
    EXPECT_EQ(green.min->container()->realValue(), 0);
    EXPECT_EQ(green.max->container()->realValue(), 0.3);
    EXPECT_FALSE(green.enable->isActive());
    EXPECT_FALSE(green.min->editEnabled());
    green.enable->selectEdit();
    EXPECT_TRUE(green.min->editEnabled());
    EXPECT_TRUE(v->page().colors[2]->swatch()->canTakeFocus());
    static_cast<Real*>(green.max->container())->realValue(0.4);
    red.enable->selectEdit();
    EXPECT_FALSE(red.min->editEnabled());
    EXPECT_FALSE(v->page().colors[0]->swatch()->canTakeFocus());
    v->setPropertiesFrom(dialog.get());
    EXPECT_FALSE(m->subRange(0).shown);
    EXPECT_EQ(m->subRange(0).min, 0.8);
    EXPECT_TRUE(m->subRange(2).shown);
    EXPECT_EQ(m->subRange(2).max, 0.4);
}

TEST_F(DisplayViewTest, TheLabelShowsItsTextAndKeepsItsJustification) {
    auto* m = static_cast<Label*>(Label::new_());
    made.push_back(m);
    auto* v = view<PLabel>(m);
    EXPECT_EQ(v->shownLines(), TextLines{"Label"});
    m->labelStr("Total");
    EXPECT_EQ(v->shownLines(), TextLines{"Total"});
    read(v, "(just c)\n");
    EXPECT_EQ(v->textView()->justification(), 3);
    EXPECT_NE(saved(v).find("(just c)"), std::string::npos) << saved(v);
}

// A click sets the value and a value set elsewhere moves the switch.
TEST_F(DisplayViewTest, AToggleClickFlipsTheValue) {
    auto* m = static_cast<Toggle*>(Toggle::new_());
    m->addOutput()->name("Toggle");
    m->dataContainer(integer(0));
    made.push_back(m);
    auto* v = view<PToggle>(m);
    auto* box = dynamic_cast<CheckBox*>(v->switchView());
    ASSERT_NE(box, nullptr);
    P o, e;
    box->boxOriginExtent(*driver, &o, &e);
    const P centre = o + e.half();
    for (int expected : {1, 0, 1}) {
        send(InputMessage::leftButtonDown, {.point = centre});
        dispatchNext();
        send(InputMessage::leftButtonUp, {.point = centre});
        dispatchNext();
        EXPECT_EQ(m->dataContainer()->longValue(), expected);
        EXPECT_EQ(box->isActive(), expected == 1);
    }
    m->dataContainer()->initWith(Owned<Container>(integer(0)).get());
    m->dataContainer()->changed(Change::value);
    EXPECT_FALSE(box->isActive()) << "the switch follows the value object";
    m->dataContainer(integer(5));
    EXPECT_TRUE(box->isActive()) << "and a new value object";
    driver->setFocus(nullptr);
}

// A copy, as a pop-up panel shows, draws the check box where and as large as the view it
// copies: a new view's box keeps its own size though the view is scaled, a box read as
// scaled fills the view.
TEST_F(DisplayViewTest, ACopiedToggleDrawsItsCheckBoxAsTheOriginalDoes) {
    struct Case {
        const char* text;
        bool fills;
    };
    const Case cases[] = {
        {"", false}, {"(scaled off)\n(format check box)\n", false}, {"(scaled on)\n(format check box)\n", true}};
    for (const auto& [text, fills] : cases) {
        SCOPED_TRACE(text);
        auto* m = static_cast<Toggle*>(Toggle::new_());
        m->addOutput()->name("Toggle");
        m->dataContainer(integer(1));
        made.push_back(m);
        auto* v = view<PToggle>(m, {60, 40});
        read(v, text);
        Owned<PToggle> twin(static_cast<PToggle*>(v->copy()));
        twin->outsideOrigin(v->outsideOrigin());
        twin->attachTo(driver);
        auto* box = dynamic_cast<CheckBox*>(v->switchView());
        auto* copied = dynamic_cast<CheckBox*>(twin->switchView());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(copied, nullptr);
        P o, e, co, ce;
        box->boxOriginExtent(*driver, &o, &e);
        copied->boxOriginExtent(*driver, &co, &ce);
        EXPECT_EQ(twin->outsideExtent(), P(60, 40));
        EXPECT_EQ(ce, e);
        EXPECT_EQ(co, o);
        EXPECT_EQ(e.y() > 30, fills) << e.y();
        EXPECT_TRUE(copied->isActive());
        twin->removeFromSuperView();
    }
}

// The presentation words of a file come back as they were read; a word not known is 999.
TEST_F(DisplayViewTest, AToggleWritesBackItsPresentation) {
    auto* v = view<PToggle>(nullptr);
    struct Case {
        const char* text;
        int format;
        const char* written;
    };
    const Case cases[] = {
        {"(scaled off)\n(format check box)\n", 1, "(scaled off)\n (format check box)"},
        {"(scaled on)\n(showTitle off)\n(onFilename \"up.gif\")\n(format custom)\n", 8,
         "(scaled on)\n (showTitle off)\n (onFilename \"up.gif\")\n (format custom)"},
        {"(offFilename \"/elsewhere/down.gif\")\n(format custom)\n", 8, "(offFilename \"/elsewhere/down.gif\")"},
    };
    for (const Case& c : cases) {
        read(v, c.text);
        EXPECT_EQ(v->format(), c.format) << c.text;
        EXPECT_NE(saved(v).find(c.written), std::string::npos) << saved(v);
    }
    EXPECT_TRUE(v->onPictureFile().ends_with("/bitmaps/up.gif")) << "a bare name lies in the picture folder";
    EXPECT_EQ(v->offPictureFile(), "/elsewhere/down.gif");
    EXPECT_EQ(raisedCode([&] { read(v, "(format knob)\n"); }), 999);
    EXPECT_EQ(raisedCode([&] { read(v, "(scaled half)\n"); }), 999);
}

// Saved and read into a new view, a Toggle's switch comes back as it was: a new view's
// check box at its own size, a box read as scaled filling the view as files have it.
TEST_F(DisplayViewTest, AToggleReadsBackTheSwitchItSaved) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"", "(scaled on)"},
        {"(scaled on)\n(format check box)\n", "(format check box)"},
        {"(scaled off)\n(format check box)\n", "(format check box)"},
        {"(scaled on)\n(format button)\n", "(format button)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* v = view<PToggle>(nullptr, {60, 40});
        read(v, c.text);
        const std::string text = saved(v);
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
        auto* back = view<PToggle>(nullptr, {60, 40});
        read(back, text.c_str());
        EXPECT_EQ(saved(back), text);
        View* w = v->switchView();
        View* wBack = back->switchView();
        ASSERT_NE(wBack, nullptr);
        EXPECT_EQ(wBack->class_(), w->class_());
        EXPECT_EQ(back->isScaled(), v->isScaled());
        EXPECT_EQ(wBack->outsideExtent(), w->outsideExtent());
        EXPECT_EQ(wBack->outsideOrigin() - back->outsideOrigin(), w->outsideOrigin() - v->outsideOrigin());
    }
}

// Each presentation read from a file shows its own switch, whose press turns it on; the
// six lever, rocker and slide switches show their two pictures.
TEST_F(DisplayViewTest, EveryTogglePresentationShowsItsSwitch) {
    struct Case {
        const char* word;
        ClassRecord* widget;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {"button", BinButton::classRecord(), nullptr, nullptr},
        {"check box", CheckBox::classRecord(), nullptr, nullptr},
        {"vpaddle", PixmapToggle::classRecord(), "pdvrton.gif", "pdvrtoff.gif"},
        {"hpaddle", PixmapToggle::classRecord(), "pdhoron.gif", "pdhoroff.gif"},
        {"vrocker", PixmapToggle::classRecord(), "rkvrton.gif", "rkvrtoff.gif"},
        {"hrocker", PixmapToggle::classRecord(), "rkhoron.gif", "rkhoroff.gif"},
        {"vslide", PixmapToggle::classRecord(), "slvrton.gif", "slvrtoff.gif"},
        {"hslide", PixmapToggle::classRecord(), "slhoron.gif", "slhoroff.gif"},
    };
    int format = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        auto* m = static_cast<Toggle*>(Toggle::new_());
        m->addOutput()->name("Toggle");
        m->dataContainer(integer(0));
        made.push_back(m);
        auto* v = view<PToggle>(m, {80, 60});
        read(v, ("(scaled on)\n(format " + std::string(c.word) + ")\n").c_str());
        EXPECT_EQ(v->format(), format++);
        View* w = v->switchView();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->class_(), c.widget);
        EXPECT_EQ(v->outsideExtent(), P(80, 60)) << "the saved size stands";
        if (auto* pictures = dynamic_cast<PixmapToggle*>(w)) {
            EXPECT_STREQ(pictures->onPixmap()->fileName(), c.on);
            EXPECT_STREQ(pictures->offPixmap()->fileName(), c.off);
            EXPECT_GT(pictures->onPixmap()->width(), 0);
            EXPECT_GT(pictures->offPixmap()->width(), 0);
        }
        // The switch's own press, as a click or the space bar gives it.
        if (auto* b = dynamic_cast<Button*>(w))
            b->selectEdit();
        else
            static_cast<BiStateControl*>(w)->selectEdit();
        EXPECT_EQ(m->dataContainer()->longValue(), 1);
        const std::string keys = saved(v);
        EXPECT_NE(keys.find("(format " + std::string(c.word) + ")"), std::string::npos) << keys;
        EXPECT_EQ(keys.find("showTitle") != std::string::npos, c.on != nullptr) << keys;
    }
    EXPECT_TRUE(recording->cautions.empty()) << recording->cautions.front();
}

// The page switches the presentation, or with the one in force only re-applies the
// scaling and caption; the caption is offered for the picture switches only, the
// pictures for the custom one; the initial value is 0 or 1.
TEST_F(DisplayViewTest, TheTogglesPageChoosesItsPresentation) {
    auto* m = static_cast<Toggle*>(Toggle::new_());
    m->addOutput()->name("Toggle");
    m->dataContainer(integer(0));
    m->initialValue(integer(0));
    made.push_back(m);
    auto* v = view<PToggle>(m, {120, 60});
    View* before = v->switchView();
    const auto apply = [&](int line, bool scaled, bool caption, int initial) {
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        v->addPropertiesTo(dialog.get());
        const PToggle::Page& page = v->page();
        EXPECT_NE(dialog->roloDex()->vgAtLabel("Custom"), nullptr);
        EXPECT_EQ(page.formats->highlightedLine(), v->format());
        page.formats->highlight(line);
        v->listViewChanged();
        EXPECT_EQ(page.caption->editEnabled(), line >= 2);
        EXPECT_EQ(page.on->editEnabled(), line == 8);
        page.scaled->setState(scaled);
        page.caption->setState(caption);
        page.initial->enumValue(initial);
        m->clearModified();
        v->setPropertiesFrom(dialog.get());
        EXPECT_TRUE(m->isModified());
        EXPECT_EQ(v->page().formats, nullptr);
    };
    apply(1, true, false, 1);
    EXPECT_EQ(v->switchView(), before) << "the same presentation keeps its switch";
    EXPECT_TRUE(v->showsCaption()) << "no caption for a check box";
    EXPECT_EQ(m->initialValue()->longValue(), 1);

    apply(4, false, false, 0);
    EXPECT_EQ(v->format(), 4);
    auto* rocker = dynamic_cast<PixmapToggle*>(v->switchView());
    ASSERT_NE(rocker, nullptr);
    EXPECT_FALSE(rocker->titleVisible());
    EXPECT_FALSE(v->isScaled());
    EXPECT_EQ(v->outsideExtent(), v->defaultExtent()) << "not scaled, the view takes its switch's size";
    EXPECT_EQ(m->initialValue()->longValue(), 0);

    apply(4, false, true, 0);
    EXPECT_EQ(v->switchView(), rocker);
    EXPECT_TRUE(rocker->titleVisible());
    const std::string keys = saved(v);
    for (const char* key : {"(scaled off)", "(showTitle on)", "(format vrocker)"})
        EXPECT_NE(keys.find(key), std::string::npos) << key << "\n" << keys;
}

// Not scaled, a new presentation gives the view its switch's size and the frame follows, so
// that a switch larger than the one before is not cut off at the frame's edge.
TEST_F(DisplayViewTest, AToggleNotScaledTakesItsSwitchsSizeAndItsFrameFollows) {
    auto* m = static_cast<Toggle*>(Toggle::new_());
    m->addOutput()->name("Toggle");
    m->dataContainer(integer(0));
    made.push_back(m);
    DevCarrier* f = frame(m, {50, 50}, {100, 80});
    f->iconView(IconView::new_());
    auto* v = static_cast<PToggle*>(PToggle::new_());
    f->openView(v);
    f->setClientView(clientOpen);
    read(v, "(scaled off)\n(format check box)\n");
    f->setDefaultExtent();
    f->attachTo(driver);
    for (const int format : {2, 1, 5}) {
        SCOPED_TRACE(format);
        v->format(format);
        // As wide as the title bar when that is wider.
        EXPECT_EQ(v->outsideHeight(), v->defaultExtent().y());
        EXPECT_GE(v->outsideWidth(), v->defaultExtent().x());
        EXPECT_EQ(f->outsideExtent(), f->defaultExtent());
        const P o = v->outsideOrigin() - f->outsideOrigin();
        EXPECT_GE(o.x(), 0);
        EXPECT_GE(o.y(), 0);
        EXPECT_LE(o.x() + v->outsideWidth(), f->outsideWidth());
        EXPECT_LE(o.y() + v->outsideHeight(), f->outsideHeight());
    }
    f->removeFromSuperView();
}

// With the kinds bound, a frame read from a file opens each kind's own view.
TEST_F(DisplayViewTest, AFrameOpensTheKindsView) {
    IPFiler::bindClasses(viewClassNamed);
    struct Case {
        const char* keyword;
        ClassRecord* view;
    };
    const Case cases[] = {{"TEXTDISPLAY", PAlphaNumeric::classRecord()},
                          {"SCROLLINGTEXTDISPLAY", PLogAlpha::classRecord()},
                          {"LABEL", PLabel::classRecord()},
                          {"TOGGLE25", PToggle::classRecord()}};
    for (const Case& c : cases) {
        NPortDevice* m = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName(c.keyword));
        made.push_back(m);
        DevCarrier* f = frame(m, {0, 0}, {100, 60});
        read(f, "(open\n (extent 80 40)\n)\n(active open)\n");
        f->awake();
        ASSERT_NE(f->clientView(), nullptr) << c.keyword;
        EXPECT_EQ(f->clientView()->class_(), c.view) << c.keyword;
    }
    IPFiler::unbindClasses();
    EXPECT_TRUE(recording->cautions.empty()) << recording->cautions.front();
}

}  // namespace
}  // namespace qel
