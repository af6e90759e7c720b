/*
 * Edits a list of strings in a modal box by way of a one-dimensional text Container: the lines are
 * copied in, the field edits them there, and OK copies them back out.
 */
#include "editor/linesbox.h"

#include <algorithm>
#include <cstdint>

#include "editor/genfield.h"
#include "runtime/owned.h"
#include "toolkit/okbox.h"
#include "values/container.h"

namespace qel {

std::optional<std::vector<std::string>> editLinesInBox(const char* title, const std::vector<std::string>& lines,
                                                       const LinesBoxPlace& place) {
    // At least one element, so that an empty list still offers a line to type in.
    const auto count = static_cast<std::int32_t>(std::max<std::size_t>(lines.size(), 1));
    // Declared before the box and so destroyed after it, as the field in the box uses it as its
    // model.
    Owned<Container> texts(Container::ofType(EVAL_TEXT));
    texts->numDims(1);
    texts->curNumElements(count);
    int widest = 0;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(lines.size()); ++k) {
        const std::string& line = lines[static_cast<std::size_t>(k)];
        texts->strAt(line.c_str(), &k);
        widest = std::max(widest, static_cast<int>(line.size()));
    }
    GenField* field = GenField::new_();
    field->enableIndexing();
    field->borderWidth(1);
    field->enableVScrollbar();
    field->model(texts.get());
    Owned<OKBox> box(OKBox::new_());
    box->textView(field);
    box->title(title);
    box->addCancelButton();
    box->enableEditing();
    // Three lines, the longest of 30 characters, give 40 by 7. The size is set before place is
    // asked, which needs the extent.
    box->textSize(std::clamp(widest + 10, 20, 80), std::min(static_cast<int>(count) + 4, 15));
    if (place) box->outsideOrigin(place(box->outsideExtent()));
    const bool accepted = box->edit() != nullptr;
    if (!accepted) return std::nullopt;
    std::int32_t kept = texts->curNumElements();
    // Empty lines at the end are dropped, but the first line stays: "a", "", "b", "" gives three
    // lines, and all empty gives one.
    while (kept > 1) {
        const std::int32_t last = kept - 1;
        if (*texts->strAt(&last)) break;
        --kept;
    }
    std::vector<std::string> answer;
    for (std::int32_t k = 0; k < kept; ++k) answer.emplace_back(texts->strAt(&k));
    return answer;
}

}  // namespace qel
