// Units: the list order, factors under a changed base, lookups, sorting and every unit's text output;
// then reading length and angle texts made of several parts.
#include "framework/util/FWUnit.h"
#include "framework/util/FWUnitInput.h"
#include "framework/util/FWValueScanners.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

std::string Formatted(const FWUnit& unit, double value) {
    FWStr<255> text;
    unit.Format(value, text);
    return text.GetText();
}

TEST(FWUnitList, RunsInTheFixedOrder) {
    const char* expected[] = {"meter", "mile", "millimeter", "yard", "floating inch", "inch", "foot", "kilometer",
                              "centimeter", "decimeter", "decameter", "second of arc", "minute of arc", "degree",
                              "radian"};
    FWUnit* u = FWU_GetUnitList();
    for (const char* name : expected) {
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(u->GetName(), name);
        u = u->GetNext();
    }
    EXPECT_EQ(u, nullptr);
}

TEST(FWUnitList, FactorsFollowTheBaseUnit) {
    EXPECT_EQ(gFWMile.GetFactor(), 1609.0);
    EXPECT_EQ(gFWInch.GetFactor(), 0.0254);
    FWU_SetBaseLengthUnit(gFWFoot);
    EXPECT_EQ(&FWU_GetBaseLengthUnit(), &gFWFoot);
    EXPECT_EQ(gFWFoot.GetFactor(), 1.0);
    EXPECT_DOUBLE_EQ(gFWInch.GetFactor(), 1.0 / 12.0);
    EXPECT_EQ(gFWInch.GetFactor(), 0.0254 / 0.3048);
    EXPECT_EQ(gFWMeter.GetFactor(), 1 / 0.3048);
    EXPECT_EQ(gFWDegree.GetFactor(), 3.14159265359 / 180);   // angles do not change
    FWU_SetBaseLengthUnit(gFWMeter);
    EXPECT_EQ(gFWMeter.GetFactor(), 1.0);
    EXPECT_EQ(&FWU_GetDefaultLengthUnit(), &gFWMeter);
}

TEST(FWUnitList, LookupsByIdAndName) {
    EXPECT_EQ(FWU_FindLengthUnitById(-106), &gFWFoot);
    EXPECT_EQ(FWU_FindLengthUnitById(-202), nullptr);
    EXPECT_EQ(FWU_FindAngleUnitById(-202), &gFWDegree);
    EXPECT_EQ(FWU_FindLengthUnitByName("Meter"), &gFWMeter);
    EXPECT_EQ(FWU_FindLengthUnitByName("m"), nullptr);
    EXPECT_EQ(FWU_FindLengthUnitByName("FLOATING INCH"), &gFWFloatingInch);
    EXPECT_EQ(FWU_FindLengthUnitByName("inches"), nullptr);
    EXPECT_EQ(FWU_FindAngleUnitByName("Minute Of Arc"), &gFWMinuteArc);
    EXPECT_EQ(FWU_FindAngleUnitByName("meter"), nullptr);
    std::string longName(100, 'X');
    EXPECT_EQ(FWU_FindLengthUnitByName(longName.c_str()), nullptr);
}

TEST(FWUnitList, SortedMetricFirstThenLargerFirst) {
    std::vector<std::string> names;
    for (FWUnit* u : FWU_GetSortedLengthUnits()) names.push_back(u->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"kilometer", "decameter", "meter", "decimeter", "centimeter",
                                                "millimeter", "mile", "yard", "foot", "inch"}));
    names.clear();
    for (FWUnit* u : FWU_GetSortedAngleUnits()) names.push_back(u->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"radian", "degree", "minute of arc", "second of arc"}));
}

TEST(FWUnitFormat, NumbersKeepFourDecimalsWithCarry) {
    struct Case { double x; const char* text; } cases[] = {
        {2.5, "2.5"}, {1.23456, "1.2346"}, {0.99999, "1"}, {3, "3"}, {-0.00001, "-0"}, {0.00004, "0"},
        {0.00005, "0.0001"}, {-12.25, "-12.25"}, {1e10, "10000000000"}, {0.1, "0.1"},
    };
    for (const Case& c : cases) {
        std::string out = "<";
        int n = FWU_FormatNumber(c.x, out);
        EXPECT_EQ(out, std::string("<") + c.text) << c.x;
        EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
    }
}

