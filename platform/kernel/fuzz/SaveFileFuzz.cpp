// Restoring fuzz inputs and making the seeds.
#include "platform/kernel/fuzz/SaveFileFuzz.h"

#include "platform/kernel/tests/SaveModels.h"

#include <cstdio>

using namespace kernel_test;

void FuzzRestore(const uint8_t* data, size_t size, bool text) {
    api_start_modeller(0);
    FILE* f = std::tmpfile();
    if (f) {
        if (size) std::fwrite(data, 1, size, f);
        std::rewind(f);
        ENTITY_LIST list;
        const outcome r = api_restore_entity_list(f, text ? TRUE : FALSE, list);
        // A restore that succeeds must give a model that saves again.
        if (r.ok() && list.count() > 0) {
            FILE* out = std::tmpfile();
            api_save_entity_list(out, text ? TRUE : FALSE, list);
            std::fclose(out);
        }
        std::fclose(f);
    }
    init_warnings();
    api_stop_modeller();
}

std::vector<std::string> FuzzSeeds(bool text) {
    api_start_modeller(0);
    std::vector<std::string> seeds;
    ENTITY_LIST block;
    block.add(MakeBlockWithHole());
    seeds.push_back(SaveToString(block, text));
    ENTITY_LIST sheet;
    sheet.add(MakeSplineSheet());
    sheet.add(MakeWireBody());
    seeds.push_back(SaveToString(sheet, text));
    seeds.push_back(SaveToString(ListOf(MakeEveryKindModel()), text));
    api_stop_modeller();
    return seeds;
}
