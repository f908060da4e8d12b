// File-reference FORMs and the path body.
#include "animator/files/project/FileRefChunk.h"

#include <vector>

#include "animator/files/project/ProjectChunks.h"
#include "framework/util/FWString.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

namespace {
// Throws when fewer than n bytes are left in the stream.
void RequireLeft(Strm_Stream& stream, uint64_t n) {
    if (auto* body = dynamic_cast<Prj_ChunkBody*>(&stream)) {
        body->Require(n);
        return;
    }
    if (n > stream.GetSize() - stream.GetPosition()) throw FS_EndOfDataX();
}
}  // namespace

void Api_WritePath(Strm_Stream& s, const FS_Path& path) {
    Strm_WriteUInt32(s, path.GetFileType());
    Strm_WriteUInt32(s, path.GetNumNames());
    for (uint32_t i = 0; i < path.GetNumNames(); ++i) {
        const FWString& name = path.GetName(i);
        Strm_WriteUInt32(s, name.GetLength());
        if (name.GetLength()) s.Write(name.GetText(), name.GetLength());
    }
}

void Api_ReadPath(Strm_Stream& s, FS_Path& path) {
    path.Clear();
    path.SetFileType(Strm_ReadUInt32(s));
    const uint32_t count = Strm_ReadUInt32(s);
    RequireLeft(s, uint64_t(count) * 4);
    std::vector<char> text;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = Strm_ReadUInt32(s);
        RequireLeft(s, length);
        text.resize(length);
        if (length) s.Read(text.data(), length);
        FWDynamicString name(length ? text.data() : "", length);
        path.AppendName(name);
    }
}

void Prj_WriteFileRefChunk(Strm_Stream& s, uint32_t formType, const FS_Path& path) {
    User_SpinCursor();
    ChunkWriter form;
    form.OpenForm(s, formType);
    ChunkWriter location;
    location.OpenChunk(s, FourCC("lctr"));
    Api_WritePath(s, path);
    location.Close();
    form.Close();
}

bool Prj_ReadFileRefChunk(Strm_Stream& stream, int64_t size, FS_Path& path) {
    path.Clear();
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("lctr")) Api_ReadPath(body, path);
    });
    return path.GetNumNames() > 0 && !path.LastName().IsEmpty();
}
