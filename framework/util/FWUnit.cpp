// Measurement units: the length and angle units, their factors to the base unit, their text output,
// and the process-wide unit list.
#include "framework/util/FWUnit.h"

#include "framework/util/CLocale.h"
#include "framework/util/FWUnitInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

FWUnit* gUnitList = nullptr;
FWLengthUnit* gBaseLengthUnit = nullptr;   // null until set: the metre

// The angle sizes use this value of pi.
constexpr double kPi = 3.14159265359;
const double kDegree = kPi / 180.0;
const double kMinuteArc = kPi / (180.0 * 60.0);
const double kSecondArc = kPi / (180.0 * 3600.0);

constexpr int kDecimals = 4;
constexpr char kFootMark = '\'';
constexpr char kInchMark = '"';

int Append(std::string& out, const std::string& text) {
    out += text;
    return static_cast<int>(text.size());
}

// A whole number held in a double, written as an integer.
std::string Whole(double w) { return FW_FormatC("%.0f", w); }

void Replace(FWString& text, const std::string& s) { text.Assign(s.data(), static_cast<uint32_t>(s.size())); }

void FormatWithMark(double value, const char* mark, FWString& text) {
    std::string s;
    FWU_FormatNumber(value, s);
    s += mark;
    Replace(text, s);
}

// Signed imperial values: a minus sign, then the builder on the absolute value, zero shown.
void FormatImperial(double value, int (*builder)(double, bool, std::string&), FWString& text) {
    std::string s;
    if (value < 0) {
        s += '-';
        value = -value;
    }
    builder(value, true, s);
    Replace(text, s);
}

// The rule of a unit: the optional number part, then the unit's written forms.
void AddUnitRule(REScanner& scanner, const char* tail, int16_t token, REActionFactory factory) {
    std::string pattern = std::string("(") + kFWUnitNumberPattern + "? " + tail;
    scanner.AddRule(pattern.c_str(), token, factory);
}

}  // namespace

FWUnit::FWUnit(double factor) : factor(factor), next(gUnitList) { gUnitList = this; }

// ---- The units ----

#define FW_DEFINE_UNIT(Class, Base, size, id, name, imperial, listed)  \
    Class::Class() : Base(size) {}                                     \
    int16_t Class::GetId() const { return id; }                        \
    const char* Class::GetName() const { return name; }                \
    int32_t Class::IsImperial() const { return imperial; }             \
    bool Class::IsListed() const { return listed; }

FW_DEFINE_UNIT(FWMeter, FWLengthUnit, 1.0, -100, "meter", 0, true)
FW_DEFINE_UNIT(FWCentimeter, FWLengthUnit, 0.01, -101, "centimeter", 0, true)
FW_DEFINE_UNIT(FWDecimeter, FWLengthUnit, 0.1, -102, "decimeter", 0, false)
FW_DEFINE_UNIT(FWMillimeter, FWLengthUnit, 0.001, -103, "millimeter", 0, true)
FW_DEFINE_UNIT(FWKilometer, FWLengthUnit, 1000.0, -104, "kilometer", 0, true)
FW_DEFINE_UNIT(FWInch, FWLengthUnit, 0.0254, -105, "inch", 1, true)
FW_DEFINE_UNIT(FWFoot, FWLengthUnit, 0.3048, -106, "foot", 1, true)
FW_DEFINE_UNIT(FWYard, FWLengthUnit, 0.9144, -107, "yard", 1, false)
// 1609.0, not 1609.344: kept as the stored factor; the text output still splits a mile into 5280 feet.
FW_DEFINE_UNIT(FWMile, FWLengthUnit, 1609.0, -108, "mile", 1, true)
FW_DEFINE_UNIT(FWFloatingInch, FWLengthUnit, 0.0254, -109, "floating inch", 1, false)
FW_DEFINE_UNIT(FWDecameter, FWLengthUnit, 10.0, -110, "decameter", 0, false)
FW_DEFINE_UNIT(FWRadian, FWAngleUnit, 1.0, -201, "radian", 0, true)
FW_DEFINE_UNIT(FWDegree, FWAngleUnit, kDegree, -202, "degree", 0, true)
FW_DEFINE_UNIT(FWMinuteArc, FWAngleUnit, kMinuteArc, -203, "minute of arc", 0, true)
FW_DEFINE_UNIT(FWSecondArc, FWAngleUnit, kSecondArc, -204, "second of arc", 0, true)

