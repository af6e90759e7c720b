#pragma once

// Open views of object kinds under test: each view on its object, attached to the
// recording driver, and text typed into a field as a user enters it.

#include <vector>

#include "editor/homofield.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/constant.h"
#include "model/outputterm.h"
#include "runtime/owned.h"

namespace qel {

// Open views on their objects, on the recording driver; the objects outlive the views.
class ValueViewsTest : public FieldTest {
protected:
    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        placed = nullptr;
        FieldTest::TearDown();
    }
    template <class K>
    K* object() {
        K* m = static_cast<K*>(K::new_());
        objects.emplace_back(m);
        return m;
    }
    template <class V>
    V* view(NPortDevice* m) {
        V* v = static_cast<V*>(V::new_());
        v->model(m);
        v->outsideOrigin({10, 10});
        v->outsideExtent({200, 60});
        v->attachTo(driver);
        made.push_back(v);
        return v;
    }
    // Types text over the field's text and leaves it, which enters it.
    void type(HomoField* field, const char* text) {
        driver->setFocus(field);
        field->killBuffer();
        feed({{text}});
        driver->setFocus(nullptr);
    }
    Constant* constant(Container* value) {
        auto* m = object<Constant>();
        m->addOutput()->name("Real");
        m->dataContainer(value);
        m->initialValue(static_cast<Container*>(value->copy()));
        return m;
    }
    std::vector<Object*> made;
    std::vector<Owned<Object>> objects;
};

}  // namespace qel
