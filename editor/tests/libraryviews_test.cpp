/*
 * Drives the Import Library and Delete Library views through their fields, boxes and menu, and
 * checks both the object behind the view and what the view then shows. Edits run from a field
 * through a view method into the object; a change announced by the object runs back into the rows
 * and fields. The menu test also needs a context, because what its entries offer depends on the
 * libraries loaded there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/pdelete.h"
#include "editor/pimport.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/valueviewfixture.h"
#include "kinds/deletelib.h"
#include "kinds/importlib.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/menuview.h"
#include "values/container.h"

namespace qel {
namespace {

using Labels = std::vector<std::string>;

// Copies the labels into strings so that rows compare by their text, not by pointer.
Labels rowsShown(const PImport* v) {
    Labels out;
    for (const char* s : v->shownLabels()) out.emplace_back(s);
    return out;
}

// The rows follow the kind, whether the user picks it or the object is told it.
TEST_F(ValueViewsTest, ImportLibraryShowsTheRowsOfItsKind) {
    // The order of the cases matters: a new object starts as a user function, so going through
    // compiled, remote and user makes each pick a real change, and the last case doubles as the
    // expected starting rows.
    auto* import = object<Import>();
    auto* v = view<PImport>(import);
    const struct {
        std::int32_t kind;
        Labels rows;
    } cases[] = {
        {Import::compiledFunction, {"Library Type", "Library Name", "File Name", "Definition File"}},
        {Import::remoteFunction,
         {"Library Type", "Library Name", "Remote Host Name", "Remote File Name", "Remote Timeout", "Display Server",
          "Geometry (800x500+0-0)", "Remote Debug"}},
        {Import::userFunction, {"Library Type", "Library Name", "File Name"}},
    };
    EXPECT_EQ(rowsShown(v), cases[2].rows) << "a new object imports user functions";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        import->clearModified();
        // Setting the field's value is only half of a pick; setLibraryType carries it to the
        // object and rebuilds the rows.
        v->typeField()->enumValue(c.kind);
        v->setLibraryType();
        EXPECT_EQ(import->libType(), c.kind);
        EXPECT_TRUE(import->isModified());
        EXPECT_EQ(rowsShown(v), c.rows);
    }
    import->libType(Import::remoteFunction);
    import->changed(Change::value);
    // The loop ended on user functions with three rows, so eight rows can only come from the
    // announced change to the remote kind.
    EXPECT_EQ(rowsShown(v).size(), 8u) << "a kind set from outside the view";
    EXPECT_EQ(v->typeField()->enumValue(), Import::remoteFunction);
}

// In both library views a name that is no valid name is refused and the object keeps
// its own, which the field shows again.
TEST_F(ValueViewsTest, LibraryViewsRefuseANameThatIsNoName) {
    // One generic check serves both views, whose classes need only share these member names. It
    // first stores a good name, so that there is an earlier one to fall back on.
    const auto check = [&](auto* model, auto* v) {
        type(v->nameField(), "tools");
        EXPECT_STREQ(model->libraryNameStr(), "tools");
        EXPECT_TRUE(model->isModified());
        // The bad text goes straight into the field's model and setLibName is called by hand, so
        // the raised code 660 can be caught here. The field holds "1abc" at that moment; reading
        // "tools" afterwards shows that it was put back.
        static_cast<Container*>(v->nameField()->model())->str("1abc");
        EXPECT_EQ(raisedCode([&] { v->setLibName(v->nameField()->model(), 0); }), 660);
        errClear();
        errorState.errorSource = nullptr;
        EXPECT_STREQ(model->libraryNameStr(), "tools");
        EXPECT_EQ(v->nameField()->strAt(0), "tools");
    };
    {
        SCOPED_TRACE("Import Library");
        auto* import = object<Import>();
        check(import, view<PImport>(import));
    }
    {
        SCOPED_TRACE("Delete Library");
        auto* deleting = object<Delete>();
        check(deleting, view<PDelete>(deleting));
    }
}

// A time-out below 1 second becomes 60, which the field then shows.
TEST_F(ValueViewsTest, ImportLibraryKeepsAPositiveTimeoutAndTheDebugFlag) {
    auto* import = object<Import>();
    import->libType(Import::remoteFunction);
    // The view is made after the kind is set, so it opens with the remote rows, the time-out among
    // them.
    auto* v = view<PImport>(import);
    type(v->timeoutField(), "0");
    EXPECT_EQ(import->timeoutVal(), 60);
    EXPECT_EQ(v->timeoutField()->strAt(0), "60");
    type(v->timeoutField(), "5");
    EXPECT_EQ(import->timeoutVal(), 5);

    v->debugBox()->activate();
    EXPECT_TRUE(import->remoteDebug());
    v->debugBox()->deactivate();
    EXPECT_FALSE(import->remoteDebug());
}

// Load Lib while the library is missing or would be replaced, Delete Lib while one of
// that name is loaded; neither for an object of an imported program.
TEST_F(ValueViewsTest, ImportLibrarysMenuLoadsAndDeletesByWhatIsLoaded) {
    auto* import = object<Import>();
    auto* v = view<PImport>(import);
    // The context belongs to this test and goes when it returns, so the object's link to it is
    // cleared as the last step.
    Owned<RootContext> owner(static_cast<RootContext*>(RootContext::new_()));
    import->context(owner.get());
    // Builds a new menu on each call, so visibility reflects the state of that moment. Both labels
    // are present every time; an entry that does not apply is hidden, not left out. The pair is
    // load first, delete second.
    const auto visible = [&] {
        Owned<MenuView> menu(v->defaultMenu());
        EXPECT_EQ(menutesting::labels(menu.get()), "&Load Lib|D&elete Lib");
        return std::pair{menu->itemAt(0)->isVisible(), menu->itemAt(1)->isVisible()};
    };
    EXPECT_EQ(visible(), std::pair(true, false)) << "nothing loaded";
    auto* library = ExtUFLib::new_();
    library->name("myLib");
    owner->addLibrary(library, Library::importedUserFunctions);
    EXPECT_EQ(visible(), std::pair(true, true)) << "loaded from another file";
    // The library is still loaded here, so the imported flag alone hides both entries; it is taken
    // back before Delete Lib is run below.
    owner->isImported(true);
    EXPECT_EQ(visible(), std::pair(false, false)) << "imported";
    owner->isImported(false);

    Owned<MenuView> menu(v->defaultMenu());
    menu->itemAt(1)->execute();
    EXPECT_EQ(owner->getLibraryNamed("myLib"), nullptr);
    import->context(nullptr);
}

}  // namespace
}  // namespace qel
