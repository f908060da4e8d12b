// The engine's own reader of version 2 pictures: the opcode walk and the raster opcodes the engine and
// common tools write (indexed pixel maps and bitmaps packed by rows, direct pixel maps of 16 and 32 bits in
// every packing), drawn into rows of engine pixels. Every count, size and rectangle is checked against the
// data, so a damaged picture is refused rather than read past its end; opcodes that draw anything else are
// refused too, since leaving them out would give a wrong picture silently.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "renderengine/services/Err.h"
#include "renderengine/output/Qtut.h"

namespace {

constexpr size_t kFileHeaderBytes = 512;

struct Rect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
};

Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

// A region: its bounding box, and for a region other than a rectangle its inversion lines (a y, then the x
// where each row from that y on flips between outside and inside, ended by 0x7FFF).
struct Region {
    Rect box;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> lines;   // empty: the box itself
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Position() const { return at_; }
    size_t Size() const { return size_; }
    bool Has(size_t n) const { return n <= size_ - at_; }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        at_ += n;
        return true;
    }
    bool U8(uint32_t* v) {
        if (!Has(1)) return false;
        *v = data_[at_++];
        return true;
    }
    bool U16(uint32_t* v) {
        if (!Has(2)) return false;
        *v = uint32_t(data_[at_]) << 8 | data_[at_ + 1];
        at_ += 2;
        return true;
    }
    bool S16(int32_t* v) {
        uint32_t u;
        if (!U16(&u)) return false;
        *v = int32_t(int16_t(u));
        return true;
    }
    bool U32(uint32_t* v) {
        uint32_t hi, lo;
        if (!U16(&hi) || !U16(&lo)) return false;
        *v = hi << 16 | lo;
        return true;
    }
    bool ReadRect(Rect* r) { return S16(&r->top) && S16(&r->left) && S16(&r->bottom) && S16(&r->right); }
    const uint8_t* Bytes(size_t n) {
        if (!Has(n)) return nullptr;
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    void AlignToWord() {
        if ((at_ & 1) != 0 && at_ < size_) ++at_;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

bool ReadRegion(Reader& in, Region* region) {
    uint32_t size;
    if (!in.U16(&size) || size < 10 || !in.ReadRect(&region->box)) return false;
    region->lines.clear();
    if (size == 10) return true;
    const size_t end = in.Position() + (size - 10);
    if (!in.Has(size - 10)) return false;
    while (in.Position() < end) {
        int32_t y;
        if (!in.S16(&y)) return false;
        if (y == 0x7FFF) break;
        std::vector<int32_t> xs;
        for (;;) {
            int32_t x;
            if (in.Position() >= end || !in.S16(&x)) return false;
            if (x == 0x7FFF) break;
            xs.push_back(x);
        }
        region->lines.emplace_back(y, std::move(xs));
    }
    return in.Position() <= end && in.Skip(end - in.Position());
}

// The inside spans [from, to) of the region's row y, clipped to [left, right).
void RowSpans(const Region& region, int32_t y, int32_t left, int32_t right, std::vector<std::pair<int32_t, int32_t>>* out) {
    out->clear();
    if (y < region.box.top || y >= region.box.bottom) return;
    const int32_t from = std::max(left, region.box.left), to = std::min(right, region.box.right);
    if (region.lines.empty()) {
        if (from < to) out->emplace_back(from, to);
        return;
    }
    std::vector<int32_t> flips;
    for (const auto& line : region.lines) {
        if (line.first > y) break;
        flips.insert(flips.end(), line.second.begin(), line.second.end());
    }
    std::sort(flips.begin(), flips.end());
    // A point listed an even number of times flips nothing.
    std::vector<int32_t> odd;
    for (size_t i = 0; i < flips.size();) {
        size_t j = i;
        while (j < flips.size() && flips[j] == flips[i]) ++j;
        if (((j - i) & 1) != 0) odd.push_back(flips[i]);
        i = j;
    }
    for (size_t i = 0; i + 1 < odd.size(); i += 2) {
        const int32_t a = std::max(odd[i], from), b = std::min(odd[i + 1], to);
        if (a < b) out->emplace_back(a, b);
    }
}

void IntersectSpans(const std::vector<std::pair<int32_t, int32_t>>& a, const std::vector<std::pair<int32_t, int32_t>>& b,
                    std::vector<std::pair<int32_t, int32_t>>* out) {
    out->clear();
    for (const auto& s : a)
        for (const auto& t : b) {
            const int32_t from = std::max(s.first, t.first), to = std::min(s.second, t.second);
            if (from < to) out->emplace_back(from, to);
        }
}

// Unpacks one PackBits row of unit-byte values until out holds n bytes; false when the data runs short or
// a run overflows the row.
bool UnpackBits(const uint8_t* in, size_t inBytes, uint8_t* out, size_t n, size_t unit) {
    size_t i = 0, o = 0;
    while (o < n) {
        if (i >= inBytes) return false;
        const int32_t c = int8_t(in[i++]);
        if (c >= 0) {
            const size_t bytes = size_t(c + 1) * unit;
            if (bytes > inBytes - i || bytes > n - o) return false;
            std::memcpy(out + o, in + i, bytes);
            i += bytes;
            o += bytes;
        } else if (c != -128) {
            const size_t count = size_t(1 - c);
            if (unit > inBytes - i || count * unit > n - o) return false;
            for (size_t k = 0; k < count; ++k, o += unit) std::memcpy(out + o, in + i, unit);
            i += unit;
        }
    }
    return true;
}

struct Colour {
    uint8_t r, g, b;
};

struct PixMap {
    bool isPixMap = false;
    uint32_t rowBytes = 0;
    Rect bounds;
    uint32_t packType = 0, pixelSize = 1, componentCount = 1;
    std::vector<Colour> table;
};

class Drawer {
public:
    Drawer(const uint8_t* data, size_t size, uint8_t* buffer, int64_t rowBytes, int32_t width, int32_t height,
           uint8_t opaqueAlpha, QtutProgress* progress, bool packNarrowRows)
        : in_(data, size), buffer_(buffer), bufferRowBytes_(rowBytes), width_(width), height_(height),
          opaqueAlpha_(opaqueAlpha), progress_(progress), packNarrowRows_(packNarrowRows) {}

    // 0 when the picture was drawn, else the refused opcode (positive) or kQtutPictureDamaged.
    int32_t Run();
    bool SawNarrowRows() const { return sawNarrowRows_; }
    bool SawAlphaPlane() const { return sawAlphaPlane_; }

private:
    int32_t Raster(uint32_t op);
    bool ReadPixMap(uint32_t op, PixMap* pm);
    bool ReadRow(const PixMap& pm, std::vector<uint8_t>* row);
    void DrawRow(const PixMap& pm, const std::vector<uint8_t>& row, int32_t sourceY, const Rect& src, const Rect& dst,
                 const Region* mask);
    void PixelAt(const PixMap& pm, const std::vector<uint8_t>& row, int32_t x, uint8_t out[4]) const;

    Reader in_;
    uint8_t* buffer_;
    int64_t bufferRowBytes_;
    int32_t width_, height_;
    uint8_t opaqueAlpha_;
    QtutProgress* progress_;
    bool packNarrowRows_;
    bool sawNarrowRows_ = false, sawAlphaPlane_ = false;
    Rect frame_;
    Region clip_;
    Colour foreground_{0, 0, 0}, background_{255, 255, 255};
    std::vector<std::pair<int32_t, int32_t>> spans_, maskSpans_, both_;
};

bool Drawer::ReadPixMap(uint32_t op, PixMap* pm) {
    const bool direct = op == 0x009A || op == 0x009B;
    if (direct && !in_.Skip(4)) return false;   // base address
    uint32_t rowBytes;
    if (!in_.U16(&rowBytes) || !in_.ReadRect(&pm->bounds)) return false;
    pm->isPixMap = (rowBytes & 0x8000) != 0;
    pm->rowBytes = rowBytes & 0x3FFF;
    if (pm->bounds.Empty()) return false;
    if (!pm->isPixMap) {
        if (direct) return false;
        pm->pixelSize = 1;
        pm->componentCount = 1;
        pm->table = {background_, foreground_};   // a set bit is drawn in the foreground colour
    } else {
        uint32_t version, packType, pixelType, pixelSize, cmpCount, cmpSize;
        uint32_t ignored;
        if (!in_.U16(&version) || !in_.U16(&packType) || !in_.U32(&ignored) || !in_.U32(&ignored) ||
            !in_.U32(&ignored) || !in_.U16(&pixelType) || !in_.U16(&pixelSize) || !in_.U16(&cmpCount) ||
            !in_.U16(&cmpSize) || !in_.Skip(12))
            return false;
        pm->packType = packType;
        pm->pixelSize = pixelSize;
        pm->componentCount = cmpCount;
        if (direct) {
            if (pixelSize == 16) {
                if (cmpCount != 3 || cmpSize != 5 || (packType != 0 && packType != 1 && packType != 3)) return false;
            } else if (pixelSize == 32) {
                if ((cmpCount != 3 && cmpCount != 4) || cmpSize != 8 || packType > 4 || packType == 3) return false;
            } else {
                return false;
            }
        } else {
            if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) return false;
            uint32_t flags, last;
            if (!in_.Skip(4) || !in_.U16(&flags) || !in_.U16(&last) || last > 0x7FFF) return false;
            pm->table.assign(size_t(1) << pixelSize, Colour{0, 0, 0});
            for (uint32_t i = 0; i <= last; ++i) {
                uint32_t value, r, g, b;
                if (!in_.U16(&value) || !in_.U16(&r) || !in_.U16(&g) || !in_.U16(&b)) return false;
                // A device table lists its entries in index order whatever their value words say.
                const uint32_t index = (flags & 0x8000) != 0 ? i : value;
                if (index < pm->table.size()) pm->table[index] = Colour{uint8_t(r >> 8), uint8_t(g >> 8), uint8_t(b >> 8)};
            }
        }
    }
    // The rows must hold the bounds' pixels.
    const uint64_t bits = uint64_t(pm->bounds.Width()) * pm->pixelSize;
    return pm->rowBytes != 0 && uint64_t(pm->rowBytes) * 8 >= bits;
}

// The next row of the raster, unpacked to rowBytes bytes (for packing 2: width x 3 bytes; for packing 4: the
// component planes one after the other).
bool Drawer::ReadRow(const PixMap& pm, std::vector<uint8_t>* row) {
    const int32_t width = pm.bounds.Width();
    uint32_t pack = pm.packType;
    if (pm.pixelSize == 32 && pack == 0) pack = 4;
    if (pm.pixelSize == 16 && pack == 0) pack = 3;
    const bool narrow = pm.rowBytes < 8;
    if (narrow) sawNarrowRows_ = true;
    if (pm.pixelSize == 32 && pack == 2) {
        const size_t n = size_t(width) * 3;
        const uint8_t* p = in_.Bytes(n);
        if (p == nullptr) return false;
        row->assign(p, p + n);
        return true;
    }
    const bool unpacked = pm.pixelSize == 32 && pack == 1 ? true
                          : pm.pixelSize == 16 && pack == 1 ? true
                                                            : (narrow && !packNarrowRows_);
    if (unpacked) {
        const uint8_t* p = in_.Bytes(pm.rowBytes);
        if (p == nullptr) return false;
        row->assign(p, p + pm.rowBytes);
        return true;
    }
    uint32_t count;
    if (pm.rowBytes > 250 ? !in_.U16(&count) : !in_.U8(&count)) return false;
    const uint8_t* p = in_.Bytes(count);
    if (p == nullptr) return false;
    if (pm.pixelSize == 32) {
        const size_t n = size_t(width) * pm.componentCount;
        row->assign(n, 0);
        return UnpackBits(p, count, row->data(), n, 1);
    }
    row->assign(pm.rowBytes, 0);
    return UnpackBits(p, count, row->data(), pm.rowBytes, pm.pixelSize == 16 ? 2 : 1);
}

void Drawer::PixelAt(const PixMap& pm, const std::vector<uint8_t>& row, int32_t x, uint8_t out[4]) const {
    const int32_t width = pm.bounds.Width();
    out[0] = opaqueAlpha_;
    if (pm.pixelSize == 32) {
        uint32_t pack = pm.packType == 0 ? 4 : pm.packType;
        if (pack == 4 && !(pm.rowBytes < 8 && !packNarrowRows_)) {
            const size_t plane = size_t(width);
            if (pm.componentCount == 4) {
                out[0] = row[size_t(x)];
                for (int c = 0; c < 3; ++c) out[1 + c] = row[plane * size_t(c + 1) + size_t(x)];
            } else {
                for (int c = 0; c < 3; ++c) out[1 + c] = row[plane * size_t(c) + size_t(x)];
            }
        } else if (pack == 2) {
            for (int c = 0; c < 3; ++c) out[1 + c] = row[size_t(x) * 3 + size_t(c)];
        } else {
            const uint8_t* p = &row[size_t(x) * 4];
            if (pm.componentCount == 4) out[0] = p[0];
            for (int c = 0; c < 3; ++c) out[1 + c] = p[1 + c];
        }
        return;
    }
    if (pm.pixelSize == 16) {
        const uint32_t v = uint32_t(row[size_t(x) * 2]) << 8 | row[size_t(x) * 2 + 1];
        auto widen = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
        out[1] = widen((v >> 10) & 31);
        out[2] = widen((v >> 5) & 31);
        out[3] = widen(v & 31);
        return;
    }
    const uint32_t bits = pm.pixelSize;
    const size_t bit = size_t(x) * bits;
    const uint32_t index = (row[bit / 8] >> (8 - bits - (bit % 8))) & ((1u << bits) - 1);
    const Colour c = pm.table[index];
    out[1] = c.r;
    out[2] = c.g;
    out[3] = c.b;
}

// Copies the source row's part of src into the destination rows it covers (nearest pixel when the two
// rectangles differ in size), inside the clip region, the mask and the buffer.
void Drawer::DrawRow(const PixMap& pm, const std::vector<uint8_t>& row, int32_t sourceY, const Rect& src,
                     const Rect& dst, const Region* mask) {
    if (sourceY < src.top || sourceY >= src.bottom) return;
    const int64_t sh = src.Height(), dh = dst.Height(), sw = src.Width(), dw = dst.Width();
    // Destination rows whose nearest source row is this one.
    const int64_t firstY = dst.top + ((int64_t(sourceY - src.top) * dh + sh - 1) / sh);
    const int64_t endY = dst.top + ((int64_t(sourceY - src.top + 1) * dh + sh - 1) / sh);
    for (int64_t y = firstY; y < endY; ++y) {
        const int64_t by = y - frame_.top;
        if (by < 0 || by >= height_) continue;
        RowSpans(clip_, int32_t(y), dst.left, dst.right, &spans_);
        if (mask != nullptr) {
            RowSpans(*mask, int32_t(y), dst.left, dst.right, &maskSpans_);
            IntersectSpans(spans_, maskSpans_, &both_);
            spans_.swap(both_);
        }
        uint8_t* out = buffer_ + by * bufferRowBytes_;
        for (const auto& s : spans_) {
            const int64_t from = std::max<int64_t>(s.first, frame_.left), to = std::min<int64_t>(s.second, frame_.left + width_);
            for (int64_t x = from; x < to; ++x) {
                const int64_t sx = src.left + (x - dst.left) * sw / dw - pm.bounds.left;
                if (sx < 0 || sx >= pm.bounds.Width()) continue;
                PixelAt(pm, row, int32_t(sx), out + (x - frame_.left) * 4);
            }
        }
    }
}

int32_t Drawer::Raster(uint32_t op) {
    PixMap pm;
    Rect src, dst;
    uint32_t mode;
    Region mask;
    const bool withMask = op == 0x0099 || op == 0x009B;
    if (!ReadPixMap(op, &pm) || !in_.ReadRect(&src) || !in_.ReadRect(&dst) || !in_.U16(&mode) ||
        (withMask && !ReadRegion(in_, &mask)))
        return kQtutPictureDamaged;
    // Only the copy modes are drawn; the others mix with what lies below and are refused.
    if ((mode & ~0x40u) != 0) return int32_t(op);
    if (pm.pixelSize == 32 && pm.componentCount == 4) sawAlphaPlane_ = true;
    src = Intersect(src, pm.bounds);
    const bool draws = !src.Empty() && !dst.Empty();
    std::vector<uint8_t> row;
    const int32_t rows = pm.bounds.Height();
    for (int32_t y = 0; y < rows; ++y) {
        if (Err_Aborted()) return 0;
        if (!ReadRow(pm, &row)) return kQtutPictureDamaged;
        if (draws) DrawRow(pm, row, pm.bounds.top + y, src, dst, withMask ? &mask : nullptr);
        if (progress_ != nullptr && progress_->callback != nullptr)
            progress_->callback(progress_->start + progress_->span * double(in_.Position()) / double(in_.Size()),
                                progress_->reference);
    }
    return 0;
}

int32_t Drawer::Run() {
    uint32_t size;
    if (!in_.Skip(kFileHeaderBytes) || !in_.U16(&size) || !in_.ReadRect(&frame_)) return kQtutPictureDamaged;
    uint32_t version, versionWord;
    if (!in_.U16(&version) || !in_.U16(&versionWord)) return kQtutPictureDamaged;
    if (version != 0x0011 || versionWord != 0x02FF) return int32_t(version);
    clip_.box = Rect{-32768, -32768, 32767, 32767};
    for (;;) {
        if (Err_Aborted()) return 0;
        in_.AlignToWord();
        uint32_t op;
        if (!in_.U16(&op)) return kQtutPictureDamaged;
        bool ok = true;
        switch (op) {
            case 0x0000: break;                                                   // no operation
            case 0x00FF: return 0;                                                // end of picture
            case 0x0C00: {                                                        // header
                uint32_t kind;
                ok = in_.U32(&kind);
                if (ok && kind == 0xFFFFFFFEu) {
                    // The extended header's source rectangle is the opcodes' space; only one of the frame's
                    // size is drawn (it then merely moves the picture).
                    Rect source;
                    ok = in_.Skip(8) && in_.ReadRect(&source) && in_.Skip(4);
                    if (ok && !source.Empty() && (source.Width() != frame_.Width() || source.Height() != frame_.Height()))
                        return int32_t(op);
                    if (ok && !source.Empty()) frame_ = source;
                } else {
                    ok = ok && in_.Skip(20);
                }
                break;
            }
            case 0x0001: ok = ReadRegion(in_, &clip_); break;                     // clip region
            case 0x00A0: ok = in_.Skip(2); break;                                 // short comment
            case 0x00A1: {                                                        // long comment
                uint32_t length;
                ok = in_.Skip(2) && in_.U16(&length) && in_.Skip(length);
                break;
            }
            case 0x001A:                                                          // foreground colour
            case 0x001B: {                                                        // background colour
                uint32_t r, g, b;
                ok = in_.U16(&r) && in_.U16(&g) && in_.U16(&b);
                if (ok) (op == 0x001A ? foreground_ : background_) = Colour{uint8_t(r >> 8), uint8_t(g >> 8), uint8_t(b >> 8)};
                break;
            }
            case 0x001D:                                                          // highlight colour
            case 0x001F: ok = in_.Skip(6); break;                                 // operation colour
            case 0x001C:                                                          // highlight mode
            case 0x001E: break;                                                   // default highlight
            case 0x000E:                                                          // old-style colours
            case 0x000F: ok = in_.Skip(4); break;
            case 0x0007: ok = in_.Skip(4); break;                                 // pen size
            case 0x0008: ok = in_.Skip(2); break;                                 // pen mode
            case 0x0002:                                                          // background pattern
            case 0x0009:                                                          // pen pattern
            case 0x000A: ok = in_.Skip(8); break;                                 // fill pattern
            case 0x0098:
            case 0x0099:
            case 0x009A:
            case 0x009B: {
                const int32_t result = Raster(op);
                if (result != 0) return result;
                break;
            }
            default: return int32_t(op);
        }
        if (!ok) return kQtutPictureDamaged;
    }
}

}  // namespace

