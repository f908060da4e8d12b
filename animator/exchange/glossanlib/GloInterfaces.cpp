#include "animator/exchange/glossanlib/GloInterfaces.h"

Glo_ExportSource::~Glo_ExportSource() = default;
Glo_ImportTarget::~Glo_ImportTarget() = default;

void Glo_Material::CopyFields(const Glo_Material& o) {
    name = o.name;
    ambientColour = o.ambientColour;
    diffuseColour = o.diffuseColour;
    diffuseAmount = o.diffuseAmount;
    diffuseSecond = o.diffuseSecond;
    diffuseThird = o.diffuseThird;
    specularColour = o.specularColour;
    specularAmount = o.specularAmount;
    specularSize = o.specularSize;
    flag1 = o.flag1;
    reflectionColour = o.reflectionColour;
    reflectionAmount = o.reflectionAmount;
    flag2 = o.flag2;
    reflectionMode = o.reflectionMode;
    transparencyColour = o.transparencyColour;
    transparency = o.transparency;
    flag3 = o.flag3;
    refractionIndex = o.refractionIndex;
    transparencyKind = o.transparencyKind;
    transparencyType = o.transparencyType;
    edgeTransparencyAmount = o.edgeTransparencyAmount;
    edgeValue = o.edgeValue;
    edgeTransparencyType = o.edgeTransparencyType;
    luminanceColour = o.luminanceColour;
    luminanceAmount = o.luminanceAmount;
    flag4 = o.flag4;
    luminanceType = o.luminanceType;
    glowColour = o.glowColour;
    glowAmount = o.glowAmount;
    flag5 = o.flag5;
    smoothingAngle = o.smoothingAngle;
    flag6 = o.flag6;
    flag7 = o.flag7;
    flag8 = o.flag8;
}

Glo_Material::Glo_Material(const Glo_Material& other) { *this = other; }

// Textures are cloned before the old ones go, so assigning a material to itself keeps it whole.
Glo_Material& Glo_Material::operator=(const Glo_Material& other) {
    if (this == &other) return *this;
    std::vector<std::unique_ptr<Glo_BaseTexture>> copies;
    copies.reserve(other.textures.size());
    for (const auto& t : other.textures) copies.emplace_back(t->Clone());
    CopyFields(other);
    textures = std::move(copies);
    return *this;
}
