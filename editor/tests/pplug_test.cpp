#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/enumslider.h"
#include "editor/genfield.h"
#include "editor/tests/helpasked.h"
#include "editor/plugchooser.h"
#include "editor/plugdlg.h"
#include "editor/pplug.h"
#include "editor/spinfield.h"
#include "extcall/dllfunc.h"
#include "extcall/plugdvr.h"
#include "extcall/pplib.h"
#include "instio/iodevcreat.h"
#include "instio/ppdevice.h"
#include "kinds/plug.h"
#include "kinds/plugtrans.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/editmodel.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/editview.h"
#include "toolkit/buttonset.h"
#include "toolkit/help.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/statusbar.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/treeview.h"
#include "expr/exprnode.h"
#include "values/container.h"

namespace qel {

const char* vxipnpFolder();

namespace {

using TextLines = std::vector<std::string>;

// An object on the example driver's voltmeter "dvm", in its open view. Dialogs opened
// while a test runs get their steps from the scripted pump.
class PPlugTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        PPLib::freeAll();
        auto* entry = static_cast<PPDevice*>(PPDevice::new_());
        entry->vxippPrefix("qsdvm")->vxippAddrString("dvmlan");
        IODevCreat::manager()->addDeviceNamedAt(entry, "dvm", 0);
        object = static_cast<Plug*>(Plug::new_());
        object->ioDeviceName("dvm");
        view = static_cast<PPlug*>(PPlug::new_());
        view->model(object);
        view->outsideOrigin({10, 10});
        view->setDefaultExtent();
        view->attachTo(driver);
        PIOPath::pasteBuffer("");
        errorState.errorReporter = &cautions;
    }
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        driver->setFocus(nullptr);
        view->removeFromSuperView();
        view->free();
        object->free();
        PPlug::freeTransDialog();
        PlugDvr::freeAll();
        PPLib::freeAll();
        IODevCreat::manager()->removeDeviceNamed("dvm");
        WidgetTest::TearDown();
    }
    // Runs then in the next dialog that opens, then presses its button.
    void inDialog(std::function<DlgBox*()> dialog, std::function<void()> then, const char* button = "OK") {
        pump.steps.push_back([=, this] {
            DlgBox* d = dialog();
            ASSERT_NE(d, nullptr);
            then();
            Button* b = d->buttonNamed(button);
            const PackedPoint p = b->outsideOrigin() + b->outsideExtent().half();
            send(InputMessage::leftButtonDown, {.point = p});
            send(InputMessage::leftButtonUp, {.point = p});
        });
    }
    void inPanel(std::function<void(PlugDlg*)> then, const char* button = "OK") {
        inDialog([] { return PPlug::lastTransDialog(); }, [then] { then(PPlug::lastTransDialog()); }, button);
    }
    PlugChooser* chooser() const { return dynamic_cast<PlugChooser*>(object->chooserDialog()); }
    // The chooser's item of that text.
    TreeNode* item(const char* text) const {
        TreeView* tree = chooser()->tree();
        for (TreeNode* n = tree->getChildItem(tree->getRootItem()); n; n = tree->getNextVisibleItem(n))
            if (std::string(n->item->text) == text) return n;
        return nullptr;
    }
    // The texts of the chooser's items, in tree order.
    TextLines items() const {
        TextLines out;
        TreeView* tree = chooser()->tree();
        for (TreeNode* n = tree->getChildItem(tree->getRootItem()); n; n = tree->getNextVisibleItem(n))
            out.emplace_back(n->item->text);
        return out;
    }
    TextLines pinNames(bool inputs) const {
        TextLines out;
        const int n = inputs ? object->numInputs() : object->numOutputs();
        for (std::int16_t i = 1; i <= n; ++i) {
            Terminal* pin = inputs ? static_cast<Terminal*>(object->inputAt(i)) : object->outputAt(i);
            if (pin->isDataPin()) out.emplace_back(pin->name());
        }
        return out;
    }
    static std::vector<std::pair<std::int32_t, bool>> parmInfos(PlugTrans* t) {
        std::vector<std::pair<std::int32_t, bool>> out;
        for (const PlugTrans::ParmInfo& p : t->parmInfos()) out.emplace_back(p.size, p.flag);
        return out;
    }
    PlugTrans* transAt(int i) const { return static_cast<PlugTrans*>(object->transAt(i)); }
    void rightClick(PackedPoint p) {
        send(InputMessage::rightButtonDown, {.point = p});
        send(InputMessage::rightButtonUp, {.point = p});
    }
    static PackedPoint centreOf(View* v) { return v->outsideOrigin() + v->outsideExtent().half(); }
    // The next help dialog to open: its title is kept, then OK closes it after the keys
    // of press.
    void inHelp(std::vector<std::string>& titles, std::vector<int> press = {}) {
        pump.steps.push_back([=, this, &titles] {
            DlgBox* help = PlugDlg::openHelpDialog();
            ASSERT_NE(help, nullptr);
            titles.emplace_back(help->titleBar() ? help->titleBar()->str() : "no title");
            for (int key : press) this->press(key);
            click(centreOf(help->buttonNamed("OK")));
        });
    }

    ScopedEnv framework_{"VXIPNPPATH", vxipnpFolder()};
    CautionRecorder cautions;
    Plug* object = nullptr;
    PPlug* view = nullptr;
};

