#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/advdeviceconfigdlg.h"
#include "editor/deviceconfigdlg.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/instrumentmanagerdlg.h"
#include "editor/interfaceconfigdlg.h"
#include "editor/listview.h"
#include "editor/spinfield.h"
#include "editor/vxispacepage.h"
#include "editor/tests/workspacetesting.h"
#include "editor/workspaceframe.h"
#include "instio/deviceeditor.h"
#include "instio/gpibdevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "instio/vxidevice.h"
#include "kinds/miodevice.h"
#include "kinds/operatordialogs.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/button.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/treeview.h"

namespace qel {
namespace {

// The answers the question box gives, in turn, and the questions it was asked.
std::vector<int> boxAnswers;
std::vector<std::string> questions;
bool instrumentmanagerdlgAnswerBox(const MessageRequest& request, PopupAnswer& answer) {
    questions.push_back(request.place.title + ": " + request.message);
    answer.chosen = boxAnswers.empty() ? 2 : boxAnswers.front();
    if (!boxAnswers.empty()) boxAnswers.erase(boxAnswers.begin());
    return true;
}

class InstrumentManagerDlgTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        // Suites run together share the process-wide configuration: start from none.
        IOPath::clearConfigList();
        IODriver::removeAll();
        SysConfig::configFilePath(folder.file("qel.io"));
        auto* dvm = GpibDevice::new_();
        dvm->deviceAddress(3);
        dvm->modelName("X1");
        IODevCreat::manager()->addDeviceNamedAt(dvm, "dvm", 7);
        boxBefore = operatorDialogs().messageBox;
        operatorDialogs().messageBox = instrumentmanagerdlgAnswerBox;
        boxAnswers.clear();
        questions.clear();
    }
    void TearDown() override {
        operatorDialogs().messageBox = boxBefore;
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
        WorkspaceFixture::TearDown();
    }
    // The window's button with that label, found among its views.
    static InstrumentManagerDlg* dialog() { return dynamic_cast<InstrumentManagerDlg*>(DispDriver::topModalView()); }
    // The tree's row of the item with that text.
    static TreeNode* row(TreeView* tree, const char* text) {
        for (TreeNode* n = tree->getChildItem(tree->getRootItem()); n; n = tree->getNextVisibleItem(n))
            if (n->item && std::string(n->item->text) == text) return n;
        return nullptr;
    }
    // The field on the row of the label with that text.
    static View* fieldAfter(View* v, const std::string& label) {
        if (auto* l = dynamic_cast<StringView*>(v); l && l->str() && label == l->str()) {
            Collection* row = l->superView()->subViews();
            return static_cast<View*>(row->at(row->size() - 1));
        }
        if (Collection* views = v->subViews())
            for (int i = 0; i < views->size(); ++i)
                if (View* f = fieldAfter(static_cast<View*>(views->at(i)), label)) return f;
        return nullptr;
    }
    void typeInto(View* field, const char* text) {
        if (!field) return;
        click(field->outsideOrigin() + PackedPoint(5, 5));
        type("\x01");
        type("\x0b");
        for (const char* c = text; *c; ++c) type(std::string(1, *c).c_str());
    }
    // A click on the window's row with that text, when it has one.
    void clickRow(const char* rowText) {
        InstrumentManagerDlg* d = dialog();
        TreeNode* item = d ? row(d->treeView(), rowText) : nullptr;
        if (!item) return;
        PackedPoint at, size;
        d->treeView()->labelRectOfItem(item, at, size);
        click(at + PackedPoint(5, size.y() / 2));
    }
    // Steps that open the advanced dialog of the instrument with that row text.
    void openAdvancedDialogOf(const char* rowText) {
        pump.steps.push_back([this, rowText] {
            clickRow(rowText);
            clickButton("Edit Instrument...");
        });
        pump.steps.push_back([this] { clickButton("Advanced I/O Config ..."); });
    }
    // The advanced dialog's page with that title brought to the front by a click on its tab.
    void showTab(const char* title) {
        auto* advanced = dynamic_cast<AdvDeviceConfigDlg*>(DispDriver::topModalView());
        if (!advanced) return;
        RoloDex* tabs = advanced->tabs();
        for (int i = 0; i < tabs->tabCount(); ++i)
            if (tabs->vgList()->at(i) == tabs->vgAtLabel(title))
                click(tabs->outsideOrigin() + PackedPoint(tabs->leftOfTab(i) + tabs->widthOfTab(i) / 2, 8));
    }
    static VxiSpacePage* page(View* dialog) {
        auto* advanced = dynamic_cast<AdvDeviceConfigDlg*>(dialog);
        return advanced ? dynamic_cast<VxiSpacePage*>(advanced->tabs()->vgAtLabel("A16 Space")) : nullptr;
    }
    // Column c of table row k: name, offset, format, mode.
    static View* rowField(VxiSpacePage* p, int k, int c) {
        auto* rows = static_cast<View*>(p->tableArea()->subViews()->at(0));
        if (k >= rows->subViews()->size()) return nullptr;
        return static_cast<View*>(static_cast<View*>(rows->subViews()->at(k))->subViews()->at(c));
    }
    TempFolder folder;
    bool (*boxBefore)(const MessageRequest&, PopupAnswer&) = nullptr;
};

