/*
 * Keeps an area as a list of rectangles that don't overlap. Adding trims or splits the new
 * rectangle, or trims the stored ones, before append stores what is left; subtracting takes out
 * each rectangle it hits and adds the remaining strips back. Callers pass inclusive corners, while
 * the list holds origin and size. The region owns the list block, which can move whenever it
 * grows, so references into it don't outlive an add.
 */
#include "toolkit/region.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(Region, "ss^", QEL_METHOD("clear", &Region::clear),
                 QEL_METHOD("capacity:", static_cast<Region* (Region::*)(int)>(&Region::capacity)));

Region* Region::add(PackedPoint origin, PackedPoint corner) {
    return add(origin.x(), origin.y(), corner.x(), corner.y());
}

Region* Region::subtract(PackedPoint origin, PackedPoint corner) {
    return subtract(origin.x(), origin.y(), corner.x(), corner.y());
}

// The new rectangle (c, d)-(k, j) is trimmed or split against every stored rectangle R
// (columns f..u, rows m..e) until it overlaps none; pieces of a split go through add
// again.
Region* Region::add(int c, int d, int k, int j) {
    // Splits below may produce empty pieces, and this drops them. Null means that the rectangle
    // was empty or that what was left of it was already covered.
    if (k < c || j < d) return nullptr;
restart:
    for (int i = 0; i < size_; ++i) {
        RegionRect& r = rectList_[i];
        const int f = r.x, u = r.x + r.width - 1, m = r.y, e = r.y + r.height - 1;
        if (c <= f && u <= k && d <= m && e <= j) {
            removeAt(i);
            goto restart;
        }
        if (f <= c && k <= u && m <= d && j <= e) return nullptr;
        // Same columns with touching or overlapping rows, or the reverse, join into one rectangle:
        // (0, 0)-(9, 4) and (0, 5)-(9, 9) become (0, 0)-(9, 9). The larger result may now touch or
        // cover rectangles already passed, hence the restart, which ends because each one removes
        // an entry.
        if ((c == f && k == u && e + 1 >= d && m - 1 <= j) || (d == m && j == e && u + 1 >= c && f - 1 <= k)) {
            c = std::min(c, f);
            d = std::min(d, m);
            k = std::max(k, u);
            j = std::max(j, e);
            removeAt(i);
            goto restart;
        }
        if (!(c <= u && f <= k && d <= e && m <= j)) continue;
        // A bit is set where the new rectangle reaches or passes that side of R: 8 top, 4 bottom,
        // 2 left, 1 right. With R at (0, 0)-(9, 9), adding (5, 5)-(14, 14) gives 4 + 1 = 5 and
        // splits into (10, 5)-(14, 14) and (5, 10)-(9, 14).
        const int sides = (d <= m ? 8 : 0) | (e <= j ? 4 : 0) | (c <= f ? 2 : 0) | (u <= k ? 1 : 0);
        switch (sides) {
            case 1: c = u + 1; break;
            case 2: k = f - 1; break;
            case 3: add(c, d, f - 1, j); add(u + 1, d, k, j); return this;
            case 4: d = e + 1; break;
            case 5: add(u + 1, d, k, j); add(c, e + 1, u, j); return this;
            case 6: add(c, d, f - 1, j); add(f, e + 1, k, j); return this;
            // Three bits mean that the new rectangle covers one whole side of R, so R shrinks in
            // place and the new one stays intact. R in rows 0 to 9 under a new one in rows 5 to 14
            // keeps height 5.
            case 7: r.height = static_cast<std::int16_t>(d - m); break;
            case 8: j = m - 1; break;
            case 9: add(c, d, u, m - 1); add(u + 1, d, k, j); return this;
            case 10: add(c, d, f - 1, j); add(f, d, k, m - 1); return this;
            case 11:
                r.y = static_cast<std::int16_t>(j + 1);
                r.height = static_cast<std::int16_t>(e - j);
                break;
            case 12: add(c, d, k, m - 1); add(c, e + 1, k, j); return this;
            case 13: r.width = static_cast<std::int16_t>(c - f); break;
            case 14:
                r.x = static_cast<std::int16_t>(k + 1);
                r.width = static_cast<std::int16_t>(u - k);
                break;
            default: removeAt(i); goto restart;
        }
    }
    append(c, d, k, j);
    return this;
}