// A function just chosen opens with its default call: inputs at their panel defaults,
// the session as instrHandle, outputs as variables named after their controls. OK
// makes one output per output parameter and no input.
TEST_F(PPlugTest, AChosenFunctionOpensWithItsDefaultCallAndOKMakesItsOutputs) {
    object->addTransaction(PlugTrans::parse("qsdvm_toMillivolts"));
    std::string shown;
    inPanel([&](PlugDlg* d) { shown = d->callText(); });
    ASSERT_NE(view->editTransAt(0), nullptr);
    EXPECT_EQ(shown, "qsdvm_toMillivolts(instrHandle, 1.0, Millivolts)");
    EXPECT_EQ(object->ioText(), (TextLines{"qsdvm_toMillivolts(instrHandle, 1.0, Millivolts)", ""}));
    EXPECT_EQ(pinNames(true), TextLines{});
    EXPECT_EQ(pinNames(false), TextLines{"Millivolts"});
    EXPECT_EQ(parmInfos(transAt(0)), (std::vector<std::pair<std::int32_t, bool>>{{5000, true}, {0, false}, {0, true}}));
    EXPECT_TRUE(object->isModified());
}

// A numeric ring writes its number into the call: an integer ring as it shows it, a real
// ring from its value in plain notation of seven digits (scale letters), whatever its
// own display and whether or not its text is being edited; a typed number keeps every
// digit. A chosen function starts at the ring's default; a call's number sets the ring.
TEST_F(PPlugTest, NumericRingsWriteTheirNumbersIntoTheCall) {
    object->addTransaction(PlugTrans::parse("qsdvm_setAperture"));
    object->addTransStr("qsdvm_setAperture(instrHandle, 0.5)");
    object->addTransStr("qsdvm_readMany(instrHandle, 7, readings)");
    // A click on a ring's spin button, up or down, or on its text.
    const auto at = [](PlugDlg* d, int k, int part) {
        auto* ring = static_cast<SpinField*>(d->controlAt(k));
        const int h = ring->height();
        return ring->origin() + PackedPoint(part == 0 ? h / 2 : ring->valueWidth() + h / 2, part < 2 ? h / 4 : h * 3 / 4);
    };
    std::vector<std::string> shown;
    inPanel([&](PlugDlg* d) {
        shown.push_back(d->callText());
        shown.push_back(static_cast<SpinField*>(d->controlAt(1))->str());
        click(at(d, 1, 1));
    });
    ASSERT_NE(view->editTransAt(0), nullptr);
    inPanel([&](PlugDlg* d) {
        shown.push_back(static_cast<SpinField*>(d->controlAt(1))->str());
        click(at(d, 1, 0));
        press(vkHome);
        for (std::size_t i = 0; i < std::string("5.000000E-001").size(); ++i) press(vkDelete);
        type("0.6789");
        press(vkTab);
    });
    ASSERT_NE(view->editTransAt(1), nullptr);
    inPanel([&](PlugDlg* d) {
        shown.push_back(static_cast<SpinField*>(d->controlAt(1))->str());
        click(at(d, 1, 2));
    });
    ASSERT_NE(view->editTransAt(2), nullptr);
    EXPECT_EQ(shown, (TextLines{"qsdvm_setAperture(instrHandle, 0.02)", "2.00E-002", "5.00E-001", "7"}));
    EXPECT_EQ(object->ioText(), (TextLines{"qsdvm_setAperture(instrHandle, 21m)", "qsdvm_setAperture(instrHandle, 0.6789)",
                                           "qsdvm_readMany(instrHandle, 6, readings)", ""}));
    // The texts are the numbers.
    for (const auto& [t, number] : {std::pair{0, 0.021}, std::pair{1, 0.6789}}) {
        const ExprNode* argument = PlugTrans::argumentsOf(transAt(t)->tree())[1];
        EXPECT_DOUBLE_EQ(static_cast<Container*>(argument->child())->realValue(), number) << t;
    }
}