// The window shows the configuration; a click on an instrument and on "Direct I/O" places
// a Direct I/O object for it where the user clicks next, after saving the configuration.
TEST_F(InstrumentManagerDlgTest, PlacesADirectIOObjectForTheChosenInstrument) {
    int rows = 0;
    std::string labelOfFind;
    pump.steps.push_back([&] {
        InstrumentManagerDlg* d = dialog();
        if (!d) return;
        rows = d->treeView()->getCount();
        TreeNode* dvm = row(d->treeView(), "dvm(X1@703)");
        if (!dvm) return;
        PackedPoint at, size;
        d->treeView()->labelRectOfItem(dvm, at, size);
        click(at + PackedPoint(5, size.y() / 2));
    });
    pump.steps.push_back([&] {
        InstrumentManagerDlg* d = dialog();
        if (!d) return;
        labelOfFind = IODevCreat::manager()->buttons().find;
        if (Button* direct = buttonLabelled(d, "Direct I/O")) click(direct->outsideOrigin() + PackedPoint(5, 5));
    });
    // The object is put down where the user clicks next.
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(60, 60)); });
    pump.steps.push_back([this] { type("\x1b"); });
    frame->IODeviceCreate();
    pump.steps.clear();

    EXPECT_EQ(rows, 3) << "the configuration, its interface and the instrument";
    EXPECT_EQ(labelOfFind, "Auto Configure") << "the click chose the instrument";
    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
    ASSERT_EQ(frame->rootContext()->numDevices(), 1);
    auto* directIO = dynamic_cast<MIODevice*>(frame->rootContext()->deviceAt(0));
    ASSERT_NE(directIO, nullptr);
    EXPECT_STREQ(directIO->ioDeviceName(), "dvm");
    EXPECT_TRUE(IODevCreat::savedOnce()) << "the configuration was saved first";
}

// Add Instrument opens the device dialog with the proposal for the root (GPIB at 714); its
// OK enters the instrument. A duplicate name is reported and the dialog stays open.
TEST_F(InstrumentManagerDlgTest, AddInstrumentEntersTheDeviceTheDialogShows) {
    const auto deviceDialog = [] { return dynamic_cast<DeviceConfigDlg*>(DispDriver::topModalView()); };
    std::string added;
    bool reopened = false;
    pump.steps.push_back([&] { clickButton("Add Instrument..."); });
    pump.steps.push_back([&] {
        if (deviceDialog()) clickButton("OK");
    });
    pump.steps.push_back([&] {
        if (const auto* d = dynamic_cast<GpibDevice*>(IOPath::atName("newDevice")))
            added = std::to_string(d->fullAddress());
        clickButton("Add Instrument...");
    });
    pump.steps.push_back([&] {
        DeviceConfigDlg* d = deviceDialog();
        if (!d) return;
        auto* name = dynamic_cast<GenField*>(d->fieldAt(1));
        if (name) click(name->outsideOrigin() + PackedPoint(5, 5));
        type("\x01");
        type("\x0b");
        type("DVM");
        clickButton("OK");
    });
    pump.steps.push_back([&] {
        reopened = deviceDialog() != nullptr;
        clickButton("Cancel");
    });
    pump.steps.push_back([this] { type("\x1b"); });
    frame->IODeviceCreate();
    pump.steps.clear();

    EXPECT_EQ(added, "714");
    EXPECT_TRUE(reopened) << "the refused name keeps the dialog open";
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_NE(reporter.reports[0].find("Duplicate device name. Change \"DVM\" to be unique."), std::string::npos)
        << reporter.reports[0];
    EXPECT_EQ(IOPath::configList()->size(), 2) << "dvm and newDevice only";
}

