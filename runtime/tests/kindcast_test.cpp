#include "runtime/kindcast.h"

#include <gtest/gtest.h>

#include "runtime/classrecord.h"
#include "runtime/depobject.h"

namespace qel {

// An interface outside the class tree, held at a different place by each type below.
class CastTagged {
public:
    virtual ~CastTagged() = default;
    virtual int tag() const = 0;
};

class CastTaggedObject : public Object, public CastTagged {
    QEL_CLASS(CastTaggedObject, Object)
public:
    int tag() const override { return 7; }
};

class CastTaggedDep : public DepObject, public CastTagged {
    QEL_CLASS(CastTaggedDep, DepObject)
public:
    int tag() const override { return 9; }
};

class CastUntagged : public DepObject {
    QEL_CLASS(CastUntagged, DepObject)
};

QEL_DEFINE_CLASS(CastTaggedObject, nullptr);
QEL_DEFINE_CLASS(CastTaggedDep, nullptr);
QEL_DEFINE_CLASS(CastUntagged, nullptr);

namespace {

// Objects of the three types in turn, each cast across as the one before was: each
// finds its own place of the interface, or none.
TEST(CrossCast, EachTypeFindsTheInterfaceAtItsOwnPlace) {
    Object* tagged = CastTaggedObject::new_();
    Object* dep = CastTaggedDep::new_();
    Object* untagged = CastUntagged::new_();
    const struct {
        Object* object;
        int tag;  // 0: no interface
    } cases[] = {{tagged, 7}, {untagged, 0}, {dep, 9}, {tagged, 7}, {dep, 9}, {dep, 9}, {untagged, 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        CastTagged* found = crossCast<CastTagged>(c.object);
        EXPECT_EQ(found ? found->tag() : 0, c.tag);
        EXPECT_EQ(found, dynamic_cast<CastTagged*>(c.object));
    }
    for (Object* o : {tagged, dep, untagged}) o->free();
}

}  // namespace
}  // namespace qel
