#include <gtest/gtest.h>

#include "kinds/numberbuild.h"
#include "kinds/recordbuild.h"
#include "kinds/tests/kindrun.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

class AddedPins : public KindTest {};

// An added coordinate input is a Real input tagged with its letter, so the run finds it
// by tag even after the user renames it.
TEST_F(AddedPins, BuildCoordFindsAnAddedFieldByItsTag) {
    Owned<ToCoord> coord(ToCoord::new_());
    for (const char* name : {"X Data", "Y Data", "Z Data"}) coord->addDataInputAt(name, coord->numInputs() + 1);
    coord->addDataOutputAt("Coord", 1);
    InputTerm* z = coord->inputAt(3);
    EXPECT_STREQ(z->tag(), "Z");
    EXPECT_EQ(z->requiredType(), EVAL_REAL);
    EXPECT_TRUE(z->constraintsLocked());
    z->name("Height");
    coord->inputAt(1)->newOwnedSignal(realScalar(1));
    coord->inputAt(2)->newOwnedSignal(realScalar(2));
    z->newOwnedSignal(realScalar(3));
    coord->execute();
    ASSERT_NE(coord->outputAt(1)->signal(), nullptr);
    EXPECT_STREQ(coord->outputAt(1)->signal()->str(), "(1, 2, 3)");
}

TEST_F(AddedPins, MergeRecordTakesOnlyRecordsOnAnAddedInput) {
    Owned<MergeRec> merge(MergeRec::new_());
    InputTerm* pin = merge->addDataInputAt(merge->nextInputName(), 1);
    EXPECT_STREQ(pin->name(), "A");
    EXPECT_EQ(pin->requiredType(), EVAL_RECORD);
    EXPECT_TRUE(pin->constraintsLocked());
}

}  // namespace
}  // namespace qel