// Changing one control rewrites only its argument; the others keep their text, a text
// constant quoted again.
TEST_F(PPlugTest, AControlChangeRewritesOnlyItsArgument) {
    object->addTransStr("qsdvm_configure(instrHandle, 2.5, qsdvm_trig_bus)");
    std::vector<std::string> seen;
    inPanel([&](PlugDlg* d) {
        auto* ring = static_cast<EnumSlider*>(d->controlAt(2));
        seen.emplace_back(ring->str());
        ring->str("Immediate");
        ring->sendDependentMessage();
        seen.push_back(d->callText());
        auto* range = static_cast<GenField*>(d->controlAt(1));
        range->str("7.5");
        d->controlValueChangedAtIndex(1);
        seen.push_back(d->callText());
    });
    ASSERT_NE(view->editTransAt(0), nullptr);
    // The ring's value came as a header constant's name in another case.
    EXPECT_EQ(seen, (TextLines{"Bus", "qsdvm_configure(instrHandle, 2.5, QSDVM_TRIG_IMMEDIATE)",
                           "qsdvm_configure(instrHandle, 7.5, QSDVM_TRIG_IMMEDIATE)"}));
    EXPECT_EQ(object->ioText()[0], "qsdvm_configure(instrHandle, 7.5, QSDVM_TRIG_IMMEDIATE)");
}

// A Binary control takes its on and off values, or a header constant of the same value;
// anything else stops the dialog before it shows, leaving the transaction as it was.
TEST_F(PPlugTest, ABinaryControlTakesItsValuesOrConstantsOfTheirValue) {
    struct Case {
        const char* query;
        int on;  // -1: refused
    };
    for (const Case& c : {Case{"VI_TRUE", 1}, Case{"vi_false", 0}, Case{"1", 1}, Case{"0", 0}, Case{"7", -1}}) {
        SCOPED_TRACE(c.query);
        const std::string text = std::string("qsdvm_init(\"dvmlan\", ") + c.query + ", VI_FALSE, vi)";
        object->addTransStr(("/NOP/ " + text).c_str());
        if (c.on < 0) {
            const Raised r = raised([&] { view->editTransAt(0); });
            EXPECT_EQ(r.code, 600);
            EXPECT_STREQ(errorState.errorMessageBuffer, "Syntax error: Value for Binary control not recognized");
            errClear();
            EXPECT_FALSE(transAt(0)->isEnabled());
        } else {
            bool on = false;
            inPanel([&](PlugDlg* d) { on = static_cast<PixmapToggle*>(d->controlAt(1))->isActive(); }, "Cancel");
            EXPECT_EQ(view->editTransAt(0), nullptr);
            EXPECT_EQ(on, c.on == 1);
            // Cancelled, a disabled transaction stays disabled.
            EXPECT_FALSE(transAt(0)->isEnabled());
        }
        EXPECT_EQ(object->ioText()[0], "/NOP/ " + text);
        object->deleteTransAt(0);
    }
}

