#pragma once

// The view the watch window shows of a value: a record as one line per field, its name
// beside the field's own view (records nest); any other value as a read-only cell,
// column or table, never larger than 250 by 100 pixels. The view owns a copy of the
// value, so a later store into the variable does not change what it shows.

namespace qel {

class Container;
class View;

View* watchValueView(const Container* value);

}  // namespace qel
