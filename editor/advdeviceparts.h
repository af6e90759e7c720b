#pragma once

// The pieces the Advanced Device Configuration's pages are built from: choice fields,
// columns of labelled rows whose fields line up, and switching a field's editing.

#include <initializer_list>
#include <utility>
#include <vector>

namespace qel {

class EnumField;
class StringView;
class View;
class ViewGroup;

using AdvChoices = std::initializer_list<std::pair<const char*, int>>;

// A cycling choice named for its enumeration, showing value.
EnumField* advChoice(const char* name, AdvChoices choices, int value);
void advEditable(View* v, bool on);
// A column at the size of its rows.
ViewGroup* advColumn();

// A page's rows: each a label and its field, the labels of a column as wide as the widest
// so that the fields line up once the rows are all added.
class AdvRows {
public:
    explicit AdvRows(ViewGroup* into) : into_(into) {}
    ~AdvRows();
    AdvRows(const AdvRows&) = delete;
    AdvRows& operator=(const AdvRows&) = delete;
    // wide: the field takes the width the page has.
    template <class Field>
    Field* add(const char* label, Field* field, bool on, bool wide = false) {
        attach(label, field, wide);
        advEditable(field, on);
        return field;
    }

private:
    void attach(const char* label, View* field, bool wide);

    ViewGroup* into_;
    std::vector<StringView*> labels_;
};

}  // namespace qel
