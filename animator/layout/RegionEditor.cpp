// Region editing, proportional mapping, value-type conversions and display-kind texts.
#include "animator/layout/RegionEditor.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWindow.h"
#include "util/NumEntry.h"
#include "util/NumText.h"
#include "util/StringLists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

// ---- The region editor --------------------------------------------------------------------------------------------
void RegionEditor::Set(const FWRect* r, const FWRect* f) {
    region = r ? *r : FWRect();
    frame = f ? *f : region;
    flags |= int32_t(0x80000000u);
}

namespace {
// The outline in not-xor mode with a black pen on white, the context's state restored afterwards.
void XorFrame(FWDrawContext& c, const FWRect& r) {
    const FWColor fore = c.SetForeColor(0, 0, 0);
    const FWColor back = c.SetBackColor(255, 255, 255);
    c.SetPenMode(1);
    c.FrameRect(r);
    c.SetPenMode(0);
    c.SetForeColor(fore);
    c.SetBackColor(back);
}
}  // namespace

void RegionEditor::DrawOutline(FWDrawContext& c) {
    if (IsShown()) XorFrame(c, region);
}
void RegionEditor::DrawOutline(FWWindow* window) {
    FWDrawContext c(window);
    DrawOutline(c);
}
void RegionEditor::Show(FWDrawContext& c) {
    flags |= int32_t(0x80000000u);
    DrawOutline(c);
}
void RegionEditor::Hide(FWDrawContext& c) {
    DrawOutline(c);
    flags &= ~int32_t(0x80000000u);
}

int32_t RegionEditor::HitPart(FWPoint p, bool create, bool symmetric, FWPoint& offset) const {
    const struct {
        int16_t h, v;
        int32_t part;
    } corners[] = {{region.left, region.top, 3}, {region.left, region.bottom, 2},
                   {region.right, region.top, 4}, {region.right, region.bottom, 1}};
    for (const auto& c : corners)
        if (std::abs(p.h - c.h) < 5 && std::abs(p.v - c.v) < 5) {
            offset = FWPoint(int16_t(p.h - c.h), int16_t(p.v - c.v));
            return c.part;
        }
    int32_t part = 0;
    offset = FWPoint();
    if (std::abs(p.h - region.left) <= 5) part = 7, offset.h = int16_t(p.h - region.left);
    else if (std::abs(p.h - region.right) <= 5) part = 8, offset.h = int16_t(p.h - region.right);
    else if (std::abs(p.v - region.top) <= 5) part = 9, offset.v = int16_t(p.v - region.top);
    else if (std::abs(p.v - region.bottom) <= 5) part = 10, offset.v = int16_t(p.v - region.bottom);
    if (part && symmetric) part += 4;
    if (part) return part;
    if (region.Contains(p)) return 5;
    return create ? 6 : 0;
}

