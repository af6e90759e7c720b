#pragma once

// A search of every kind of object for each match of a text, every match of an object
// kept: what a test of what objects offer to Find sets up.

#include <cstddef>

#include "model/findengine.h"

namespace qel {

struct EveryHitSearch {
    // most: the listener stops the search once it holds that many hits (0: never).
    explicit EveryHitSearch(const char* text, std::size_t most = 0) : hits(most) {
        request.oneHitPerObject = false;
        finder.searchStruct(&request);
        finder.findDlgBox(&hits);
        finder.allObjectsSearch(true);
        finder.searchString(text);
    }
    // The engine holds the request and the listener by address.
    EveryHitSearch(const EveryHitSearch&) = delete;
    EveryHitSearch& operator=(const EveryHitSearch&) = delete;

    FindSpec request;
    FindEngine finder;
    FindHits hits;
};

}  // namespace qel