#undef FW_DEFINE_UNIT

void FWMeter::Format(double v, FWString& t) const { FormatWithMark(v, "m", t); }
void FWCentimeter::Format(double v, FWString& t) const { FormatWithMark(v, "cm", t); }
void FWDecimeter::Format(double v, FWString& t) const { FormatWithMark(v, "dm", t); }
void FWMillimeter::Format(double v, FWString& t) const { FormatWithMark(v, "mm", t); }
void FWKilometer::Format(double v, FWString& t) const { FormatWithMark(v, "km", t); }
void FWDecameter::Format(double v, FWString& t) const { FormatWithMark(v, "dkm", t); }
void FWFloatingInch::Format(double v, FWString& t) const { FormatWithMark(v, "\"", t); }
void FWRadian::Format(double v, FWString& t) const { FormatWithMark(v, "rad", t); }
void FWDegree::Format(double v, FWString& t) const { FormatWithMark(v, "deg", t); }
void FWMinuteArc::Format(double v, FWString& t) const { FormatWithMark(v, "'", t); }
void FWSecondArc::Format(double v, FWString& t) const { FormatWithMark(v, "\"", t); }
void FWInch::Format(double v, FWString& t) const { FormatImperial(v, FWU_FormatInches, t); }
void FWFoot::Format(double v, FWString& t) const { FormatImperial(v, FWU_FormatFeetInches, t); }
void FWYard::Format(double v, FWString& t) const { FormatImperial(v, FWU_FormatYards, t); }
void FWMile::Format(double v, FWString& t) const { FormatImperial(v, FWU_FormatMiles, t); }

void FWMeter::AddRules(REScanner& s) const { AddUnitRule(s, "(m(eter)% | m.?))%", GetId(), FWMeterAction::Make); }
void FWDecimeter::AddRules(REScanner& s) const {
    AddUnitRule(s, "(d(ecimeter)% | dm.?))%", GetId(), FWDecimeterAction::Make);
}
void FWCentimeter::AddRules(REScanner& s) const {
    AddUnitRule(s, "(c(entimeter)% | cm.?))%", GetId(), FWCentimeterAction::Make);
}
void FWMillimeter::AddRules(REScanner& s) const {
    AddUnitRule(s, "(mil(limeter)% | mm.?))%", GetId(), FWMillimeterAction::Make);
}
void FWKilometer::AddRules(REScanner& s) const {
    AddUnitRule(s, "(k(ilometer)% | km.?))%", GetId(), FWKilometerAction::Make);
}
void FWDecameter::AddRules(REScanner& s) const {
    AddUnitRule(s, "(deca(meter)% | dkm.?))%", GetId(), FWDecameterAction::Make);
}
void FWFoot::AddRules(REScanner& s) const {
    AddUnitRule(s, "(' | f(eet)% | f(oot)% | ft.?))%", GetId(), FWFootAction::Make);
}
void FWFloatingInch::AddRules(REScanner& s) const {
    AddUnitRule(s, "(\" | i(nches)% | in.?))%", GetId(), FWFloatingInchAction::Make);
}
void FWYard::AddRules(REScanner& s) const { AddUnitRule(s, "(y(ard)% | yd.?))%", GetId(), FWYardAction::Make); }
void FWMile::AddRules(REScanner& s) const { AddUnitRule(s, "mi(le)%)%", GetId(), FWMileAction::Make); }
void FWRadian::AddRules(REScanner& s) const { AddUnitRule(s, "r(ad)%.?)%", GetId(), FWRadianAction::Make); }
void FWDegree::AddRules(REScanner& s) const { AddUnitRule(s, "d(eg)%.?)%", GetId(), FWDegreeAction::Make); }
void FWMinuteArc::AddRules(REScanner& s) const {
    AddUnitRule(s, "(' | m(in.)%))%", GetId(), FWMinuteArcAction::Make);
}
void FWSecondArc::AddRules(REScanner& s) const {
    AddUnitRule(s, "(\" | s(ec.)%))%", GetId(), FWSecondArcAction::Make);
}
// The inch reads a whole and a fraction; a whole number alone is left to the floating inch.
// Written as ((W \x20+)? F)? M with every prefix accepted, the rule would also take a whole number
// and its trailing blanks ("5 ") as an inch part, so that "5 feet" could not be typed and "5 x" read
// as inches. The blanks therefore count only once the fraction has begun.
void FWInch::AddRules(REScanner& s) const {
    s.AddRule("(\" | i(nches)% | in.?)%"
              " | (([0-9]+ \\/ [0-9]+ )(\" | i(nches)% | in.?))%"
              " | (([\\+ \\-]?)([0-9]+)) \\x20+ (([0-9]+ \\/ [0-9]+ )(\" | i(nches)% | in.?))#",
              GetId(), FWRationalInchAction::Make);
}

