// Chunk bodies bounded by their size, the failure record and the user services of the project readers.
#include "animator/files/project/ProjectChunks.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "animator/files/project/KeyCurveChunks.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/util/FWException.h"
#include "framework/util/FWString.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

int16_t Prj_FileVersion = 0;

namespace {
Prj_ReadPlace gPlace;
std::string gLastError;
}  // namespace

Prj_ChunkBody::Prj_ChunkBody(Strm_Stream& stream, uint32_t tag, uint64_t size, uint64_t headerOffset)
    : stream(stream), tag(tag), end(stream.GetPosition() + size), headerOffset(headerOffset),
      uncaught(std::uncaught_exceptions()) {
    gPlace = {tag, headerOffset};
}

Prj_ChunkBody::~Prj_ChunkBody() {
    // Left normally, the enclosing chunk is the place again; left by an exception, this one stays
    // the place that the failure message names.
    if (std::uncaught_exceptions() == uncaught) gPlace = {0, 0};
}

void Prj_ChunkBody::Short() { throw ChunkFormatX(tag, headerOffset, "chunk body shorter than its fields"); }

void Prj_ChunkBody::Read(void* buffer, uint64_t n) {
    if (n > Left()) Short();
    stream.Read(buffer, n);
}

void Prj_ChunkBody::Write(const void*, uint64_t) { throw std::logic_error("a chunk body is read only"); }

void Prj_ChunkBody::SetPosition(uint64_t position) {
    if (position > end) Short();
    stream.SetPosition(position);
}

void Prj_ChunkBody::Require(uint64_t n) {
    if (n > Left()) Short();
}

void Prj_ChunkBody::Finish() {
    const uint64_t at = stream.GetPosition();
    if (at > end) Short();
    if (at < end) Chunk_Skip(stream, int64_t(end - at));
}

Prj_ReadPlace Prj_CurrentReadPlace() { return gPlace; }
void Prj_ClearReadPlace() { gPlace = {}; }

std::string Prj_TagText(uint32_t tag) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((tag >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::string Prj_DescribeReadFailure(const char* fileName) {
    uint32_t tag = gPlace.tag;
    uint64_t offset = gPlace.offset;
    std::string what;
    try {
        throw;
    } catch (const ChunkFormatX& e) {
        if (e.tag) tag = e.tag;
        offset = e.offset;
        what = e.reason;
    } catch (const KeyIOException& e) {
        what = "key data do not fit the curve (KeyIOException " + std::to_string(e.code) + ")";
    } catch (const User_KeyCancelX&) {
        what = "cancelled";
    } catch (const FS_EndOfDataX&) {
        what = "the data end inside a chunk";
    } catch (const Env_ExceptionX& e) {
        what = e.name();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown failure";
    }
    char place[64];
    std::snprintf(place, sizeof place, " at 0x%llx in '", static_cast<unsigned long long>(offset));
    return std::string(fileName ? fileName : "") + place + Prj_TagText(tag) + "': " + what;
}

const std::string& Prj_LastReadError() { return gLastError; }
void Prj_SetLastReadError(const std::string& text) { gLastError = text; }

void Prj_PollCancel() {
    if (User_IsCancelKeyDown()) throw User_KeyCancelX();
}

void Prj_ShowAlert(int16_t kind, int16_t listId, int32_t index) {
    if (kind < 1 || kind > 3) return;
    FWStr<255> text;
    MacRes_GetString(text, listId, index);
    FW_ShowAlertSentence(text.GetText());
}