Region* Region::subtract(int d, int t, int c, int b) {
    if (c < d || b < t) return nullptr;
restart:
    for (int i = 0; i < size_;) {
        // A copy, because removeAt and add below overwrite or move the list entry.
        const RegionRect r = rectList_[i];
        const int h = r.x, f = r.x + r.width - 1, g = r.y, e = r.y + r.height - 1;
        if (d <= h && f <= c && t <= g && e <= b) {
            removeAt(i);
            // The next rectangle has slid into slot i, so i stays.
            continue;
        }
        // Inclusive, so that a rectangle sharing only an edge row or column loses it too.
        if (h <= c && d <= f && g <= b && t <= e) {
            removeAt(i);
            // Full-height strips left and right, then the pieces above and below between them; add
            // drops the empty ones. Taking (3, 3)-(5, 5) out of (0, 0)-(9, 9) leaves columns 0 to
            // 2 and 6 to 9 whole, and rows 0 to 2 and 6 to 9 of columns 3 to 5.
            add(h, g, d - 1, e);
            add(c + 1, g, f, e);
            add(std::max(h, d), g, std::min(f, c), t - 1);
            add(std::max(h, d), b + 1, std::min(f, c), e);
            goto restart;
        }
        ++i;
    }
    return this;
}

Region* Region::clear() {
    size_ = 0;
    return this;
}

Region* Region::capacity(int n) {
    // Doubling a capacity of 0 in append asks for 0, which becomes 10 here. The list never
    // shrinks.
    if (n <= 0) n = 10;
    if (n < capacity_) return this;
    rectList_ = static_cast<RegionRect*>(sc_realloc(rectList_, sizeof(RegionRect) * n));
    capacity_ = static_cast<std::int16_t>(n);
    return this;
}

// The pointer leads into the list and holds only until the region next changes.
const RegionRect* Region::rectAt(int i) const { return i >= 0 && i < size_ ? &rectList_[i] : nullptr; }

Region* Region::offset(PackedPoint d) {
    for (int i = 0; i < size_; ++i) {
        const PackedPoint o = rectList_[i].origin() + d;
        rectList_[i].x = o.x();
        rectList_[i].y = o.y();
    }
    return this;
}

Region* Region::copyAreaWithin(PackedPoint origin, PackedPoint corner) const {
    Owned<Region> area(Region::new_());
    for (int i = 0; i < size_; ++i) {
        const PackedPoint o = PackedPoint::max(rectList_[i].origin(), origin);
        const PackedPoint c = PackedPoint::min(rectList_[i].corner(), corner);
        // A rectangle outside the bounds gives a corner before its origin, which add ignores. If
        // nothing remains the result is null; otherwise the caller owns the new region.
        area->add(o, c);
    }
    return area->size_ == 0 ? nullptr : area.release();
}

Object* Region::copy() const {
    // The list comes first: a twin without one would free the receiver's.
    OwnedBlock<RegionRect> rects;
    if (capacity_ > 0) {
        // Sized by capacity_ rather than size_, to match the capacity the twin carries over.
        rects.reset(static_cast<RegionRect*>(sc_malloc(sizeof(RegionRect) * capacity_)));
        std::memcpy(rects.get(), rectList_, sizeof(RegionRect) * size_);
    }
    auto* twin = static_cast<Region*>(DepObject::copy());
    twin->rectList_ = rects.release();
    return twin;
}

Object* Region::free() {
    rectList_ = static_cast<RegionRect*>(sc_free(rectList_));
    return DepObject::free();
}

void Region::removeAt(int i) {
    std::memmove(&rectList_[i], &rectList_[i + 1], sizeof(RegionRect) * (size_ - i - 1));
    --size_;
}

void Region::append(int c, int d, int k, int j) {
    // Has to come before the write, which would otherwise land past the block. There is no overlap
    // check here: add has to finish its pass over the list first.
    if (size_ == capacity_) capacity(capacity_ * 2);
    rectList_[size_++] = {static_cast<std::int16_t>(c), static_cast<std::int16_t>(d),
                          static_cast<std::int16_t>(k - c + 1), static_cast<std::int16_t>(j - d + 1)};
}

}  // namespace qel
