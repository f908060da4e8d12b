// The plug-in test host: loading, the selectors it sends, the requests it answers, and the OBJ writer.
#include "plugins/testhost/PlugTestHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

std::set<PlugTestHost*>& LiveHosts() {
    static std::set<PlugTestHost*> hosts;
    return hosts;
}

void Identity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// The exact record size of every request the host knows.
const std::map<uint32_t, size_t>& RequestSizes() {
    static const std::map<uint32_t, size_t> sizes = {
        {PlugCode("ALOC"), sizeof(HostDataBlocksRecord)}, {PlugCode("CFIG"), sizeof(HostConfigureRec)},
        {PlugCode("CREA"), sizeof(HostCodeRecord)},       {PlugCode("RSET"), sizeof(HostInstanceRecord)},
        {PlugCode("MMAL"), sizeof(HostAllocateRecord)},   {PlugCode("MFRE"), sizeof(HostFreeRecord)},
        {PlugCode("STAT"), sizeof(HostStatusRec)},        {PlugCode("ADDG"), sizeof(HostNewGroupRecord)},
        {PlugCode("SNAM"), sizeof(HostNameRec)},          {PlugCode("ADDV"), sizeof(HostAddVertexRecord)},
        {PlugCode("ADDF"), sizeof(HostAddFacetRecord)},   {PlugCode("ACHN"), sizeof(HostAddChannelRec)},
        {PlugCode("GCHN"), sizeof(HostChannelValueRec)},  {PlugCode("SCHN"), sizeof(HostChannelValueRec)},
        {PlugCode("GETG"), sizeof(HostGetGroupRecord)},   {PlugCode("GETV"), sizeof(HostGetVertexRecord)},
        {PlugCode("GETF"), sizeof(HostGetFacetRecord)},
    };
    return sizes;
}

}  // namespace