void RegionEditor::Track(FWWindow* window, FWPoint press, bool create, bool symmetric) {
    FWPoint offset;
    int32_t part = HitPart(press, create, symmetric, offset);
    if (part == 0 || !window) return;
    FWDrawContext c(window);
    const int32_t centreH = (region.left + region.right) / 2, centreV = (region.top + region.bottom) / 2;
    const FWRect start = region;
    FWRect work = region;
    if (part == 6) {
        DrawOutline(c);
        work = FWRect(press.h, press.v, press.h, press.v);
        part = 1;
        offset = FWPoint();
        XorFrame(c, work);
    }
    const FWRect& f = frame;
    FWPoint last = press;
    while (FW_IsButtonDown()) {
        FWPoint m;
        window->GetMouse(m);
        if (m == last) continue;
        last = m;
        XorFrame(c, work);
        int32_t l = work.left, t = work.top, r = work.right, b = work.bottom;
        // Flips let a dragged corner or edge cross the fixed one.
        switch (part) {
        case 1:
            if (m.h < l && m.v < t) part = 3, r = l, b = t;
            else if (m.h < l) part = 2, r = l;
            else if (m.v < t) part = 4, b = t;
            break;
        case 2:
            if (m.h > r && m.v < t) part = 4, l = r, b = t;
            else if (m.h > r) part = 1, l = r;
            else if (m.v < t) part = 3, b = t;
            break;
        case 3:
            if (m.h > r && m.v > b) part = 1, l = r, t = b;
            else if (m.h > r) part = 4, l = r;
            else if (m.v > b) part = 2, t = b;
            break;
        case 4:
            if (m.h < l && m.v > b) part = 2, r = l, t = b;
            else if (m.h < l) part = 3, r = l;
            else if (m.v > b) part = 1, t = b;
            break;
        case 7: if (m.h > r) part = 8, l = r; break;
        case 8: if (m.h < l) part = 7, r = l; break;
        case 9: if (m.v > b) part = 10, t = b; break;
        case 10: if (m.v < t) part = 9, b = t; break;
        case 11: if (m.h > centreH) part = 12, l = r = centreH; break;
        case 12: if (m.h < centreH) part = 11, l = r = centreH; break;
        case 13: if (m.v > centreV) part = 14, t = b = centreV; break;
        case 14: if (m.v < centreV) part = 13, t = b = centreV; break;
        default: break;
        }
        const int32_t mh = m.h - offset.h, mv = m.v - offset.v;
        switch (part) {
        case 1: r = std::min<int32_t>(mh, f.right); b = std::min<int32_t>(mv, f.bottom); break;
        case 2: l = std::max<int32_t>(mh, f.left); b = std::min<int32_t>(mv, f.bottom); break;
        case 3: l = std::max<int32_t>(mh, f.left); t = std::max<int32_t>(mv, f.top); break;
        case 4: r = std::min<int32_t>(mh, f.right); t = std::max<int32_t>(mv, f.top); break;
        case 7: l = std::max<int32_t>(mh, f.left); break;
        case 8: r = std::min<int32_t>(mh, f.right); break;
        case 9: t = std::max<int32_t>(mv, f.top); break;
        case 10: b = std::min<int32_t>(mv, f.bottom); break;
        case 5: {
            const int32_t dh = m.h - press.h, dv = m.v - press.v;
            const int32_t w = start.right - start.left, h = start.bottom - start.top;
            t = start.top + dv, b = start.bottom + dv;
            if (t < f.top) t = f.top, b = t + h;
            else if (b > f.bottom) b = f.bottom, t = b - h;
            l = start.left + dh, r = start.right + dh;
            if (r > f.right) r = f.right, l = r - w;
            else if (l < f.left) l = f.left, r = l + w;
            break;
        }
        case 11: l = mh, r = 2 * centreH - l, l = std::max<int32_t>(l, f.left), r = std::min<int32_t>(r, f.right); break;
        case 12: r = mh, l = 2 * centreH - r, l = std::max<int32_t>(l, f.left), r = std::min<int32_t>(r, f.right); break;
        case 13: t = mv, b = 2 * centreV - t, t = std::max<int32_t>(t, f.top), b = std::min<int32_t>(b, f.bottom); break;
        case 14: b = mv, t = 2 * centreV - b, t = std::max<int32_t>(t, f.top), b = std::min<int32_t>(b, f.bottom); break;
        default: break;
        }
        work = FWRect(int16_t(l), int16_t(t), int16_t(r), int16_t(b));
        XorFrame(c, work);
    }
    region = work;
}

// ---- Proportional mapping -----------------------------------------------------------------------------------------
bool Rect_MapProportional(const FWRect& a, const FWRect& r, const FWRect& t, FWRect& o) {
    const double aw = a.Width(), ah = a.Height(), tw = t.Width(), th = t.Height();
    const bool narrower = ah > 0 && th > 0 && aw > 0 && (tw / th) < (aw / ah);
    const double f = narrower ? (ah != 0 ? th / ah : 0) : (aw != 0 ? tw / aw : 0);
    auto edge = [](double v) { return int16_t(std::clamp(std::lround(v), -32760L, 32760L)); };
    const int16_t left = std::max(edge(t.left + std::abs(r.left - a.left) * f), t.left);
    const int16_t right = std::min(edge(t.right - std::abs(r.right - a.right) * f), t.right);
    const int16_t top = std::max(edge(t.top + std::abs(r.top - a.top) * f), t.top);
    const int16_t bottom = std::min(edge(t.bottom - std::abs(r.bottom - a.bottom) * f), t.bottom);
    const FWRect result(left, top, right, bottom);
    if (result == o) return false;
    o = result;
    return true;
}

// ---- Value types --------------------------------------------------------------------------------------------------
namespace {
template <class T>
T Load(const void* data) {
    T v;
    std::memcpy(&v, data, sizeof v);
    return v;
}
uint8_t Grey(double v) { return uint8_t(int64_t(std::floor(v)) & 0xFF); }
}  // namespace

double ValType_ToScalar(int32_t type, const void* data) {
    switch (type) {
    case 1: return Load<float>(data);
    case 4:
    case 9: return Load<double>(data);
    case 2:
    case 3: return static_cast<const uint8_t*>(data)[1];
    case 5: return Load<int32_t>(data);
    case 6: return Load<int16_t>(data);
    case 8: return static_cast<const uint8_t*>(data)[0] ? 1.0 : 0.0;
    default: return 0.0;
    }
}

void ValType_ToVector(int32_t type, const void* data, double out[3]) {
    if (type == 9) {
        std::memcpy(out, data, 3 * sizeof(double));
        return;
    }
    const double v = ValType_ToScalar(type, data);
    out[0] = out[1] = out[2] = v;
}

