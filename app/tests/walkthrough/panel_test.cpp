// Building an operator panel, as a user does: a user object placed and opened, a Check
// Box and an AlphaNumeric placed in it and wired, both added to its panel, the display
// moved under the switch and given a title, a title colour, a bold title font and a
// hexadecimal number format in its Properties dialog; saved, qel started again on the
// file: the panel is as built, and the switch ticked and run shows in the display in
// hexadecimal. Run once without a window manager and once under twm.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* emptyProgram();

class BuildAPanel : public Walkthrough {
protected:
    static constexpr std::uint32_t dialogTitle = 0x000080;
    static constexpr std::uint32_t panelYellow = 0xffff00;

    // Where things are, in the main window's coordinates: menus and entries; the places the
    // objects are put down, their pins and their frames on the panel lie in the user
    // object's window (given for its title bar at 6, 52).
    static constexpr Point deviceMenu{240, 9}, userObjectEntry{255, 66}, userObjectPlace{60, 100}, userObjectIcon{80, 110};
    static constexpr Point dataMenu{318, 9}, toggleEntry{350, 48}, checkBoxEntry{470, 68}, checkBoxPlace{100, 100};
    static constexpr Point displayMenu{368, 9}, alphaNumericEntry{390, 30}, displayPlace{330, 140};
    static constexpr Point checkBoxOut{188, 111}, displayIn{335, 171}, displayTitle{395, 150};
    static constexpr Point editMenu{56, 9}, addToPanelEntry{86, 192};
    static constexpr Point panelDisplayTitle{377, 146}, panelDisplayPlace{150, 190}, movedDisplayTitle{147, 191};
    static constexpr Point propertiesEntry{190, 267}, panelCheckBox{76, 111};
    static constexpr Box panelArea{4, 70, 560, 300};
    static constexpr Box displayField{80, 204, 116, 18};

    // Places inside the dialogs, from the top left of their title bars.
    static constexpr Point titleField{270, 70}, colorsTab{93, 35}, titleBgButton{130, 77}, fontsTab{143, 35};
    static constexpr Point titleFontButton{174, 76}, numberTab{282, 35}, globalFormatBox{20, 54}, integerChoice{110, 78};
    static constexpr Point hexadecimalEntry{90, 124}, propertiesOK{209, 242};
    static constexpr Point yellowCell{178, 159}, colorOK{136, 324};
    static constexpr Point boldBox{15, 127}, fontOK{147, 229};

    static Point fromTitle(Box title, Point offset) { return {title.x + offset.x, title.y + offset.y}; }
    // The user object's window opens 20 pixels right of and below Main's, wherever the
    // objects were noted.
    static constexpr Point userObjectShift{20, 20};
    static Point inWindow(Point p) { return {p.x + userObjectShift.x, p.y + userObjectShift.y}; }
    static Box inWindow(Box b) { return {b.x + userObjectShift.x, b.y + userObjectShift.y, b.width, b.height}; }

    static bool savedHolds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    std::string programSource() const override { return emptyProgram(); }

    // Clicks through a menu and its entries; each step waits for the screen to settle.
    void choose(Point menu, std::vector<Point> entries) {
        click(menu);
        for (Point entry : entries) {
            settled();
            moveTo({entry.x - 10, entry.y});
            settled();
            click(entry);
        }
    }
    // The menu's object put down where the click is; something shows there.
    void place(Point menu, std::vector<Point> entries, Point where, const char* name) {
        const Picture before = settled();
        choose(menu, std::move(entries));
        moveTo({where.x - 10, where.y - 10});
        moveTo(where);
        settled();
        click(where);
        const Box around{where.x - 10, where.y - 10, 120, 40};
        settledWhen([&](const Picture& s) { return s.crop(around) != before.crop(around); }, name);
    }
    void drag(Point from, Point to) {
        press(from);
        moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        moveTo(to);
        settled();
        release();
        settled();
    }
    // A dialog's title bar, found below the user object's once it shows.
    Box dialogShown(const char* name) { return titleBarShown(dialogTitle, inWindow(Point{0, 75}).y, 200, name); }
};

