// Link chunk groups and stored link records.
#include "animator/scene/LinkChunks.h"

#include <cstring>

#include "util/ChunkFile.h"
#include "util/M3D.h"

namespace {

constexpr uint32_t kParamsGroup = FourCC("hlnk");
constexpr uint32_t kConstraintGroup = FourCC("hcns");
constexpr uint32_t kVectorBytes = 24;
constexpr uint32_t kRotationBytes = 72;
constexpr uint32_t kOldTypeBytes = 2;
constexpr uint32_t kWordBytes = 4;

// Stored-record flag bits taken from the link flag word, and the marker bits.
constexpr uint32_t kStoredLinkBits = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7);
constexpr uint32_t kStoredValid = 1u << 30;
constexpr uint32_t kStoredNotAnimationFirst = 1u << 31;
constexpr uint32_t kStoredConstraintBits = (1u << 1) | (1u << 7) | (1u << 15) | (1u << 16);

void WriteVector(Strm_Stream& s, uint32_t tag, const double v[3]) {
    Chunk_WriteHeader(s, tag, kVectorBytes);
    for (int i = 0; i < 3; ++i) Strm_WriteFloat64(s, v[i]);
}

void WriteWord(Strm_Stream& s, uint32_t tag, int32_t v) {
    Chunk_WriteHeader(s, tag, kWordBytes);
    Strm_WriteUInt32(s, uint32_t(v));
}

void ReadVector(Strm_Stream& s, double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = Strm_ReadFloat64(s);
}

void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }

// Walks the sub-chunks of a group: read(tag, size) reads a member it knows at its size and returns
// true; every other member is skipped. The stream always ends up at the end of each member.
template <typename Read>
void ReadMembers(Strm_Stream& stream, uint64_t groupSize, Read read) {
    ChunkIterator members(groupSize);
    while (members.Next(stream)) {
        if (members.size < 0) throw ChunkFormatX(members.tag, stream.GetPosition(), "member size is negative");
        const uint64_t end = stream.GetPosition() + uint64_t(members.size);
        if (members.tag == kChunkForm || !read(members.tag, uint32_t(members.size))) {
            Chunk_Skip(stream, members.size);
        }
        if (stream.GetPosition() != end) stream.SetPosition(end);
    }
}

uint32_t FlagsFromLink(int32_t linkFlags) {
    uint32_t flags = (uint32_t(linkFlags) & kStoredLinkBits) | kStoredValid;
    if (!(uint32_t(linkFlags) & (1u << 31))) flags |= kStoredNotAnimationFirst;
    return flags;
}

}  // namespace

void Link_InitStored(StoredLinkRecord* r) {
    if (!r) return;
    std::memset(r, 0, sizeof *r);
    M3D_MatIdentity(r->matrix);
    for (double& v : r->pres) v = 1.0;
}

void Link_WriteParamsChunk(Strm_Stream& s, const TransformParams& p) {
    if (!Chunk_BeginForm(s, kParamsGroup)) return;
    WriteVector(s, FourCC("loff"), p.loff);
    WriteVector(s, FourCC("poff"), p.poff);
    WriteVector(s, FourCC("lrot"), p.lrot);
    WriteVector(s, FourCC("prot"), p.prot);
    double rotation[4][4];
    M3D_MatRotationPart(p.prer, rotation);
    Chunk_WriteHeader(s, FourCC("prer"), kRotationBytes);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) Strm_WriteFloat64(s, rotation[row][col]);
    WriteVector(s, FourCC("pres"), p.pres);
    Chunk_EndForm(s);
}

void Cons_WriteChunk(Strm_Stream& s, const LinkConstraint& c) {
    if (!Chunk_BeginForm(s, kConstraintGroup)) return;
    WriteWord(s, FourCC("type"), c.type);
    WriteWord(s, FourCC("flg0"), c.flg0);
    WriteVector(s, FourCC("rmin"), c.rmin);
    WriteVector(s, FourCC("rmax"), c.rmax);
    WriteVector(s, FourCC("rcnt"), c.rcnt);
    WriteVector(s, FourCC("stif"), c.stif);
    WriteVector(s, FourCC("vscs"), c.vscs);
    WriteVector(s, FourCC("pmin"), c.pmin);
    WriteVector(s, FourCC("pmax"), c.pmax);
    WriteVector(s, FourCC("grvt"), c.grvt);
    Chunk_EndForm(s);
}

void Link_ReadParamsChunk(Strm_Stream& s, uint64_t groupSize, TransformParams* out, int32_t* type) {
    TransformParams p;
    Link_InitParams(&p);
    ReadMembers(s, groupSize, [&](uint32_t tag, uint32_t size) {
        double* vector = tag == FourCC("loff")   ? p.loff
                         : tag == FourCC("poff") ? p.poff
                         : tag == FourCC("lrot") ? p.lrot
                         : tag == FourCC("prot") ? p.prot
                         : tag == FourCC("pres") ? p.pres
                                                 : nullptr;
        if (vector && size == kVectorBytes) {
            ReadVector(s, vector);
            return true;
        }
        if (tag == FourCC("prer") && size == kRotationBytes) {
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) p.prer[row][col] = Strm_ReadFloat64(s);
            return true;
        }
        if (tag == FourCC("type") && size == kOldTypeBytes) {
            const int16_t old = int16_t(Strm_ReadUInt16(s));
            if (type) *type = old;
            return true;
        }
        return false;
    });
    if (out) *out = p;
}

