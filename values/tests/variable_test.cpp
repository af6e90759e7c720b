#include "values/variable.h"

#include <gtest/gtest.h>

#include "runtime/owned.h"
#include "values/tests/valuetesting.h"

// What a Variable frees shows under the sanitizers: a value it should have freed leaks,
// one freed twice or too early is reported at its next use.

namespace qel {
namespace {

TEST(VariableTest, AnOwningVariableFreesWhatItHeldButNotTheValueGivenAgain) {
    Owned<Variable> var(Variable::new_());
    var->ownContainer(1);
    Container* first = realScalar(1);
    var->container(first);
    var->container(first);
    EXPECT_EQ(var->container()->realValue(), 1.0);
    var->container(realScalar(2));  // frees first
    EXPECT_EQ(var->container()->realValue(), 2.0);
    var.reset();  // frees the second
}

TEST(VariableTest, AVariableThatDoesNotOwnLeavesItsValuesAlive) {
    Value first(realScalar(1));
    Value second(realScalar(2));
    Owned<Variable> var(Variable::new_());
    var->container(first.get());
    var->container(second.get());
    var.reset();
    EXPECT_EQ(first->realValue() + second->realValue(), 3.0);
}

TEST(VariableTest, ACopySharesTheValueWithoutOwningIt) {
    Owned<Variable> var(Variable::new_());
    var->ownContainer(1)->container(realScalar(5));
    Owned<Variable> twin(static_cast<Variable*>(var->copy()));
    EXPECT_EQ(twin->ownContainer(), 0);
    EXPECT_EQ(twin->container(), var->container());
    twin.reset();
    EXPECT_EQ(var->container()->realValue(), 5.0);
}

}  // namespace
}  // namespace qel
