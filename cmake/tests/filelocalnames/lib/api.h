#pragma once

#define PAGE_WIDTH 80

namespace qel {

int scale(int x);
class Sheet;
int shade(int x);

namespace detail {
int width();
}  // namespace detail

}  // namespace qel
