// Working-data arrays of the surface continuity tools: rows of positions (with a parameter each), vectors and
// scalars, and the element-wise operations on them.
//
// Every binary operation runs over the first operand's elements; a second operand with fewer elements is
// refused with std::length_error instead of being read past its end.
#pragma once

#include "platform/kernel/KernelValues.h"

#include <vector>

class ElementType {
public:
    virtual ~ElementType() = default;
};

class PositionElement : public ElementType {
public:
    PositionElement(const position& p, double param) : pos(p), param(param) {}
    position pos;
    double param;
};

class VectorElement : public ElementType {
public:
    explicit VectorElement(const vector& v) : vec(v) {}
    vector vec;
};

class WorkingData {
public:
    virtual ~WorkingData() = default;
    // Appends an element of the array's own kind; another kind is refused with std::invalid_argument.
    virtual void Add(const ElementType& element) = 0;
    virtual int Count() const = 0;
    virtual void Hook() {}
};

class PositionArray : public WorkingData {
public:
    void Add(const ElementType& element) override;
    void Add(const position& p, double param = 1.0);
    int Count() const override { return static_cast<int>(positions_.size()); }
    PositionElement At(int i) const;
    const position& Position(int i) const { return positions_.at(i); }
    double Param(int i) const { return params_.at(i); }
    PositionArray& operator+=(const class VectorArray& v);  // parameters unchanged

private:
    std::vector<position> positions_;
    std::vector<double> params_;
};

class VectorArray : public WorkingData {
public:
    void Add(const ElementType& element) override;
    void Add(const vector& v) { vectors_.push_back(v); }
    int Count() const override { return static_cast<int>(vectors_.size()); }
    VectorElement At(int i) const { return VectorElement(vectors_.at(i)); }
    const vector& Vector(int i) const { return vectors_.at(i); }
    // Vectors longer than 1e-6 become unit vectors; shorter ones stay as they are.
    void Normalise();
    // Empties the array, then takes each position as a vector.
    void AssignPositions(const PositionArray& positions);

private:
    std::vector<vector> vectors_;
};

class ScalarArray : public WorkingData {
public:
    void Add(const ElementType& element) override;  // scalars are added as doubles; any element is refused
    void Add(double s) { scalars_.push_back(s); }
    int Count() const override { return static_cast<int>(scalars_.size()); }
    double At(int i) const { return scalars_.at(i); }

private:
    std::vector<double> scalars_;
};

// The empty base of the continuity aligners.
class Aligner {
public:
    virtual ~Aligner() = default;
};

VectorArray operator-(const PositionArray& a, const PositionArray& b);
PositionArray operator*(const PositionArray& a, double s);
// vectors x double, taken as positions.
PositionArray ScaleAsPositions(const VectorArray& v, double s);
PositionArray operator-(const PositionArray& a, const VectorArray& v);
PositionArray operator+(const PositionArray& a, const VectorArray& v);
PositionArray operator+(const VectorArray& v, const PositionArray& a);  // the count of the vectors
VectorArray operator*(const VectorArray& v, const ScalarArray& s);
VectorArray operator*(const VectorArray& v, double s);
VectorArray operator/(const VectorArray& v, double s);
ScalarArray Lengths(const VectorArray& v);
ScalarArray operator/(const ScalarArray& a, double d);
ScalarArray operator+(const ScalarArray& a, const ScalarArray& b);