// Constructed in this order, each at the head of the list, so the list reads the other way round.
FWRadian gFWRadian;
FWDegree gFWDegree;
FWMinuteArc gFWMinuteArc;
FWSecondArc gFWSecondArc;
FWDecameter gFWDecameter;
FWDecimeter gFWDecimeter;
FWCentimeter gFWCentimeter;
FWKilometer gFWKilometer;
FWFoot gFWFoot;
FWInch gFWInch;
FWFloatingInch gFWFloatingInch;
FWYard gFWYard;
FWMillimeter gFWMillimeter;
FWMile gFWMile;
FWMeter gFWMeter;

// ---- The unit list and lookups ----

FWUnit* FWU_GetUnitList() { return gUnitList; }

void FWU_SetBaseLengthUnit(FWLengthUnit& base) {
    gBaseLengthUnit = &base;
    for (FWUnit* u = gUnitList; u; u = u->next)
        if (auto* length = dynamic_cast<FWLengthUnit*>(u)) length->factor = length->GetSizeInMeters() / base.GetSizeInMeters();
}

FWLengthUnit& FWU_GetBaseLengthUnit() { return gBaseLengthUnit ? *gBaseLengthUnit : gFWMeter; }
FWLengthUnit& FWU_GetDefaultLengthUnit() { return gFWMeter; }
FWAngleUnit& FWU_GetDefaultAngleUnit() { return gFWDegree; }
FWAngleUnit& FWU_GetBaseAngleUnit() { return gFWRadian; }

namespace {

template <class Kind>
Kind* FindById(int16_t id) {
    for (FWUnit* u = FWU_GetUnitList(); u; u = u->GetNext())
        if (auto* k = dynamic_cast<Kind*>(u); k && k->GetId() == id) return k;
    return nullptr;
}

template <class Kind>
Kind* FindByName(const char* name) {
    if (!name) return nullptr;
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (FWUnit* u = FWU_GetUnitList(); u; u = u->GetNext())
        if (auto* k = dynamic_cast<Kind*>(u); k && lower == k->GetName()) return k;
    return nullptr;
}

}  // namespace

FWLengthUnit* FWU_FindLengthUnitById(int16_t id) { return FindById<FWLengthUnit>(id); }
FWAngleUnit* FWU_FindAngleUnitById(int16_t id) { return FindById<FWAngleUnit>(id); }
FWLengthUnit* FWU_FindLengthUnitByName(const char* name) { return FindByName<FWLengthUnit>(name); }
FWAngleUnit* FWU_FindAngleUnitByName(const char* name) { return FindByName<FWAngleUnit>(name); }

