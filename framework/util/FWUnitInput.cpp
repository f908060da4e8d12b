// Reading lengths and angles written with units: the two shared unit scanners, the token objects,
// and the reading of a whole text.
#include "framework/util/FWUnitInput.h"

#include "framework/util/CLocale.h"

const char* const kFWUnitNumberPattern =
    "((([\\+ \\-]?)([0-9]+))|(([\\+ \\-]?)(((((([0-9]+).)(([0-9]+)?)) |((([0-9]+)?)(.([0-9]+))))"
    "(((e|E)([\\+ \\-]?)([0-9]+))?)) |(([0-9]+)((e|E)([\\+ \\-]?)([0-9]+))))))";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* ReadDigits(const char* p, double& into) {
    into = 0;
    while (IsDigit(*p)) into = into * 10 + (*p++ - '0');
    return p;
}

}  // namespace

double FWU_ReadDecimal(const char* text) {
    // Only a number in the pattern's own form is read: the standard conversion would also take
    // words such as "inf" and hexadecimal texts.
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1]))) return 0;
    return FW_StrToDoubleC(text);
}

double FWU_ReadWholeAndFraction(const char* text) {
    const char* p = text;
    double sign = 1;
    if (*p == '-') sign = -1;
    if (*p == '+' || *p == '-') ++p;
    double whole, numerator = 0, denominator = 0;
    p = ReadDigits(p, whole);
    if (*p == '/') {
        numerator = whole;
        whole = 0;
        p = ReadDigits(p + 1, denominator);
    } else {
        while (*p == ' ') ++p;
        p = ReadDigits(p, numerator);
        if (*p == '/') p = ReadDigits(p + 1, denominator);
    }
    // A half-typed "5 1/" has no denominator yet: it reads as the whole number alone.
    double fraction = denominator != 0 ? numerator / denominator : 0;
    return (fraction + whole) * sign;
}

#define FW_DEFINE_UNIT_ACTION(Class, reading, unitExpression)        \
    void Class::Perform() {                                          \
        value = reading(text.GetText());                             \
        unit = &(unitExpression);                                    \
    }                                                                \
    RETokenAction* Class::Make() { return new Class; }

FW_DEFINE_UNIT_ACTION(FWDefaultLengthAction, FWU_ReadDecimal, FWU_GetDefaultLengthUnit())
FW_DEFINE_UNIT_ACTION(FWDefaultAngleAction, FWU_ReadDecimal, FWU_GetDefaultAngleUnit())
FW_DEFINE_UNIT_ACTION(FWMeterAction, FWU_ReadDecimal, gFWMeter)
FW_DEFINE_UNIT_ACTION(FWDecimeterAction, FWU_ReadDecimal, gFWDecimeter)
FW_DEFINE_UNIT_ACTION(FWCentimeterAction, FWU_ReadDecimal, gFWCentimeter)
FW_DEFINE_UNIT_ACTION(FWMillimeterAction, FWU_ReadDecimal, gFWMillimeter)
FW_DEFINE_UNIT_ACTION(FWKilometerAction, FWU_ReadDecimal, gFWKilometer)
FW_DEFINE_UNIT_ACTION(FWDecameterAction, FWU_ReadDecimal, gFWDecameter)
FW_DEFINE_UNIT_ACTION(FWFootAction, FWU_ReadDecimal, gFWFoot)
FW_DEFINE_UNIT_ACTION(FWFloatingInchAction, FWU_ReadDecimal, gFWFloatingInch)
FW_DEFINE_UNIT_ACTION(FWYardAction, FWU_ReadDecimal, gFWYard)
FW_DEFINE_UNIT_ACTION(FWMileAction, FWU_ReadDecimal, gFWMile)
FW_DEFINE_UNIT_ACTION(FWRadianAction, FWU_ReadDecimal, gFWRadian)
FW_DEFINE_UNIT_ACTION(FWDegreeAction, FWU_ReadDecimal, gFWDegree)
FW_DEFINE_UNIT_ACTION(FWMinuteArcAction, FWU_ReadDecimal, gFWMinuteArc)
FW_DEFINE_UNIT_ACTION(FWSecondArcAction, FWU_ReadDecimal, gFWSecondArc)
FW_DEFINE_UNIT_ACTION(FWRationalInchAction, FWU_ReadWholeAndFraction, gFWInch)

#undef FW_DEFINE_UNIT_ACTION

namespace {

constexpr int16_t kBareLengthToken = -10;
constexpr int16_t kBareAngleToken = -200;

std::string BareNumberRule() { return std::string("(") + kFWUnitNumberPattern + ")%"; }

template <class Kind>
void AddUnitsOfKind(REScanner& scanner) {
    for (FWUnit* u = FWU_GetUnitList(); u; u = u->GetNext())
        if (dynamic_cast<Kind*>(u)) u->AddRules(scanner);
}

template <class Kind>
bool Parse(REScanner& scanner, const FWString& text, double& value, Kind*& unit) {
    scanner.SetInput(text);
    unit = nullptr;
    value = 0;
    for (;;) {
        RETokenAction* object = nullptr;
        int16_t token = scanner.NextToken(&object, true);
        if (token == kRETokenNoMatch || token == kRETokenNotReady) return false;
        if (token == kRETokenEnd) return true;
        auto* part = dynamic_cast<FWUnitTokenAction*>(object);
        if (part && part->unit) {
            if (!unit) {
                unit = static_cast<Kind*>(part->unit);
                value = part->value;
            } else {
                // The part converted into the first part's unit.
                value += unit->FromBase(part->unit->ToBase(part->value));
            }
        }
        delete object;
    }
}

}  // namespace

void FWU_AddDefaultLengthRules(REScanner& scanner) {
    scanner.AddRule("\\-+", kRETokenSeparator);
    scanner.AddRule(BareNumberRule().c_str(), kBareLengthToken, FWDefaultLengthAction::Make);
    AddUnitsOfKind<FWLengthUnit>(scanner);
}

void FWU_AddDefaultAngleRules(REScanner& scanner) {
    scanner.AddRule(BareNumberRule().c_str(), kBareAngleToken, FWDefaultAngleAction::Make);
    AddUnitsOfKind<FWAngleUnit>(scanner);
}

REScanner& FWU_GetLengthScanner() {
    static REScanner* scanner = nullptr;
    if (!scanner) {
        scanner = new REScanner;
        scanner->Reset(true, false);
        FWU_AddDefaultLengthRules(*scanner);
        scanner->Compile();
    }
    return *scanner;
}

REScanner& FWU_GetAngleScanner() {
    static REScanner* scanner = nullptr;
    if (!scanner) {
        scanner = new REScanner;
        scanner->Reset(true, false);
        FWU_AddDefaultAngleRules(*scanner);
        scanner->Compile();
    }
    return *scanner;
}

bool FWU_ParseLength(const FWString& text, double& value, FWLengthUnit*& unit) {
    return Parse(FWU_GetLengthScanner(), text, value, unit);
}

bool FWU_ParseAngle(const FWString& text, double& value, FWAngleUnit*& unit) {
    return Parse(FWU_GetAngleScanner(), text, value, unit);
}
