#include "editor/linesbox.h"

#include <algorithm>

#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/editview.h"
#include "toolkit/okbox.h"

namespace qel {

std::optional<std::vector<std::string>> editLinesInBox(const char* title, const std::vector<std::string>& lines,
                                                       PackedPoint origin) {
    Owned<OKBox> box(OKBox::new_());
    int widest = 0;
    for (const std::string& line : lines) {
        box->print(line.c_str());
        widest = std::max(widest, static_cast<int>(line.size()));
    }
    if (lines.empty()) box->print("");
    box->addCancelButton();
    box->enableEditing();
    box->title(title);
    const int n = static_cast<int>(lines.size());
    box->textSize(std::clamp(widest + 10, 20, 80), std::min(std::max(n, 1) + 4, 15));
    box->outsideOrigin(origin);
    if (!box->edit()) return std::nullopt;
    StrArray* typed = box->textView()->lines();
    int kept = typed ? typed->size() : 0;
    while (kept > 1 && !*typed->strAt(kept - 1)) --kept;
    std::vector<std::string> answer;
    for (int i = 0; i < kept; ++i) answer.emplace_back(typed->strAt(i));
    return answer;
}

}  // namespace qel
