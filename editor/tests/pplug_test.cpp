#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/enumslider.h"
#include "editor/genfield.h"
#include "editor/plugchooser.h"
#include "editor/plugdlg.h"
#include "editor/pplug.h"
#include "extcall/plugdvr.h"
#include "extcall/pplib.h"
#include "instio/iodevcreat.h"
#include "instio/ppdevice.h"
#include "kinds/plug.h"
#include "kinds/plugtrans.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/buttonset.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/treeview.h"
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

// The chooser lists the callable functions under the driver's name, leaving out init
// and close; a function chosen is added and edited at once, the root adds nothing. The
// tree is built once: a second use keeps its selection.
TEST_F(PPlugTest, TheChooserAddsTheChosenFunction) {
    inDialog([this] { return chooser(); },
             [this] {
                 EXPECT_EQ(items(), (TextLines{"Simulated DVM", "qsdvm_configure", "qsdvm_read", "qsdvm_readMany",
                                           "qsdvm_toMillivolts", "qsdvm_idn", "qsdvm_error_message"}));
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
