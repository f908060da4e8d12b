// Reading lengths and angles written with units, several parts added together ("5m 20cm", "30deg 15'"):
// the two shared unit scanners, the token objects that turn a part into a number and a unit, and the
// reading of a whole text.
#pragma once

#include "framework/util/FWUnit.h"
#include "framework/util/REScanner.h"

// A part of a unit text: the number read and the unit it is in.
class FWUnitTokenAction : public RETokenAction {
public:
    double value = 0;
    FWUnit* unit = nullptr;
};

#define FW_DECLARE_UNIT_ACTION(Class)         \
    class Class final : public FWUnitTokenAction { \
    public:                                   \
        void Perform() override;              \
        static RETokenAction* Make();         \
    }

FW_DECLARE_UNIT_ACTION(FWDefaultLengthAction);
FW_DECLARE_UNIT_ACTION(FWDefaultAngleAction);
FW_DECLARE_UNIT_ACTION(FWMeterAction);
FW_DECLARE_UNIT_ACTION(FWDecimeterAction);
FW_DECLARE_UNIT_ACTION(FWCentimeterAction);
FW_DECLARE_UNIT_ACTION(FWMillimeterAction);
FW_DECLARE_UNIT_ACTION(FWKilometerAction);
FW_DECLARE_UNIT_ACTION(FWDecameterAction);
FW_DECLARE_UNIT_ACTION(FWFootAction);
FW_DECLARE_UNIT_ACTION(FWFloatingInchAction);
FW_DECLARE_UNIT_ACTION(FWYardAction);
FW_DECLARE_UNIT_ACTION(FWMileAction);
FW_DECLARE_UNIT_ACTION(FWRadianAction);
FW_DECLARE_UNIT_ACTION(FWDegreeAction);
FW_DECLARE_UNIT_ACTION(FWMinuteArcAction);
FW_DECLARE_UNIT_ACTION(FWSecondArcAction);
FW_DECLARE_UNIT_ACTION(FWRationalInchAction);   // whole and fraction: "5 1/2", "1/4"

#undef FW_DECLARE_UNIT_ACTION

// The number part shared by the unit rules (a signed integer or real with optional exponent).
extern const char* const kFWUnitNumberPattern;

// Decimal reading of a part's text: 0 for an empty text or one that does not begin with a number.
double FWU_ReadDecimal(const char* text);
// Whole and fraction reading ("-3 3/8"). A missing or zero denominator means no fraction.
double FWU_ReadWholeAndFraction(const char* text);

// Rules 2-4 of the length scanner: the dash separator, the bare number, every length unit in list order.
void FWU_AddDefaultLengthRules(REScanner& scanner);
// Rules 2-3 of the angle scanner: the bare number, every angle unit in list order.
void FWU_AddDefaultAngleRules(REScanner& scanner);

// The shared scanners, made on first use (case-insensitive, blank separators) and kept for the process.
REScanner& FWU_GetLengthScanner();
REScanner& FWU_GetAngleScanner();

// Reads a text of parts; true when the whole text was read. The value is in the unit of the first
// part (a bare number: the metre or the degree); an empty text gives 0 in the default unit. On an
// unrecognised character the answer is false and value and unit hold the sum of the parts before it.
bool FWU_ParseLength(const FWString& text, double& value, FWLengthUnit*& unit);
bool FWU_ParseAngle(const FWString& text, double& value, FWAngleUnit*& unit);