TEST(FWUnitFormat, EveryUnitWritesItsNotation) {
    struct Case { const FWUnit* unit; double value; const char* text; } cases[] = {
        {&gFWMeter, 1.5, "1.5m"},
        {&gFWCentimeter, 20, "20cm"},
        {&gFWDecimeter, 0.25, "0.25dm"},
        {&gFWMillimeter, -3, "-3mm"},
        {&gFWKilometer, 2, "2km"},
        {&gFWDecameter, 3, "3dkm"},
        {&gFWFloatingInch, 2.5, "2.5\""},
        {&gFWInch, 0, "0\""},
        {&gFWInch, 5.5, "5.5\""},
        {&gFWInch, -1.25, "-1.25\""},
        {&gFWFoot, 5.5, "5' 6\""},
        {&gFWFoot, 5, "5'"},
        {&gFWFoot, 0, "0'"},
        {&gFWFoot, -2.25, "-2' 3\""},
        {&gFWFoot, 0.5, "6\""},
        {&gFWFoot, 5.999999, "5' 12\""},
        {&gFWYard, 2.5, "2yd.-1' 6\""},
        {&gFWYard, 2, "2yd."},
        {&gFWYard, 0, "0'"},
        {&gFWYard, 0.5, "1' 6\""},
        {&gFWMile, 1.5, "1mi.-2640'"},
        {&gFWMile, 0, "0'"},
        {&gFWRadian, 1, "1rad"},
        {&gFWDegree, 90, "90deg"},
        {&gFWMinuteArc, 15, "15'"},
        {&gFWSecondArc, 7.5, "7.5\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Formatted(*c.unit, c.value), c.text) << c.unit->GetName() << " " << c.value;
}

TEST(FWUnitFormat, IdsAndProperties) {
    EXPECT_EQ(gFWMeter.GetId(), -100);
    EXPECT_EQ(gFWDecameter.GetId(), -110);
    EXPECT_EQ(gFWSecondArc.GetId(), -204);
    EXPECT_EQ(gFWMile.IsImperial(), 1);
    EXPECT_EQ(gFWKilometer.IsImperial(), 0);
    EXPECT_FALSE(gFWYard.IsListed());
    EXPECT_TRUE(gFWFoot.IsListed());
    EXPECT_EQ(FWU_MaxLengthValue(), 100000.0);
    EXPECT_EQ(FWU_MinLengthValue(), 0.00001);
}

// ---- Reading ----

struct LengthCase { const char* text; bool whole; double value; const FWUnit* unit; };

TEST(FWUnitInput, LengthTexts) {
    const LengthCase cases[] = {
        {"5", true, 5, &gFWMeter},
        {"5m", true, 5, &gFWMeter},
        {"5m 20cm", true, 5.2, &gFWMeter},
        {"20cm 5m", true, 520, &gFWCentimeter},
        {"5' 6\"", true, 5.5, &gFWFoot},
        {"1/2", true, 0.5, &gFWInch},
        {"2 1/2in", true, 2.5, &gFWInch},
        {"2.5in", true, 2.5, &gFWFloatingInch},
        {"-3 3/8\"", true, -3.375, &gFWInch},
        {"5mi", true, 5, &gFWMile},
        {"5mil", true, 5, &gFWMile},
        {"5mm", true, 5, &gFWMillimeter},
        {"5mill", true, 5, &gFWMillimeter},
        {"5d", true, 5, &gFWDecimeter},
        {"5de", true, 5, &gFWDecimeter},
        {"5dec", true, 5, &gFWDecimeter},
        {"5deca", true, 5, &gFWDecameter},
        {"5dk", true, 5, &gFWDecameter},
        {"5-3", true, 2, &gFWMeter},
        {"1km 5m", true, 1.005, &gFWKilometer},
        {"1km-5m", true, 0.995, &gFWKilometer},   // a signed part is longer than the dash
        {"2yd 1ft", true, 2 + 1.0 / 3.0, &gFWYard},
        {"3Feet", true, 3, &gFWFoot},
        {"3 Feet", true, 3, &gFWMeter},           // a unit after a blank is a part of its own, worth 0
        {"5 ", true, 5, &gFWMeter},
        {".5in", true, 0.5, &gFWFloatingInch},
        {"1.5e2cm", true, 150, &gFWCentimeter},
        {"", true, 0, &gFWMeter},
        {"m", true, 0, &gFWMeter},
        // A half-typed fraction has no denominator yet, or a zero one: no fraction, never a division by 0.
        {"5 1/", true, 5, &gFWInch},
        {"5 1/0", true, 5, &gFWInch},
        {"1/0\"", true, 0, &gFWInch},
        {"5 x", false, 5, &gFWMeter},
        {"x", false, 0, nullptr},
        {"2m x 3m", false, 2, &gFWMeter},
    };
    for (const LengthCase& c : cases) {
        double value = -1;
        FWLengthUnit* unit = nullptr;
        bool whole = FWU_ParseLength(FWStr<63>(c.text), value, unit);
        EXPECT_EQ(whole, c.whole) << c.text;
        EXPECT_NEAR(value, c.value, 1e-12) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text << ": " << (unit ? unit->GetName() : "none");
    }
}

TEST(FWUnitInput, AngleTexts) {
    const LengthCase cases[] = {
        {"30", true, 30, &gFWDegree},
        {"30deg 15'", true, 30.25, &gFWDegree},
        {"15'", true, 15, &gFWMinuteArc},
        {"1rad", true, 1, &gFWRadian},
        {"10s", true, 10, &gFWSecondArc},
        {"45min", true, 45, &gFWMinuteArc},
        {"30\"", true, 30, &gFWSecondArc},
        {"1d 30m", true, 1.5, &gFWDegree},
        {"", true, 0, &gFWDegree},
        {"5-3", true, 2, &gFWDegree},     // a signed part, as for lengths
    };
    for (const LengthCase& c : cases) {
        double value = -1;
        FWAngleUnit* unit = nullptr;
        bool whole = FWU_ParseAngle(FWStr<63>(c.text), value, unit);
        EXPECT_EQ(whole, c.whole) << c.text;
        EXPECT_NEAR(value, c.value, 1e-9) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text << ": " << (unit ? unit->GetName() : "none");
    }
}

TEST(FWUnitInput, EveryFormattedValueReadsBack) {
    for (FWUnit* u = FWU_GetUnitList(); u; u = u->GetNext()) {
        // Yards and miles write their feet after a dash, and imperial values their sign only before the
        // whole part; such texts read as a signed second part, so only whole positive yards and
        // miles, and positive feet and inches, are expected back.
        bool compound = u == &gFWYard || u == &gFWMile;
        bool imperial = u->IsImperial() != 0;
        for (double v : {0.0, 1.0, 2.5, 12.75, -3.5, -4.0}) {
            if (compound && v != std::floor(v)) continue;
            if (imperial && v < 0 && v != std::floor(v)) continue;
            FWStr<255> text;
            u->Format(v, text);
            double value = 0;
            bool whole;
            const FWUnit* read;
            if (auto* length = dynamic_cast<FWLengthUnit*>(u)) {
                FWLengthUnit* unit = nullptr;
                whole = FWU_ParseLength(text, value, unit);
                read = unit;
                if (unit && unit != u) value = length->FromBase(unit->ToBase(value));
            } else {
                FWAngleUnit* unit = nullptr;
                whole = FWU_ParseAngle(text, value, unit);
                read = unit;
                if (unit && unit != u) value = u->FromBase(unit->ToBase(value));
            }
            EXPECT_TRUE(whole) << text.GetText();
            ASSERT_NE(read, nullptr) << text.GetText();
            EXPECT_NEAR(value, v, 1e-9) << u->GetName() << " '" << text.GetText() << "'";
        }
    }
}

TEST(FWUnitInput, ScannersAcceptHalfTypedTexts) {
    REScanner& length = FWU_GetLengthScanner();
    for (const char* text : {"5 1/", "2 1/2i", "5m 2", "5 fe", "1.", "-", "5' 6"})
        EXPECT_TRUE(length.IsTokenList(text)) << text;
    EXPECT_FALSE(length.IsTokenList("5mx"));
    EXPECT_FALSE(length.IsTokenList("5m5m"));   // two parts need a separator
    REScanner& angle = FWU_GetAngleScanner();
    EXPECT_TRUE(angle.IsTokenList("30de 1"));
    EXPECT_FALSE(angle.IsTokenList("30ft"));
}

TEST(FWValueScanners, EdgeCasesOfEachKind) {
    struct Case { int16_t kind; bool relative; const char* text; bool accepted; } cases[] = {
        {0, false, "", true}, {0, false, "+", true}, {0, false, "12", true}, {0, false, "+12", true},
        {0, false, "-1", false}, {0, false, "1.5", false},
        {3, false, "-", true}, {3, false, "-1.", true}, {3, false, ".5", true}, {3, false, "1e", true},
        {3, false, "1E-3", true}, {3, false, "+2.5e10", true}, {3, false, "1..2", false}, {3, false, "e5", false},
        {3, false, "1e5.5", false},
        {2, false, "-1", false}, {2, true, "-1", false}, {2, true, "@-1", true},
        {4, false, "ON", true}, {4, false, "of", true}, {4, false, "Off", true}, {4, false, "onn", false},
        {4, false, "offf", false},
        {5, false, "@", true}, {5, false, "@+10", true}, {5, false, "@*2%", true}, {5, false, "@#", true},
        {5, false, "@10;@20", true}, {5, false, "@;@", true}, {5, false, "@@", false}, {5, false, "10", false},
        {1, true, "@/3", true}, {1, true, "-3", true}, {1, false, "@/3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FWU_GetValueScanner(c.kind, c.relative)->IsOneToken(c.text), c.accepted)
            << "kind " << c.kind << (c.relative ? " relative" : "") << " '" << c.text << "'";
    EXPECT_EQ(FWU_GetValueScanner(5, true), FWU_GetValueScanner(5, false));
    EXPECT_NE(FWU_GetValueScanner(0, true), FWU_GetValueScanner(0, false));
    EXPECT_EQ(FWU_GetValueScanner(6, false), nullptr);
}

}  // namespace

namespace {

TEST(FWUnitLocale, TextsUseThePointUnderADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    FWStr<63> text;
    gFWMeter.Format(1.5, text);
    EXPECT_STREQ(text.GetText(), "1.5m");
    double value = 0;
    FWLengthUnit* unit = nullptr;
    EXPECT_TRUE(FWU_ParseLength(FWStr<63>("2.25cm"), value, unit));
    EXPECT_EQ(value, 2.25);
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