void ValType_ToColor(int32_t type, const void* data, uint8_t out[4]) {
    switch (type) {
    case 2: std::memcpy(out, data, 4); return;
    case 3: std::memcpy(out, data, 4); out[0] = 255; return;
    case 8: {
        const uint8_t v = static_cast<const uint8_t*>(data)[0] ? 255 : 0;
        out[0] = 255, out[1] = out[2] = out[3] = v;
        return;
    }
    case 1: case 4: case 5: case 6: case 9: {
        const uint8_t g = Grey(ValType_ToScalar(type, data));
        out[0] = 255, out[1] = out[2] = out[3] = g;
        return;
    }
    default: out[0] = 255, out[1] = out[2] = out[3] = 0; return;
    }
}

// ---- Display-kind texts -------------------------------------------------------------------------------------------
namespace {
double FloorInto(double v, double low, double high) { return std::clamp(std::floor(v), low, high); }

bool IsExpression(const PStr* text) { return text[0] > 0 && Num_IsExpression(text[0], reinterpret_cast<const char*>(text + 1)); }

double ReadReal(const PStr* text, double current) {
    return IsExpression(text) ? Num_EvalExpression(text, current) : Num_TextToReal(text);
}

double ReadInteger(const PStr* text, double current, bool nonNegative) {
    double v = IsExpression(text) ? std::trunc(Num_EvalExpression(text, std::floor(current))) : Num_TextToLong(text);
    if (std::isnan(v)) v = 0;
    return std::clamp(v, nonNegative ? 0.0 : -2147483648.0, 2147483647.0);
}
}  // namespace

double ValText_Normalize(double v, int16_t kind) {
    switch (kind) {
    case 0:
    case 5: return v;
    case 1: return FloorInto(v, -128, 127);
    case 2: return FloorInto(std::abs(v), 0, 255);
    case 3: return FloorInto(v, -2147483648.0, 2147483647.0);
    case 4: return FloorInto(v, 0, 2147483647.0);
    case 6: return std::abs(v);
    case 7: return std::abs(v) >= 0.5 ? 1 : 0;
    default: return 0;
    }
}

void ValText_Format(FWString& out, double v, int16_t kind) {
    out.SetLength(0);
    switch (kind) {
    case 1: out.SetInteger(int32_t(FloorInto(v, -128, 127))); break;
    case 2: out.SetInteger(int32_t(FloorInto(v, 0, 255))); break;
    case 3: out.SetInteger(int32_t(FloorInto(v, -2147483648.0, 2147483647.0))); break;
    case 4: out.SetInteger(int32_t(FloorInto(v, 0, 2147483647.0))); break;
    case 5:
    case 6: {
        int16_t decimals = 4, notation = 0;
        Num_GetFormatDefaults(&decimals, &notation);
        out.SetReal(kind == 6 ? std::abs(v) : v, 0, decimals);
        break;
    }
    case 7: MacRes_GetString(out, 100, v >= 0.5 ? 1 : 2); break;
    default: break;
    }
}

PStr* ValText_FormatCounted(PStr* out, double v, int16_t kind) {
    if (!out) return nullptr;
    if (kind == 5 || kind == 6) {
        Num_FormatDefault(out, kind == 6 ? std::abs(v) : v);
        return out;
    }
    FWStr<255> text;
    ValText_Format(text, v, kind);
    out[0] = uint8_t(text.GetLength());
    std::memcpy(out + 1, text.GetText(), text.GetLength());
    return out;
}

double ValText_ParseCounted(const PStr* text, double current, int16_t kind) {
    switch (kind) {
    case 0:
    case 5: return ReadReal(text, current);
    case 1: return FloorInto(ReadInteger(text, current, false), -128, 127);
    case 2: return FloorInto(std::abs(ReadInteger(text, current, true)), 0, 255);
    case 3: return ReadInteger(text, current, false);
    case 4: return std::abs(ReadInteger(text, current, true));
    case 6: {
        double v = ReadReal(text, current);
        if (IsExpression(text) && v < 0) v = 0;
        return std::abs(v);
    }
    case 7: {
        FWStr<255> on;
        MacRes_GetString(on, 100, 1);
        if (text[0] != on.GetLength()) return 0;
        for (uint32_t i = 0; i < on.GetLength(); ++i)
            if (std::tolower(text[1 + i]) != std::tolower(uint8_t(on[i]))) return 0;
        return 1;
    }
    default: return 0;
    }
}

double ValText_Parse(const FWString& text, double current, int16_t kind) {
    PStr counted[256];
    const uint32_t n = std::min<uint32_t>(text.GetLength(), 255);
    counted[0] = uint8_t(n);
    std::memcpy(counted + 1, text.GetText(), n);
    return ValText_ParseCounted(counted, current, kind);
}