// Turning a parameter into a variable names it after its control; back to a constant it
// shows the control's value again. A name with its terminal box on gets an input typed
// like the parameter.
TEST_F(PPlugTest, ConstantAndVariableSwitchTheCallTextAndTheTerminals) {
    object->addTransStr("qsdvm_toMillivolts(instrHandle, 2.5, mv)");
    std::vector<std::string> seen;
    inPanel([&](PlugDlg* d) {
        const PlugDlg::ParmRow& volts = d->rowAt(1);
        EXPECT_EQ(d->rowAt(0).group, nullptr);
        EXPECT_FALSE(volts.terminal->editEnabled());
        volts.varConst->buttonAt(1)->selectEdit();
        seen.push_back(d->callText());
        EXPECT_TRUE(volts.terminal->editEnabled());
        volts.varConst->buttonAt(0)->selectEdit();
        seen.push_back(d->callText());
        seen.emplace_back(volts.name->str());
        volts.varConst->buttonAt(1)->selectEdit();
        volts.terminal->activate();
    });
    ASSERT_NE(view->editTransAt(0), nullptr);
    EXPECT_EQ(seen, (TextLines{"qsdvm_toMillivolts(instrHandle, Volts, mv)", "qsdvm_toMillivolts(instrHandle, 2.5, mv)", "2.5"}));
    EXPECT_EQ(object->ioText()[0], "qsdvm_toMillivolts(instrHandle, Volts, mv)");
    EXPECT_EQ(pinNames(true), TextLines{"Volts"});
    EXPECT_EQ(pinNames(false), TextLines{"mv"});
    EXPECT_EQ(object->inputNamed("Volts")->requiredShape(), SHAPE_SCALAR);
    // A second OK does not make the pins again.
    inPanel([](PlugDlg*) {});
    ASSERT_NE(view->editTransAt(0), nullptr);
    EXPECT_EQ(pinNames(true), TextLines{"Volts"});
    EXPECT_EQ(pinNames(false), TextLines{"mv"});
}

// A right click on a control shows the control's help, elsewhere on the panel the
// function's, and a control without help beeps; F1 shows the function's help, and beeps
// while a help dialog is open. Once the dialog has closed, F1 no longer reaches it.
TEST_F(PPlugTest, RightClickAndF1ShowTheDriversHelp) {
    object->addTransStr("qsdvm_configure(instrHandle, 2.5, QSDVM_TRIG_BUS)");
    const HelpAsked help;
    std::vector<std::string> titles;
    const int beeps = driver->beeps;
    PlugDlg* d = nullptr;
    pump.steps.push_back([&] {
        d = PPlug::lastTransDialog();
        rightClick(centreOf(d->controlAt(1)));
    });
    inHelp(titles);
    pump.steps.push_back([&] {
        // The status control has no help of its own.
        rightClick(centreOf(d->controlAt(3)));
        // The controls area's far corner holds no control.
        View* area = d->controlAt(1)->superView();
        rightClick(area->origin() + area->extent() - PackedPoint(10, 10));
    });
    inHelp(titles, {vkF1});
    pump.steps.push_back([&] { press(vkF1); });
    inHelp(titles);
    pump.steps.push_back([&] { click(centreOf(d->buttonNamed("Cancel"))); });
    EXPECT_EQ(view->editTransAt(0), nullptr);
    EXPECT_EQ(titles, (TextLines{"Help for control Range", "Help for function qsdvm_configure",
                                 "Help for function qsdvm_configure"}));
    EXPECT_EQ(driver->beeps - beeps, 2);
    press(vkF1);
    EXPECT_NO_THROW(dispatchNext());
    EXPECT_EQ(PlugDlg::openHelpDialog(), nullptr);
}

