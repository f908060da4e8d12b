// Plug-in information: the information instances' callback and the texts the dialog shows.
#include "animator/app/PlugAbout.h"

#include "util/StringLists.h"

int32_t Plug_AboutHostCallback(uint32_t request, int32_t size, void* block) {
    return Plug_InfoCallback(request, size, block);
}

void PlugAbout_LineBreaks(FWString& text) {
    for (uint32_t i = 0; i < text.GetLength(); ++i)
        if (text[i] == '|') text.GetBuffer()[i] = char(13);
}

namespace {

void FromCounted(FWString& out, const uint8_t* counted) { out.Assign(reinterpret_cast<const char*>(counted + 1), counted[0]); }

}  // namespace

bool PlugAbout_Fill(PlugInstance* instance, uint32_t galleryKind, PlugAboutTexts& texts) {
    PlugInfoTexts info;
    if (!Plug_GetInfo(instance, info)) return false;
    FromCounted(texts.first, info.name);
    FromCounted(texts.second, info.secondText);
    FromCounted(texts.third, info.author);
    FromCounted(texts.fourth, info.description);
    PlugAbout_LineBreaks(texts.second);
    PlugAbout_LineBreaks(texts.third);
    PlugAbout_LineBreaks(texts.fourth);
    if (uint32_t(info.flags) >> 31) {
        FWStr<255> note;
        MacRes_GetString(note, 25103, 6);
        const char cr = char(13);
        texts.second.Append(&cr, 1);
        texts.second.Append(note.GetText(), note.GetLength());
    }
    texts.kind.Assign("", 0);
    if (galleryKind == kPlugKindFlare) MacRes_GetString(texts.kind, 27005, 1);
    else if (galleryKind == kPlugKindModel) MacRes_GetString(texts.kind, 27005, 2);
    texts.number = info.version;
    return true;
}
