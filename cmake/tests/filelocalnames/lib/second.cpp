#include "lib/shared.inc"
#include "lib/api.h"

#define SCALE 3
#define GONE 2
#undef GONE

namespace qel {

using Lines = std::vector<std::string>;

namespace {
using Pair = std::pair<long, long>;
// struct Box in a comment, and "int width(" in a string, define nothing.
const char* text = "struct Box { int width; }";
double width(double w) { return w; }

struct Writer {
    int put(int x) { return x; }
};

[[gnu::format(printf, 1, 2)]] char* formatted(const char* format, ...) { return nullptr; }

enum : int { light };
enum class Tone { dark, pageSize };

void (*hook)(const char*) = nullptr;
// Declared by a header this source includes itself: an overload it already compiles with.
static int shade(double x) { return 0; }

}  // namespace

static int counter = 1;
constexpr double twoPi = 6.28318;
const int* notLocal = nullptr;
enum { lineMax = 72 };
int shown(int x) { return x; }

}  // namespace qel
