// Plug-in libraries and the calls into them: loading, the entry point, the capability cache, the senders of the
// host-to-plug-in selectors and the texts of their results.
#include "animator/app/PlugHost.h"

#include "animator/app/AppAlerts.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/TimeBase.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/tarvik/Env_SharedLibrary.h"
#include "util/MemoryBlocks.h"
#include "util/PlugLib.h"
#include "util/StringLists.h"

#include <cstring>

namespace {

std::vector<std::unique_ptr<PlugLibrary>>& Libraries() {
    static std::vector<std::unique_ptr<PlugLibrary>> libraries;
    return libraries;
}

bool gReportErrors = true;
FWDynamicString gErrorDetail;

// The memory record the last 'ALOC' left for the out-of-memory text.
struct AllocationRecord {
    int32_t freeMemory = 0;
    int32_t growth = 0;
    int32_t failedBlock = 0;   // 1 control data, 11 plug-in data
};
AllocationRecord gAllocation;

void Text(FWString& out, const char* text) { out.AssignCString(text); }

FWDynamicString Number(int32_t value) {
    FWDynamicString text;
    text.SetInteger(value);
    return text;
}

void Report(int32_t list, int32_t n, const PlugInstance* instance, const FWString* detail) {
    if (!gReportErrors) return;
    FWDynamicString name, message;
    Plug_InstanceName(name, instance, true);
    Plug_Message(message, int16_t(list), n, &name, detail);
    App_ShowAlert(1, message);
}

// Results a sender takes as success, and the ones it does not report.
struct SenderRule {
    int32_t noEntryMessage;            // 0: none
    int32_t failedMessage;             // 0: none
    bool acceptsUnsupported;           // 2 and 8 count as success
    bool silentCancel;                 // 4 fails without a report
};

// The frame every sender shares; fill sets the selector's own fields of the record after the header.
template <typename Record, typename Fill>
bool Send(PlugInstance* instance, uint32_t selector, Record& record, const SenderRule& rule, bool withheldSucceeds,
          Fill fill, int32_t* resultOut = nullptr) {
    if (instance == nullptr) return false;
    if (!Plug_CanDo(instance, selector)) return withheldSucceeds;
    Plug_ScratchReset(instance);
    PlugEntryPoint entry = Plug_LibraryEntry(instance->libraryIndex);
    const FS_Path* folder = Plug_LibraryFolder(instance->libraryIndex);
    int32_t result = kPlugNoEntry;
    if (entry != nullptr) {
        Plug_FillCallHeader(instance, record.header);
        fill(record);
        result = Plug_CallEntry(selector, int32_t(sizeof record), &record, entry, folder);
    }
    if (resultOut != nullptr) *resultOut = result;
    const bool success = result == 0 || (rule.acceptsUnsupported && (result == 2 || result == 8));
    if (!success) {
        if (result == kPlugNoEntry) {
            if (rule.noEntryMessage != 0) Report(kPlugMessages, rule.noEntryMessage, instance, nullptr);
        } else if (rule.failedMessage != 0 && !(rule.silentCancel && result == 4)) {
            FWDynamicString text;
            Plug_ErrorText(text, result);
            Report(kPlugMessages, rule.failedMessage, instance, &text);
        }
    }
    Plug_ScratchReset(instance);
    return success;
}

}  // namespace

PlugLibrary::~PlugLibrary() { Api_DestroyFolderRef(folder); }

// --- Library list -------------------------------------------------------------------------------------------------

void Plug_LoadLibrary(const FS_Path& path, PlugLibrary& library, std::unique_ptr<Env_SharedLibrary>& module,
                      int32_t* error) {
    *error = -1;
    library.entry = nullptr;
    try {
        module = std::make_unique<Env_SharedLibrary>(path);
    } catch (...) {
        module.reset();
        return;
    }
    for (const char* name : {"main", "Main", "MAIN"}) {
        if (void* address = module->GetSymbol(name)) {
            library.entry = reinterpret_cast<PlugEntryPoint>(address);
            *error = 0;
            return;
        }
    }
}

