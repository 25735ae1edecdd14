/*
 * Checks complex arithmetic and magnitudes on small integers, which doubles hold exactly, so
 * results are compared without a tolerance.
 */
#include "viewer/complex.h"

#include <gtest/gtest.h>

namespace {

TEST(ComplexTest, Arithmetic) {
  const CComplex a(1, 2), b(3, -4);
  const CComplex sum = a + b;
  EXPECT_EQ(sum.re, 4);
  EXPECT_EQ(sum.im, -2);
  const CComplex product = a * b;  // (1 + 2i)(3 - 4i) = 11 + 2i
  EXPECT_EQ(product.re, 11);
  EXPECT_EQ(product.im, 2);
  const CComplex square = a * a;  // -3 + 4i
  EXPECT_EQ(square.re, -3);
  EXPECT_EQ(square.im, 4);
}

TEST(ComplexTest, NormIsTheSquaredMagnitude) {
  const CComplex z(3, -4);
  EXPECT_EQ(z.Norm(), 25);
  EXPECT_EQ(z.Abs(), 5);
  // Assignment must replace both parts, since the escape loop stores each new z over the old one.
  CComplex copy(0, 0);
  copy = z;
  EXPECT_EQ(copy.re, 3);
  EXPECT_EQ(copy.im, -4);
  // A NaN orbit fails the escape test's "Norm() <= 16".
  const double nan = std::nan("");
  EXPECT_FALSE(CComplex(nan, 0).Norm() <= 16);
}

}  // namespace
