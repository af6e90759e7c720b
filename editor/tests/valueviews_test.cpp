#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/formulaviews.h"
#include "editor/kindvalueviews.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/sourceviews.h"
#include "editor/symexprfield.h"
#include "expr/symbolicexpr.h"
#include "editor/labeledfieldsview.h"
#include "editor/numdimsview.h"
#include "editor/pcall.h"
#include "editor/pcollector.h"
#include "editor/pconstant.h"
#include "editor/propdlg.h"
#include "editor/propgroups.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"
#include "editor/tests/fieldfixture.h"
#include "editor/tests/valueviewfixture.h"
#include "toolkit/menuview.h"
#include "toolkit/menuitem.h"
#include "model/rootcontext.h"
#include "kinds/accumulator.h"
#include "editor/tests/menulabels.h"
#include "kinds/callfunc.h"
#include "kinds/constant.h"
#include "kinds/arbwavegen.h"
#include "kinds/bivarregr.h"
#include "kinds/collector.h"
#include "kinds/counter.h"
#include "kinds/shiftreg.h"
#include "kinds/forcount.h"
#include "kinds/fromthru.h"
#include "kinds/ifelse.h"
#include "kinds/mappings.h"
#include "kinds/toarray.h"
#include "kinds/setvalue.h"
#include "kinds/random.h"
#include "kinds/raiseerror.h"
#include "kinds/signalbuild.h"
#include "kinds/slidingcoll.h"
#include "kinds/stopwatch.h"
#include "kinds/vfuncgen.h"
#include "kinds/vnoisegen.h"
#include "kinds/vpulsegen.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"
#include "values/int.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"
#include "values/tests/mathtesting.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

// The typed expression is evaluated into the constant's own value, which the next run
// puts out; the program counts as changed.
TEST_F(ValueViewsTest, AnEntryInAConstantIsEvaluatedStoredAndPutOutByTheNextRun) {
    Constant* m = constant(realScalar(1));
    auto* v = view<PConstant>(m);
    m->clearModified();
    type(v->valueField(), "2*3+1");
    EXPECT_STREQ(m->dataContainer()->str(), "7");
    EXPECT_TRUE(m->isModified());
    m->execute();
    ASSERT_NE(m->outputAt(1)->signal(), nullptr);
    EXPECT_EQ(reals(m->outputAt(1)->signal()), std::vector<double>{7});
}

// A number constant offers its format and keeps it in its block; a value typed into it
// still shows through the format.
TEST_F(ValueViewsTest, ANumberFormatViewKeepsItsFormatAndShowsTheValue) {
    Constant* m = constant(realScalar(1.5));
    auto* v = view<PConstant>(m);
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(showFormat real)\n")));
    v->getFrom(in.get());
    EXPECT_TRUE(v->showsReal());
    EXPECT_NE(v->valueField()->formatter(), nullptr);
    type(v->valueField(), "0.25*2");
    EXPECT_STREQ(v->valueField()->str(), "0.5");
    Owned<MemStream> out(MemStream::new_());
    v->saveToLevel(out.get(), 1);
    ASSERT_NE(out->readBuffer(), nullptr);
    EXPECT_NE(std::string(out->readBuffer()).find("(showFormat real)"), std::string::npos) << out->readBuffer();
    Owned<PConstant> twin(static_cast<PConstant*>(v->copy()));
    EXPECT_TRUE(twin->showsReal());
    EXPECT_NE(twin->valueField(), v->valueField());
}

// A constant reset at each run keeps the program unchanged by an entry; one whose editing
// an input switched off refuses the keys.
TEST_F(ValueViewsTest, AnInitialisedConstantStaysUnmodifiedAndALockedOneTakesNoEntry) {
    Constant* m = constant(realScalar(1));
    m->initializeAtPrerun(true);
    auto* v = view<PConstant>(m);
    m->clearModified();
    type(v->valueField(), "5");
    EXPECT_STREQ(m->dataContainer()->str(), "5");
    EXPECT_FALSE(m->isModified());
    m->disableEditing();
    type(v->valueField(), "9");
    EXPECT_STREQ(m->dataContainer()->str(), "5");
    m->enableEditing();
    type(v->valueField(), "9");
    EXPECT_STREQ(m->dataContainer()->str(), "9");
}