void Plug_ReleaseLibrary(std::unique_ptr<Env_SharedLibrary>& module, int32_t* error) {
    module.reset();
    *error = 0;
}

int32_t Plug_FindLibrary(uint32_t kind, const FS_Path& path) {
    auto& libraries = Libraries();
    for (size_t i = 0; i < libraries.size(); ++i)
        if (libraries[i]->kind == kind && FS_Path::IsEqual(libraries[i]->path, path)) return int32_t(i + 1);
    return 0;
}

int32_t Plug_AddLibrary(uint32_t kind, const FS_Path& path) {
    auto library = std::make_unique<PlugLibrary>();
    library->kind = kind;
    library->path = path;
    int32_t error = 0;
    Plug_LoadLibrary(path, *library, library->module, &error);
    if (error != 0) return 0;
    library->folder = Api_MakeFolderRef(path);
    Libraries().push_back(std::move(library));
    return int32_t(Libraries().size());
}

PlugEntryPoint Plug_LibraryEntry(int32_t index) {
    if (index < 1 || index > Plug_LibraryCount()) return nullptr;
    return Libraries()[size_t(index - 1)]->entry;
}

const FS_Path* Plug_LibraryFolder(int32_t index) {
    if (index < 1 || index > Plug_LibraryCount()) return nullptr;
    return Libraries()[size_t(index - 1)]->folder;
}

int32_t Plug_LibraryCount() { return int32_t(Libraries().size()); }

void Plug_FreeLibraries() {
    for (auto& library : Libraries()) {
        int32_t error = 0;
        Plug_ReleaseLibrary(library->module, &error);
    }
    Libraries().clear();
    Plug_EndStatus();
}

// --- Calls --------------------------------------------------------------------------------------------------------

int32_t Plug_CallEntry(uint32_t selector, int32_t size, void* record, PlugEntryPoint entry, const FS_Path* folder) {
    Api_SetHomeDirectoryRef(folder);
    return int16_t(entry(selector, size, record));
}

int32_t Plug_SelectorIndex(uint32_t selector) {
    switch (selector) {
        case PlugCode("CHEK"): return 0;
        case PlugCode("INIT"): return 1;
        case PlugCode("FINI"): return 2;
        case PlugCode("INFO"): return 3;
        case PlugCode("DESC"): return 5;
        case PlugCode("INTF"): return 6;
        case PlugCode("ICHN"): return 7;
        case PlugCode("FCHN"): return 8;
        case PlugCode("UCHN"): return 9;
        case PlugCode("LCHN"): return 10;
        case PlugCode("SETF"): return 11;
        case PlugCode("GENF"): return 12;
        case PlugCode("SETM"): return 13;
        case PlugCode("GENM"): return 14;
        default: return -1;
    }
}

// Cached answers, two bits per selector index: 0 not asked; 1 the plug-in declined the selector; 2 send it (the
// plug-in does not know CHEK, or the library has no entry point, which the sender then reports); 3 accepted.
bool Plug_CanDo(PlugInstance* instance, uint32_t selector) {
    if (instance == nullptr) return false;
    const int32_t index = Plug_SelectorIndex(selector);
    uint32_t* word = index >= 0 ? &instance->capabilities[index >> 4] : nullptr;
    const int shift = index >= 0 ? 2 * (index & 15) : 0;
    uint32_t value = word != nullptr ? (*word >> shift) & 3u : 0u;
    if (value == 0) {
        Plug_ScratchReset(instance);
        PlugEntryPoint entry = Plug_LibraryEntry(instance->libraryIndex);
        if (entry != nullptr) {
            PluginCheckRec check{};
            Plug_FillCallHeader(instance, check.header);
            check.selector = selector;
            const int32_t answer = Plug_CallEntry(PlugCode("CHEK"), int32_t(sizeof check), &check, entry,
                                                  Plug_LibraryFolder(instance->libraryIndex));
            value = answer == 0 ? 3u : answer == 2 ? 2u : 1u;
        } else {
            // Shown once for the instance: every selector is cached as "send", so later calls go straight to
            // each sender's own report of the missing entry.
            value = 2u;
            if (gReportErrors) Report(kPlugMessages, 20, instance, nullptr);
            instance->capabilities[0] = 0xAAAAAAAAu;
        }
        Plug_ScratchReset(instance);
        if (word != nullptr) *word = (*word & ~(3u << shift)) | (value << shift);
    }
    return value != 1u;
}

