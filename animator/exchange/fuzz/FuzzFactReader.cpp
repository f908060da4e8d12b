// Fuzz entry of the VIRU reader: any input ends in a model or in one of the reader's failures.
#include <cstddef>
#include <cstdint>

#include "animator/exchange/glossanlib/FmFact.h"
#include "animator/exchange/glossanlib/GloExceptions.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/Strm_MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Strm_MemoryStream stream(const_cast<uint8_t*>(data), size);
    OV_Translator translator;
    try {
        Fm_FactImporter importer;
        if (importer.CanRead(stream)) importer.Import(translator, stream);
    } catch (const Glo_ExceptionX&) {
    } catch (const Env_ExceptionX&) {
    }
    return 0;
}
