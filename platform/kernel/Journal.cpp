// The change journal: bulletin boards, delta states and the history stream.
#include "platform/kernel/Journal.h"

#include "platform/kernel/Entity.h"

#include <algorithm>
#include <unordered_set>

namespace {

struct Board {
    std::vector<bulletin> entries;
    std::unordered_map<const ENTITY*, size_t> index;
    void add(const bulletin& b) {
        index.emplace(b.entity, entries.size());
        entries.push_back(b);
    }
};

struct JournalData {
    std::vector<Board> boards = std::vector<Board>(1);  // [0]: the open delta state
    std::deque<DELTA_STATE*> states;
    size_t applied = 0;  // states[0 .. applied) are in the model
    long next_serial = 1;
    bool rolling = false;
    std::unordered_set<ENTITY*> live;
    HISTORY_STREAM stream;
    ~JournalData();
};

JournalData& J() {
    static JournalData data;
    return data;
}

}  // namespace

// Drops one journal reference; a tombstone nobody refers to any more is freed.
static void Release(ENTITY* e);

class kernel_journal_access {
public:
    static int& refs(ENTITY* e) { return e->journal_refs_; }
    static bool& alive(ENTITY* e) { return e->alive_; }
    static bool image(ENTITY* e) { return e->image_; }
};

void kernel_journal::register_entity(ENTITY* e) { J().live.insert(e); }
void kernel_journal::unregister_entity(ENTITY* e) {
    // Static destruction may already have taken the journal down; the set is then empty anyway.
    J().live.erase(e);
}
long kernel_journal::live_count() { return static_cast<long>(J().live.size()); }
int kernel_journal::frame_depth() { return static_cast<int>(J().boards.size()) - 1; }
bool kernel_journal::rolling() { return J().rolling; }

static void Release(ENTITY* e) {
    if (--kernel_journal_access::refs(e) == 0 && e->is_deleted()) {
        J().live.erase(e);
        delete e;
    }
}

// States ahead of the model were rolled back; a new change makes them unreachable.
static void DiscardForward() {
    JournalData& j = J();
    while (j.states.size() > j.applied) {
        DELTA_STATE* ds = j.states.back();
        j.states.pop_back();
        for (const bulletin& b : ds->bulletins_) {
            delete b.image;
            Release(b.entity);
        }
        delete ds;
    }
}

void kernel_journal::record_create(ENTITY* e) {
    JournalData& j = J();
    if (j.rolling) return;
    DiscardForward();
    j.boards.back().add(bulletin{e, nullptr, true});
    ++kernel_journal_access::refs(e);
}

void kernel_journal::record_change(ENTITY* e) {
    JournalData& j = J();
    if (j.rolling || kernel_journal_access::image(e)) return;
    Board& board = j.boards.back();
    if (board.index.count(e)) return;
    DiscardForward();
    board.add(bulletin{e, e->make_image(), true});
    ++kernel_journal_access::refs(e);
}

void kernel_journal::open_board() { J().boards.emplace_back(); }

// Takes a board's changes back for good: images are swapped in and dropped, creations freed.
static void Discard(Board& board) {
    JournalData& j = J();
    j.rolling = true;
    for (auto it = board.entries.rbegin(); it != board.entries.rend(); ++it) {
        ENTITY* e = it->entity;
        if (it->image) {
            e->swap_image(it->image);
            e->roll_notify(CHANGE_BULLETIN, it->image);
            delete it->image;
        } else {
            e->roll_notify(DELETE_BULLETIN, nullptr);
            kernel_journal_access::alive(e) = false;
        }
    }
    j.rolling = false;
    for (auto it = board.entries.rbegin(); it != board.entries.rend(); ++it) Release(it->entity);
    board.entries.clear();
    board.index.clear();
}

// Joins a closed board's bulletins to the board below: the older image of an entity wins.
static void Merge(Board& from, Board& into) {
    for (bulletin& b : from.entries) {
        if (into.index.count(b.entity)) {
            delete b.image;
            Release(b.entity);
        } else {
            into.add(b);
        }
    }
    from.entries.clear();
    from.index.clear();
}

void kernel_journal::close_board(bool keep) {
    JournalData& j = J();
    if (j.boards.size() < 2) return;  // the open delta state is never closed as a board
    Board board = std::move(j.boards.back());
    j.boards.pop_back();
    if (!keep) {
        Discard(board);
        return;
    }
    Merge(board, j.boards.back());
    if (j.boards.size() == 1) end_state(false);
}

void kernel_journal::prune_to(int max_states) {
    JournalData& j = J();
    while (static_cast<int>(j.states.size()) > std::max(max_states, 0) && j.applied > 0) {
        DELTA_STATE* ds = j.states.front();
        j.states.pop_front();
        --j.applied;
        for (const bulletin& b : ds->bulletins_) {
            delete b.image;
            Release(b.entity);
        }
        delete ds;
    }
}

