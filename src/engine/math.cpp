#include "engine/math.h"

#include <algorithm>

namespace qt {
namespace {

// Degree conversions in double: the float constants (from a float pi) are off by parts in 1e8,
// enough to read a quarter turn back as 89.9999924.
constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  double half = static_cast<double>(degrees) * kDegToRadD * 0.5;
  auto s = static_cast<float>(std::sin(half));
  return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

Quat Quat::Euler(Vec3 degrees) {
  return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
         AngleAxis(degrees.z, Vec3::Forward());
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f == Vec3{}) return Identity();
  Vec3 r = Cross(up, f).Normalized();
  if (r == Vec3{}) {
    // Looking straight along `up`: any right axis perpendicular to f will do.
    r = Cross(Vec3::Forward(), f).Normalized();
    if (r == Vec3{}) r = Vec3::Right();
  }
  Vec3 u = Cross(f, r);
  // Rotation matrix with columns r, u, f, converted to a quaternion.
  double m00 = r.x, m01 = u.x, m02 = f.x;
  double m10 = r.y, m11 = u.y, m12 = f.y;
  double m20 = r.z, m21 = u.z, m22 = f.z;
  double trace = m00 + m11 + m22;
  double qx, qy, qz, qw;
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2;
    qw = 0.25 * s;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    qw = (m21 - m12) / s;
    qx = 0.25 * s;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = 0.25 * s;
    qz = (m12 + m21) / s;
  } else {
    double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = 0.25 * s;
  }
  return Quat{static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
              static_cast<float>(qw)}
      .Normalized();
}

Vec3 Quat::EulerAngles() const {
  // Rotation matrix elements of R = Ry * Rx * Rz, computed in double precision from the
  // normalised quaternion: products of float quarter turns drift off unit length (0.49999997
  // for 0.5), and that drift alone would keep whole angles from reading back whole.
  double qx = x, qy = y, qz = z, qw = w;
  if (double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw); len > 1e-12) {
    qx /= len;
    qy /= len;
    qz /= len;
    qw /= len;
  }
  double m00 = 1 - 2 * (qy * qy + qz * qz);
  double m02 = 2 * (qx * qz + qw * qy);
  double m10 = 2 * (qx * qy + qw * qz);
  double m11 = 1 - 2 * (qx * qx + qz * qz);
  double m12 = 2 * (qy * qz - qw * qx);
  double m20 = 2 * (qx * qz - qw * qy);
  double m22 = 1 - 2 * (qx * qx + qy * qy);
  double sx = std::clamp(-m12, -1.0, 1.0);
  double ex, ey, ez;
  // Near the poles the split between y and z is lost in rounding noise, so z is fixed at 0.
  if (std::abs(sx) > 1.0 - 1e-6) {
    ex = sx > 0 ? 90.0 : -90.0;
    ey = std::atan2(-m20, m00) * kRadToDegD;
    ez = 0;
  } else {
    ex = std::asin(sx) * kRadToDegD;
    ey = std::atan2(m02, m22) * kRadToDegD;
    ez = std::atan2(m10, m11) * kRadToDegD;
  }
  return {WrapDegrees(static_cast<float>(ex)), WrapDegrees(static_cast<float>(ey)),
          WrapDegrees(static_cast<float>(ez))};
}

Quat Quat::Normalized() const {
  double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
  if (len < 1e-12) return Identity();
  return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len),
          static_cast<float>(w / len)};
}

Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = 2.0f * Cross(u, v);
  return v + q.w * t + Cross(u, t);
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float Angle(Quat a, Quat b) {
  // From the relative rotation a^-1 * b through atan2 in double precision: acos of a float dot
  // product cannot resolve angles below about 0.04 degrees.
  double ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
  double w = aw * bw + ax * bx + ay * by + az * bz;
  double x = aw * bx - bw * ax - (ay * bz - az * by);
  double y = aw * by - bw * ay - (az * bx - ax * bz);
  double z = aw * bz - bw * az - (ax * by - ay * bx);
  return static_cast<float>(2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::abs(w)) *
                            kRadToDeg);
}

Quat Slerp(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  double theta = std::acos(static_cast<double>(d));
  double sinTheta = std::sin(theta);
  auto wa = static_cast<float>(std::sin((1 - t) * theta) / sinTheta);
  auto wb = static_cast<float>(std::sin(t * theta) / sinTheta);
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
  Mat4 out;
  Vec3 cx = r * Vec3{s.x, 0, 0};
  Vec3 cy = r * Vec3{0, s.y, 0};
  Vec3 cz = r * Vec3{0, 0, s.z};
  float cols[4][3] = {{cx.x, cx.y, cx.z}, {cy.x, cy.y, cy.z}, {cz.x, cz.y, cz.z}, {t.x, t.y, t.z}};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 3; ++row) out.At(row, c) = cols[c][row];
  return out;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float near, float far) {
  // Left-handed view space (+z into the screen) to clip space with depth in [-1, 1].
  Mat4 p;
  float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  for (float& v : p.m) v = 0;
  p.At(0, 0) = f / aspect;
  p.At(1, 1) = f;
  p.At(2, 2) = (far + near) / (far - near);
  p.At(2, 3) = -2.0f * far * near / (far - near);
  p.At(3, 2) = 1.0f;
  return p;
}

Mat4 Mat4::InverseRigid() const {
  Mat4 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.At(r, c) = At(c, r);
  Vec3 t{At(0, 3), At(1, 3), At(2, 3)};
  for (int r = 0; r < 3; ++r)
    out.At(r, 3) = -(out.At(r, 0) * t.x + out.At(r, 1) * t.y + out.At(r, 2) * t.z);
  return out;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
  float v[4] = {p.x, p.y, p.z, 1};
  float o[4] = {0, 0, 0, 0};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) o[r] += At(r, c) * v[c];
  if (o[3] != 0 && o[3] != 1) return {o[0] / o[3], o[1] / o[3], o[2] / o[3]};
  return {o[0], o[1], o[2]};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.At(r, k) * b.At(k, c);
      out.At(r, c) = s;
    }
  return out;
}

double RoundHalfEven(double c) {
  // Compare the fraction instead of adding 0.5: the sum itself rounds (0.49999999999999994
  // + 0.5 is 1.0, and odd integers above 2^52 plus 0.5 round up to the next even one).
  double i = std::trunc(c);
  double f = c - i;  // exact
  bool odd = std::fmod(i, 2.0) != 0;
  if (f > 0.5 || (f == 0.5 && odd)) return i + 1;
  if (f < -0.5 || (f == -0.5 && odd)) return i - 1;
  return i;
}

float WrapDegrees(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  // Values a hair below 360 are rounding noise of 0.
  if (a > 360.0f - 1e-4f) a = 0;
  return a;
}

}  // namespace qt