// An array shows one element per line, at most ten of them, and takes that height.
TEST_F(ValueViewsTest, AnArrayConstantShowsUpToTenLines) {
    struct Case {
        int elements;
        int lines;
    };
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{25, 10}}) {
        std::vector<double> values(static_cast<std::size_t>(c.elements), 2.5);
        Constant* m = constant(realVector(values));
        auto* v = view<PConstant>(m);
        GenField* field = v->valueField();
        EXPECT_TRUE(field->multiLine()) << c.elements;
        EXPECT_EQ(v->defaultExtent().y(), field->lineHeight() * c.lines + 8) << c.elements;
    }
    Constant* scalar = constant(realScalar(0));
    EXPECT_FALSE(view<PConstant>(scalar)->valueField()->multiLine());
}

// The properties page reshapes the value and sets its entry and stepping settings on OK:
// an integer's step is whole, a size below 1 gives one element, and an array is neither
// stepped, masked nor sent on entry.
TEST_F(ValueViewsTest, TheConstantsPageReshapesTheValueAndSetsItsStepping) {
    struct Case {
        const char* what;
        Container* value;
        const char* format;  // the view's number format, nil for none
        bool mask;
        bool toArray;
        const char* size;
        const char* detent;
        std::int16_t dims;
        int elements;
        bool stepping;
        double detentStored;
    };
    const Case cases[] = {
        {"integer, stepped by 2.5", LongInt::new_()->longValue(4), "int", false, false, nullptr, "2.5", 0, 1, true, 3},
        {"real made an array of 0", static_cast<Real*>(Real::new_())->realValue(1), "real", false, true, "0", nullptr, 1,
         1, false, 1},
        {"masked text made an array of 4", CString::new_()->str("pw"), nullptr, true, true, "4", nullptr, 1, 4, false, 1},
        {"real array made a scalar", realVector({1, 2, 3}), "real", false, false, nullptr, nullptr, 0, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Constant* m = constant(c.value);
        m->isPasswordMaskEnabled(c.mask)->isAutoTrigger(true);
        auto* v = view<PConstant>(m);
        if (c.format) {
            const std::string block = std::string("(showFormat ") + c.format + ")\n";
            Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(block.c_str())));
            v->getFrom(in.get());
        }
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        v->addPropertiesTo(dialog.get());
        const PConstant::PageFields& page = v->page();
        ASSERT_NE(page.mode, nullptr);
        EXPECT_EQ(page.password != nullptr, c.format == nullptr) << "a number is never masked";
        const bool wasArray = c.value->numDims() > 0;
        EXPECT_EQ(page.mode->activeButton(), wasArray ? 1 : 0);
        EXPECT_EQ(page.size->editEnabled(), wasArray);
        EXPECT_EQ(v->executionGroup()->autoBox()->editEnabled(), !wasArray);
        if (c.toArray != wasArray) {
            page.mode->activateButton(c.toArray ? 1 : 0);
            v->configModeChanged();
        }
        if (c.size) type(page.size, c.size);
        if (c.detent) {
            ASSERT_NE(page.stepping, nullptr);
            EXPECT_FALSE(page.detent->editEnabled()) << "stepping is off";
            page.stepOn->setState(true);
            v->spinFieldOn();
            type(page.detent, c.detent);
        }
        m->clearModified();
        v->setPropertiesFrom(dialog.get());
        EXPECT_EQ(v->page().mode, nullptr) << "the page is let go";
        EXPECT_EQ(m->dataContainer()->numDims(), c.dims);
        EXPECT_EQ(m->dataContainer()->curNumElements(), c.elements);
        EXPECT_EQ(m->showSpinField(), c.stepping);
        double detent = 0;
        static_cast<const Constant*>(m)->detentSize(&detent);
        EXPECT_EQ(detent, c.detentStored);
        EXPECT_FALSE(m->isPasswordMaskEnabled());
        EXPECT_EQ(m->isAutoTrigger(), !c.toArray) << "an array is not sent on entry";
        EXPECT_TRUE(m->isModified());
        EXPECT_EQ(v->valueField()->multiLine(), c.dims > 0) << "the view shows the new shape";
    }
}