void Cons_ReadChunk(Strm_Stream& s, uint64_t groupSize, LinkConstraint* out, int32_t initialType) {
    LinkConstraint c;
    Cons_Init(&c, initialType);
    ReadMembers(s, groupSize, [&](uint32_t tag, uint32_t size) {
        if ((tag == FourCC("type") || tag == FourCC("flg0")) && size == kWordBytes) {
            (tag == FourCC("type") ? c.type : c.flg0) = int32_t(Strm_ReadUInt32(s));
            return true;
        }
        double* vector = tag == FourCC("rmin")   ? c.rmin
                         : tag == FourCC("rmax") ? c.rmax
                         : tag == FourCC("rcnt") ? c.rcnt
                         : tag == FourCC("stif") ? c.stif
                         : tag == FourCC("vscs") ? c.vscs
                         : tag == FourCC("pmin") ? c.pmin
                         : tag == FourCC("pmax") ? c.pmax
                         : tag == FourCC("grvt") ? c.grvt
                                                 : nullptr;
        if (vector && size == kVectorBytes) {
            ReadVector(s, vector);
            return true;
        }
        return false;
    });
    if (out) *out = c;
}

void Link_ConstraintToStored(const LinkConstraint& c, int32_t linkFlags, StoredLinkRecord* out) {
    if (!out) return;
    Link_InitStored(out);
    out->type = int16_t(uint16_t(uint32_t(c.type) & 0xFFFF));
    out->flags = FlagsFromLink(linkFlags);
    Copy3(out->pmin, c.pmin);
    Copy3(out->pmax, c.pmax);
    Copy3(out->rmin, c.rmin);
    Copy3(out->rmax, c.rmax);
}

void Link_ToStored(const TransformParams& p, const LinkConstraint& c, int32_t linkFlags, StoredLinkRecord* out) {
    if (!out) return;
    Link_ConstraintToStored(c, linkFlags, out);
    Copy3(out->loff, p.loff);
    Copy3(out->poff, p.poff);
    Copy3(out->prot, p.prot);
    Copy3(out->lrot, p.lrot);
    M3D_MatRotationPart(p.prer, out->matrix);
    Copy3(out->pres, p.pres);
}

void Link_FromStored(const StoredLinkRecord& st, TransformParams* params, LinkConstraint* c, int32_t defaultFlags,
                     int32_t* linkFlags) {
    TransformParams p;
    Link_InitParams(&p);
    if (c) {
        c->type = int32_t(uint16_t(st.type));
        Copy3(c->pmin, st.pmin);
        Copy3(c->pmax, st.pmax);
        Copy3(c->rmin, st.rmin);
        Copy3(c->rmax, st.rmax);
    }
    if (linkFlags) {
        const uint32_t source = (st.flags & kStoredValid) ? st.flags : uint32_t(defaultFlags);
        uint32_t flags = (uint32_t(*linkFlags) & ~kStoredLinkBits) | (source & kStoredLinkBits);
        flags = (st.flags & kStoredNotAnimationFirst) ? (flags & ~(1u << 31)) : (flags | (1u << 31));
        *linkFlags = int32_t(flags);
    }
    Copy3(p.loff, st.loff);
    Copy3(p.poff, st.poff);
    Copy3(p.prot, st.prot);
    Copy3(p.lrot, st.lrot);
    bool anyEntry = false;
    for (const auto& row : st.matrix)
        for (double v : row) anyEntry = anyEntry || v != 0.0;
    if (anyEntry && st.matrix[0][3] == 0.0 && st.matrix[1][3] == 0.0 && st.matrix[2][3] == 0.0) {
        M3D_MatRotationPart(st.matrix, p.prer);
    } else {
        const double minus[3] = {-st.prot[0], -st.prot[1], -st.prot[2]};
        Link_RotationOfDegrees(minus, p.prer);
    }
    Copy3(p.pres, st.pres);
    if (params) *params = p;
}

void Link_MakeStoredFromPoints(bool locked, const double a[3], const double b[3], StoredLinkRecord* link,
                               double (*transform)[3]) {
    double m[3];
    for (int i = 0; i < 3; ++i) m[i] = (a[i] + b[i]) * 0.5;
    if (link) {
        Link_InitStored(link);
        Copy3(link->loff, m);
        link->type = locked ? 9 : 0;
        for (int i = 0; i < 3; ++i) link->poff[i] = locked ? 0.0 : -m[i];
    }
    if (transform) {
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 3; ++i) transform[v][i] = 0.0;
        for (int i = 0; i < 3; ++i) transform[3][i] = 1.0;
        if (!locked) Copy3(transform[0], m);
    }
}

void Cons_ClearStored(StoredConstraint* st) {
    if (st) std::memset(st, 0, sizeof *st);
}

void Cons_ToStored(const LinkConstraint& c, StoredConstraint* st) {
    if (!st) return;
    Cons_ClearStored(st);
    st->type = c.type;
    st->flags = uint32_t(c.flg0) & kStoredConstraintBits;
    Copy3(st->rmin, c.rmin);
    Copy3(st->rmax, c.rmax);
    Copy3(st->pmin, c.pmin);
    Copy3(st->pmax, c.pmax);
    Copy3(st->rcnt, c.rcnt);
    Copy3(st->stif, c.stif);
    Copy3(st->vscs, c.vscs);
    Copy3(st->grvt, c.grvt);
}

void Cons_FromStored(const StoredConstraint& st, LinkConstraint* c) {
    if (!c) return;
    Cons_Init(c, 0);
    c->type = st.type;
    c->flg0 = int32_t(st.flags & kStoredConstraintBits);
    Copy3(c->rmin, st.rmin);
    Copy3(c->rmax, st.rmax);
    Copy3(c->pmin, st.pmin);
    Copy3(c->pmax, st.pmax);
    Copy3(c->rcnt, st.rcnt);
    Copy3(c->stif, st.stif);
    Copy3(c->vscs, st.vscs);
    Copy3(c->grvt, st.grvt);
}