bool QTUT_PictureFrame(const uint8_t* data, size_t size, int16_t frame[4]) {
    Reader in(data, size);
    int32_t r[4];
    if (!in.Skip(kFileHeaderBytes + 2) || !in.S16(&r[0]) || !in.S16(&r[1]) || !in.S16(&r[2]) || !in.S16(&r[3]))
        return false;
    for (int i = 0; i < 4; ++i) frame[i] = int16_t(r[i]);
    return true;
}

int32_t QTUT_DrawPicture(const uint8_t* data, size_t size, uint8_t* buffer, int64_t rowBytes, int32_t width,
                         int32_t height, uint8_t opaqueAlpha, QtutProgress* progress, bool* alphaPlane) {
    Drawer first(data, size, buffer, rowBytes, width, height, opaqueAlpha, progress, false);
    int32_t result = first.Run();
    bool alpha = first.SawAlphaPlane();
    // Rows of under 8 bytes are stored unpacked, but pictures the engine wrote earlier pack them too: such a
    // picture is read again that way when the first reading does not hold together.
    if (result != 0 && first.SawNarrowRows()) {
        Drawer second(data, size, buffer, rowBytes, width, height, opaqueAlpha, progress, true);
        if (second.Run() == 0) {
            result = 0;
            alpha = second.SawAlphaPlane();
        }
    }
    if (alphaPlane != nullptr) *alphaPlane = alpha;
    return result;
}
