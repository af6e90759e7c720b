#include "lib/shared.inc"

#define SCALE 2
#define GONE 1
#undef GONE

namespace qel {
namespace {

using Lines = std::vector<std::string>;
using Pair = std::pair<int, int>;
struct Box {
    int width = 0;
};
int width(const Box& b) { return b.width; }
const char* label = "first { brace";

class Writer {
    int put(int x);
};
int Writer::put(int x) { return x; }

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

enum Shade { dark, light = 2 };

int (*hook)(int) = nullptr;
// Batched after lib/user.cpp, these would meet the names lib/api.h declares.
double scale(double x) { return x; }
struct Sheet {};
constexpr int PAGE_WIDTH = 72;

}  // namespace

static int counter = 0;
constexpr double twoPi = 6.28318;
const int* notLocal = nullptr;
enum { lineMax = std::max(72, 80), pageSize };
int shown(int x) { return x + counter; }

namespace other {
namespace {
// Another namespace than the header's: no clash.
int scale(int x) { return x; }
}  // namespace
}  // namespace other

}  // namespace qel
