/*
 * Small functions that each pass data across the call boundary in a different way. Callers own the
 * buffers: array functions go by the count n, text functions by the closing NUL. The only state
 * kept between calls is two counters, which nothing here resets.
 */
#include "testfuncs.h"

#include <ctype.h>
#include <string.h>

#include "srvcs/qelsrvcs.h"

static long entered;
static long left;

long libEntry(void) { return ++entered; }
long libExit(void) { return ++left; }
long entries(void) { return entered; }
long exits(void) { return left; }

double twice(double x) { return 2 * x; }
/* What the environment shows as the function's description. */
const char twice_desc[] = "Doubles its argument.";
long addLongs(long a, long b) { return a + b; }
int addInts(int a, int b) { return a + b; }
short negate(short s) { return (short)-s; }

double sum(double *a, long n) {
    double total = 0;
    for (long i = 0; i < n; ++i) total += a[i];
    return total;
}

void scale(double *a, long n, double k) {
    for (long i = 0; i < n; ++i) a[i] *= k;
}

void iota(long *a, long n) {
    /* Gives 1000000, 2000000 and so on; the product before the division is 3000000000 at i = 2, so
       long must be 64 bits. */
    for (long i = 0; i < n; ++i) a[i] = 3000000000L / 3 * (i + 1) / 1000;
}

void minmax(double a[], long n, double *lo, double *hi) {
    *lo = *hi = n > 0 ? a[0] : 0;
    /* Starts at 1 because a[0] seeds both results; an empty array leaves both 0. */
    for (long i = 1; i < n; ++i) {
        if (a[i] < *lo) *lo = a[i];
        if (a[i] > *hi) *hi = a[i];
    }
}

/* Each output a width of its own; the return tells the outputs from their order. */
long divide(long a, short b, long *quotient, short *rest, double *ratio) {
    *quotient = a / b;
    *rest = (short)(a % b);
    *ratio = (double)a / b;
    /* For 17 and 5: quotient 3, rest 2, ratio 3.4, return 12. */
    return a - b;
}

long textLength(const char *s) { return (long)strlen(s); }
/* A string literal: callers must neither change nor free it. */
char *greeting(void) { return "hello from C"; }

void upper(char *s) {
    for (; *s; ++s) *s = (char)toupper((unsigned char)*s);
}

/* Needs room for 7 bytes, NUL included. */
void fill(char *s) { strcpy(s, "filled"); }

long joinedLength(char **texts, long n) {
    long total = 0;
    for (long i = 0; i < n; ++i) total += (long)strlen(texts[i]);
    return total;
}

long dims(qeldata *q) { return q->numDims; }

/* Whether a container came, left as it came. */
long untouched(QDC q) { return q != 0; }

long failWith(long code) {
    qelRaiseError((int32_t)code, "raised by a compiled function");
    return -1;
}