// The controls take the Tab order of an operator panel: a row is every control less than
// 30 pixels below the highest one left, taken from the left.
TEST_F(PPlugTest, ControlsAreInTheTabOrderOfAnOperatorPanel) {
    object->addTransStr("qsdvm_init(\"dvmlan\", VI_TRUE, VI_FALSE, vi)");
    std::vector<int> order;
    inPanel(
        [&](PlugDlg* d) {
            Collection* subs = d->controlAt(0)->superView()->subViews();
            for (int i = 0; i < subs->size(); ++i)
                for (int k = 0; k < d->numControls(); ++k)
                    if (d->controlAt(k) == static_cast<View*>(static_cast<Object*>(subs->at(i)))) order.push_back(k);
        },
        "Cancel");
    view->editTransAt(0);
    // The ID Query toggle lies 10 pixels above the resource name, to its right.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A ring slider is wide enough for its labels, which lie whole inside it, left of a
// track that starts one pixel right of the control's place.
TEST_F(PPlugTest, ARingSliderHoldsItsLabels) {
    object->addTransStr("qsdvm_configure(instrHandle, 2.5, QSDVM_TRIG_BUS)");
    TextLines outside;
    int labels = 0;
    inPanel(
        [&](PlugDlg* d) {
            auto* ring = static_cast<EnumSlider*>(d->controlAt(2));
            labels = ring->numLabels();
            const int left = ring->outsideOrigin().x();
            for (int i = 0; i < ring->numLabels(); ++i)
                if (ring->labelAt(i)->outsideOrigin().x() < left) outside.emplace_back(ring->labelAt(i)->str());
        },
        "Cancel");
    view->editTransAt(0);
    EXPECT_EQ(labels, 2);
    EXPECT_EQ(outside, TextLines{});
}

// A message of the panel is text to read: shown whole, never edited, never in the Tab
// order.
TEST_F(PPlugTest, AMessageIsShownAndNotEdited) {
    object->addTransStr("qsdvm_read(instrHandle, r)");
    std::string text;
    bool focusable = true, editable = true;
    inPanel(
        [&](PlugDlg* d) {
            auto* message = dynamic_cast<EditView*>(d->controlAt(3));
            ASSERT_NE(message, nullptr);
            text = message->editModel()->strAt(0);
            focusable = message->canTakeFocus();
            editable = message->editEnabled();
        },
        "Cancel");
    view->editTransAt(0);
    EXPECT_EQ(text, "Waits for the trigger.");
    EXPECT_FALSE(focusable);
    EXPECT_FALSE(editable);
}

// Instr Help opens the driver's help file at the function's topic.
TEST_F(PPlugTest, InstrHelpOpensTheDriversHelpAtTheFunction) {
    const HelpAsked help;
    object->addTransStr("qsdvm_read(instrHandle, r)");
    std::string file;
    inPanel(
        [&](PlugDlg*) {
            file = object->library()->helpFileName();
            PlugDlg* d = PPlug::lastTransDialog();
            d->buttonNamed("Instr Help")->selectEdit();
        },
        "Cancel");
    view->editTransAt(0);
    EXPECT_EQ(HelpAsked::asked(), TextLines{file + " 258 qsdvm_read"});
}

// Opening an instrument can take seconds: the status bar says so while init runs, and
// shows its earlier text again after, also when init fails.
TEST_F(PPlugTest, TheStatusBarNamesTheInitWhileItRuns) {
    StatusBar* bar = StatusBar::new_();
    bar->outsideOrigin({0, 460});
    bar->outsideExtent({640, 20});
    bar->attachTo(driver);
    bar->clearErasedFlag();
    bar->display();
    StatusBar::mainBar(bar);
    auto* lost = static_cast<PPDevice*>(PPDevice::new_());
    lost->vxippPrefix("qsdvm")->vxippAddrString("noSuchUnit");
    IODevCreat::manager()->addDeviceNamedAt(lost, "lost", 0);
    StatusBar::displayStr("Editing");
    driver->takeLog();
    PlugDvr* session = PlugDvr::createPlugDvrForIODeviceName("lost");
    int code = 0;
    escGuard([&] { session->doInitIfNeeded(); }, [&](int c) { code = c; });
    errClear();
    EXPECT_EQ(code, 816);
    EXPECT_FALSE(session->isOpen());
    int shown = 0;
    for (const std::string& line : driver->takeLog())
        shown += line.rfind("text 'Calling qsdvm_init(), this may take a few seconds'", 0) == 0;
    EXPECT_EQ(shown, 1);
    EXPECT_STREQ(StatusBar::currentStr(), "Editing");
    IODevCreat::manager()->removeDeviceNamed("lost");
    StatusBar::mainBar(nullptr);
    bar->free();
}

// NOP keeps the edit and disables the transaction.
TEST_F(PPlugTest, NOPKeepsTheEditAndDisablesTheTransaction) {
    object->addTransStr("qsdvm_toMillivolts(instrHandle, 2.5, mv)");
    inPanel(
        [](PlugDlg* d) {
            static_cast<GenField*>(d->controlAt(1))->str("3");
            d->controlValueChangedAtIndex(1);
        },
        "NOP");
    ASSERT_NE(view->editTransAt(0), nullptr);
    EXPECT_EQ(object->ioText()[0], "/NOP/ qsdvm_toMillivolts(instrHandle, 3, mv)");
    EXPECT_FALSE(transAt(0)->isEnabled());
}

// Shown, a dialog hands its own font to its contents; the driver's help keeps the help
// font: the chooser's first text as well as those of later choices, and the panel's help.
TEST_F(PPlugTest, TheDriversHelpKeepsTheHelpFontWhenShown) {
    const FontIndex helpFont = driver->allocFontByPropertyName("Instrument Driver Help Text");
    ASSERT_NE(helpFont, driver->allocFontByPropertyName("Dialog Box Text"));
    // Each help text seen: its first line, and whether every line is in the help font.
    std::vector<std::pair<std::string, bool>> seen;
    const auto look = [&](View* text) {
        std::vector<StringView*> lines;
        const std::function<void(View*)> walk = [&](View* v) {
            if (v->isStringView()) lines.push_back(static_cast<StringView*>(v));
            for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i)
                walk(static_cast<View*>(static_cast<Object*>(v->subViews()->at(i))));
        };
        walk(text);
        bool all = !lines.empty();
        for (StringView* line : lines) all = all && line->font() == helpFont;
        seen.emplace_back(lines.empty() ? "" : lines.front()->str(), all);
    };
    pump.steps.push_back([&] {
        look(chooser()->helpTextView());
        press(vkDown);
        press(vkDown);
    });
    pump.steps.push_back([&] {
        look(chooser()->helpTextView());
        click(centreOf(chooser()->buttonNamed("OK")));
    });
    pump.steps.push_back([&] {
        View* area = PPlug::lastTransDialog()->controlAt(1)->superView();
        rightClick(area->origin() + area->extent() - PackedPoint(10, 10));
    });
    pump.steps.push_back([&] {
        ASSERT_NE(PlugDlg::openHelpDialog(), nullptr);
        look(PlugDlg::openHelpDialog()->fieldVG());
        click(centreOf(PlugDlg::openHelpDialog()->buttonNamed("OK")));
    });
    pump.steps.push_back([&] { click(centreOf(PPlug::lastTransDialog()->buttonNamed("Cancel"))); });
    EXPECT_EQ(view->addTrans(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                        {"Simulated DVM driver.", true}, {"Sets the integration time.", true}, {"Sets the integration time.", true}}));
}

