/*
 * Edits dialog objects through their open views and property pages, as an operator would, and then
 * checks the objects. kind() makes an object tied to its row in the kind table, view() opens it,
 * and type(), pick() or a control changes a setting in place. Property pages go in a fixed order:
 * build the page, alter its fields, hand it back with a setPrivate call, end the session with
 * cancelledPropertiesFrom, free the page. A modal dialog runs inside the call that opens it, so
 * the operator's actions are queued in pump.steps beforehand. Hooks, the install folder and the
 * appearance source are global and are restored by the tests that change them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/colorfield.h"
#include "editor/custombuttonsdlg.h"
#include "editor/customsymboldlg.h"
#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/fontfield.h"
#include "editor/genfield.h"
#include "editor/inputpopup.h"
#include "editor/listview.h"
#include "editor/operatorpopups.h"
#include "editor/pdialog.h"
#include "editor/pdlistbox.h"
#include "editor/pfileselect.h"
#include "editor/pinputdlg.h"
#include "editor/pmsgbox.h"
#include "editor/propdlg.h"
#include "editor/radiovg.h"
#include "editor/selectpixmapvg.h"
#include "editor/symexprfield.h"
#include "editor/tests/valueviewfixture.h"
#include "editor/viewclasses.h"
#include "expr/symbolicexpr.h"
#include "kinds/dlistbox.h"
#include "kinds/fileselect.h"
#include "kinds/inputdlg.h"
#include "kinds/msgbox.h"
#include "kinds/operatordialogs.h"
#include "model/ipfiler.h"
#include "model/outputterm.h"
#include "runtime/appearance.h"
#include "runtime/change.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/fonttable.h"
#include "toolkit/pixmapview.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

class DialogViewsTest : public ValueViewsTest {
protected:
    // The kinds' property lists come from the kind table.
    void SetUp() override {
        ValueViewsTest::SetUp();
        IPFiler::bindClasses(viewClassNamed);
    }
    void TearDown() override {
        // The reverse of SetUp: the base fixture is torn down while the classes are still bound.
        ValueViewsTest::TearDown();
        IPFiler::unbindClasses();
    }
    // An object of the kind's row, as a program holds one.
    template <class K>
    K* kind(const char* keyword) {
        K* m = object<K>();
        // The index ties the object to its row, from which its property lists are found.
        m->devTypeIndex(IPFiler::indexOfDeviceName(keyword));
        return m;
    }
    std::vector<std::string> outputs(const NPortDevice* m) {
        std::vector<std::string> names;
        // Pins count from 1. The qualified call takes Terminal's own name(), whatever the output's
        // class declares under that name.
        for (int i = 1; i <= m->numOutputs(); ++i) names.emplace_back(m->outputAt(i)->Terminal::name());
        return names;
    }
    std::vector<std::string> labels(LabeledFieldsView* v, int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) texts.push_back(v->labelAt(i));
        return texts;
    }
    // Picks the entry `steps` below the current one of a drop-down field: the first
    // Down opens the list.
    void pick(View* field, int steps) {
        driver->setFocus(field);
        // One Down more than steps, for the one that opens the list: two steps send three Downs.
        // The blank then takes the entry reached.
        std::vector<Key> keys(static_cast<std::size_t>(steps + 1), Key{nullptr, vkDown});
        keys.push_back({" "});
        feed(keys);
        driver->setFocus(nullptr);
    }
};

// The settings are typed in place; the mode steps between Reading and Writing; a
// setting an input gives is not edited.
TEST_F(DialogViewsTest, FileSelectionsSettingsAreEditedInPlace) {
    auto* m = kind<FileSelect>("FILESELECT");
    auto* v = view<PFileSelect>(m);
    EXPECT_EQ(labels(v, 4), (std::vector<std::string>{"Prompt/Label", "Initial Directory", "Initial File/Wildcard",
                                                       "Select File For:"}));
    EXPECT_STREQ(v->fieldAt(2)->str(), "*.*");
    // Creating the object and its view may have marked it; cleared here, the flag checked below
    // can only come from the edits.
    m->clearModified();
    type(v->fieldAt(0), "Pick a log");
    type(v->fieldAt(2), "*.log");
    EXPECT_STREQ(m->promptStr(), "Pick a log");
    EXPECT_STREQ(m->initialFileStr(), "*.log");
    EXPECT_TRUE(m->isModified());
    // The cycling field has no list to open; one edit session steps it to the next mode, here from
    // Reading to Writing.
    static_cast<EnumCycField*>(v->rowField(3))->myEditSession();
    EXPECT_EQ(m->dialogModeVal(), FileSelect::Writing);

    InputTerm* pin = m->addInput();
    pin->name("Prompt");
    pin->tag("Prompt");
    // The pin was added and named directly on the object, so the view is told by hand, with the
    // pin's number; from then on it treats the prompt as given by an input.
    m->changedAt(Change::inputAdded, m->numInputs());
    type(v->fieldAt(0), "Ignored");
    EXPECT_STREQ(m->promptStr(), "Pick a log");
    // The object can still be given a prompt by code. The change notice that follows is what makes
    // the view read it again.
    m->promptStr("Set elsewhere");
    m->changed(Change::value);
    EXPECT_STREQ(v->fieldAt(0)->str(), "Set elsewhere") << "the view follows the object";
}

// The entry field is drawn in the prompt's font, the buttons in their own.
TEST_F(DialogViewsTest, TheInputPopUpsEntryFieldTakesThePromptsFont) {
    // The two fonts differ in family, size and style, so one that ended up on the wrong view would
    // be noticed.
    const FontIndex promptFont = driver->fontTable()->allocFontByNamePointSizeBoldItalic("Helvetica", 18, false, true);
    const FontIndex buttonFont = driver->fontTable()->allocFontByNamePointSizeBoldItalic("Courier", 10, true, false);
    InputRequest request;
    request.prompt = "Serial number:";
    request.place.look[LookRole::textFont] = promptFont;
    request.place.look[LookRole::buttonFont] = buttonFont;
    Owned<InputPopup> box(InputPopup::new_());
    box->request(&request);
    applyPopupLook(box.get(), request.place.look);
    EXPECT_EQ(box->entry()->font(), promptFont);
    // Stops here on a wrong count, before the buttons are asked for by index.
    ASSERT_EQ(box->buttonCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(box->buttonAt(i)->font(), buttonFont) << i;
}

TEST_F(DialogViewsTest, TheInputDialogsTextsAreEditedInPlace) {
    auto* m = kind<InputDlg>("INPUTDLG");
    auto* v = view<PInputDlg>(m);
    EXPECT_EQ(labels(v, 4),
              (std::vector<std::string>{"Prompt/Label", "Default Value", "Value Constraint", "Error Message"}));
    // The constraint is typed into the object's own expression, which parses it.
    auto* constraint = dynamic_cast<SymExprField*>(v->rowField(2));
    ASSERT_NE(constraint, nullptr);
    // The field works on the object's own expression, not on a copy, so what is typed there needs
    // no transfer back.
    EXPECT_EQ(constraint->model(), static_cast<Object*>(m->valueConstraint()));
    type(v->fieldAt(0), "Serial number:");
    type(v->fieldAt(1), "100");
    // Cleared between the fields on purpose: the prompt and the default have already marked the
    // object, and the next check is about the constraint alone.
    m->clearModified();
    type(v->fieldAt(2), "value>99");
    EXPECT_TRUE(m->isModified()) << "the constraint typed";
    type(v->fieldAt(3), "Too small.");
    EXPECT_STREQ(m->promptStr(), "Serial number:");
    EXPECT_STREQ(m->initialValueStr(), "100");
    EXPECT_STREQ(m->valueConstraintStr(), "value>99");
    EXPECT_STREQ(m->vErrorMessageStr(), "Too small.");
}

// The default is chosen among the entries; with none there is nothing to choose. The
// box turns multiple selection on, which renames the index output.
TEST_F(DialogViewsTest, TheListBoxsDefaultAndMultipleSelectionAreChosenInPlace) {
    auto* m = kind<DListBox>("DLISTBOX");
    // The outputs are added by hand; the second is the one that multiple selection renames to
    // Indices and back.
    m->addOutput()->name("Text");
    m->addOutput()->name("Index");
    m->entries({"x", "y", "z"});
    m->defaultText("y");
    auto* v = view<PDListBox>(m);
    EXPECT_EQ(labels(v, 2), (std::vector<std::string>{"List Entries", "Default Entry"}));
    View* choice = v->rowField(1);
    EXPECT_STREQ(static_cast<Container*>(choice->model())->str(), "y");
    m->clearModified();
    // The field stands on y, so one step down takes z.
    pick(choice, 1);
    EXPECT_STREQ(m->defaultText(), "z");
    EXPECT_TRUE(m->isModified());

    v->multiBox()->activate();
    EXPECT_TRUE(m->multiSelection());
    EXPECT_EQ(outputs(m), (std::vector<std::string>{"Text", "Indices"}));
    v->multiBox()->deactivate();
    EXPECT_EQ(outputs(m), (std::vector<std::string>{"Text", "Index"}));

    m->entries({});
    m->changed(Change::value);
    EXPECT_FALSE(choice->canTakeFocus());
}

// The outputs and the default's choices follow the button set chosen; the picture
// follows the symbol.
TEST_F(DialogViewsTest, TheMessageBoxsButtonsAndSymbolAreChosenInPlace) {
    auto* m = kind<MsgBox>("MESSAGEBOX");
    m->buttons(1);
    auto* v = view<PMsgBox>(m);
    EXPECT_EQ(labels(v, 4), (std::vector<std::string>{"Message", "Symbol", "Buttons", "Default"}));
    EXPECT_STREQ(v->symbolPicture()->fileName(), "info_intBmp");
    // Two below set 1 is the set of Yes, No and Cancel; the default's choices are rebuilt from it,
    // which the count below confirms before an entry is read.
    pick(v->rowField(2), 2);
    EXPECT_EQ(outputs(m), (std::vector<std::string>{"Yes", "No", "Cancel"}));
    auto* def = static_cast<Enum*>(v->rowField(3)->model());
    ASSERT_EQ(def->numEnumPairs(), 3);
    EXPECT_STREQ(def->enumStrAt(2), "Cancel");
    // The default stands on the first button, so two steps reach index 2, Cancel.
    pick(v->rowField(3), 2);
    EXPECT_EQ(m->bdefault(), 2);
    pick(v->rowField(1), 1);
    EXPECT_EQ(m->iconVal(), 3);
    EXPECT_STREQ(v->symbolPicture()->fileName(), "critical_intBmp");
    type(v->fieldAt(0), "Replace the fuse");
    EXPECT_STREQ(m->messageStr(), "Replace the fuse");
}

// The refusals the custom-buttons dialog shows, recorded in place of the pop-up; after
// one the operator cancels the dialog.
std::vector<MessageRequest> customButtonsRefusals;
// Called from within the message hook below. It must be set before a refusal can occur, since
// calling an empty std::function throws.
std::function<void()> customButtonsAfterRefusal;
// Records the request, answers with choice 0 and returns without showing anything. The callback
// runs before the return, so the operator's next action is already queued when the custom-buttons
// dialog goes on.
bool recordCustomButtonsRefusal(const MessageRequest& request, PopupAnswer& answer) {
    customButtonsRefusals.push_back(request);
    answer.chosen = 0;
    customButtonsAfterRefusal();
    return true;
}

// "<Custom...>" in Buttons opens the labels' dialog: what OK takes becomes the outputs and
// the default's choices, an empty set is refused while the dialog stays, and Cancel goes
// back to "OK  Cancel" unless custom labels were in use already.
TEST_F(DialogViewsTest, CustomButtonsAreTypedInTheirOwnDialog) {
    struct Case {
        const char* what;
        bool customBefore;
        // Typing stops at the first nil. A row that starts with nil ends in Escape, while three
        // empty labels before it still end in Enter, which provokes the refusal.
        std::vector<const char*> typed;  // one label a field; nil: Cancel
        std::vector<std::string> outputs;
        int refusals;
    };
    const Case cases[] = {
        {"an empty set refused, then cancelled", false, {"", "", "", nullptr}, {"OK", "Cancel"}, 1},
        {"one label, in the second field", false, {"", "Retry", ""}, {"Retry"}, 0},
        {"two labels around an empty one", false, {"Go", "", "Stop"}, {"Go", "Stop"}, 0},
        {"cancelled from a preset set", false, {nullptr}, {"OK", "Cancel"}, 0},
        {"cancelled over custom labels", true, {nullptr}, {"Again", "Quit"}, 0},
    };
    const auto saved = operatorDialogs().messageBox;
    operatorDialogs().messageBox = recordCustomButtonsRefusal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        customButtonsRefusals.clear();
        auto* m = kind<MsgBox>("MESSAGEBOX");
        // The button sets are numbered in the order of the list, so the distance to the custom
        // entry is customSet minus the current set; the pick below relies on that.
        m->buttons(c.customBefore ? MsgBox::customSet : 2);
        if (c.customBefore) m->setButtonLabels("Again", "Quit", "");
        auto* v = view<PMsgBox>(m);
        // Starts out nil for each case, as the search in the step below goes on only until it is
        // set.
        CustomButtonsDlg* shown = nullptr;
        // The labels typed, then Enter (OK) or Escape (Cancel), as the operator ends it.
        pump.steps.push_back([&] {
            // The focus is on a view inside the dialog, so the dialog is found by walking up
            // through the views around it.
            for (View* at = driver->getFocus(); at && !shown; at = at->superView()) shown = dynamic_cast<CustomButtonsDlg*>(at);
            ASSERT_NE(shown, nullptr);
            std::size_t i = 0;
            for (; i < c.typed.size() && c.typed[i]; ++i) shown->labelField(static_cast<int>(i))->str(c.typed[i]);
            // With no label typed, i is still 0 and the dialog is cancelled; otherwise Enter asks
            // for the labels to be taken.
            LoopTest::type(i == 0 ? "\x1b" : "\r");
        });
        // Queued, not typed at once: this runs while the refusal is still being answered, and the
        // Escape is meant for the custom-buttons dialog once it reads keys again.
        customButtonsAfterRefusal = [&] { pump.steps.push_back([&] { LoopTest::type("\x1b"); }); };
        // "<Custom...>" is the last choice, below "Retry  Cancel"; with custom labels in use
        // already the dialog is opened again from the object.
        if (c.customBefore)
            CustomButtonsDlg::customDlg(m);
        else
            pick(v->rowField(2), MsgBox::customSet - m->buttons());
        // Tells the open view of the new button set, so that its Default field offers the labels
        // checked below.
        m->changed(Change::configuration);
        EXPECT_EQ(outputs(m), c.outputs);
        auto* def = static_cast<Enum*>(v->rowField(3)->model());
        ASSERT_EQ(def->numEnumPairs(), static_cast<int>(c.outputs.size()));
        EXPECT_EQ(def->enumStrAt(0), c.outputs[0]);
        EXPECT_EQ(static_cast<int>(customButtonsRefusals.size()), c.refusals);
        for (const MessageRequest& r : customButtonsRefusals) {
            EXPECT_EQ(r.message, "You must specify at least one button label.");
            EXPECT_EQ(r.place.title, "Custom Buttons");
            EXPECT_EQ(r.symbol, 3);
        }
        if (c.customBefore) {
            EXPECT_EQ(m->buttons(), MsgBox::customSet);
        }
    }
    operatorDialogs().messageBox = saved;
    // The callback refers to this fixture and must not outlive the test.
    customButtonsAfterRefusal = nullptr;
}

// "<Custom...>" in Symbol opens the picture chooser: OK makes the picture chosen, in the
// mode chosen, the symbol (a picture of the install folder's bitmaps kept by its name
// there) and the open view shows it; Cancel keeps the symbol there was.
TEST_F(DialogViewsTest, ACustomSymbolIsChosenInItsOwnDialog) {
    TempFolder install;
    std::filesystem::create_directories(install.file("bitmaps"));
    // The only picture in the folder, so index 0 of the chooser's list is this one. It is 8 pixels
    // wide and 1 high, with one bit set.
    install.write("bitmaps/dot.xbm", "#define m_width 8\n#define m_height 1\nstatic unsigned char m_bits[] = {\n 0x01 };\n");
    char* savedInstall = installDir;
    // installDir is given its own allocated copy, released with sc_free at the end; the earlier
    // pointer is only set aside and put back.
    installDir = sc_strdup(install.path().c_str());
    struct Case {
        const char* what;
        bool ok;
        int mode;
        int symbol;
        std::string file;
    };
    // In the cancelled row the picture and mode are still chosen in the dialog; Escape has to
    // discard them, leaving symbol 3 and no file name.
    const Case cases[] = {
        {"chosen, scaled", true, pictureScaled, MsgBox::customSymbol, "dot.xbm"},
        {"chosen, at its own size", true, pictureActual, MsgBox::customSymbol, "dot.xbm"},
        {"cancelled", false, pictureScaled, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = kind<MsgBox>("MESSAGEBOX");
        m->iconVal(3);
        auto* v = view<PMsgBox>(m);
        // Stays -1 if the queued step never gets to the chooser, so the check on the first mode
        // fails then.
        int firstMode = -1;
        pump.steps.push_back([&] {
            auto* shown = dynamic_cast<CustomSymbolDlg*>(DispDriver::topModalView());
            ASSERT_NE(shown, nullptr);
            SelectPixmapVG* chooser = shown->chooser();
            firstMode = chooser->displayMode();
            chooser->fileList()->highlightAndShow(0);
            // The list and the mode buttons are set by code here, so the chooser's handlers are
            // called by hand to take over each choice.
            chooser->fileListChanged();
            chooser->modeButtons()->value(c.mode);
            chooser->displayModeChanged();
            LoopTest::type(c.ok ? "\r" : "\x1b");
        });
        // "<Custom...>" is the last symbol, two below Stop.
        pick(v->rowField(1), 2);
        m->changed(Change::configuration);
        EXPECT_EQ(firstMode, pictureActual) << "a first custom symbol starts at its own size";
        EXPECT_EQ(m->iconVal(), c.symbol);
        EXPECT_EQ(m->customFilename(), c.file);
        // After a cancel there is no custom picture, so its mode and file are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(m->displayMode(), c.mode);
        // The picture view is compared by full path, whereas the object keeps only the name within
        // the bitmaps folder. A nil name becomes an empty string, since a std::string must not be
        // built from nil.
        const char* shown = v->symbolPicture()->fileName();
        EXPECT_EQ(std::string(shown ? shown : ""), install.file("bitmaps/dot.xbm"));
    }
    sc_free(installDir);
    installDir = savedInstall;
}

// The Colors and Fonts pages hold a field for each colour and font of the pop-up, each
// offering the kind's default; what is accepted there is the object's.
TEST_F(DialogViewsTest, ThePopUpsColoursAndFontsAreSetOnTheirPages) {
    struct Case {
        const char* keyword;
        std::size_t colours, fonts;
    };
    const Case cases[] = {{"MESSAGEBOX", 4, 3}, {"INPUTDLG", 3, 3}, {"DLISTBOX", 2, 3}};
    // The defaults are the display's, as start-up makes its tables the objects'.
    const AppearanceSource savedSource = appearanceSource();
    appearanceSource([]() -> Appearance* { return currentDispDriver; });
    const ColorIndex red = driver->allocColorByName("Red");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // view() needs the concrete view and object types, so each branch makes its own pair; the
        // rest works through the base classes.
        PDialog* v = nullptr;
        Dialog* m = nullptr;
        if (std::string(c.keyword) == "MESSAGEBOX") {
            auto* box = kind<MsgBox>(c.keyword);
            m = box, v = view<PMsgBox>(box);
        } else if (std::string(c.keyword) == "INPUTDLG") {
            auto* input = kind<InputDlg>(c.keyword);
            m = input, v = view<PInputDlg>(input);
        } else {
            auto* list = kind<DListBox>(c.keyword);
            m = list, v = view<PDListBox>(list);
        }
        // A reference, so the reads at the end see what the object holds after the pages have been
        // accepted.
        const PopupLook& look = m->popupLook();
        ViewGroup* colours = v->privateColorsVG();
        ViewGroup* fonts = v->privateFontsVG();
        ASSERT_NE(colours, nullptr);
        ASSERT_NE(fonts, nullptr);
        // The arrays of fields run parallel to the look's slots: for slot i, colors[i] or fonts[i]
        // is set where the page has such a field and nil where it has none.
        const PDialog::DialogPage& p = v->dialogPage();
        std::size_t nColours = 0, nFonts = 0;
        // The slot count stands for none found yet. The first colour found is kept, while the last
        // font overwrites those before it.
        std::size_t firstColour = look.size(), lastFont = look.size();
        for (std::size_t i = 0; i < look.size(); ++i) {
            if (ColorField* f = p.colors[i]) {
                ++nColours;
                if (firstColour == look.size()) firstColour = i;
                EXPECT_EQ(f->enumValue(), look.defaultAt(i)) << look.slot(i).key;
            }
            if (FontField* f = p.fonts[i]) {
                ++nFonts;
                lastFont = i;
                EXPECT_EQ(f->fontValue(), look.defaultAt(i)) << look.slot(i).key;
            }
        }
        EXPECT_EQ(nColours, c.colours);
        EXPECT_EQ(nFonts, c.fonts);
        // Picks a font other than the slot's default: the dialog text font, unless that is the
        // default, and then the title bar font. Otherwise the change could not be seen.
        const FontIndex other = look.defaultAt(lastFont) == driver->allocFontByPropertyName("Dialog Box Text")
                                    ? driver->allocFontByPropertyName("Dialog Box Title Bar Text")
                                    : driver->allocFontByPropertyName("Dialog Box Text");
        p.colors[firstColour]->enumValue(red);
        p.fonts[lastFont]->fontValue(other);
        // Changing the page's fields is only preparation; the flag is cleared just before the
        // pages are handed back, which is what must mark the object.
        m->clearModified();
        v->setPrivateColors(colours);
        v->setPrivateFonts(fonts);
        // Ends the property session. It comes after both pages have been taken over, so what they
        // set stays, and before the pages are freed.
        v->cancelledPropertiesFrom(nullptr);
        colours->free();
        fonts->free();
        EXPECT_TRUE(m->isModified());
        EXPECT_EQ(look.at(firstColour), red);
        EXPECT_EQ(look.at(lastFont), other);
    }
    appearanceSource(savedSource);
}

// The pop-up's title and time-out on the page of each dialog kind: turning the
// time-out on adds the "Timeout" output after the answers.
TEST_F(DialogViewsTest, ThePopUpPageSetsTitleAndTimeout) {
    auto* box = kind<MsgBox>("MESSAGEBOX");
    box->buttons(1);
    auto* input = kind<InputDlg>("INPUTDLG");
    // The input dialog gets its answer outputs by hand, while the message box has its own from the
    // button set; both lists then serve as the base that Timeout is appended to.
    input->addOutput()->name("Value");
    input->addOutput()->name("Cancel");
    std::vector<PDialog*> views = {view<PMsgBox>(box), view<PInputDlg>(input)};
    for (PDialog* v : views) {
        NPortDevice* m = v->device();
        SCOPED_TRACE(m->class_()->name());
        const std::vector<std::string> before = outputs(m);
        ViewGroup* page = v->privateMainVG();
        ASSERT_NE(page, nullptr);
        const PDialog::DialogPage& p = v->dialogPage();
        // The duration can be edited only while the time-out is on, so the box is turned on before
        // the value is set.
        EXPECT_FALSE(p.duration->canTakeFocus());
        p.timeoutOn->activate();
        EXPECT_TRUE(p.duration->canTakeFocus());
        // Writes straight into the value behind the field; setPrivateMain reads it from there.
        static_cast<Real*>(p.duration->model())->realValue(5);
        p.title->clearAllText();
        p.title->insertStr("Attention");
        p.showTitle->deactivate();
        v->setPrivateMain(page);
        v->cancelledPropertiesFrom(nullptr);
        page->free();
        // device() is typed as the general object class; both kinds used here are dialogs, so the
        // cast holds.
        auto* d = static_cast<Dialog*>(m);
        EXPECT_TRUE(d->autoTimeout());
        EXPECT_EQ(d->timeout(), 5);
        EXPECT_STREQ(d->popupTitle(), "Attention");
        EXPECT_FALSE(d->showTitle());
        std::vector<std::string> after = before;
        after.emplace_back("Timeout");
        EXPECT_EQ(outputs(m), after);
    }
}

TEST_F(DialogViewsTest, TheInputAndListPagesSetTheirOwnSettings) {
    auto* input = kind<InputDlg>("INPUTDLG");
    auto* iv = view<PInputDlg>(input);
    ViewGroup* page = iv->privateMainVG();
    // The page's fields are reached through inputPage() after privateMainVG has built them;
    // listPage() below is used the same way.
    iv->inputPage().masking->activate();
    static_cast<LongInt*>(iv->inputPage().width->model())->longValue(8);
    iv->inputPage().okText->clearAllText();
    iv->inputPage().okText->insertStr("Go");
    iv->setPrivateMain(page);
    iv->cancelledPropertiesFrom(nullptr);
    page->free();
    EXPECT_TRUE(input->secureInput());
    EXPECT_EQ(input->fieldWidth32(), 8);
    EXPECT_STREQ(input->okText(), "Go");
    // The OK label alone was changed, so Cancel still has its default text.
    EXPECT_STREQ(input->cancelText(), "Cancel");

    auto* list = kind<DListBox>("DLISTBOX");
    auto* lv = view<PDListBox>(list);
    page = lv->privateMainVG();
    EXPECT_FALSE(lv->listPage().labels[2]->canTakeFocus()) << "Select All without multiple selection";
    static_cast<LongInt*>(lv->listPage().shown->model())->longValue(4);
    // Index 3 is the label that the object gives back as clearAllText, as the last check shows.
    lv->listPage().labels[3]->clearAllText();
    lv->listPage().labels[3]->insertStr("None");
    lv->setPrivateMain(page);
    lv->cancelledPropertiesFrom(nullptr);
    page->free();
    EXPECT_EQ(list->numEntriesDisplayed32(), 4);
    EXPECT_STREQ(list->clearAllText(), "None");
}

}  // namespace
}  // namespace qel
