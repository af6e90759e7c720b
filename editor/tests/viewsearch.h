#pragma once

// Finding views in a built dialog: every view of a kind under a root, depth first, and
// the one whose text is a label.

#include <string>
#include <vector>

#include "runtime/collection.h"
#include "toolkit/view.h"

namespace qel {

inline void collectViews(View* v, std::vector<View*>& into) {
    into.push_back(v);
    for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i)
        collectViews(static_cast<View*>(v->subViews()->at(i)), into);
}

template <class T>
std::vector<T*> viewsOf(View* root) {
    std::vector<View*> all;
    collectViews(root, all);
    std::vector<T*> found;
    for (View* v : all)
        if (auto* t = dynamic_cast<T*>(v)) found.push_back(t);
    return found;
}

template <class T>
T* labelled(View* root, const std::string& label) {
    for (T* v : viewsOf<T>(root))
        if (v->str() && label == v->str()) return v;
    return nullptr;
}

}  // namespace qel
