/* Compiled functions for the tests: scalars, arrays in and out, texts in and out, a
   record, and a call back into the environment. The environment reads this header;
   the C compiler sees the #ifdef part, which the environment skips. */
#ifdef __GNUC__
#include <stdint.h>
#include "values/qeldata.h"
#define _input
#define _output
/* To the environment a QDC is a handle; to C, a pointer to the container. */
#define QDC QDC *
#endif

#define SCALE_DEFAULT (double) 2.0

#ifdef __cplusplus
extern "C" {
#endif

double twice(double x);
long addLongs(long a, long b);
int addInts(int a, int b);
short negate(short s);
double sum(_input double *a, long n);
void scale(double *a, long n, double k);
void iota(long *a, long n);
void minmax(_input double a[], long n, _output double *lo, _output double *hi);
long divide(long a, short b, _output long *quotient, _output short *rest, _output double *ratio);
long textLength(const char *s);
char *greeting(void);
void upper(char *s);
void fill(_output char *s);
long joinedLength(char **texts, long n);
long dims(qeldata *q);
long untouched(_output QDC q);
long failWith(long code);
long entries(void);
long exits(void);

#ifdef __cplusplus
}
#endif