TEST_P(BuildAPanel, APanelBuiltInItsDialogsReadsBackAsBuilt) {
    settled();
    place(deviceMenu, {userObjectEntry}, userObjectPlace, "user-object");
    moveTo(userObjectIcon);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    settled();
    place(dataMenu, {toggleEntry, checkBoxEntry}, inWindow(checkBoxPlace), "check-box");
    place(displayMenu, {alphaNumericEntry}, inWindow(displayPlace), "alphanumeric");
    if (HasFailure()) return;
    drag(inWindow(checkBoxOut), inWindow(displayIn));
    click(inWindow(displayTitle));
    settled();
    key("ctrl+a");
    settled();
    choose(editMenu, {addToPanelEntry});
    settled();
    drag(inWindow(panelDisplayTitle), inWindow(panelDisplayPlace));

    // The display's Properties dialog, from its menu on the panel.
    moveTo(inWindow(movedDisplayTitle));
    xdotool({"click", "3"});
    settled();
    click(inWindow(propertiesEntry));
    const Box properties = dialogShown("properties");
    if (properties.empty()) return;
    click(fromTitle(properties, titleField));
    xdotool({"key", "End"});
    for (int i = 0; i < 12; ++i) key("BackSpace");
    xdotool({"type", "Reading"});
    settled();
    click(fromTitle(properties, colorsTab));
    settled();
    click(fromTitle(properties, titleBgButton));
    const Box colors = titleBarShown(dialogTitle, properties.bottom(), 200, "color-dialog");
    if (colors.empty()) return;
    click(fromTitle(colors, yellowCell));
    settled();
    click(fromTitle(colors, colorOK));
    settled();
    click(fromTitle(properties, fontsTab));
    settled();
    click(fromTitle(properties, titleFontButton));
    const Box fonts = titleBarShown(dialogTitle, properties.bottom(), 200, "font-dialog");
    if (fonts.empty()) return;
    click(fromTitle(fonts, boldBox));
    settled();
    click(fromTitle(fonts, fontOK));
    settled();
    click(fromTitle(properties, numberTab));
    settled();
    click(fromTitle(properties, globalFormatBox));
    settled();
    click(fromTitle(properties, integerChoice));
    settled();
    click(fromTitle(properties, hexadecimalEntry));
    settled();
    click(fromTitle(properties, propertiesOK));
    settledWhen([&](const Picture& s) { return s.count(inWindow(panelArea), panelYellow) > 1000; }, "panel-built");

    key("ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!savedHolds(fileText(program_), "Reading") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string saved = fileText(program_);
    for (const char* part : {"(name \"Reading\")", "(active panel)", "(widget 0 detail", "(widget 1 detail",
                             "(titleBg \"Yellow\")", "bold)", "(integerBase hexadecimal)", "(format check box)"})
        EXPECT_TRUE(savedHolds(saved, part)) << part << " is not in the saved program:\n" << saved;
    // Exit asks nothing of a saved program.
    key("ctrl+e");
    const auto exitDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (qel_.running() && std::chrono::steady_clock::now() < exitDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(qel_.running()) << "qel still runs after Exit";
    if (HasFailure()) return;

    // Started again on the file: the panel as built; the switch ticked and Run show 1.
    launch();
    if (HasFatalFailure()) return;
    const Picture reopened =
        settledWhen([&](const Picture& s) { return s.count(inWindow(panelArea), panelYellow) > 1000; }, "panel-reopened");
    expectGolden(reopened, "panelbuilt");
    click(inWindow(panelCheckBox));
    settled();
    click(runButton);
    const Picture ran = settledWhen(
        [&](const Picture& s) {
            return s.crop(inWindow(displayField)) != reopened.crop(inWindow(displayField)) && s.count(statusBar(s), importantStatus) == 0;
        },
        "panel-ran");
    expectGolden(ran, "panelran");
}

INSTANTIATE_TEST_SUITE_P(Screen, BuildAPanel, ::testing::Values(false, true), screenName);

}  // namespace qel
