// File-reference FORMs and the path body.
#include "animator/files/project/FileRefChunk.h"

#include <vector>

#include "animator/files/project/ProjectChunks.h"
#include "framework/util/FWString.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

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
