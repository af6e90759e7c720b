#pragma once

// The open view of the kinds whose settings are properties of the object: each row
// edits one property through the kind's property list, in a value of the view's own
// that mirrors it, and an edit is set on the object at once. A row whose property an
// input of the row's name feeds stays read-only. A kind may mirror a row its own way.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/labeledfieldsview.h"
#include "runtime/owned.h"
#include "values/container.h"

namespace qel {

class PropertyFieldsView : public LabeledFieldsView {
    QEL_CLASS(PropertyFieldsView, LabeledFieldsView)
public:
    struct Setting {
        const char* property;  // the property's save key
        const char* input;     // the input that feeds it, and the row's name
        Field field;
        const char* label;
    };
    // The kind's settings, top to bottom.
    virtual std::vector<Setting> settings() { return {}; }
    std::vector<Row> rows() override;
    Object* free() override;

    // A field was edited: every changed mirror is set on the object.
    PropertyFieldsView* fieldEdited();

protected:
    Container* valueOf(const Row& row) override;
    void refresh() override;
    // A row's mirror: a new value of the property's type, filled from the object, and
    // the object set from it. Kinds override them for rows that are no plain property.
    virtual Container* newMirror(const Setting& s);
    virtual void load(const Setting& s, Container* mirror);
    virtual void store(const Setting& s, Container* mirror);
    // A mirror's texts, to tell an edit: an array's elements one a line.
    static std::string textsOf(Container* mirror);
    std::optional<Setting> settingOf(const char* input);

private:
    Container* mirrorOf(const Setting& s);

    // A copy of the view makes mirrors of its own.
    struct Mirrors {
        Mirrors() = default;
        Mirrors(const Mirrors&) {}
        Mirrors& operator=(const Mirrors&) {
            values.clear();
            shown.clear();
            return *this;
        }
        std::map<std::string, Owned<Container>> values;
        std::map<std::string, std::string> shown;  // each mirror's texts as last loaded
    };
    Mirrors mirrors_;
};

}  // namespace qel