// The chooser lists the callable functions under the driver's name, leaving out init
// and close; a function chosen is added and edited at once, the root adds nothing. The
// tree is built once: a second use keeps its selection.
TEST_F(PPlugTest, TheChooserAddsTheChosenFunction) {
    inDialog([this] { return chooser(); },
             [this] {
                 EXPECT_EQ(items(), (TextLines{"Simulated DVM", "qsdvm_configure", "qsdvm_setAperture", "qsdvm_read",
                                           "qsdvm_readMany", "qsdvm_toMillivolts", "qsdvm_idn",
                                           "qsdvm_error_message"}));
                 chooser()->tree()->selectItem(item("qsdvm_read"));
             });
    inPanel([](PlugDlg*) {});
    ASSERT_NE(view->addTrans(), nullptr);
    EXPECT_EQ(object->ioText(), (TextLines{"qsdvm_read(instrHandle, Reading)", ""}));
    EXPECT_EQ(pinNames(false), TextLines{"Reading"});
    EXPECT_EQ(cautions.cautions, TextLines{});

    TreeNode* kept = nullptr;
    inDialog([this] { return chooser(); },
             [&] {
                 kept = chooser()->tree()->getSelectedItem();
                 chooser()->tree()->selectItem(item("Simulated DVM"));
             });
    EXPECT_EQ(view->addTrans(), nullptr);
    EXPECT_EQ(kept, item("qsdvm_read"));
    EXPECT_EQ(object->numTransactions(), 1);
}

