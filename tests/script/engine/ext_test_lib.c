/* A small C library for the external call tests: many parameters of both kinds. */
#include <stdint.h>

/* Weighs each argument by its position, so two unequal arguments that trade places change the
   result. The values 1 to 12 in order give 650. */
int64_t kivo_sum12(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t h,
                   int64_t i, int64_t j, int64_t k, int64_t l)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k + 12 * l;
}

/* The string counts by its length, up to the NUL. For example (1, 2.0, "abc", 4, 5, 0.5) gives 1 +
   20 + 300 + 4000 + 50000 + 0.5 = 54321.5. */
double kivo_mix(int a, double x, const char *s, float y, int64_t b, double z)
{
    int n = 0;
    while (s[n])
        ++n;
    return a + x * 10 + n * 100 + y * 1000 + (double)b * 10000 + z;
}

/* The integer comes after sixteen doubles and scales the whole sum: all ones with scale 2 give 136
   * 2 = 272. */
double kivo_sum16(double a, double b, double c, double d, double e, double f, double g, double h, double i, double j,
                  double k, double l, double m, double n, double o, double p, int scale)
{
    return (a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k + 12 * l + 13 * m +
            14 * n + 15 * o + 16 * p) *
           scale;
}

float kivo_halve(float x)
{
    return x / 2;
}

unsigned char kivo_is_even(int n)
{
    /* An odd negative n leaves -1, so the test is against 0 rather than 1. */
    return (n % 2) == 0;
}