std::string PlugCodeText(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

PlugTestHost::PlugTestHost() {
    Identity(pointMatrix);
    Identity(normalMatrix);
    Identity(referenceMatrix);
    for (auto& m : sourceMatrices) Identity(m);
    LiveHosts().insert(this);
}

PlugTestHost::~PlugTestHost() {
    LiveHosts().erase(this);
    for (void* block : allocations_) std::free(block);
    std::free(control_);
    std::free(work_);
    if (library_ != nullptr) dlclose(library_);
}

bool PlugTestHost::Load(const std::string& path) {
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return false;
    for (const char* name : {"main", "Main", "MAIN"})
        if (void* symbol = dlsym(library_, name); symbol != nullptr) {
            entry_ = reinterpret_cast<PlugEntryPoint>(symbol);
            return true;
        }
    return false;
}

PluginInfoRec PlugTestHost::Header() {
    return PluginInfoRec{control_, controlSize_, work_, workSize_, &PlugTestHost::Callback, this};
}

void PlugTestHost::SetControl(const void* bytes, int32_t size) {
    std::free(control_);
    control_ = size > 0 ? std::malloc(size_t(size)) : nullptr;
    if (control_ != nullptr) std::memcpy(control_, bytes, size_t(size));
    controlSize_ = control_ != nullptr ? size : 0;
}

void PlugTestHost::SetWork(const void* bytes, int32_t size) {
    std::free(work_);
    work_ = size > 0 ? std::malloc(size_t(size)) : nullptr;
    if (work_ != nullptr) std::memcpy(work_, bytes, size_t(size));
    workSize_ = work_ != nullptr ? size : 0;
}

int32_t PlugTestHost::Call(uint32_t selector, int32_t size, void* record) {
    if (record != nullptr && size >= int32_t(sizeof(PluginInfoRec))) {
        PluginInfoRec header = Header();
        std::memcpy(record, &header, sizeof header);
    }
    return entry_ != nullptr ? entry_(selector, size, record) : kPlugMissingResource;
}

int32_t PlugTestHost::Send(uint32_t selector, uint32_t word) {
    switch (selector) {
        case PlugCode("INFO"): {
            lastInfo = PluginInformationRec{};
            lastInfo.typeCode = PlugCode("????");
            return Call(selector, int32_t(sizeof lastInfo), &lastInfo);
        }
        case PlugCode("DESC"): {
            lastDescription = PlugDescRecord{};
            lastDescription.code = int32_t(word);
            return Call(selector, int32_t(sizeof lastDescription), &lastDescription);
        }
        case PlugCode("CHEK"): {
            PluginCheckRec r{};
            r.selector = word;
            return Call(selector, int32_t(sizeof r), &r);
        }
        case PlugCode("ICHN"): {
            PluginInitializeChannelRec r{};
            r.frameDuration = timeStep;
            return Call(selector, int32_t(sizeof r), &r);
        }
        case PlugCode("LCHN"): {
            PluginLoadChannelRec r{};
            r.frameDuration = time;
            r.zeroWord = loadWord;
            return Call(selector, int32_t(sizeof r), &r);
        }
        case PlugCode("UCHN"): {
            PluginUpdateChannelRec r{};
            r.frameDuration = time;
            return Call(selector, int32_t(sizeof r), &r);
        }
        case PlugCode("SETM"): {
            PlugSetmRecord r{};
            r.frameNumber = frame;
            r.frameTime = time;
            r.frameDuration = timeStep;
            Identity(r.viewMatrix);
            Identity(r.viewRotation);
            Identity(r.blurViewMatrix);
            std::memcpy(r.transform, pointMatrix, sizeof r.transform);
            std::memcpy(r.normalMatrix, normalMatrix, sizeof r.normalMatrix);
            std::memcpy(r.blurTransform, referenceMatrix, sizeof r.blurTransform);
            return Call(selector, int32_t(sizeof r), &r);
        }
        case PlugCode("GENM"): {
            PlugGenmRecord r{};
            r.childrenDone = 0;
            r.flags = word != 0 ? word : 0xE0000000u;
            return Call(selector, int32_t(sizeof r), &r);
        }
        default: {
            PlugHeaderRecord r{};
            return Call(selector, int32_t(sizeof r), &r);
        }
    }
}

int PlugTestHost::Count(uint32_t code) const {
    int n = 0;
    for (uint32_t c : log) n += c == code;
    return n;
}

std::string PlugTestHost::LogText() const {
    std::string text;
    for (uint32_t c : log) text += (text.empty() ? "" : " ") + PlugCodeText(c);
    return text;
}

void PlugTestHost::Fail(uint32_t code, int nth, int32_t answer) {
    failures_[code] = {nth, answer};
    seen_[code] = 0;
}

TestChannel* PlugTestHost::ChannelByOwner(intptr_t ownerWord) {
    for (auto& [handle, channel] : channels)
        if (channel.ownerWord == ownerWord) return &channel;
    return nullptr;
}

int32_t PlugTestHost::Callback(uint32_t request, int32_t size, void* record) {
    if (record == nullptr || size < int32_t(sizeof(void*))) return kPlugBadParameters;
    void* instance;
    std::memcpy(&instance, record, sizeof instance);
    auto* host = static_cast<PlugTestHost*>(instance);
    if (LiveHosts().count(host) == 0) return kPlugBadParameters;
    host->log.push_back(request);
    auto known = RequestSizes().find(request);
    if (known == RequestSizes().end()) return kPlugUnsupportedCommand;
    if (size_t(size) != known->second) return kPlugBadParameters;
    if (auto forced = host->failures_.find(request); forced != host->failures_.end()) {
        int n = ++host->seen_[request];
        if (forced->second.first == 0 || forced->second.first == n) return forced->second.second;
    }
    return host->Answer(request, size, record);
}

bool PlugTestHost::Resize(void*& block, int32_t& size, int32_t wanted) {
    if (wanted == size) return true;
    void* resized = wanted > 0 ? std::malloc(size_t(wanted)) : nullptr;
    if (wanted > 0 && resized == nullptr) return false;
    if (resized != nullptr) {
        std::memset(resized, 0, size_t(wanted));
        if (block != nullptr) std::memcpy(resized, block, size_t(std::min(size, wanted)));
    }
    std::free(block);
    block = resized;
    size = wanted;
    return true;
}

TestGroup& PlugTestHost::CurrentGroup() {
    if (model.groups.empty()) model.groups.emplace_back();
    return model.groups.back();
}

int32_t PlugTestHost::Answer(uint32_t request, int32_t, void* record) {
    switch (request) {
        case PlugCode("ALOC"): {
            auto* r = static_cast<HostDataBlocksRecord*>(record);
            if (r->sizeA < 0 || r->sizeB < 0) return kPlugBadParameters;
            if (r->sizeA > memoryLimit || r->sizeB > memoryLimit) return kPlugOutOfMemory;
            if (!Resize(control_, controlSize_, r->sizeA) || !Resize(work_, workSize_, r->sizeB)) return kPlugOutOfMemory;
            r->blockA = control_;
            r->sizeA = controlSize_;
            r->blockB = work_;
            r->sizeB = workSize_;
            return kPlugNoError;
        }
        case PlugCode("CFIG"):
        case PlugCode("RSET"): model.groups.clear(); return kPlugNoError;
        case PlugCode("CREA"): static_cast<HostCodeRecord*>(record)->code = creator; return kPlugNoError;
        case PlugCode("MMAL"): {
            auto* r = static_cast<HostAllocateRecord*>(record);
            if (r->size < 0) return kPlugBadParameters;
            if (r->size > memoryLimit) return kPlugOutOfMemory;
            if (r->block != nullptr && allocations_.count(r->block) == 0) return kPlugBadParameters;
            void* block = std::realloc(r->block, r->size > 0 ? size_t(r->size) : 1);
            if (block == nullptr) return kPlugOutOfMemory;
            allocations_.erase(r->block);
            allocations_.insert(block);
            largestAllocation_ = std::max<int64_t>(largestAllocation_, r->size);
            r->block = block;
            return kPlugNoError;
        }
        case PlugCode("MFRE"): {
            auto* r = static_cast<HostFreeRecord*>(record);
            if (r->block == nullptr || allocations_.erase(r->block) == 0) return kPlugBadParameters;
            std::free(r->block);
            r->block = nullptr;
            return kPlugNoError;
        }
        case PlugCode("STAT"): {
            auto* r = static_cast<HostStatusRec*>(record);
            if (r->started == 0) progressTitle.assign(reinterpret_cast<const char*>(r->text1 + 1), r->text1[0]);
            progress.push_back(r->currentValue);
            r->started = 30;
            return kPlugNoError;
        }
        case PlugCode("ADDG"): {
            auto* r = static_cast<HostNewGroupRecord*>(record);
            for (int bit = 0; bit < 3; ++bit)
                if ((r->vertexDataWord & (1u << (31 - bit))) != 0) model.attributes |= 1u << bit;
            model.groups.emplace_back();
            model.groups.back().flags = r->vertexDataWord;
            r->group = nullptr;
            return kPlugNoError;
        }
        case PlugCode("SNAM"): {
            auto* r = static_cast<HostNameRec*>(record);
            model.name.assign(reinterpret_cast<const char*>(r->name + 1), r->name[0]);
            return kPlugNoError;
        }
        case PlugCode("ADDV"): {
            auto* r = static_cast<HostAddVertexRecord*>(record);
            TestVertex v;
            std::memcpy(v.position, r->position, sizeof v.position);
            std::memcpy(v.normal, r->normal, sizeof v.normal);
            std::memcpy(v.reference, r->blurPosition, sizeof v.reference);
            std::memcpy(v.texture, r->texture, sizeof v.texture);
            std::memcpy(v.colour, r->colour, 4);
            TestGroup& group = CurrentGroup();
            group.vertices.push_back(v);
            r->vertexNumber = int32_t(group.vertices.size());
            return kPlugNoError;
        }
        case PlugCode("ADDF"): {
            auto* r = static_cast<HostAddFacetRecord*>(record);
            if (r->vertexCount <= 0) return kPlugNoError;
            TestGroup& group = CurrentGroup();
            int used = std::min<int>(r->vertexCount, 4);
            for (int i = 0; i < used; ++i)
                if (r->vertices[i] < 1 || size_t(r->vertices[i]) > group.vertices.size()) return kPlugBadParameters;
            TestFacet f;
            f.count = r->vertexCount;
            std::memcpy(f.vertices, r->vertices, sizeof f.vertices);
            std::memcpy(f.colour, r->colour, 4);
            group.facets.push_back(f);
            return kPlugNoError;
        }
        case PlugCode("ACHN"): {
            auto* r = static_cast<HostAddChannelRec*>(record);
            TestChannel c;
            c.handle = nextHandle_++;
            c.ownerWord = reinterpret_cast<intptr_t>(r->owner);
            c.type = r->valueType;
            c.name.assign(reinterpret_cast<const char*>(r->name + 1), r->name[0]);
            if (r->defaultValue != nullptr) std::memcpy(c.value.data(), r->defaultValue, 8);
            channels[c.handle] = c;
            r->channelId = c.handle;
            return kPlugNoError;
        }
        case PlugCode("GCHN"): {
            auto* r = static_cast<HostChannelValueRec*>(record);
            auto found = channels.find(r->channelId);
            if (found == channels.end()) return kPlugBadParameters;
            r->valueType = found->second.type;
            r->value = found->second.value.data();
            return kPlugNoError;
        }
        case PlugCode("SCHN"): {
            auto* r = static_cast<HostChannelValueRec*>(record);
            auto found = channels.find(r->channelId);
            if (found == channels.end() || r->value == nullptr) return kPlugBadParameters;
            std::array<uint8_t, 8> value{};
            std::memcpy(value.data(), r->value, 8);
            found->second.keys.emplace_back(r->reserved, value);
            found->second.value = value;
            return kPlugNoError;
        }
        case PlugCode("GETG"): {
            auto* r = static_cast<HostGetGroupRecord*>(record);
            if (!hasSource) return 12000;
            r->group = &source;
            r->flags = 0xE0000000u;
            r->vertexCount = uint32_t(source.vertices.size());
            r->facetCount = uint32_t(source.facets.size());
            std::memcpy(r->transform, sourceMatrices[0], sizeof r->transform);
            std::memcpy(r->normalMatrix, sourceMatrices[1], sizeof r->normalMatrix);
            std::memcpy(r->blurTransform, sourceMatrices[2], sizeof r->blurTransform);
            return kPlugNoError;
        }
        case PlugCode("GETV"): {
            auto* r = static_cast<HostGetVertexRecord*>(record);
            if (r->group != &source || !hasSource) return 11002;
            if (r->number < 1 || r->number > source.vertices.size()) return kPlugBadParameters;
            const TestVertex& v = source.vertices[r->number - 1];
            std::memcpy(r->colour, v.colour, 4);
            std::memcpy(r->normal, v.normal, sizeof r->normal);
            std::memcpy(r->position, v.position, sizeof r->position);
            std::memcpy(r->blurPosition, v.reference, sizeof r->blurPosition);
            std::memcpy(r->texture, v.texture, sizeof r->texture);
            return kPlugNoError;
        }
        case PlugCode("GETF"): {
            auto* r = static_cast<HostGetFacetRecord*>(record);
            if (r->group != &source || !hasSource) return kPlugBadParameters;
            if (r->number < 1 || r->number > source.facets.size()) return kPlugBadParameters;
            const TestFacet& f = source.facets[r->number - 1];
            std::memcpy(&r->colour, f.colour, 4);
            r->vertexCount = f.count;
            std::memcpy(r->vertices, f.vertices, sizeof r->vertices);
            return kPlugNoError;
        }
        default: return kPlugUnsupportedCommand;
    }
}

TestCounts PlugTestHost::Counts() const {
    TestCounts counts;
    for (const TestGroup& g : model.groups) {
        counts.vertices += g.vertices.size();
        for (const TestFacet& f : g.facets) {
            switch (f.count) {
                case 1: ++counts.points; break;
                case 2: ++counts.lines; break;
                case 3: ++counts.triangles; break;
                case 4: ++counts.quads; break;
                default: ++counts.polygons; break;
            }
        }
    }
    return counts;
}

bool PlugTestHost::WriteObj(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    TestCounts c = Counts();
    std::fprintf(file, "# vertices %zu points %zu lines %zu triangles %zu quads %zu polygons %zu\n", c.vertices,
                 c.points, c.lines, c.triangles, c.quads, c.polygons);
    if (!model.name.empty()) std::fprintf(file, "o %s\n", model.name.c_str());
    size_t base = 0;
    for (const TestGroup& g : model.groups) {
        for (const TestVertex& v : g.vertices) {
            std::fprintf(file, "v %.17g %.17g %.17g\n", v.position[0], v.position[1], v.position[2]);
            std::fprintf(file, "vn %.17g %.17g %.17g\n", v.normal[0], v.normal[1], v.normal[2]);
            std::fprintf(file, "vt %.17g %.17g\n", v.texture[0], v.texture[1]);
        }
        for (const TestFacet& f : g.facets) {
            int used = std::min<int>(f.count, 4);
            const char* lead = f.count == 1 ? "p" : f.count == 2 ? "l" : "f";
            std::fprintf(file, "%s", lead);
            for (int i = 0; i < used; ++i) {
                size_t n = base + size_t(f.vertices[i]);
                if (f.count >= 3) std::fprintf(file, " %zu/%zu/%zu", n, n, n);
                else std::fprintf(file, " %zu", n);
            }
            std::fprintf(file, "\n");
        }
        base += g.vertices.size();
    }
    return std::fclose(file) == 0;
}
