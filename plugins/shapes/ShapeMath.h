// The shape plug-in's 4 x 4 matrices (row vectors, translation in the fourth row) and its seeded random
// generator, which makes rocks repeatable from the seed in the parameter block.
#pragma once

#include <cstdint>

namespace shape {

void MatrixIdentity(double m[16]);
void MatrixCopy(double destination[16], const double source[16]);
void MatrixMultiply(double a[16], const double b[16]);             // a = a x b
void MatrixRotateX(double m[16], double sine, double cosine);      // m = m x Rx
void MatrixRotateY(double m[16], double sine, double cosine);      // m = m x Ry
void TransformPoint(double& x, double& y, double& z, const double m[16]);

// A congruential sequence (x -> x * 1103515245 + 12345) shuffled through a table of 97 values. The state is the
// library's; a run that seeds and draws must not interleave with another.
void RandomSeed(uint32_t seed);
uint32_t RandomNext();
uint32_t RandomTableEntry(int index);   // for tests: the shuffle table after a seed

}  // namespace shape
