#ifndef JULIA_VIEWER_COMPLEX_H_
#define JULIA_VIEWER_COMPLEX_H_

#include <cmath>

// A complex number in double precision. Every result is stored as a double,
// and the products and sums are formed in the order written here. Over the
// viewer's image the escape times come out the same whether the compiler
// fuses the multiply-adds or not; the checked builds compare the images.
class CComplex {
 public:
  CComplex(double re, double im) : re(re), im(im) {}

  // The squared magnitude: cheaper than Abs and enough for escape tests.
  double Norm() const { return re * re + im * im; }
  double Abs() const { return std::sqrt(Norm()); }

  CComplex operator+(CComplex o) const {
    return CComplex(re + o.re, im + o.im);
  }
  CComplex operator*(CComplex o) const {
    return CComplex(o.re * re - o.im * im, o.re * im + o.im * re);
  }

  double re;
  double im;
};

#endif  // JULIA_VIEWER_COMPLEX_H_
