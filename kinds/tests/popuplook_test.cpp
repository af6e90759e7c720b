#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kinds/dialog.h"
#include "kinds/msgbox.h"
#include "kinds/operatordialogs.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "runtime/appearance.h"
#include "runtime/owned.h"
#include "runtime/stream.h"

namespace qel {
namespace {

// Drawing tables of the dialogs' default names and a few colours; a font read from a
// file is named by its words ("Courier 14 bold") and added when it is new.
class DialogTables final : public Appearance {
public:
    std::int32_t allocColorByName(const char* name) override { return indexOf(colors_, name); }
    std::int32_t allocFontByPropertyName(const char* name) override { return indexOf(fonts_, name); }
    const char* nameOfColor(std::int32_t i) const override { return colors_[static_cast<std::size_t>(i)].c_str(); }
    const char* nameOfFont(std::int32_t i) const override { return fonts_[static_cast<std::size_t>(i)].c_str(); }
    void saveColorTo(std::int32_t i, Stream* writer) const override { writer->putStr(nameOfColor(i))->closeBlock(); }
    std::int32_t getColorFrom(Stream* reader) const override { return indexOf(colors_, reader->nextArg()); }
    void saveFontTo(std::int32_t i, Stream* writer) const override {
        const std::string& name = fonts_[static_cast<std::size_t>(i)];
        std::size_t end = name.find(' ');
        writer->putStr(name.substr(0, end).c_str());
        while (end != std::string::npos) {
            const std::size_t from = end + 1;
            end = name.find(' ', from);
            writer->putValue(name.substr(from, end - from).c_str());
        }
        writer->closeBlock();
    }
    std::int32_t getFontFrom(Stream* reader) override {
        std::string name = reader->nextArg();
        while (const char* word = reader->optionalArg()) name.append(" ").append(word);
        if (indexOf(fonts_, name.c_str()) < 0) fonts_.push_back(name);
        return indexOf(fonts_, name.c_str());
    }
    void saveColorTableToLevel(Stream*, int) const override {}
    void saveFontTableToLevel(Stream*, int) const override {}

private:
    static std::int32_t indexOf(const std::vector<std::string>& names, const char* name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<std::int32_t>(i);
        return -1;
    }
    std::vector<std::string> colors_ = {"Dialog Box Title Bar", "Dialog Box Title Bar Text", "Dialog Box",
                                        "Dialog Box Text", "Red", "Blue", "Yellow", "Green"};
    std::vector<std::string> fonts_ = {"Dialog Box Title Bar Text", "Dialog Box Text"};
};

DialogTables* dialogTables = nullptr;

// The dialog kinds' colours and fonts are kept by name in the drawing tables.
class PopupLookTest : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        dialogTables = new DialogTables();
        appearanceSource([]() -> Appearance* { return dialogTables; });
    }
    void TearDown() override {
        dropPrograms();
        appearanceSource(nullptr);
        delete dialogTables;
        dialogTables = nullptr;
        KindTest::TearDown();
    }
    static Appearance* tables() { return currentAppearance(); }
    static std::size_t slotOf(const PopupLook& look, const char* key) {
        for (std::size_t i = 0; i < look.size(); ++i)
            if (std::strcmp(look.slot(i).key, key) == 0) return i;
        ADD_FAILURE() << "no slot " << key;
        return 0;
    }
    // A slot's setting as the tables name it; "default" while it follows its default.
    static std::string shown(const PopupLook& look, const char* key) {
        const std::size_t i = slotOf(look, key);
        if (look.at(i) == look.defaultAt(i)) return "default";
        return look.slot(i).isFont() ? tables()->nameOfFont(look.at(i)) : tables()->nameOfColor(look.at(i));
    }
};

struct Chosen {
    int device;
    const char* key;
    const char* name;  // the colour's or font's name; "default" for one not chosen
};

const Chosen chosenInFile[] = {
    {0, "messageBGColor", "Red"},          {0, "buttonTextFont", "Courier 14 bold"},
    {0, "titleBarBGColor", "default"},     {0, "messageTextFont", "default"},
    {1, "titleBarBGColor", "Blue"},        {1, "promptTextColor", "Yellow"},
    {1, "promptTextFont", "Helvetica 18 italic"}, {1, "titleBarTextColor", "default"},
    {1, "buttonTextFont", "default"},      {2, "titleBarTextColor", "Green"},
    {2, "listTextFont", "Courier 10"},     {2, "titleBarBGColor", "default"},
};

// Each kind reads the colours and fonts chosen for its pop-up by name, leaves the others
// at their defaults, and writes the program back as it read it.
TEST_F(PopupLookTest, ChosenColoursAndFontsAreReadByNameAndWrittenBack) {
    RootContext* program = load("dialoglooks.qel");
    ASSERT_NE(program, nullptr);
    for (const Chosen& c : chosenInFile) {
        SCOPED_TRACE(c.key);
        auto* d = static_cast<Dialog*>(program->deviceAt(c.device));
        EXPECT_EQ(shown(d->popupLook(), c.key), c.name);
    }
    EXPECT_EQ(savedDeviceList(program), fileDeviceList("dialoglooks.qel"));
}

// A setting chosen back to its default follows the default again and is not written.
TEST_F(PopupLookTest, ADefaultChosenAgainIsNotWritten) {
    RootContext* program = load("dialoglooks.qel");
    ASSERT_NE(program, nullptr);
    for (const Chosen& c : chosenInFile) {
        PopupLook& look = static_cast<Dialog*>(program->deviceAt(c.device))->popupLook();
        const std::size_t i = slotOf(look, c.key);
        look.set(i, look.defaultAt(i));
    }
    const std::string saved = savedDeviceList(program);
    for (const Chosen& c : chosenInFile)
        EXPECT_EQ(saved.find(std::string("(") + c.key), std::string::npos) << c.key;
    Owned<RootContext> again(readDeviceList(saved));
    ASSERT_NE(again.get(), nullptr);
    for (const Chosen& c : chosenInFile)
        EXPECT_EQ(shown(static_cast<Dialog*>(again->deviceAt(c.device))->popupLook(), c.key), "default") << c.key;
}

MessageRequest lookAsked;
bool recordLook(const MessageRequest& request, PopupAnswer& answer) {
    lookAsked = request;
    answer.chosen = 0;
    return true;
}

// The pop-up is asked for in the chosen colours and fonts and in the defaults of the rest.
TEST_F(PopupLookTest, ThePopUpIsAskedForInTheChosenLook) {
    RootContext* program = load("dialoglooks.qel");
    ASSERT_NE(program, nullptr);
    auto* box = static_cast<MsgBox*>(program->deviceAt(0));
    operatorDialogs().messageBox = &recordLook;
    box->execute();
    operatorDialogs().messageBox = nullptr;
    const PopupLookIndices& look = lookAsked.place.look;
    EXPECT_EQ(look[LookRole::background], tables()->allocColorByName("Red"));
    EXPECT_STREQ(tables()->nameOfFont(look[LookRole::buttonFont]), "Courier 14 bold");
    EXPECT_EQ(look[LookRole::titleBarBG], tables()->allocColorByName("Dialog Box Title Bar"));
    EXPECT_EQ(look[LookRole::textFont], tables()->allocFontByPropertyName("Dialog Box Text"));
}

}  // namespace
}  // namespace qel
