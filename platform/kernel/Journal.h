// The change journal: bulletin boards of API frames, delta states and the history stream.
//
// Every creation, and the first change of an entity within a board, is a bulletin: a creation is recorded as
// such; a change keeps the entity's before image, a copy of the object. Losing an entity is a change (its
// alive flag is state like any other), so a deletion leaves a tombstone. Taking a board back swaps each
// image into its object in reverse order: objects stay where they are, so every pointer the program holds
// stays valid. A swapped-out image holds the later state, so a delta state rolls forward by swapping again.
//
// Boards nest with API frames. The outermost board is the open delta state: changes made outside any frame
// go there too. A top-level frame that succeeds with changes ends the delta state; the stream keeps the
// newest max_states_to_keep (20 unless set) and prunes older ones, freeing their images and tombstones.
// A change made while the stream is rolled back discards the states ahead, as an edit after undo does.
#pragma once

#include "platform/kernel/Outcome.h"

#include <deque>
#include <unordered_map>
#include <vector>

class ENTITY;

struct bulletin {
    ENTITY* entity = nullptr;
    ENTITY* image = nullptr;  // null for a creation
    bool alive_after = true;  // a rolled-back creation: whether it lived at the end of its state
};

class DELTA_STATE {
public:
    long serial() const { return serial_; }
    int bulletin_count() const { return static_cast<int>(bulletins_.size()); }

    // The journal's own; program code reads the counts above only.
    long serial_ = 0;
    std::vector<bulletin> bulletins_;
};

class HISTORY_STREAM {
public:
    void set_max_states_to_keep(int n);
    int max_states_to_keep() const { return max_states_; }
    // States kept, and how many of them are applied (the rest were rolled back and can roll forward).
    int state_count() const;
    int applied_count() const;

private:
    int max_states_ = 20;
};

HISTORY_STREAM* get_default_stream();

// Ends the open delta state (an empty one too, when the stream is empty) and answers the newest applied
// state: the model as it is now.
outcome api_note_state(DELTA_STATE*& ds);
// Rolls the model back or forward to the moment ds was ended. A state that is no longer kept gives
// KERNEL_NO_STATE and changes nothing. Pending changes are ended as a state first.
outcome api_change_state(DELTA_STATE* ds);
// Deletes ds from the history: a state ahead of the model is discarded with every later one; an applied
// state is pruned with every older one (the model stays as it is).
outcome api_delete_ds(DELTA_STATE* ds);

// The journal's machinery, used by ENTITY and the API frames.
class kernel_journal {
public:
    static void record_create(ENTITY* e);
    static void record_change(ENTITY* e);
    static void open_board();
    static void close_board(bool keep);
    static int frame_depth();
    static bool rolling();
    // Frees every entity and state (modeller stop, tests).
    static void reset();
    static long live_count();
    static void register_entity(ENTITY* e);
    static void unregister_entity(ENTITY* e);

    // Used by the api_ functions above.
    static void end_state(bool even_if_empty);
    static DELTA_STATE* newest_applied();
    static bool change_to(DELTA_STATE* ds);
    static bool delete_state(DELTA_STATE* ds);
    static int state_count();
    static int applied_count();
    static void prune_to(int max_states);
};
