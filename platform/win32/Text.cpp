// Fonts, text metrics and text drawing: Mac Roman text drawn with Qt's fonts, without antialiasing.
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Gdi.h"
#include "platform/win32/MacRoman.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

const char* const kFallbackFamily = "DejaVu Sans";

QString ToQt(const char* text, int length) {
    if (!text) return QString();
    if (length < 0) length = int(std::strlen(text));
    return QString::fromStdString(MacRoman_ToUtf8(text, size_t(length)));
}

HFONT FontOf(HDC dc) { return dc->font ? dc->font : GetStockObject(SYSTEM_FONT); }

struct Layout {
    QString text;
    int x, y;   // surface coordinates of the line's top-left
};

void DrawLine(HDC dc, const QFont& font, const QString& text, int left, int top) {
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(text);
    int height = fm.ascent() + fm.descent();
    if (dc->bkMode == OPAQUE) Gdi_FillDevice(dc, QRect(left, top, width, height), dc->bkColour);
    if (text.isEmpty() || width <= 0) return;
    QRect box(left - 2, top, width + 4 + fm.maxWidth(), height);
    QImage mask(box.size(), QImage::Format_ARGB32);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, fm.ascent()), text);
    painter.end();
    Gdi_ApplyMask(dc, mask, box.topLeft(), dc->textColour);
}

QString StripPrefixes(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') { out += '&'; ++i; }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Breaks at spaces where a line would pass `width`; a word wider than the line stays whole.
QStringList WrapLines(const QString& text, const QFontMetrics& fm, int width, bool wordBreak, bool singleLine) {
    QStringList paragraphs;
    if (singleLine) {
        paragraphs << text;
    } else {
        QString t = text;
        t.replace("\r\n", "\n");
        t.replace('\r', '\n');
        paragraphs = t.split('\n');
    }
    if (!wordBreak || singleLine) return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QStringList words = paragraph.split(' ');
        QString line;
        for (const QString& word : words) {
            QString candidate = line.isEmpty() ? word : line + ' ' + word;
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines;
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) return nullptr;
    auto* o = new Win32GdiObject(Win32GdiObject::Kind::Font);
    o->logFont = *lf;
    char face[33] = {};
    std::memcpy(face, lf->lfFaceName, 32);
    QString family = QString::fromLatin1(face);
    if (family.isEmpty() || !QFontDatabase::families().contains(family)) family = kFallbackFamily;
    QFont font(family);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setWeight(lf->lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf->lfItalic != 0);
    font.setUnderline(lf->lfUnderline != 0);
    font.setStrikeOut(lf->lfStrikeOut != 0);
    if (lf->lfHeight < 0) {
        font.setPixelSize(-lf->lfHeight);
    } else {
        // A positive height is the cell (ascent + descent): the largest size whose cell fits.
        int cell = lf->lfHeight == 0 ? 16 : lf->lfHeight;
        int size = cell;
        font.setPixelSize(size);
        while (size > 1 && QFontMetrics(font).ascent() + QFontMetrics(font).descent() > cell) font.setPixelSize(--size);
    }
    o->font = font;
    return o;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length) {
    if (!hdc || !text || !hdc->bitmap) return FALSE;
    QFont font = FontOf(hdc)->font;
    QFontMetrics fm(font);
    QString s = ToQt(text, length);
    int width = fm.horizontalAdvance(s);
    bool useCp = (hdc->textAlign & TA_UPDATECP) != 0;
    int rx = useCp ? hdc->pos.x : x, ry = useCp ? hdc->pos.y : y;
    UINT h = hdc->textAlign & (TA_CENTER | TA_RIGHT);
    UINT v = hdc->textAlign & TA_BASELINE;
    int left = h == TA_CENTER ? rx - width / 2 : h == TA_RIGHT ? rx - width : rx;
    int top = v == TA_BASELINE ? ry - fm.ascent() : v == TA_BOTTOM ? ry - fm.ascent() - fm.descent() : ry;
    DrawLine(hdc, font, s, left + hdc->viewport.x, top + hdc->viewport.y);
    if (useCp) hdc->pos.x = h == TA_RIGHT ? rx - width : h == TA_CENTER ? rx : rx + width;
    Gdi_Touch(hdc);
    return TRUE;
}

int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
    if (!hdc || !text || !rect) return 0;
    QFont font = FontOf(hdc)->font;
    QFontMetrics fm(font);
    QString s = ToQt(text, length);
    if (!(format & DT_NOPREFIX)) s = StripPrefixes(s);
    int width = rect->right - rect->left;
    QStringList lines = WrapLines(s, fm, width, (format & DT_WORDBREAK) != 0, (format & DT_SINGLELINE) != 0);
    int lineHeight = fm.ascent() + fm.descent();
    int total = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        if (!(format & DT_WORDBREAK) || widest > width) rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    if (!hdc->bitmap) return total;
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
    }
    bool clip = !(format & DT_NOCLIP);
    bool hadClip = hdc->hasClip;
    QRegion savedClip = hdc->clip;
    if (clip) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    for (const QString& line : lines) {
        int w = fm.horizontalAdvance(line);
        int left = (format & DT_CENTER) ? rect->left + (width - w) / 2 : (format & DT_RIGHT) ? rect->right - w : rect->left;
        DrawLine(hdc, font, line, left + hdc->viewport.x, top + hdc->viewport.y);
        top += lineHeight;
    }
    hdc->hasClip = hadClip;
    hdc->clip = savedClip;
    Gdi_Touch(hdc);
    return total;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size) {
    if (!hdc || !size) return FALSE;
    QFontMetrics fm(FontOf(hdc)->font);
    size->cx = fm.horizontalAdvance(ToQt(text ? text : "", text ? length : 0));
    size->cy = fm.ascent() + fm.descent();
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    if (!hdc || !tm) return FALSE;
    HFONT f = FontOf(hdc);
    QFontMetrics fm(f->font);
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.ascent() + fm.descent();
    tm->tmInternalLeading = std::max(0, tm->tmHeight - f->font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = f->font.bold() ? FW_BOLD : FW_NORMAL;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int size, char* name) {
    if (!hdc) return 0;
    QByteArray family = FontOf(hdc)->font.family().toLatin1();
    if (!name) return int(family.size()) + 1;   // the size the name needs, with its terminating 0
    if (size <= 0) return 0;
    int n = std::min(int(family.size()), size - 1);
    std::memcpy(name, family.constData(), size_t(n));
    name[n] = 0;
    return n;
}