void kernel_journal::end_state(bool even_if_empty) {
    JournalData& j = J();
    if (j.boards.size() != 1) return;
    Board& root = j.boards[0];
    if (root.entries.empty() && !even_if_empty) return;
    DiscardForward();
    auto* ds = new DELTA_STATE;
    ds->serial_ = j.next_serial++;
    ds->bulletins_ = std::move(root.entries);
    root.entries.clear();
    root.index.clear();
    j.states.push_back(ds);
    j.applied = j.states.size();
    prune_to(j.stream.max_states_to_keep());
}

DELTA_STATE* kernel_journal::newest_applied() {
    JournalData& j = J();
    return j.applied ? j.states[j.applied - 1] : nullptr;
}

static void RollBack(DELTA_STATE* ds, std::vector<bulletin>& entries) {
    (void)ds;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        ENTITY* e = it->entity;
        if (it->image) {
            e->swap_image(it->image);
            e->roll_notify(CHANGE_BULLETIN, it->image);
        } else {
            it->alive_after = !e->is_deleted();
            kernel_journal_access::alive(e) = false;
            e->roll_notify(DELETE_BULLETIN, nullptr);
        }
    }
}

static void RollForward(std::vector<bulletin>& entries) {
    for (bulletin& b : entries) {
        ENTITY* e = b.entity;
        if (b.image) {
            e->swap_image(b.image);
            e->roll_notify(CHANGE_BULLETIN, b.image);
        } else {
            kernel_journal_access::alive(e) = b.alive_after;
            e->roll_notify(CREATE_BULLETIN, nullptr);
        }
    }
}

bool kernel_journal::change_to(DELTA_STATE* ds) {
    JournalData& j = J();
    if (j.boards.size() != 1) return false;
    end_state(false);
    auto it = std::find(j.states.begin(), j.states.end(), ds);
    if (it == j.states.end()) return false;
    const size_t target = static_cast<size_t>(it - j.states.begin()) + 1;
    j.rolling = true;
    while (j.applied > target) {
        DELTA_STATE* s = j.states[--j.applied];
        RollBack(s, s->bulletins_);
    }
    while (j.applied < target) {
        DELTA_STATE* s = j.states[j.applied++];
        RollForward(s->bulletins_);
    }
    j.rolling = false;
    return true;
}

bool kernel_journal::delete_state(DELTA_STATE* ds) {
    JournalData& j = J();
    auto it = std::find(j.states.begin(), j.states.end(), ds);
    if (it == j.states.end()) return false;
    const size_t at = static_cast<size_t>(it - j.states.begin());
    if (at >= j.applied) {
        // Ahead of the model: this state and every later one go.
        const size_t keep_applied = j.applied;
        j.applied = at;
        DiscardForward();
        j.applied = std::min(keep_applied, j.states.size());
    } else {
        prune_to(static_cast<int>(j.states.size() - at - 1));
    }
    return true;
}

int kernel_journal::state_count() { return static_cast<int>(J().states.size()); }
int kernel_journal::applied_count() { return static_cast<int>(J().applied); }

static void ResetData(JournalData& j) {
    for (Board& b : j.boards)
        for (bulletin& e : b.entries) delete e.image;
    j.boards.assign(1, Board());
    for (DELTA_STATE* ds : j.states) {
        for (bulletin& b : ds->bulletins_) delete b.image;
        delete ds;
    }
    j.states.clear();
    j.applied = 0;
    std::unordered_set<ENTITY*> all;
    all.swap(j.live);
    for (ENTITY* e : all) delete e;
}

JournalData::~JournalData() { ResetData(*this); }

void kernel_journal::reset() { ResetData(J()); }

void HISTORY_STREAM::set_max_states_to_keep(int n) {
    max_states_ = std::max(n, 1);
    kernel_journal::prune_to(max_states_);
}
int HISTORY_STREAM::state_count() const { return kernel_journal::state_count(); }
int HISTORY_STREAM::applied_count() const { return kernel_journal::applied_count(); }

HISTORY_STREAM* get_default_stream() { return &J().stream; }

outcome api_note_state(DELTA_STATE*& ds) {
    if (kernel_journal::frame_depth() != 0) return outcome(kernel_message(KERNEL_BAD_ARGUMENT));
    kernel_journal::end_state(kernel_journal::newest_applied() == nullptr);
    ds = kernel_journal::newest_applied();
    return outcome();
}

outcome api_change_state(DELTA_STATE* ds) {
    if (kernel_journal::frame_depth() != 0) return outcome(kernel_message(KERNEL_BAD_ARGUMENT));
    return kernel_journal::change_to(ds) ? outcome() : outcome(kernel_message(KERNEL_NO_STATE));
}

outcome api_delete_ds(DELTA_STATE* ds) {
    if (kernel_journal::frame_depth() != 0) return outcome(kernel_message(KERNEL_BAD_ARGUMENT));
    return kernel_journal::delete_state(ds) ? outcome() : outcome(kernel_message(KERNEL_NO_STATE));
}
