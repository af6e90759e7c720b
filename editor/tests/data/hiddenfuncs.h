/* Two functions of the test library, the second kept out of the user's sight. */
double twice(double x);
long _hidden addLongs(long a, long b);
