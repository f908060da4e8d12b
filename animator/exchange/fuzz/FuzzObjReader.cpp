// Fuzz entry of the OBJ reader, followed by the preparation passes on whatever it read.
#include <cstddef>
#include <cstdint>

#include "animator/exchange/glossanlib/FmOBJ.h"
#include "animator/exchange/glossanlib/GloExceptions.h"
#include "animator/exchange/translator/ModelPreparation.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/Strm_MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Strm_MemoryStream stream(const_cast<uint8_t*>(data), size);
    OV_Translator translator;
    try {
        Fm_OBJImporter().Import(translator, stream);
        Exchange_PrepareModel(translator, "fuzz", ImportOptions());
    } catch (const Glo_ExceptionX&) {
    } catch (const Env_ExceptionX&) {
    }
    return 0;
}