bool FWU_CompareUnits(const FWUnit& a, const FWUnit& b) {
    if (a.IsImperial() != b.IsImperial()) return a.IsImperial() == 0;
    return b.ToBase(1.0) < a.ToBase(1.0);
}

std::vector<FWLengthUnit*> FWU_GetSortedLengthUnits() {
    std::vector<FWLengthUnit*> units;
    for (FWUnit* u = gUnitList; u; u = u->GetNext())
        if (auto* length = dynamic_cast<FWLengthUnit*>(u); length && length != &gFWFloatingInch) units.push_back(length);
    std::stable_sort(units.begin(), units.end(), [](FWUnit* a, FWUnit* b) { return FWU_CompareUnits(*a, *b); });
    return units;
}

std::vector<FWAngleUnit*> FWU_GetSortedAngleUnits() {
    std::vector<FWAngleUnit*> units;
    for (FWUnit* u = gUnitList; u; u = u->GetNext())
        if (auto* angle = dynamic_cast<FWAngleUnit*>(u)) units.push_back(angle);
    std::stable_sort(units.begin(), units.end(), [](FWUnit* a, FWUnit* b) { return FWU_CompareUnits(*a, *b); });
    return units;
}

double FWU_MaxLengthValue() { return 100000.0; }
double FWU_MinLengthValue() { return 0.00001; }

// ---- Text output ----

int FWU_FormatNumber(double x, std::string& out) {
    if (!std::isfinite(x)) return Append(out, FW_FormatC("%g", x));
    int written = 0;
    if (x < 0) {
        written += Append(out, "-");
        x = -x;
    }
    int scale = 1;
    for (int i = 0; i < kDecimals; ++i) scale *= 10;
    double whole = std::floor(x);
    auto f = static_cast<int64_t>((x - whole) * scale * 10);
    if (f % 10 < 5) {
        f /= 10;
    } else {
        f = f / 10 + 1;
        if (f >= scale) {
            f -= scale;
            whole += 1;   // the carry goes into the whole part
        }
    }
    written += Append(out, Whole(whole));
    if (f != 0) {
        std::string fraction = FW_FormatC("%0*d", kDecimals, static_cast<int>(f));
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        written += Append(out, "." + fraction);
    }
    return written;
}

int FWU_FormatInches(double x, bool showZero, std::string& out) {
    std::string number;
    FWU_FormatNumber(x, number);
    if (number == "0" && !showZero) return 0;
    return Append(out, number + kInchMark);
}

int FWU_FormatFeetInches(double x, bool showZero, std::string& out) {
    double feet = std::floor(x);
    double inches = (x - feet) * 12;
    std::string s;
    if (feet != 0) {
        s = Whole(feet) + kFootMark;
        std::string in;
        if (FWU_FormatInches(inches, false, in) > 0) s += " " + in;
    } else {
        FWU_FormatInches(inches, false, s);
        if (s.empty() && showZero) s = "0'";
    }
    return Append(out, s);
}

namespace {

// Yards and miles: the whole count with its mark, then a dash and the feet and inches of the rest.
int FormatLarge(double x, double feetPerUnit, const char* mark, bool showZero, std::string& out) {
    double whole = std::floor(x);
    double feet = (x - whole) * feetPerUnit;
    std::string s;
    if (whole != 0) {
        s = Whole(whole) + mark;
        std::string rest;
        if (FWU_FormatFeetInches(feet, false, rest) > 0) s += "-" + rest;
    } else {
        FWU_FormatFeetInches(feet, false, s);
        if (s.empty() && showZero) s = "0'";
    }
    return Append(out, s);
}

}  // namespace

int FWU_FormatYards(double x, bool showZero, std::string& out) { return FormatLarge(x, 3, "yd.", showZero, out); }
int FWU_FormatMiles(double x, bool showZero, std::string& out) { return FormatLarge(x, 5280, "mi.", showZero, out); }
