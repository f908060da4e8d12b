// Working-data arrays and their element-wise operations.
#include "modeler/geometry/WorkingData.h"

#include <stdexcept>

namespace {
void RequireAtLeast(int first, int second) {
    if (second < first) throw std::length_error("working data: second operand shorter than the first");
}
}  // namespace

void PositionArray::Add(const ElementType& element) {
    auto* p = dynamic_cast<const PositionElement*>(&element);
    if (!p) throw std::invalid_argument("working data: not a position element");
    Add(p->pos, p->param);
}
void PositionArray::Add(const position& p, double param) {
    positions_.push_back(p);
    params_.push_back(param);
}
PositionElement PositionArray::At(int i) const { return PositionElement(positions_.at(i), params_.at(i)); }
PositionArray& PositionArray::operator+=(const VectorArray& v) {
    RequireAtLeast(Count(), v.Count());
    for (int i = 0; i < Count(); ++i) positions_[i] += v.Vector(i);
    return *this;
}

void VectorArray::Add(const ElementType& element) {
    auto* v = dynamic_cast<const VectorElement*>(&element);
    if (!v) throw std::invalid_argument("working data: not a vector element");
    vectors_.push_back(v->vec);
}
void VectorArray::Normalise() {
    for (vector& v : vectors_) {
        const double l = v.len();
        if (l > 1e-6) v /= l;
    }
}
void VectorArray::AssignPositions(const PositionArray& positions) {
    vectors_.clear();
    for (int i = 0; i < positions.Count(); ++i) {
        const position& p = positions.Position(i);
        vectors_.emplace_back(p.x(), p.y(), p.z());
    }
}

void ScalarArray::Add(const ElementType&) { throw std::invalid_argument("working data: scalars are added as numbers"); }

VectorArray operator-(const PositionArray& a, const PositionArray& b) {
    RequireAtLeast(a.Count(), b.Count());
    VectorArray out;
    for (int i = 0; i < a.Count(); ++i) out.Add(a.Position(i) - b.Position(i));
    return out;
}
PositionArray operator*(const PositionArray& a, double s) {
    PositionArray out;
    for (int i = 0; i < a.Count(); ++i) out.Add(a.Position(i) * s, 1.0);
    return out;
}
PositionArray ScaleAsPositions(const VectorArray& v, double s) {
    PositionArray out;
    for (int i = 0; i < v.Count(); ++i) {
        const vector w = v.Vector(i) * s;
        out.Add(position(w.x(), w.y(), w.z()), 1.0);
    }
    return out;
}
PositionArray operator-(const PositionArray& a, const VectorArray& v) {
    RequireAtLeast(a.Count(), v.Count());
    PositionArray out;
    for (int i = 0; i < a.Count(); ++i) out.Add(a.Position(i) - v.Vector(i), 1.0);
    return out;
}
PositionArray operator+(const PositionArray& a, const VectorArray& v) {
    RequireAtLeast(a.Count(), v.Count());
    PositionArray out;
    for (int i = 0; i < a.Count(); ++i) out.Add(a.Position(i) + v.Vector(i), 1.0);
    return out;
}
PositionArray operator+(const VectorArray& v, const PositionArray& a) {
    RequireAtLeast(v.Count(), a.Count());
    PositionArray out;
    for (int i = 0; i < v.Count(); ++i) out.Add(a.Position(i) + v.Vector(i), 1.0);
    return out;
}
VectorArray operator*(const VectorArray& v, const ScalarArray& s) {
    RequireAtLeast(v.Count(), s.Count());
    VectorArray out;
    for (int i = 0; i < v.Count(); ++i) out.Add(v.Vector(i) * s.At(i));
    return out;
}
VectorArray operator*(const VectorArray& v, double s) {
    VectorArray out;
    for (int i = 0; i < v.Count(); ++i) out.Add(v.Vector(i) * s);
    return out;
}
VectorArray operator/(const VectorArray& v, double s) {
    VectorArray out;
    for (int i = 0; i < v.Count(); ++i) out.Add(v.Vector(i) / s);
    return out;
}
ScalarArray Lengths(const VectorArray& v) {
    ScalarArray out;
    for (int i = 0; i < v.Count(); ++i) out.Add(v.Vector(i).len());
    return out;
}
ScalarArray operator/(const ScalarArray& a, double d) {
    ScalarArray out;
    for (int i = 0; i < a.Count(); ++i) out.Add(a.At(i) / d);
    return out;
}
ScalarArray operator+(const ScalarArray& a, const ScalarArray& b) {
    RequireAtLeast(a.Count(), b.Count());
    ScalarArray out;
    for (int i = 0; i < a.Count(); ++i) out.Add(a.At(i) + b.At(i));
    return out;
}