// Cancel with changes asks first: Cancel keeps the window, No reads the file again and
// closes it, so the instrument added meanwhile is gone.
TEST_F(InstrumentManagerDlgTest, CancelAsksBeforeThrowingChangesAway) {
    SysConfig::writeSysConfig();
    boxAnswers = {2, 1};
    bool stillOpen = false;
    pump.steps.push_back([&] { clickButton("Add Instrument..."); });
    pump.steps.push_back([&] { clickButton("OK"); });
    pump.steps.push_back([&] { clickButton("Cancel"); });
    pump.steps.push_back([&] {
        stillOpen = dialog() != nullptr;
        clickButton("Cancel");
    });
    frame->IODeviceCreate();
    pump.steps.clear();

    EXPECT_TRUE(stillOpen) << "Cancel in the question";
    EXPECT_EQ(questions, (std::vector<std::string>{"Instrument Manager: Save configuration changes?",
                                                   "Instrument Manager: Save configuration changes?"}));
    EXPECT_EQ(IOPath::atName("newDevice"), nullptr) << "No read the file again";
    EXPECT_NE(IOPath::atName("dvm"), nullptr);
    EXPECT_FALSE(IODevCreat::manager()->configChanged());
    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
}

// The program's modified state is the question's business no more than the manager's:
// No reads the file again and the Direct I/O object on the work area takes up the
// re-read instrument, with the program left as unmodified as it was.
TEST_F(InstrumentManagerDlgTest, NoLeavesTheProgramAsUnmodifiedAsItWas) {
    SysConfig::writeSysConfig();
    IODevCreat::manager()->tree().select(IODevCreat::manager()->tree().root().children.at(0)->children.at(0).get());
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(60, 60)); });
    frame->createObject(IODevCreat::manager()->getDevice(1).c_str());
    pump.steps.clear();
    ASSERT_EQ(frame->rootContext()->numDevices(), 1);
    modelSession().modified = false;

    boxAnswers = {1};
    pump.steps.push_back([&] { clickButton("Add Instrument..."); });
    pump.steps.push_back([&] { clickButton("OK"); });
    pump.steps.push_back([&] { clickButton("Cancel"); });
    frame->IODeviceCreate();
    pump.steps.clear();

    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(IOPath::atName("newDevice"), nullptr) << "No read the file again";
    auto* directIO = dynamic_cast<MIODevice*>(frame->rootContext()->deviceAt(0));
    ASSERT_NE(directIO, nullptr);
    EXPECT_EQ(directIO->ioDevice(), IOPath::atName("dvm")) << "the object uses the re-read instrument";
    EXPECT_FALSE(modelSession().modified);
}

// Yes saves; without changes nothing is asked.
TEST_F(InstrumentManagerDlgTest, CancelSavesTheChangesOnYes) {
    boxAnswers = {0};
    pump.steps.push_back([&] { clickButton("Add Instrument..."); });
    pump.steps.push_back([&] { clickButton("OK"); });
    pump.steps.push_back([&] { clickButton("Cancel"); });
    frame->IODeviceCreate();
    pump.steps.clear();
    ASSERT_EQ(questions.size(), 1u);
    IOPath::clearConfigList();
    IODriver::removeAll();
    SysConfig::readSysConfig();
    EXPECT_NE(IOPath::atName("newDevice"), nullptr) << "saved";

    pump.steps.push_back([&] { clickButton("Cancel"); });
    frame->IODeviceCreate();
    pump.steps.clear();
    EXPECT_EQ(questions.size(), 1u) << "nothing changed, nothing asked";
}

