// Plug-in galleries: the plug-in files of one kind found in the plug-in folder, with their icons; the plug-in file
// test, the resource file beside a plug-in, the chooser's filters, and making an instance for a gallery entry.
#include "animator/app/PlugHost.h"

#include "framework/app/DiskImage.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/tarvik/fd/FD_Choosers.h"

#include <cstring>

namespace {

// The per-file work of filling a gallery from a folder.
class OV_FillUpGalleryAction final : public FS_FileAction {
public:
    OV_FillUpGalleryAction(PlugGallery& gallery, PlugGalleryCallback callback) : gallery(gallery), callback(callback) {}
    void operator()(const FS_Path& file) override { DoFile(file); }
    int32_t DoFile(const FS_Path& file) {
        if (!Plug_IsPlugInFile(file, gallery.kind)) return 0;
        const int32_t index = Gallery_AddFile(gallery, file.LastName(), file);
        return callback != nullptr ? callback(file.LastName()) : index;
    }

private:
    PlugGallery& gallery;
    PlugGalleryCallback callback;
};

// An icon of the current resource file; null when it cannot be read.
DiskImage* ReadIcon(int32_t id) {
    try {
        return new DiskImage(id, PlugCode("cicn"));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

PlugGalleryEntry::~PlugGalleryEntry() {
    delete icon1;
    delete icon2;
}

int32_t Gallery_Count(const PlugGallery& gallery) { return int32_t(gallery.entries.size()); }

PlugGalleryEntry* Gallery_Entry(PlugGallery& gallery, int32_t n) { return gallery.entries[size_t(n - 1)].get(); }

bool Gallery_IsValidIndex(const PlugGallery& gallery, int32_t n) { return n >= 1 && n <= Gallery_Count(gallery); }

void Gallery_GetName(PlugGallery& gallery, int32_t n, FWString& out) {
    if (Gallery_IsValidIndex(gallery, n)) out.AssignString(Gallery_Entry(gallery, n)->name);
}

// Only which = 1 selects the second icon.
DiskImage* Gallery_GetIcon(PlugGallery& gallery, int32_t n, int32_t which) {
    if (!Gallery_IsValidIndex(gallery, n)) return nullptr;
    PlugGalleryEntry* entry = Gallery_Entry(gallery, n);
    return which == 1 ? entry->icon2 : entry->icon1;
}

void Gallery_GetPath(PlugGallery& gallery, int32_t n, FS_Path& out) {
    if (Gallery_IsValidIndex(gallery, n)) out = Gallery_Entry(gallery, n)->path;
    else out.Clear();
}

int32_t Gallery_FindByName(const PlugGallery& gallery, const FWString& name) {
    for (size_t i = 0; i < gallery.entries.size(); ++i)
        if (gallery.entries[i]->name.IsEqual(name)) return int32_t(i + 1);
    return 0;
}

int32_t Gallery_FindByPath(const PlugGallery& gallery, const FS_Path& path) {
    for (size_t i = 0; i < gallery.entries.size(); ++i)
        if (FS_Path::IsEqual(gallery.entries[i]->path, path)) return int32_t(i + 1);
    return -1;
}

int32_t Gallery_FindInstanceEntry(const PlugInstance* instance, const PlugGallery* gallery) {
    if (instance == nullptr || gallery == nullptr) return 0;
    const int32_t found = Gallery_FindByPath(*gallery, instance->path);
    return found > 0 ? found : 0;
}

int32_t Gallery_AddFile(PlugGallery& gallery, const FWString& name, const FS_Path& path) {
    const int32_t existing = Gallery_FindByPath(gallery, path);
    if (existing > 0) return existing;
    auto entry = std::make_unique<PlugGalleryEntry>();
    entry->name.Assign(name.GetText(), name.GetLength() < 255 ? name.GetLength() : 255);
    entry->path = path;
    FS_Path resources;
    Plug_ResourceFilePath(path, resources);
    {
        Rsrc_FileScope scope(resources);
        if (scope.reference != 0) {
            entry->icon1 = ReadIcon(entry->iconId1);
            if (entry->icon1 != nullptr) entry->icon2 = ReadIcon(entry->iconId2);
        }
    }
    gallery.entries.push_back(std::move(entry));
    return Gallery_Count(gallery);
}

void Gallery_FillFromFolder(PlugGallery& gallery, int32_t folderNumber, PlugGalleryCallback callback) {
    FS_Path folder;
    FS_GetFolderPath(folderNumber, folder);
    if (folder.GetNumNames() == 0) return;
    OV_FillUpGalleryAction action(gallery, callback);
    FS_ForEachFile(folder, action);
}

bool Plug_IsPlugInFile(const FS_Path& path, uint32_t kind) {
    if (path.GetNumNames() == 0) return false;
    const FWString& name = path.LastName();
    int32_t dot = -1;
    for (uint32_t i = 0; i < name.GetLength(); ++i)
        if (name[i] == '.') dot = int32_t(i);
    if (dot < 0) return false;
    const uint32_t fileType = kind == kPlugKindFlare ? PlugCode("OVPF") : kind == kPlugKindModel ? PlugCode("OVPM") : 0;
    if (fileType == 0) return false;
    FWDynamicString extension(name.GetText() + dot + 1, name.GetLength() - uint32_t(dot) - 1);
    std::vector<FWDynamicString> extensions;
    FS_GetExtensionsOfType(fileType, extensions);
    for (const auto& known : extensions)
        if (known.IsEqual(extension)) return true;
    return false;
}

void Plug_ResourceFilePath(const FS_Path& plugInPath, FS_Path& out) {
    out = plugInPath;
    if (out.GetNumNames() == 0) return;
    FWDynamicString name;
    name.AssignString(out.LastName());
    out.RemoveLastName();
    int32_t dot = -1;
    for (uint32_t i = 0; i < name.GetLength(); ++i)
        if (name[i] == '.') dot = int32_t(i);
    if (dot > 0) name.SetLength(uint32_t(dot));
    FWDynamicString extension;
    FS_GetPrimaryExtension(PlugCode("RSRC"), extension);
    name.AppendChar('.');
    name.AppendString(extension);
    out.AppendName(name);
    out.SetFileType(PlugCode("RSRC"));
}

void Plug_ReadControlResource(const FS_Path& plugInPath, uint32_t type, uint8_t** data, int32_t* length) {
    FS_Path resources;
    Plug_ResourceFilePath(plugInPath, resources);
    Rsrc_FileScope scope(resources);
    if (scope.reference == 0) return;
    Rsrc_Handle handle = Rsrc_Get1Resource(type, 1);
    if (handle == nullptr) return;
    const int32_t size = Rsrc_GetHandleSize(handle);
    *length = size;
    *data = new uint8_t[size_t(size > 0 ? size : 1)];
    if (size > 0) std::memcpy(*data, handle->data, size_t(size));
    Rsrc_ReleaseResource(handle);
}

bool Plug_ChooseFile(uint32_t kind, FS_Path& out) {
    const uint32_t all = PlugCode("****"), library = PlugCode("shlb"), flare = PlugCode("OVPF"),
                   model = PlugCode("OVPM");
    Tarvik::FD_PickFileDialog dialog;
    if (kind == flare) {
        dialog.filters.AddFilter("Native Flare Rivaded", &flare, 1);
        const uint32_t both[] = {library, flare};
        dialog.filters.AddFilter("All Flare Rivaded", both, 2);
    } else if (kind == model) {
        dialog.filters.AddFilter("Native Model Rivaded", &model, 1);
        const uint32_t both[] = {library, model};
        dialog.filters.AddFilter("All Model Rivaded", both, 2);
    } else {
        const uint32_t native[] = {model, flare};
        dialog.filters.AddFilter("Native Rivaded", native, 2);
        const uint32_t every[] = {library, model, flare};
        dialog.filters.AddFilter("All Rivaded", every, 3);
    }
    dialog.filters.AddFilter("All Files", &all, 1);
    FWDynamicString title;
    Plug_Message(title, kPlugChooserTexts, 12);
    return dialog.Run(title.GetText(), out);
}

PlugInstance* Plug_CreateInstance(PlugGallery& gallery, int32_t n, PlugHostCallback callback, NodeHeader* owner) {
    FS_Path path;
    Gallery_GetPath(gallery, n, path);
    if (!Gallery_IsValidIndex(gallery, n) && !Plug_ChooseFile(PlugCode("????"), path)) return nullptr;
    if (!Plug_IsPlugInFile(path, gallery.kind)) return nullptr;
    int32_t library = Plug_FindLibrary(gallery.kind, path);
    if (library == 0) library = Plug_AddLibrary(gallery.kind, path);
    uint8_t* data = nullptr;
    int32_t length = 0;
    Plug_ReadControlResource(path, gallery.creator, &data, &length);
    PlugInstance* instance = nullptr;
    try {
        instance = Plug_NewInstance(1, gallery.kind, &path, library, callback, owner, gallery.creator, data, length);
    } catch (...) {
        delete[] data;
        throw;
    }
    delete[] data;
    Plug_LinkInstance(nullptr, instance);
    return instance;
}

PlugGallery& Plug_FlareGallery() {
    static PlugGallery gallery{kPlugKindFlare, kPlugCreatorFlare, {}};
    return gallery;
}

PlugGallery& Plug_ModelGallery() {
    static PlugGallery gallery{kPlugKindModel, kPlugCreatorModel, {}};
    return gallery;
}

void Plug_ClearGalleries() {
    Plug_FlareGallery().entries.clear();
    Plug_ModelGallery().entries.clear();
}
