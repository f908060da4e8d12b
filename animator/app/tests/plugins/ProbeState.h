// What the host tests' plug-ins record and how the tests steer them; shared by the plug-ins and the tests.
#pragma once

#include <cstdint>

struct ProbeState {
    int32_t reachedBy = 0;                 // 1 "main", 2 "Main", 3 "MAIN"
    uint32_t received[64] = {};            // selectors in the order they came (CHEK included)
    int32_t receivedCount = 0;
    uint32_t checkCodes[8] = {};           // CHEK answers: code i gets checkAnswers[i]; others get 0
    int32_t checkAnswers[8] = {};
    int32_t checkCount = 0;
    int32_t infoFlags = 0;                 // the flag word INFO answers
    int32_t initAnswer = 0;
};

// Exported by each test plug-in: its state.
using ProbeStateFunction = ProbeState* (*)();