// A refused function is reported once, with its reason, when the tree is built.
TEST_F(PPlugTest, RefusedFunctionsAreRecordedWithTheirReasons) {
    FpNode node;
    node.type = fpPanelWindow;
    node.name = "qsdvm_bad";
    FpHeader header;
    EXPECT_FALSE(PlugChooser::isValidFunctionToList(object, node, header, -1));
    node.panels.resize(1);
    node.panels[0].name = "qsdvm_bad";
    FpControl status;
    status.ctrlType = fpRetVal;
    status.dataTypeId = 16;
    node.panels[0].controls = {status};
    EXPECT_FALSE(PlugChooser::isValidFunctionToList(object, node, header, -1));
    node.panels[0].controls[0].dataTypeId = 4;
    EXPECT_TRUE(PlugChooser::isValidFunctionToList(object, node, header, -1));
    node.panels[0].name = "qsdvm_autoConnectToFirst";
    EXPECT_FALSE(PlugChooser::isValidFunctionToList(object, node, header, -1));
    EXPECT_EQ(PlugChooser::refusedFunctions(),
              "qsdvm_bad() because no funtion panel found\n"
              "qsdvm_bad() because Illegal return type, VPP-3.3 requires type ViStatus\n");
    PlugChooser::recordBadFunction("", "");
}

// A return control must be a status: the long integer types, or the driver's ViStatus.
TEST_F(PPlugTest, OnlyStatusTypesAreReturnTypes) {
    struct Case {
        int id;
        bool ok;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{4, true}, Case{5, true}, Case{2, false}, Case{16, false},
                          Case{1001, true}, Case{1000, false}, Case{1004, false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(object->dataTypeIdOkForReturnType(c.id), c.ok);
    }
}

// Inserting outside the list is refused before the chooser opens.
TEST_F(PPlugTest, InsertingOutsideTheListIsRefused) {
    const Raised r = raised([&] { object->insertTransAt(1); });
    EXPECT_EQ(r.code, 431);
    errClear();
    errorState.errorSource = nullptr;
    EXPECT_EQ(object->chooserDialog(), nullptr);
    EXPECT_EQ(object->numTransactions(), 0);
}

// A pasted call must be one the driver takes: a refused one is not offered, and forced
// leaves no blank line behind. "/NOP/ " is looked past.
TEST_F(PPlugTest, PastingTakesOnlyCallsTheDriverKnows) {
    object->addTransStr("qsdvm_read(instrHandle, r)");
    view->listView()->highlight(0);
    view->copyTrans();
    PIOPath::pasteBuffer("qsdvm_read(instrHandle)");
    EXPECT_FALSE(view->pasteAllowed());
    const Raised r = raised([&] { view->pasteTrans(); });
    EXPECT_EQ(r.code, 600);
    errClear();
    EXPECT_EQ(object->ioText(), (TextLines{"qsdvm_read(instrHandle, r)", ""}));

    PIOPath::pasteBuffer("/NOP/ qsdvm_idn(instrHandle, id)");
    EXPECT_TRUE(view->pasteAllowed());
    view->pasteTrans();
    EXPECT_EQ(object->ioText(), (TextLines{"/NOP/ qsdvm_idn(instrHandle, id)", "qsdvm_read(instrHandle, r)", ""}));
}

// The Properties page shows the configured device with its driver, or its name alone once
// the configuration lacks it; its box flips the object's caution setting.
TEST_F(PPlugTest, ThePropertiesPageShowsTheDeviceAndSetsCautions) {
    EXPECT_EQ(view->configuredDeviceText(), "dvm (@qsdvm)");
    ViewGroup* page = view->privateMainVG();
    object->clearModified();
    view->setPrivateMain(page);
    EXPECT_FALSE(object->ignoreCautionsFromTransactions());
    EXPECT_FALSE(object->isModified());
    page->free();
    page = view->privateMainVG();
    std::function<CheckBox*(View*)> box = [&](View* v) -> CheckBox* {
        if (auto* b = dynamic_cast<CheckBox*>(v)) return b;
        for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i)
            if (CheckBox* b = box(static_cast<View*>(static_cast<Object*>(v->subViews()->at(i))))) return b;
        return nullptr;
    };
    box(page)->setState(true);
    view->setPrivateMain(page);
    EXPECT_TRUE(object->ignoreCautionsFromTransactions());
    EXPECT_TRUE(object->isModified());
    page->free();
    IODevCreat::manager()->removeDeviceNamed("dvm");
    EXPECT_EQ(view->configuredDeviceText(), "dvm");
}

}  // namespace
}  // namespace qel