bool Plug_Init(PlugInstance* instance) {
    PlugHeaderRecord record{};
    return Send(instance, PlugCode("INIT"), record, {21, 22, false, false}, true, [](PlugHeaderRecord&) {});
}

bool Plug_Finish(PlugInstance* instance) {
    PlugHeaderRecord record{};
    return Send(instance, PlugCode("FINI"), record, {0, 0, false, false}, true, [](PlugHeaderRecord&) {});
}

bool Plug_GetInfo(PlugInstance* instance, PlugInfoTexts& info) {
    PluginInformationRec record{};
    bool sent = false;
    bool ok = Send(instance, PlugCode("INFO"), record, {25, 26, false, false}, true, [&](PluginInformationRec& r) {
        r.typeCode = PlugCode("????");
        r.version = 0;
        r.flags = 0;
        sent = true;
    });
    if (sent) {
        info.typeCode = record.typeCode;
        info.version = record.version;
        info.flags = record.flags;
        PString_Copy(info.name, record.name);
        PString_Copy(info.secondText, record.secondText);
        PString_Copy(info.author, record.author);
        PString_Copy(info.description, record.description);
    }
    return ok;
}

bool Plug_RunInterface(PlugInstance* instance) {
    PlugHeaderRecord record{};
    return Send(instance, PlugCode("INTF"), record, {27, 28, false, true}, true, [](PlugHeaderRecord&) {});
}

bool Plug_InitChannels(PlugInstance* instance) {
    PluginInitializeChannelRec record{};
    return Send(instance, PlugCode("ICHN"), record, {29, 30, true, false}, true, [](PluginInitializeChannelRec& r) {
        r.firstFrame = 0;
        r.lastFrame = Time_Settings().totalFrames - 1;
        r.startTime = Time_Settings().startTime;
        r.frameDuration = Time_GetFrameDuration();
    });
}

bool Plug_LoadChannels(PlugInstance* instance) {
    PluginLoadChannelRec record{};
    return Send(instance, PlugCode("LCHN"), record, {31, 32, true, false},
                true, [](PluginLoadChannelRec& r) { r.frameDuration = Time_GetFrameDuration(); });
}

bool Plug_UpdateChannels(PlugInstance* instance) {
    PluginUpdateChannelRec record{};
    return Send(instance, PlugCode("UCHN"), record, {33, 34, true, false},
                true, [](PluginUpdateChannelRec& r) { r.frameDuration = Time_GetFrameDuration(); });
}

// The generating group reports a refusal itself (its plug-in's state), so these send without a message.
bool Plug_SetupModel(PlugInstance* instance, const PlugSetmRecord& values) {
    PlugSetmRecord record{};
    return Send(instance, PlugCode("SETM"), record, {0, 0, false, false}, true, [&](PlugSetmRecord& r) {
        const PluginInfoRec header = r.header;
        r = values;
        r.header = header;
    });
}

bool Plug_GenerateModel(PlugInstance* instance, uint32_t childrenDone) {
    PlugGenmRecord record{};
    return Send(instance, PlugCode("GENM"), record, {0, 0, false, false}, false, [&](PlugGenmRecord& r) {
        r.childrenDone = childrenDone;
        r.flags = 0xF0000000u;
    });
}

// --- Texts --------------------------------------------------------------------------------------------------------

void Plug_DescribeError(int32_t code, const PluginInfoRec* header, PlugEntryPoint entry, const FS_Path* folder,
                        uint8_t* out) {
    PlugLib_ErrorText(code, out);
    if (out[0] != 0 || entry == nullptr) return;
    PlugDescRecord record{};
    if (header != nullptr) record.header = *header;
    record.code = code;
    const int32_t answer = Plug_CallEntry(PlugCode("DESC"), int32_t(sizeof record), &record, entry, folder);
    if (answer == 0 && record.text[0] != 0) PString_Copy(out, record.text);
    else PString_FromC(out, "Unknown plug-in error reported");
}

