/*
 * Builds the view tree of a value by recursion: watchValueView chooses a builder, and fieldsView
 * calls it again for each field, so a record within a record becomes a nested group of lines. The
 * leaves are views over private copies, cut to a maximum size.
 */
#include "editor/watchvalueview.h"

#include <algorithm>

#include "editor/contview.h"
#include "runtime/owned.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/record.h"

namespace qel {

namespace {

constexpr int widest = 250;
constexpr int tallest = 100;

View* cellsView(Container* copy) {
    ContView* view = ContView::new_();
    view->privateModel(copy);
    view->compressIfPossible(true);
    view->borderWidth(0);
    const PackedPoint e = view->defaultExtent();
    // The cut works on each axis by itself: a default extent of 400 by 60 becomes 250 by 60, and a
    // small value keeps its natural size.
    view->extent(PackedPoint(std::min(int(e.x()), widest), std::min(int(e.y()), tallest)));
    return view;
}

View* fieldsView(const Record* record) {
    ViewGroup* fields = ViewGroup::vertical()->edge(false)->leftJustify();
    fields->stretchViewsToFill(false)->spaceViewsEqually(false)->canStretchY(false);
    for (std::int16_t i = 0; i < record->numFields(); ++i) {
        ViewGroup* line = ViewGroup::horizontal()->edge(false)->topJustify();
        line->stretchViewsToFill(false)->spaceViewsEqually(false)->canStretchY(false);
        StringView* name = StringView::new_();
        name->str((std::string(record->fieldNameAt(i)) + ":").c_str());
        name->setDefaultExtent();
        name->attachTo(line);
        // The field is released at the end of each pass; the view can outlast it because cellsView
        // shows a copy.
        Owned<Container> field(record->getFieldAt(i));
        watchValueView(field.get())->attachTo(line);
        line->setDefaultExtent();
        line->attachTo(fields);
    }
    fields->setDefaultExtent();
    return fields;
}

}  // namespace

View* watchValueView(const Container* value) {
    // A record array lists its elements as the cells of a column.
    if (value->isRecord() && value->numDims() == 0) return fieldsView(static_cast<const Record*>(value));
    return cellsView(static_cast<Container*>(value->copy()));
}

}  // namespace qel