// The count a Counter holds is shown as it changes, and cannot be typed over.
TEST_F(ValueViewsTest, TheCounterShowsItsCountReadOnly) {
    auto* m = object<Counter>();
    m->addOutput()->name("Count");
    auto* v = view<ICounter>(m);
    for (int i = 0; i < 3; ++i) m->execute();
    CXField* field = v->valueField();
    ASSERT_EQ(field->model(), static_cast<Object*>(m->countComponent()));
    EXPECT_STREQ(field->str(), "3");
    type(field, "40");
    EXPECT_STREQ(field->str(), "3");
    m->clear();
    EXPECT_STREQ(field->str(), "0");
}

// A Timer's view is empty until the first interval, shows each interval read-only,
// empties on a clear and shows the next interval again.
TEST_F(ValueViewsTest, TheTimerShowsItsIntervalsReadOnlyAndEmptiesOnAClear) {
    auto* m = object<StopWatch>();
    m->addSequencePins();
    m->addOutput()->name("T2 - T1");
    auto* v = view<IStopWatch>(m);
    CXField* field = v->valueField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->model(), nullptr);
    m->executeDataPins();
    m->executeXeqPin();
    ASSERT_NE(m->timerComponent(), nullptr);
    ASSERT_EQ(field->model(), static_cast<Object*>(m->timerComponent()));
    m->timerComponent()->realValue(0.25);
    m->timerComponent()->changed(Change::value);
    EXPECT_STREQ(field->str(), "0.25");
    type(field, "40");
    EXPECT_EQ(m->timerComponent()->realValue(), 0.25);
    m->clear();
    EXPECT_EQ(field->model(), nullptr);
    m->executeXeqPin();
    EXPECT_EQ(field->model(), static_cast<Object*>(m->timerComponent()));
}

