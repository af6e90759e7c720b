/*
 * Checks that installLayers leaves the program's hook points filled and the device table bound to
 * classes. The first test walks a table that pairs a hook's name with a predicate, so an empty
 * hook is reported by name. The second looks up one device row and checks three of its class
 * columns. The state under test is global to the process and stays installed after a test, so
 * installLayers has to bear being called again.
 */
#include "app/installlayers.h"

#include <gtest/gtest.h>

#include <functional>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "expr/transactionfactory.h"
#include "model/ipfiler.h"
#include "model/modelhooks.h"
#include "runtime/appearance.h"
#include "runtime/eventservice.h"
#include "runtime/objectrecord.h"
#include "runtime/tableblocks.h"
#include "toolkit/dlgbox.h"
#include "toolkit/window.h"
#include "values/panelhost.h"
#include "values/savedexpr.h"

namespace qel {
namespace {

// The install function returns the hooks it replaces, so the current value is read by installing
// null and then putting the old pointer straight back. No hooks are in place between the two
// calls, so nothing that needs object records may run there.
bool objectRecordsInstalled() {
    const ObjectRecordHooks* installed = installObjectRecordHooks(nullptr);
    installObjectRecordHooks(installed);
    return installed != nullptr;
}

// Every hook a lower layer declares and a higher one fills, after a program's start-up.
// The engine's library finder is not among them: nothing supplies compiled libraries yet.
TEST(InstallLayers, FillsEveryRequiredHook) {
    installLayers();
    // Both sets are fetched after installLayers has run. The lambdas below capture them by
    // reference, so they must outlive the loop that calls the predicates.
    const ModelHooks& model = modelHooks();
    const FormulaHooks& formulas = SymbolicExpr::formulaHooks();
    const struct {
        const char* hook;
        // std::function gives captureless lambdas, capturing ones and the plain function
        // objectRecordsInstalled one type, so they can share the table. A check runs when the loop
        // calls it, not when its row is built.
        std::function<bool()> filled;
    } hooks[] = {
        {"appearance source", [] { return appearanceSource() != nullptr; }},
        {"event service source", [] { return eventServiceSource() != nullptr; }},
        {"table block reader", [] { return tableBlockReader() != nullptr; }},
        {"object records", objectRecordsInstalled},
        {"saved value formulas", [] { return savedExprEvaluator() != nullptr; }},
        {"transaction factory", [] { return transactionFactory() != nullptr; }},
        {"formula root context", [] { return ExprNode::workspaceHooks().rootContext != nullptr; }},
        {"formula run state", [] { return ExprNode::workspaceHooks().isRunning != nullptr; }},
        {"parse: program loading", [&] { return formulas.programLoading != nullptr; }},
        {"parse: program running", [&] { return formulas.programRunning != nullptr; }},
        {"parse: modal dialog", [&] { return formulas.modalDialogUp != nullptr; }},
        {"parse: force50", [&] { return formulas.force50 != nullptr; }},
        {"parse: show error", [&] { return formulas.showParseError != nullptr; }},
        {"kind table index", [&] { return model.kindTable.indexFor != nullptr; }},
        {"kind table menu name", [&] { return model.kindTable.menuNameAt != nullptr; }},
        {"kind table help name", [&] { return model.kindTable.helpNameAt != nullptr; }},
        {"compile", [&] { return model.contextCompiler.compile != nullptr; }},
        {"trace heading", [&] { return model.contextCompiler.traceHeading != nullptr; }},
        {"run statistics", [&] { return model.contextCompiler.printRunStats != nullptr; }},
        {"prepare run", [&] { return model.contextCompiler.prepareRun != nullptr; }},
        {"compiled register value", [&] { return model.compiledRegisterValue != nullptr; }},
        {"3.x task", [&] { return model.interp.newTask != nullptr; }},
        {"3.x call thread", [&] { return model.interp.newCallThread != nullptr; }},
        {"3.x call thread's end", [&] { return model.interp.freeCallThread != nullptr; }},
        {"3.x execution order", [&] { return model.interp.leaveExecutionOrder != nullptr; }},
        {"dialog title bar", [] { return dialogTitleBarMaker() != nullptr; }},
        {"window title bar", [] { return windowTitleBarMaker() != nullptr; }},
        {"kind classes", [] { return IPFiler::classesBound(); }},
        {"panel host", [] { return panelHost != nullptr; }},
    };
    // EXPECT rather than ASSERT lets the loop go on past an empty hook, so one run names all that
    // are missing.
    for (const auto& h : hooks) EXPECT_TRUE(h.filled()) << h.hook << " is empty";
}

// The table resolves the editor's classes too, not only the kinds': a frame and a view
// of a built kind.
TEST(InstallLayers, BindsTheViewClasses) {
    installLayers();
    // The index goes into entryAt unchecked, so FORCOUNT has to be a keyword the table knows.
    const DeviceTypeEntry& row = IPFiler::entryAt(IPFiler::indexOfDeviceName("FORCOUNT"));
    EXPECT_NE(row.modelClass, nullptr);
    EXPECT_NE(row.carrierClass, nullptr);
    EXPECT_NE(row.iconViewClass, nullptr);
}

}  // namespace
}  // namespace qel
