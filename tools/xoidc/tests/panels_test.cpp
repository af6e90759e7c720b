/*
 * Compiles short driver sources in memory and checks the records that come out, chiefly those of
 * panels and their controls. records() splits the compiled bytes into a map from id to body, and
 * the tests then read single fields through i16, colour and operandNumber at the offsets of the
 * cid format. Components have positive ids; panels, controls, hit lists and link records have
 * negative ones. The tests name records by literal id, so adding, removing or reordering anything
 * in a source shifts the ids that its expectations use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "tools/xoidc/tests/compiling.h"

namespace qel::xoidc {
namespace {

using Body = std::vector<std::uint8_t>;

// The record bodies of a compiled driver by id (array areas have none).
std::map<int, Body> records(const std::string& source) {
    // A source that fails to compile fails the expectation and gives an empty map. The tests look
    // records up with operator[], which makes an empty body for an id that is not there, so a
    // wrong id shows up as a failure further on.
    const Outcome o = compileText(source);
    EXPECT_TRUE(o.ok) << o.err;
    std::map<int, Body> out;
    if (!o.ok) return out;
    const auto& b = o.compiled.cid;
    // After the preamble and the header comes a table with one 16-bit size for each record, then
    // the records themselves, each led by its own 16-bit id.
    const std::size_t h = cid::kPreambleSize;
    const std::size_t count = u16At(b, h + cid::header::kPositiveCount) + u16At(b, h + cid::header::kNegativeCount);
    const std::size_t table = h + cid::kHeaderSize;
    std::size_t at = table + 2 * count;
    // The positions of the array areas follow those of the components. With the four components of
    // kPanelHead and the one area of W the range is 4 to 5, so only index 4 is treated as an area.
    const std::size_t areasFrom = u16At(b, h + cid::header::kComponents);
    const std::size_t areasTo = areasFrom + u16At(b, h + cid::header::kArrayAreas);
    for (std::size_t i = 0; i < count; ++i) {
        // The id is stored as an unsigned 16-bit word and has to be sign-extended: 0xFFFE is -2.
        const int id = static_cast<std::int16_t>(u16At(b, at));
        // No body follows the id of an array area, so its table entry must not move the position;
        // only the two id bytes are stepped over. Using the entry as a size would misplace every
        // later record.
        const std::size_t size = i >= areasFrom && i < areasTo ? 0 : u16At(b, table + 2 * i);
        out[id] = Body(b.begin() + static_cast<long>(at + 2), b.begin() + static_cast<long>(at + 2 + size));
        at += 2 + size;
    }
    return out;
}

// Links between records are signed ids, so 0xFFFF has to read as -1 and not as 65535.
int i16(const Body& b, int at) { return static_cast<std::int16_t>(u16At(b, static_cast<std::size_t>(at))); }
// Gives the three colour values and the byte after them. The access through at() throws on a body
// that is too short, where a plain index would read past its end.
std::vector<int> colour(const Body& b, int at) {
    return {b.at(static_cast<std::size_t>(at)), b.at(static_cast<std::size_t>(at) + 1),
            b.at(static_cast<std::size_t>(at) + 2), b.at(static_cast<std::size_t>(at) + 3)};
}
// A literal number is an operand with the tag 1 and a double behind it. The value is copied out
// with memcpy because its place in the record need not be aligned for a double.
double operandNumber(const Body& b, int at) {
    EXPECT_EQ(b.at(static_cast<std::size_t>(at)), 1);
    double d;
    std::memcpy(&d, &b.at(static_cast<std::size_t>(at + cid::kOperandValue)), sizeof d);
    return d;
}

// The order of the declarations fixes the ids, and other details matter as well: STANDBY is the
// longest value of M with 7 letters, and the 16 columns of W come back as the upper bound of a
// trace.
const std::string kPanelHead =
    "REVISION 2.0;\n"
    "COMPONENT X; TYPE INTEGER; END COMPONENT;\n"
    "COMPONENT Y; TYPE INTEGER; END COMPONENT;\n"
    "COMPONENT M; TYPE DISCRETE; VALUES OFF STANDBY; END COMPONENT;\n"
    "COMPONENT W; TYPE RARRAY 3 16; END COMPONENT;\n";  // ids 1, 2, 3, 4 (5 is W's area)

TEST(XoidcPanels, AControlLinkedElsewhereGetsALinkRecord) {
    auto r = records(kPanelHead +
                     "PANEL P;\n"
                     "  DISPLAY 1 1 X;\n"
                     "  DISPLAY 1 30 X;\n"
                     "  BUTTON Y; HIT ACTIONS; FETCH X; END ACTIONS; END BUTTON;\n"
                     "END PANEL;");
    // P -1, the displays -2 and -3, the button -4, its HIT list -5, the link -6.
    EXPECT_EQ(i16(r[1], cid::component::kFirstControl), -2);
    // The chain of X runs 1, -2, -3, -6. Its last member is the link record, there because the
    // button's HIT actions fetch X although the button belongs to Y.
    EXPECT_EQ(i16(r[-2], cid::control::kNextInComponent), -3);
    EXPECT_EQ(i16(r[-3], cid::control::kNextInComponent), -6);
    EXPECT_EQ(r[-6].size(), 48u);
    EXPECT_EQ(r[-6][cid::control::kType], cid::kLink);
    // In a link record this field holds the control that the link stands for, here the button.
    EXPECT_EQ(i16(r[-6], cid::control::kNext), -4);
    // The button is in the chain of Y directly, since Y is its own component.
    EXPECT_EQ(i16(r[2], cid::component::kFirstControl), -4);
    // The chain of controls skips the link record.
    EXPECT_EQ(i16(r[-4], cid::control::kNext), 0);
    EXPECT_EQ(i16(r[-4], cid::control::kHitList), -5);
}

// A limit that names a component links the alarm to it as well, so that the lamp is
// redrawn when only the limit changes; its own component is listed once.
TEST(XoidcPanels, AnAlarmIsLinkedToItsLimitComponents) {
    auto r = records(kPanelHead +
                     "PANEL P;\n"
                     "  COLOR_ALARM X; SIZE 5 5; HIGH_LIMIT Y; LOW_LIMIT 1; END COLOR_ALARM;\n"
                     "  COLOR_ALARM X; SIZE 5 5; HIGH_LIMIT X; END COLOR_ALARM;\n"
                     "END PANEL;");
    // P -1, the alarms -2 and -4, the link -3.
    EXPECT_EQ(i16(r[1], cid::component::kFirstControl), -2);
    EXPECT_EQ(i16(r[-2], cid::control::kNextInComponent), -4);
    // The limit of the second alarm is X, which is already its component, so no link follows and
    // the chain of X ends here.
    EXPECT_EQ(i16(r[-4], cid::control::kNextInComponent), 0);
    // Y has no control of its own in this panel, so its chain consists of the link alone, which
    // leads back to the first alarm.
    EXPECT_EQ(i16(r[2], cid::component::kFirstControl), -3);
    EXPECT_EQ(r[-3][cid::control::kType], cid::kLink);
    EXPECT_EQ(i16(r[-3], cid::control::kNext), -2);
    EXPECT_EQ(i16(r[-3], cid::control::kNextInComponent), 0);
}

TEST(XoidcPanels, PanelsTakeTheirDefaults) {
    auto r = records(kPanelHead +
                     "PANEL MAIN; STYLE 'NOENGR';\n"
                     "  PANEL INNER; BACKGROUND (0 130 70); END PANEL;\n"
                     "  PANEL PLAIN; END PANEL;\n"
                     "END PANEL;");
    // MAIN is -1, INNER -2 and PLAIN -3. MAIN gives no size or colours, so the values checked on
    // it are the defaults of an outer panel.
    const Body& main = r[-1];
    EXPECT_EQ(colour(main, cid::control::kBackground), (std::vector<int>{220, 211, 184, 107}));
    EXPECT_EQ(colour(main, cid::control::kForeground), (std::vector<int>{255, 255, 255, 108}));
    EXPECT_EQ(i16(main, cid::control::kWidth), 214);
    EXPECT_EQ(i16(main, cid::control::kHeight), 213);
    EXPECT_EQ(i16(main, cid::control::kNextSibling), 0);
    const Body& inner = r[-2];
    EXPECT_EQ(inner[cid::control::kStyle], 1);
    EXPECT_EQ(i16(inner, cid::control::kParent), -1);
    EXPECT_EQ(i16(inner, cid::control::kNextSibling), -3);
    // The inner panel keeps 6 free on both sides of the outer one: 6 + 202 + 6 = 214.
    EXPECT_EQ(i16(inner, cid::control::kX), 6);
    EXPECT_EQ(i16(inner, cid::control::kWidth), 202);
    EXPECT_EQ(colour(inner, cid::control::kBackground), (std::vector<int>{0, 130, 70, 106}));
    // INNER gives only a background, and its foreground comes out the same.
    EXPECT_EQ(colour(inner, cid::control::kForeground), (std::vector<int>{0, 130, 70, 106}));
    // PLAIN gives no colour at all; its foreground equals the background of MAIN, which encloses
    // it.
    EXPECT_EQ(colour(r[-3], cid::control::kForeground), (std::vector<int>{220, 211, 184, 107}));
}

TEST(XoidcPanels, TracesTakeColoursInTurnAndGraphsTheirSize) {
    // P is -1 and the graph -2, so the five traces are -3 to -7, which is why the loop reads r[-3
    // - i].
    std::string xy = "PANEL P; XY; SIZE 100 50;\n";
    for (int i = 0; i < 5; ++i) xy += " TRACE W[2 *]; END TRACE;\n";
    auto r = records(kPanelHead + xy + "END XY; END PANEL;");
    const std::vector<std::vector<int>> colours = {
        {255, 255, 0, 110}, {0, 255, 255, 111}, {255, 0, 255, 112}, {0, 200, 50, 113}, {255, 255, 255, 108}};
    for (int i = 0; i < 5; ++i) {
        const Body& t = r[-3 - i];
        EXPECT_EQ(colour(t, cid::control::kForeground), colours[static_cast<std::size_t>(i)]) << i;
        // W[2 *] picks row 2, stored as the first operand, while the star runs to the 16 columns
        // of W, stored as the high one. The component is W, id 4.
        EXPECT_EQ(operandNumber(t, cid::control::kYData), 2.0);
        EXPECT_EQ(operandNumber(t, cid::control::kYData + cid::control::kDataHigh), 16.0);
        EXPECT_EQ(u16At(t, cid::control::kYData + cid::control::kDataComponent), 4);
        EXPECT_EQ(operandNumber(t, cid::control::kConnect), 1.0);
    }
    const Body& graph = r[-2];
    // The graph's SIZE 100 50 becomes the upper ends of its axes, as no other limits are given.
    EXPECT_EQ(operandNumber(graph, cid::control::kXMax), 100.0);
    EXPECT_EQ(operandNumber(graph, cid::control::kYMax), 50.0);
    // W is linked to the graph, not to the single traces inside it.
    EXPECT_EQ(i16(r[4], cid::component::kFirstControl), -2);
}

TEST(XoidcPanels, ControlsGetDefaultSizesFromTheirText) {
    auto r = records(kPanelHead +
                     "PANEL P;\n"
                     "  BUTTON X; LABEL 'Go' 'Stop'; END BUTTON;\n"
                     "  BUTTON 1 1 Y;\n"
                     "  TOGGLE 1 1 M;\n"
                     "  DISPLAY X; FONT 15 25; STYLE 'NOENGR'; END DISPLAY;\n"
                     "  INPUT Y; FORMAT '3X,2D'; END INPUT;\n"
                     "  TEXT 'Hello'; FONT 15 25; END TEXT;\n"
                     "END PANEL;");
    // A width is the character width times the number of characters plus 4, and a height is the
    // character height plus 4. The default font is 9 by 15, so 'Go' gives 22 by 19. The INPUT
    // format '3X,2D' counts as 3 + 2 = 5 characters. A TEXT gets no extra 4: 'Hello' at 15 by 25
    // is 75 by 25.
    struct Case {
        int id, width, height;
    } cases[] = {
        {-2, 9 * 2 + 4, 19},   // the first label
        {-3, 9 * 1 + 4, 19},   // the component's name
        {-4, 9 * 7 + 4, 19},   // the longest value
        {-5, 15 * 4 + 4, 29},  // "3 DIGITS" is 4 wide, NOENGR adds nothing
        {-6, 9 * 5 + 4, 19},
        {-7, 15 * 5, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(i16(r[c.id], cid::control::kWidth), c.width) << c.id;
        EXPECT_EQ(i16(r[c.id], cid::control::kHeight), c.height) << c.id;
    }
    // The short forms of toggles take the component's name as title; buttons do not.
    const Body& toggle = r[-4];
    // The text field holds the offset of a null-terminated string within the same record, and 0
    // means that there is no text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&toggle.at(u16At(toggle, cid::control::kText)))), "M");
    EXPECT_EQ(u16At(r[-3], cid::control::kText), 0);
}

TEST(XoidcPanels, ColoursByNameAndByValue) {
    auto r = records(kPanelHead +
                     "PANEL P;\n"
                     "  COLOR_ALARM X; SIZE 5 5; HIGH_COLOR (230 30 30); MID_COLOR YELLOW; LOW_LIMIT Y; END COLOR_ALARM;\n"
                     "END PANEL;");
    const Body& alarm = r[-2];
    EXPECT_EQ(alarm.size(), 96u);
    // A colour given by value keeps its three numbers and gets 115 as its fourth byte.
    EXPECT_EQ(colour(alarm, cid::control::kHighColor), (std::vector<int>{230, 30, 30, 115}));
    // A colour given by name has zeros for the three values and is told only by the fourth byte:
    // YELLOW is 110, the same byte as that of the first trace colour. The low colour, left out in
    // the source, is stored in the same way.
    EXPECT_EQ(colour(alarm, cid::control::kMidColor), (std::vector<int>{0, 0, 0, 110}));
    EXPECT_EQ(colour(alarm, cid::control::kLowColor), (std::vector<int>{0, 0, 0, 113}));
    // HIGH_LIMIT is left out in the source, and 0.67 is its default.
    EXPECT_EQ(operandNumber(alarm, cid::control::kHighLimit), 0.67);
    // A limit that names a component has the operand tag 0, and the id of the component, here 2
    // for Y, stands where a number would have its value.
    EXPECT_EQ(alarm[cid::control::kLowLimit], 0);
    EXPECT_EQ(u16At(alarm, cid::control::kLowLimit + cid::kOperandValue), 2);
}

}  // namespace
}  // namespace qel::xoidc

namespace qel::xoidc {
namespace {

TEST(XoidcNames, KeywordsServeAsNamesWhereTheGrammarTakesNoKeyword) {
    // TIME and STEP are keywords but serve as names of components here. The source also opens a
    // selector with ENUM and closes it with END DISCRETE, so the two words must count as the same
    // keyword.
    auto r = records(
        "REVISION 2.0;\n"
        "COMPONENT TIME; TYPE INTEGER; END COMPONENT;\n"
        "COMPONENT STEP; TYPE ENUM; VALUES ON OFF; INITIAL OFF; END COMPONENT;\n"
        "PANEL P; ENUM STEP; END DISCRETE; REAL 1 2 TIME; END PANEL;\n"
        "ACTIONS A TIME = (STEP) ON; END ACTIONS;\n");
    const Body& time = r[1];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&time.at(u16At(time, cid::component::kName)))), "TIME");
    // Values are counted from 0, so OFF, the second of ON OFF, is 1.
    EXPECT_EQ(i16(r[2], cid::component::kInitial), 1);
    EXPECT_EQ(r[-2][cid::control::kType], cid::kDiscreteSelector);
    EXPECT_EQ(r[-3][cid::control::kType], cid::kContinuousControl);
    EXPECT_EQ(u16At(r[-3], cid::control::kComponent), 1);
    // line marker, 234 0.0 (ON is the first value), 186 TIME, end
    EXPECT_EQ(r[3].size(), 4u + 3 + 9 + 3 + 1);
}

}  // namespace
}  // namespace qel::xoidc