// The object menu of the kinds that keep values across runs holds "C&lear", which empties
// the model; only the Sliding Collector's is offered while the object is imported.
TEST_F(ValueViewsTest, TheClearItemEmptiesTheObject) {
    auto* counter = object<Counter>();
    counter->addOutput()->name("Count");
    auto* accumulator = object<Accumulator>();
    auto* window = object<RVecColl>();
    auto* collector = object<Collector>();
    auto* shifter = object<ShiftReg>();
    const struct {
        const char* what;
        NPortDevice* model;
        PTabVG* view;
        const char* description;
        bool offeredWhenImported;
    } cases[] = {
        {"Counter", counter, view<ICounter>(counter), "Clears the contents of the Counter", false},
        {"Accumulator", accumulator, view<IAccumulator>(accumulator), "Clears the contents of the Accumulator", false},
        {"Sliding Collector", window, view<PRVecColl>(window), "Clears the contents of the Sliding Collector", true},
        {"Collector", collector, view<PCollector>(collector), "Clears the contents of the Collector", false},
        {"Shift Register", shifter, view<PShiftReg>(shifter), "Clears the contents of the Shift Register", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owned<RootContext> owner(static_cast<RootContext*>(RootContext::new_()));
        for (bool imported : {false, true}) {
            c.model->context(owner.get());
            owner->isImported(imported);
            Owned<MenuView> menu(c.view->defaultMenu());
            ASSERT_EQ(menutesting::labels(menu.get()), "C&lear");
            EXPECT_STREQ(menu->itemAt(0)->descriptionStr(), c.description);
            EXPECT_EQ(menu->itemAt(0)->isVisible(), !imported || c.offeredWhenImported) << imported;
        }
        c.model->context(nullptr);
    }
    for (int i = 0; i < 3; ++i) counter->execute();
    Owned<MenuView> menu(cases[0].view->defaultMenu());
    menu->itemAt(0)->execute();
    EXPECT_STREQ(static_cast<ICounter*>(cases[0].view)->valueField()->str(), "0");
}

// For Count's count is typed in unless an input of its name feeds it.
TEST_F(ValueViewsTest, ACountFedByAnInputIsReadOnlyUntilThePinGoes) {
    auto* m = object<ForCount>();
    auto* v = view<PForCount>(m);
    m->clearModified();
    type(v->valueField(), "4+1");
    EXPECT_EQ(m->countValue(), 5);
    EXPECT_TRUE(m->isModified());
    InputTerm* pin = m->addInput();
    pin->name("Count");
    pin->tag("Count");
    m->changedAt(Change::inputAdded, m->numInputs());
    type(v->valueField(), "8");
    EXPECT_EQ(m->countValue(), 5);
    m->changedAt(Change::inputDeleting, m->numInputs());
    m->deleteInput(m->numInputs());
    m->changed(Change::value);
    type(v->valueField(), "8");
    EXPECT_EQ(m->countValue(), 8);
}

// Each setting has its labelled row; numbers are evaluated, a message is taken as typed.
TEST_F(ValueViewsTest, LabelledSettingsAreEditedInTheirOwnRows) {
    auto* range = object<FromThru>();
    auto* v = view<PFromThru>(range);
    ASSERT_NE(v->fieldAt(2), nullptr);
    EXPECT_EQ(v->labelAt(0), "From");
    EXPECT_EQ(v->labelAt(2), "Step");
    range->clearModified();
    type(v->fieldAt(1), "2**3");
    EXPECT_EQ(range->thruValue(), 8);
    EXPECT_TRUE(range->isModified());
    InputTerm* pin = range->addInput();
    pin->name("Thru");
    pin->tag("Thru");
    range->changedAt(Change::inputAdded, range->numInputs());
    type(v->fieldAt(1), "1");
    EXPECT_EQ(range->thruValue(), 8);
    type(v->fieldAt(0), "3");
    EXPECT_EQ(range->startValue(), 3);

    auto* raise = object<RaiseError>();
    auto* r = view<PRaiseError>(raise);
    type(r->fieldAt(0), "100+1");
    type(r->fieldAt(1), "Out of range");
    EXPECT_EQ(raise->errorCode(), 101);
    EXPECT_STREQ(raise->errorMsg(), "Out of range");
}

// Set Field's formulas are typed in place, unless a control input sets one of them.
TEST_F(ValueViewsTest, SetFieldsFormulasAreTypedInPlace) {
    auto* m = object<SetValue>();
    auto* v = view<PSetVal>(m);
    ASSERT_EQ(v->leftField()->model(), static_cast<Object*>(m->expr1()));
    ASSERT_EQ(v->rightField()->model(), static_cast<Object*>(m->expr2()));
    m->clearModified();
    type(v->rightField(), "B*2");
    EXPECT_STREQ(m->expr2()->str(), "B*2");
    EXPECT_TRUE(m->isModified());
    m->addControlInputNamedAt("Left Formula", static_cast<std::int16_t>(m->numInputs() + 1));
    m->changedAt(Change::inputAdded, m->numInputs());
    const std::string before = m->expr1()->str();
    type(v->leftField(), "Rec.gain");
    EXPECT_EQ(m->expr1()->str(), before);
}

// One field per condition above "Else"; a condition added to the object gets its field.
TEST_F(ValueViewsTest, IfThenElseShowsOneFieldPerCondition) {
    auto* m = object<IfElse>();
    m->addExprAt("A<2", 0);
    auto* v = view<PIfElse>(m);
    ASSERT_EQ(v->numFields(), 1);
    m->clearModified();
    type(v->fieldAt(0), "A==3");
    EXPECT_STREQ(m->conditionAt(0)->str(), "A==3");
    EXPECT_TRUE(m->isModified());
    m->addExprAt("A>10", 1);
    m->changedAt(Change::outputAdded, 2);
    ASSERT_EQ(v->numFields(), 2);
    EXPECT_EQ(v->fieldAt(1)->model(), static_cast<Object*>(m->conditionAt(1)));
    m->changedAt(Change::editingOff, 0);
    type(v->fieldAt(1), "A>20");
    EXPECT_STREQ(m->conditionAt(1)->str(), "A>10");
}

// Call Function's name is typed in its view: the object calls it and is titled by it; a
// text that is no name is refused and changes nothing; a name an input feeds is not typed.
TEST_F(ValueViewsTest, CallFunctionsNameIsTypedInItsView) {
    auto* call = object<Call>();
    auto* v = view<PCall>(call);
    ASSERT_NE(v->nameField(), nullptr);
    EXPECT_EQ(v->nameField()->strAt(0), "myFunction");
    type(v->nameField(), "lib.Half");
    EXPECT_STREQ(call->function(), "lib.Half");
    EXPECT_STREQ(call->name(), "Call lib.Half");
    EXPECT_TRUE(call->isModified());
    EXPECT_FALSE(v->canConfigurePinout()) << "no function has that name here";

    static_cast<Container*>(v->nameField()->model())->str("1abc");
    EXPECT_EQ(raisedCode([&] { v->setFuncName(v->nameField()->model(), 0); }), 629);
    errClear();
    errorState.errorSource = nullptr;
    EXPECT_STREQ(call->function(), "lib.Half");
    EXPECT_EQ(v->nameField()->strAt(0), "lib.Half") << "the field shows the name kept";

    call->addControlInputNamedAt("Function Name", 1)->tag("Function Name");
    call->changedAt(Change::inputAdded, 1);
    EXPECT_FALSE(v->nameField()->editEnabled());
}

// A 2.x program's Call offers, on its properties page, whether char * parameters become
// output pins; a later program has no page. The name field is at least 20 wide.
TEST_F(ValueViewsTest, CallFunctionsPageChoosesTheOldParameterMode) {
    auto* call = object<Call>();
    auto* v = view<PCall>(call);
    EXPECT_GE(v->nameField()->fieldWidth(), 20);
    const struct {
        const char* mode;
        bool ticked;
        const char* after;
    } cases[] = {{"rev2x_22rules", true, "rev2x_30rules"}, {"rev2x_30rules", false, "rev2x_22rules"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        call->parmModeStr(c.mode);
        call->clearModified();
        Owned<ViewGroup> page(v->privateMainVG());
        ASSERT_NE(v->charOutputsBox(), nullptr);
        EXPECT_EQ(v->charOutputsBox()->isActive(), !c.ticked) << "the box shows the mode";
        c.ticked ? v->charOutputsBox()->activate() : v->charOutputsBox()->deactivate();
        v->setPrivateMain(page.get());
        EXPECT_STREQ(call->parmModeStr(), c.after);
        EXPECT_TRUE(call->isModified());
    }
    call->parmModeStr("rev30");
    EXPECT_EQ(v->privateMainVG(), nullptr);
}

// Each settings view shows one labelled row per setting, its field on the object's own
// value of that name.
TEST_F(ValueViewsTest, SettingsViewsLabelAndBindOneRowPerSetting) {
    struct Case {
        NPortDevice* model;
        LabeledFieldsView* view;
        std::vector<std::string> labels;
        std::vector<const char*> values;
    };
    auto* arb = object<ArbWaveGen>();
    arb->name("Arb Shape");
    const Case cases[] = {
        {nullptr, nullptr, {"Range from", "Range to"}, {"Low", "High"}},
        {nullptr, nullptr, {"Function", "Frequency", "Amplitude", "DcOffset", "Phase", "Time Span", "Num Points"},
         {"Function", "Frequency", "Amplitude", "DcOffset", "Phase", "Time Span", "Num Points"}},
        {nullptr, nullptr, {"Amplitude", "Time Span", "Num Points"}, {"Amplitude", "Time Span", "Num Points"}},
        {arb, nullptr, {"Arb Shape"}, {"Num Points"}},
        {nullptr, nullptr, {"Array Size", "Trigger Every"}, {"Array Size", "Trigger Every"}},
        {nullptr, nullptr, {"Time Span"}, {"Time Span"}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all[0].model = object<RandomValue>(), all[0].view = view<PRandValue>(all[0].model);
    all[1].model = object<VFuncGen>(), all[1].view = view<PVFuncGen>(all[1].model);
    all[2].model = object<VNoiseGen>(), all[2].view = view<PVNoiseGen>(all[2].model);
    all[3].view = view<PArbWave>(arb);
    all[4].model = object<RVecColl>(), all[4].view = view<PRVecColl>(all[4].model);
    all[5].model = object<ToWf>(), all[5].view = view<PToWf>(all[5].model);
    for (const Case& c : all) {
        NPortDevice* m = c.model ? c.model : arb;
        SCOPED_TRACE(c.labels.front());
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            const int row = static_cast<int>(i);
            EXPECT_EQ(c.view->labelAt(row), c.labels[i]);
            ASSERT_NE(c.view->rowField(row), nullptr);
            EXPECT_EQ(c.view->rowField(row)->model(), static_cast<Object*>(m->componentNamed(c.values[i])));
        }
        EXPECT_EQ(c.view->rowField(static_cast<int>(c.labels.size())), nullptr);
    }

    // The generator's function is a choice, its phase a value after the unit's choice.
    auto* gen = static_cast<VFuncGen*>(all[1].model);
    LabeledFieldsView* v = all[1].view;
    EXPECT_NE(dynamic_cast<EnumField*>(v->rowField(0)), nullptr);
    ASSERT_NE(v->unitFieldAt(4), nullptr);
    EXPECT_EQ(v->unitFieldAt(4)->model(), static_cast<Object*>(gen->componentNamed("Phase Units")));
    gen->clearModified();
    type(v->fieldAt(1), "2*50");
    EXPECT_STREQ(gen->componentNamed("Frequency")->str(), "100");
    EXPECT_TRUE(gen->isModified());
    auto* random = static_cast<RandomValue*>(all[0].model);
    type(all[0].view->fieldAt(1), "-3");
    EXPECT_STREQ(random->rangeHigh()->str(), "-3");
}

// The burst's count and rate are edited only while Burst Mode, a button that steps
// OFF and ON, is on.
TEST_F(ValueViewsTest, APulseGeneratorsBurstSettingsFollowBurstMode) {
    auto* m = object<VPulseGen>();
    auto* v = view<PVPulseGen>(m);
    ASSERT_EQ(v->labelAt(8), "Burst Mode");
    auto* mode = dynamic_cast<EnumCycField*>(v->rowField(8));
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ(mode->str(), "OFF");
    EXPECT_EQ(v->labelAt(9), "Burst Count");
    EXPECT_EQ(v->labelAt(10), "Burst Rep Rate");
    EXPECT_FALSE(v->fieldAt(9)->canTakeFocus());
    EXPECT_FALSE(v->fieldAt(10)->canTakeFocus());
    EXPECT_TRUE(v->fieldAt(11)->canTakeFocus());
    m->clearModified();
    mode->myEditSession();
    EXPECT_EQ(m->burstMode()->enumValue(), 1);
    EXPECT_TRUE(m->isModified());
    EXPECT_TRUE(v->fieldAt(9)->canTakeFocus());
    type(v->fieldAt(9), "3");
    EXPECT_STREQ(m->componentNamed("Burst Count")->str(), "3");
    mode->myEditSession();
    EXPECT_FALSE(v->fieldAt(9)->canTakeFocus());
}

// The order is shown for a polynomial fit only, under the fitted equation; an order
// below 1 is put back to 1.
TEST_F(ValueViewsTest, RegressionShowsTheOrderOfAPolynomialFitOnly) {
    auto* m = object<BiVarRegr>();
    auto* v = view<PBiVarRegr>(m);
    EXPECT_EQ(v->labelAt(0), "Fit Type");
    EXPECT_EQ(v->rowField(0)->model(), static_cast<Object*>(m->fitComponent()));
    EXPECT_EQ(v->rowField(1), nullptr);
    EXPECT_EQ(v->footnoteText(), "C0 + C1*x");
    // Chosen in the fit's own list, which stays while the rows below it change.
    View* fit = v->rowField(0);
    driver->setFocus(fit);
    feed({{nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {" "}});
    driver->setFocus(nullptr);
    EXPECT_EQ(m->fit(), BiVarRegr::polynomial);
    EXPECT_EQ(v->rowField(0), fit);
    EXPECT_EQ(v->labelAt(1), "Order");
    ASSERT_NE(v->fieldAt(1), nullptr);
    EXPECT_EQ(v->fieldAt(1)->model(), static_cast<Object*>(m->orderComponent()));
    EXPECT_EQ(v->footnoteText(), "C0+C1*x+C2*x^2 ...");
    m->clearModified();
    type(v->fieldAt(1), "3");
    EXPECT_EQ(m->order(), 3);
    EXPECT_TRUE(m->isModified());
    type(v->fieldAt(1), "0");
    // Refused in the object's name: the report would show it.
    EXPECT_EQ(errorState.errorSource, static_cast<Object*>(m));
    errorState.errorSource = nullptr;
    EXPECT_EQ(m->order(), 1);
    EXPECT_STREQ(v->fieldAt(1)->str(), "1");
    m->fitComponent()->enumValue(BiVarRegr::power);
    m->fitComponent()->changed();
    EXPECT_EQ(v->rowField(1), nullptr);
    EXPECT_EQ(v->footnoteText(), "C0 * x^C1");
}

// The generators' "Error On Aliasing" box is applied when it differs from the object.
TEST_F(ValueViewsTest, TheAliasingCheckIsSetInTheProperties) {
    auto* m = object<VFuncGen>();
    auto* v = view<PVFuncGen>(m);
    Owned<ViewGroup> page(v->privateMainVG());
    ASSERT_NE(v->aliasBox(), nullptr);
    EXPECT_TRUE(v->aliasBox()->isActive());
    v->aliasBox()->setState(false);
    m->clearModified();
    v->setPrivateMain(page.get());
    EXPECT_FALSE(m->errorOnAlias());
    EXPECT_TRUE(m->isModified());
    Owned<ViewGroup> again(v->privateMainVG());
    EXPECT_FALSE(v->aliasBox()->isActive());
    v->setPrivateMain(again.get());
    EXPECT_FALSE(m->errorOnAlias());
}

// Set Values and Get Mappings take their number of dimensions from a list of 1 to 10.
TEST_F(ValueViewsTest, TheNumberOfDimensionsIsChosenFromAList) {
    auto* values = object<ToArray>();
    auto* mappings = object<FromFunc>();
    mappings->numDims(4);
    for (NPortDevice* m : {static_cast<NPortDevice*>(values), static_cast<NPortDevice*>(mappings)}) {
        auto* v = view<PToArray>(m);
        EnumField* field = v->numDimsField();
        ASSERT_NE(field, nullptr);
        const int before = m == values ? 1 : 4;
        EXPECT_EQ(field->enumValue(), before);
        m->clearModified();
        driver->setFocus(field);
        feed({{nullptr, vkDown}, {nullptr, vkDown}, {nullptr, vkDown}, {" "}});
        driver->setFocus(nullptr);
        const int after = m == values ? values->numDims() : mappings->numDims();
        EXPECT_EQ(after, before + 2);
        EXPECT_TRUE(m->isModified());
    }
}

}  // namespace
}  // namespace qel
