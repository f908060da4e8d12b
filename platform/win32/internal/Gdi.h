// Pixel helpers of the layer's GDI, shared by its drawing, text and blit files.
#pragma once

#include "platform/win32/internal/Layer.h"

uint32_t Gdi_ReadRaw(HGDIOBJ bitmap, int x, int y);      // 32-bit value, palette index or bit
void Gdi_WriteRaw(HGDIOBJ bitmap, int x, int y, uint32_t raw);
uint32_t Gdi_ColourToRaw(HGDIOBJ bitmap, COLORREF colour);
QRgb Gdi_RawToRgb(HGDIOBJ bitmap, uint32_t raw);
QRegion Gdi_Effective(HDC dc);                            // where drawing may touch the surface
void Gdi_Touch(HDC dc);                                   // the window's pixels changed
void Gdi_ApplyMask(HDC dc, const QImage& coverage, QPoint at, COLORREF colour);
void Gdi_FillDevice(HDC dc, QRect area, COLORREF colour);
