// Measurement units: the length and angle units, their factors to the base unit, their text output,
// and the process-wide unit list that fixes the order of lookups and of the unit scanners' rules.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>
#include <string>
#include <vector>

class REScanner;

class FWUnit {
public:
    // Writes the value, given in this unit, in the unit's notation; replaces the text.
    virtual void Format(double value, FWString& text) const = 0;
    virtual int16_t GetId() const = 0;          // also the token of the unit's input rule
    virtual const char* GetName() const = 0;    // lower case
    virtual int32_t IsImperial() const { return 0; }
    virtual bool IsListed() const { return true; }
    virtual ~FWUnit() = default;
    virtual void AddRules(REScanner& /*scanner*/) const {}

    double ToBase(double x) const { return x * factor; }
    double FromBase(double x) const { return x / factor; }
    double GetFactor() const { return factor; }
    FWUnit* GetNext() const { return next; }

protected:
    // Inserts the unit at the head of the unit list; units are never unlinked.
    explicit FWUnit(double factor);
    FWUnit(const FWUnit&) = delete;
    FWUnit& operator=(const FWUnit&) = delete;

    double factor;   // one of this unit in the base unit (radians for angles)
    FWUnit* next;

    friend void FWU_SetBaseLengthUnit(class FWLengthUnit& unit);
};

class FWLengthUnit : public FWUnit {
public:
    double GetSizeInMeters() const { return sizeInMeters; }

protected:
    explicit FWLengthUnit(double meters) : FWUnit(meters), sizeInMeters(meters) {}
    double sizeInMeters;
};

class FWAngleUnit : public FWUnit {
protected:
    explicit FWAngleUnit(double radians) : FWUnit(radians) {}
};

#define FW_DECLARE_UNIT(Class, Base)                              \
    class Class final : public Base {                             \
    public:                                                       \
        Class();                                                  \
        void Format(double value, FWString& text) const override; \
        int16_t GetId() const override;                           \
        const char* GetName() const override;                     \
        int32_t IsImperial() const override;                      \
        bool IsListed() const override;                           \
        void AddRules(REScanner& scanner) const override;         \
    }

FW_DECLARE_UNIT(FWMeter, FWLengthUnit);
FW_DECLARE_UNIT(FWCentimeter, FWLengthUnit);
FW_DECLARE_UNIT(FWDecimeter, FWLengthUnit);
FW_DECLARE_UNIT(FWMillimeter, FWLengthUnit);
FW_DECLARE_UNIT(FWKilometer, FWLengthUnit);
FW_DECLARE_UNIT(FWInch, FWLengthUnit);
FW_DECLARE_UNIT(FWFoot, FWLengthUnit);
FW_DECLARE_UNIT(FWYard, FWLengthUnit);
FW_DECLARE_UNIT(FWMile, FWLengthUnit);
FW_DECLARE_UNIT(FWFloatingInch, FWLengthUnit);
FW_DECLARE_UNIT(FWDecameter, FWLengthUnit);
FW_DECLARE_UNIT(FWRadian, FWAngleUnit);
FW_DECLARE_UNIT(FWDegree, FWAngleUnit);
FW_DECLARE_UNIT(FWMinuteArc, FWAngleUnit);
FW_DECLARE_UNIT(FWSecondArc, FWAngleUnit);

#undef FW_DECLARE_UNIT

// The fifteen units, alive for the whole process.
extern FWMeter gFWMeter;
extern FWCentimeter gFWCentimeter;
extern FWDecimeter gFWDecimeter;
extern FWMillimeter gFWMillimeter;
extern FWKilometer gFWKilometer;
extern FWInch gFWInch;
extern FWFoot gFWFoot;
extern FWYard gFWYard;
extern FWMile gFWMile;
extern FWFloatingInch gFWFloatingInch;
extern FWDecameter gFWDecameter;
extern FWRadian gFWRadian;
extern FWDegree gFWDegree;
extern FWMinuteArc gFWMinuteArc;
extern FWSecondArc gFWSecondArc;

// The head of the unit list: metre, mile, millimetre, yard, floating inch, inch, foot, kilometre,
// centimetre, decimetre, decametre, second, minute, degree, radian.
FWUnit* FWU_GetUnitList();

// Every length unit's factor becomes its size in metres over the base's.
void FWU_SetBaseLengthUnit(FWLengthUnit& unit);
FWLengthUnit& FWU_GetBaseLengthUnit();
FWLengthUnit& FWU_GetDefaultLengthUnit();   // the unit of a bare number: the metre
FWAngleUnit& FWU_GetDefaultAngleUnit();     // the degree
FWAngleUnit& FWU_GetBaseAngleUnit();        // the radian

// First unit of the kind in list order, or null. Names are compared after lower-casing the text.
FWLengthUnit* FWU_FindLengthUnitById(int16_t id);
FWAngleUnit* FWU_FindAngleUnitById(int16_t id);
FWLengthUnit* FWU_FindLengthUnitByName(const char* name);
FWAngleUnit* FWU_FindAngleUnitByName(const char* name);

// Metric before imperial, then larger before smaller.
bool FWU_CompareUnits(const FWUnit& a, const FWUnit& b);
// All length units but the floating inch, and all angle units, sorted with FWU_CompareUnits.
std::vector<FWLengthUnit*> FWU_GetSortedLengthUnits();
std::vector<FWAngleUnit*> FWU_GetSortedAngleUnits();

double FWU_MaxLengthValue();   // 100000.0
double FWU_MinLengthValue();   // 0.00001

// Text builders; each appends to out and answers the number of characters written.
// Whole parts are written in full, also beyond the range of a 32-bit integer.
int FWU_FormatNumber(double x, std::string& out);                    // at most 4 decimals
int FWU_FormatInches(double x, bool showZero, std::string& out);
int FWU_FormatFeetInches(double feet, bool showZero, std::string& out);
int FWU_FormatYards(double yards, bool showZero, std::string& out);
int FWU_FormatMiles(double miles, bool showZero, std::string& out);