void Plug_ErrorText(FWString& out, int32_t code) {
    code = int16_t(code);
    int32_t message = 0;
    switch (code) {
        case 10000: message = 4; break;
        case 10001: message = 5; break;
        case 10002: message = 6; break;
        case 10003: message = 43; break;
        case 10004: message = 44; break;
        case 10005: message = 7; break;
        case 11000: message = 8; break;
        case 11002: message = 9; break;
        default: break;
    }
    if (message != 0) {
        Plug_Message(out, kPlugMessages, message);
    } else {
        uint8_t text[256];
        PlugLib_ErrorText(code, text);
        out.Assign(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    if (!gErrorDetail.IsEmpty()) {
        out.AppendChar('\r');
        out.AppendString(gErrorDetail);
    }
    if (code == kPlugOutOfMemory) {
        FWDynamicString detail;
        const FWDynamicString growth = Number(gAllocation.growth), free = Number(gAllocation.freeMemory),
                              block = Number(gAllocation.failedBlock);
        if (gAllocation.failedBlock != 0) {
            const int32_t n = gAllocation.freeMemory <= 0 ? 13 : gAllocation.freeMemory < gAllocation.growth ? 11 : 12;
            if (n == 13) Plug_Message(detail, kPlugMessages, n, &growth, nullptr, &block);
            else Plug_Message(detail, kPlugMessages, n, &growth, &free, &block);
        } else {
            const FWDynamicString now = Number(Mem_FreeBytes());
            Plug_Message(detail, kPlugMessages, 10, &now);
        }
        out.AppendString(detail);
    }
    gErrorDetail.SetLength(0);
    gAllocation = AllocationRecord{};
}

// Used by the 'ALOC' answer to leave its record for the next out-of-memory text.
void Plug_RecordAllocation(int32_t freeMemory, int32_t growth, int32_t failedBlock) {
    gAllocation = AllocationRecord{freeMemory, growth, failedBlock};
}

void Plug_InstanceName(FWString& out, const PlugInstance* instance, bool withLineBreak) {
    FWDynamicString element, file;
    if (instance != nullptr) {
        if (instance->owner != nullptr) Elem_GetName(instance->owner, element);
        if (instance->path.GetNumNames() > 0) file.AssignString(instance->path.LastName());
    }
    if (!element.IsEmpty()) Plug_Message(out, kPlugMessages, 2, &element, &file);
    else Plug_Message(out, kPlugMessages, 1, &file);
    if (withLineBreak) out.AppendChar('\r');
}

void Plug_SetErrorDetail(const FWString& text) {
    gErrorDetail.Assign(text.GetText(), text.GetLength() < 255 ? text.GetLength() : 255);
}

void Plug_SetReportErrors(bool on) { gReportErrors = on; }

bool Plug_ReportErrors() { return gReportErrors; }

void PString_FromC(uint8_t* out, const char* text) {
    size_t n = std::strlen(text);
    if (n > 255) n = 255;
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

void PString_Copy(uint8_t* out, const uint8_t* text) { std::memmove(out, text, size_t(text[0]) + 1); }

void Plug_Message(FWString& out, int16_t list, int32_t n, const FWString* a0, const FWString* a1,
                  const FWString* a2) {
    FWDynamicString pattern;
    MacRes_GetString(pattern, list, n);
    out.SetLength(0);
    const FWString* arguments[3] = {a0, a1, a2};
    const char* text = pattern.GetText();
    for (uint32_t i = 0; i < pattern.GetLength(); ++i) {
        if (text[i] == '^' && i + 1 < pattern.GetLength() && text[i + 1] >= '0' && text[i + 1] <= '2') {
            if (const FWString* argument = arguments[text[i + 1] - '0']) out.AppendString(*argument);
            ++i;
            continue;
        }
        out.AppendChar(text[i]);
    }
}