// "Edit Interface..." opens the interface dialog on the selected interface. Made VXI, the
// GPIB interface at 7 moves to 8 (7 is its own under the other kind) and its instrument
// becomes a VXI one there under the same name; a code typed out of range shows the last
// accepted one and OK opens the dialog again on it; a step skips the codes another kind
// holds; Cancel changes nothing.
TEST_F(InstrumentManagerDlgTest, EditInterfaceMovesTheInterfaceAndItsInstruments) {
    using Steps = std::vector<std::function<void()>>;
    struct Case {
        const char* name;
        Steps steps;
        std::vector<std::string> shownCodes;  // the address field's text at each look
        std::vector<std::string> rows;
    };
    const auto dlg = [] { return dynamic_cast<InterfaceConfigDlg*>(DispDriver::topModalView()); };
    std::vector<std::string> shown;
    const auto look = [&] {
        if (InterfaceConfigDlg* d = dlg()) shown.push_back(static_cast<SpinField*>(d->argAt(1))->strAt(0));
    };
    // The list opens in a loop of its own: the click on its line is the next step.
    const auto chooseKind = [this, dlg](int line) {
        auto kinds = std::make_shared<EnumField*>(nullptr);
        return Steps{[this, dlg, kinds] {
                         if (InterfaceConfigDlg* d = dlg()) *kinds = dynamic_cast<EnumField*>(d->argAt(0));
                         if (*kinds) click((*kinds)->outsideOrigin() + PackedPoint(5, 5));
                     },
                     [this, kinds, line] {
                         ListView* list = *kinds ? (*kinds)->dropDownList() : nullptr;
                         if (list)
                             click(list->outsideOrigin() + PackedPoint(10, list->lineHeight() * line + list->lineHeight() / 2 + 2));
                     }};
    };
    const auto typeCode = [this, dlg](const char* code) {
        return [this, dlg, code] {
            if (InterfaceConfigDlg* d = dlg()) typeInto(d->argAt(1), code);
            type("\t");
        };
    };
    const auto stepDown = [this, dlg] {
        if (InterfaceConfigDlg* d = dlg()) {
            View* field = d->argAt(1);
            click(field->outsideOrigin() + PackedPoint(field->outsideWidth() - field->outsideHeight() / 2,
                                                       field->outsideHeight() * 3 / 4));
        }
    };
    const auto press = [this](const char* label) { return [this, label] { clickButton(label); }; };
    const auto join = [](std::initializer_list<Steps> parts) {
        Steps all;
        for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<std::string> unchanged{"My configuration", "Xo-IB7", "dvm(X1@703)"};
    const std::vector<Case> cases = {
        {"VXI", join({chooseKind(1), {look, press("OK")}}), {"8"}, {"My configuration", "VXI8", "dvm(X1@8024)"}},
        {"back to Xo-IB", join({chooseKind(1), {look}, chooseKind(0), {look, press("Cancel")}}), {"8", "7"}, unchanged},
        {"a step down skips the code GPIB holds",
         join({chooseKind(1), {stepDown, look, press("OK")}}),
         {"6"},
         {"My configuration", "VXI6", "dvm(X1@6024)"}},
        {"out of range", {typeCode("40000"), look, press("OK"), look, press("Cancel")}, {"7", "7"}, unchanged},
    };
    for (const Case& c : cases) {
        IOPath::clearConfigList();
        IODriver::removeAll();
        auto* dvm = GpibDevice::new_();
        dvm->deviceAddress(3);
        dvm->modelName("X1");
        IODevCreat::manager()->addDeviceNamedAt(dvm, "dvm", 7);
        shown.clear();
        pump.steps.push_back([this] { clickRow("Xo-IB7"); });
        // The click relabels the button.
        pump.steps.push_back(press("Edit Interface..."));
        for (const auto& step : c.steps) pump.steps.push_back(step);
        pump.steps.push_back(press("Save Config"));
        frame->IODeviceCreate();
        pump.steps.clear();

        for (const std::string& r : reporter.reports) ADD_FAILURE() << c.name << ": " << r;
        reporter.reports.clear();
        EXPECT_EQ(shown, c.shownCodes) << c.name;
        Owned<TreeView> tree(InstrumentManagerDlg::giveMeTreeView());
        std::vector<std::string> rows;
        for (TreeNode* n = tree->getRootItem()->firstChild; n; n = tree->getNextVisibleItem(n))
            rows.emplace_back(n->item->text);
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

// The device and interface dialogs open centred on the manager, wherever it stands.
TEST_F(InstrumentManagerDlgTest, TheConfigurationDialogsOpenOnTheManager) {
    std::vector<std::string> offCentre;
    InstrumentManagerDlg* manager = nullptr;
    const auto look = [&](const char* what) {
        return [&, what] {
            View* top = DispDriver::topModalView();
            if (!manager || !top || top == manager) return offCentre.push_back(std::string(what) + ": not open");
            const PackedPoint d = top->outsideCenter() - manager->outsideCenter();
            if (std::abs(d.x()) > 1 || std::abs(d.y()) > 1)
                offCentre.push_back(std::string(what) + " off by " + std::to_string(d.x()) + "," + std::to_string(d.y()));
            clickButton("Cancel");
        };
    };
    pump.steps.push_back([&] {
        if ((manager = dialog())) manager->outsideOrigin({4, 6});
    });
    pump.steps.push_back([this] { clickButton("Add Instrument..."); });
    pump.steps.push_back(look("device dialog"));
    pump.steps.push_back([this] { clickRow("Xo-IB7"); });
    pump.steps.push_back([this] { clickButton("Edit Interface..."); });
    pump.steps.push_back(look("interface dialog"));
    pump.steps.push_back([this] { type("\x1b"); });
    frame->IODeviceCreate();
    pump.steps.clear();

    EXPECT_TRUE(offCentre.empty()) << offCentre.front();
}

// Pick mode (a Direct I/O object's Show Config): the name is a list of the configured
// instruments; choosing one shows its address, and OK answers it.
TEST_F(InstrumentManagerDlgTest, PickModeShowsAndAnswersThePickedInstrument) {
    auto* counter = GpibDevice::new_();
    counter->deviceAddress(22);
    IODevCreat::manager()->addDeviceNamedAt(counter, "frequency counter in rack 2", 7);
    auto* dvm = dynamic_cast<IODevice*>(IOPath::atName("dvm"));
    DeviceEditor editor(*dvm, DeviceEditor::Mode::pick);
    const auto dlg = [] { return dynamic_cast<DeviceConfigDlg*>(DispDriver::topModalView()); };
    EnumField* names = nullptr;
    bool wholeNameShown = false;
    std::vector<std::string> offered;
    std::string address;
    pump.steps.push_back([&] {
        if (DeviceConfigDlg* d = dlg()) names = dynamic_cast<EnumField*>(d->argAt(0));
        if (names) wholeNameShown = names->outsideWidth() >= names->defaultExtent().x();
        if (names) click(names->outsideOrigin() + PackedPoint(5, 5));
    });
    pump.steps.push_back([&] {
        ListView* list = names ? names->dropDownList() : nullptr;
        if (!list) return;
        for (int i = 0; i < list->modelSize(); ++i) offered.emplace_back(list->formattedStrAt(i));
        click(list->outsideOrigin() + PackedPoint(10, list->lineHeight() * 3 / 2 + 2));
    });
    pump.steps.push_back([&] {
        if (DeviceConfigDlg* d = dlg()) address = static_cast<GenField*>(d->argAt(2))->str();
        clickButton("OK");
    });
    const bool accepted = DeviceConfigDlg::run(editor);
    pump.steps.clear();

    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
    EXPECT_EQ(offered, (std::vector<std::string>{"dvm", "frequency counter in rack 2"}));
    EXPECT_TRUE(wholeNameShown) << "the closed list is as wide as its longest name";
    EXPECT_EQ(address, "722");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(editor.accept(), counter);
}

// "Advanced I/O Config ..." opens the advanced dialog on the device as the fields show it
// (a serial one: its own page); its settings reach the instrument with the device
// dialog's OK.
TEST_F(InstrumentManagerDlgTest, AdvancedSettingsReachTheInstrumentOnOk) {
    auto* meter = RSDevice::new_();
    IODevCreat::manager()->addDeviceNamedAt(meter, "meter", 9);
    IODevCreat::manager()->populateTreeView();
    std::string tabs;
    openAdvancedDialogOf("meter(@9)");
    pump.steps.push_back([&] {
        auto* advanced = dynamic_cast<AdvDeviceConfigDlg*>(DispDriver::topModalView());
        if (!advanced) return;
        tabs = std::to_string(advanced->tabs()->tabCount());
        for (const char* label : {"General", "Serial", "Direct I/O", "Plug&play Driver", "Panel Driver"})
            if (advanced->tabs()->vgAtLabel(label)) tabs += std::string(" ") + label;
        typeInto(fieldAfter(advanced, "Timeout (sec):"), "2.5");
        typeInto(fieldAfter(advanced, "Description (optional):"), "DMM-3 meter");
    });
    pump.steps.push_back([&] {
        if (dynamic_cast<AdvDeviceConfigDlg*>(DispDriver::topModalView())) clickButton("OK");
    });
    pump.steps.push_back([&] {
        if (dynamic_cast<DeviceConfigDlg*>(DispDriver::topModalView())) clickButton("OK");
    });
    pump.steps.push_back([&] { clickButton("Save Config"); });
    frame->IODeviceCreate();
    pump.steps.clear();

    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
    EXPECT_EQ(tabs, "5 General Serial Direct I/O Plug&play Driver Panel Driver");
    EXPECT_EQ(meter->timeout(), 2.5);
    EXPECT_STREQ(meter->modelName(), "DMM-3 meter");
    EXPECT_TRUE(questions.empty());
}

// The "A16 Space" page of a VXI instrument: a register added and typed with an offset
// outside A16 is refused on OK and the dialog opens again with the rows as typed; once
// it passes, the device dialog's OK writes it.
TEST_F(InstrumentManagerDlgTest, VxiRegistersAreRefusedUntilEveryRowPasses) {
    auto* card = VXIDevice::new_();
    card->addEntry(VxiRegisterList::ReadRegisters, "id", 0, ENCODING_WORD16);
    IODevCreat::manager()->addDeviceNamedAt(card, "card", 16);
    card->fullAddress(16024);
    IODevCreat::manager()->populateTreeView();
    const auto a16Page = [] { return page(DispDriver::topModalView()); };
    const auto typeRow = [&](int k, int column, const char* text) {
        if (VxiSpacePage* p = a16Page()) typeInto(rowField(p, k, column), text);
    };
    std::vector<std::string> shown;
    openAdvancedDialogOf("card(@16024)");
    pump.steps.push_back([&] { showTab("A16 Space"); });
    pump.steps.push_back([&] { clickButton("Add Register"); });
    pump.steps.push_back([&] { typeRow(1, 0, "far"); });
    pump.steps.push_back([&] { typeRow(1, 1, "64"); });
    pump.steps.push_back([&] { clickButton("OK"); });
    pump.steps.push_back([&] {
        VxiSpacePage* p = a16Page();
        if (!p) return;
        VxiSpaceTable table(VxiSpaceTable::registers);
        p->putInto(table);
        for (const VxiSpaceTable::Row& r : table.rows) shown.push_back(r.name + "@" + std::to_string(r.offset));
    });
    pump.steps.push_back([&] { showTab("A16 Space"); });
    pump.steps.push_back([&] { typeRow(1, 1, "62"); });
    pump.steps.push_back([&] { clickButton("OK"); });
    pump.steps.push_back([&] {
        if (dynamic_cast<DeviceConfigDlg*>(DispDriver::topModalView())) clickButton("OK");
    });
    pump.steps.push_back([&] { clickButton("Save Config"); });
    frame->IODeviceCreate();
    pump.steps.clear();

    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_NE(reporter.reports[0].find("Illegal address"), std::string::npos) << reporter.reports[0];
    EXPECT_EQ(shown, (std::vector<std::string>{"id@0", "far@64"})) << "opened again as typed";
    auto* stored = dynamic_cast<VXIDevice*>(IOPath::atName("card"));
    ASSERT_NE(stored, nullptr);
    const VxiRegisterList& reads = stored->list(VxiRegisterList::ReadRegisters);
    ASSERT_EQ(reads.count(), 2);
    EXPECT_STREQ(reads.atPosition(1)->entryName(), "far");
    EXPECT_EQ(reads.atPosition(1)->offset(), 62u);
}

// Print: after the printer dialog the main window prints the configuration's tree alone,
// as the window shows it, and the window stays open.
TEST_F(InstrumentManagerDlgTest, PrintPrintsTheConfigurationsTree) {
    bool stillOpen = false;
    pump.steps.push_back([&] { clickButton("Print"); });
    pump.steps.push_back([&] { type("\r"); });
    pump.steps.push_back([&] {
        stillOpen = dialog() != nullptr;
        clickButton("Save Config");
    });
    Paper::pages.clear();
    frame->IODeviceCreate();
    pump.steps.clear();

    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(Paper::pages.size(), 1u);
    const Page& page = Paper::pages[0];
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [](const std::string& i) { return i.rfind("'I/O Configuration' ", 0) == 0; }))
        << ::testing::PrintToString(page);
    Owned<TreeView> tree(InstrumentManagerDlg::giveMeTreeView());
    std::vector<std::string> rows;
    for (TreeNode* n = tree->getRootItem()->firstChild; n; n = tree->getNextVisibleItem(n)) rows.emplace_back(n->item->text);
    EXPECT_EQ(rows, (std::vector<std::string>{"My configuration", "Xo-IB7", "dvm(X1@703)"}));
}

}  // namespace
}  // namespace qel
