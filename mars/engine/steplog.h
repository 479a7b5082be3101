// What an observed round writes, step by step: plain arrays of the steps, their stores and the
// tasks they add, which the engine fills and hands to the round's observer a block at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mars/engine/core.h"

namespace brant {

struct RoundObserver;

// The round's events since the observer last took them. The observed round writes into it
// directly, with no call for each event: the loop's observer type is this struct, whose hooks
// append to its arrays. When a step begins with the arrays full, they are handed to the
// observer (RoundObserver::took) and emptied; the observed round hands over the rest at its end.
struct StepLog {
    static constexpr bool kActive = true;

    // One instruction run. Its stores are writes[write_begin .. next step's write_begin), its new
    // tasks queue[queue_begin .. next step's queue_begin), counted from the round's first step,
    // not from the block's.
    struct Step {
        Cell cell;  // as fetched, before it acts
        uint16_t address;
        uint8_t program;
        uint8_t died;  // 1 when the program's last task ended with this step
        uint32_t write_begin;
        uint32_t queue_begin;
    };
    // A store, or the predecrement of a cell's B field.
    struct Write {
        uint16_t address;
        Cell cell;                 // the new contents
        uint16_t decremented = 0;  // 1 for a predecrement
    };
    // A task added: its address, with kFront set when it went to the front of the queue.
    static constexpr uint32_t kFront = 1u << 31;

    // The most one step makes: stores (a predecrement on each side and the store itself) and
    // tasks added (SPL's two). The arrays hold kSteps steps of the most.
    static constexpr std::size_t kMostStores = 3, kMostTasks = 2;
    static constexpr std::size_t kSteps = 1024;

    std::array<Step, kSteps> steps;
    std::array<Write, kSteps * kMostStores> writes;
    std::array<uint32_t, kSteps * kMostTasks> queue;
    uint32_t step_count = 0, write_count = 0, queue_count = 0;  // held now
    // The stores and tasks of the round handed over before: the arrays' first entries are the
    // round's write_base-th store and queue_base-th task.
    uint32_t write_base = 0, queue_base = 0;
    RoundObserver* observer;

    explicit StepLog(RoundObserver& o) : observer(&o) {}
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;

    // The bounds of held step i's stores and new tasks in the arrays.
    std::size_t writes_begin(std::size_t i) const { return steps[i].write_begin - write_base; }
    std::size_t writes_end(std::size_t i) const { return i + 1 < step_count ? writes_begin(i + 1) : write_count; }
    std::size_t queue_begin(std::size_t i) const { return steps[i].queue_begin - queue_base; }
    std::size_t queue_end(std::size_t i) const { return i + 1 < step_count ? queue_begin(i + 1) : queue_count; }

    // Gives what the arrays hold to the observer, and empties them.
    void hand_over();
    // Before each step: room for one more, handing the arrays over when they are full. The
    // round loop calls it, so that the instructions themselves call nothing.
    void make_room() {
        if (step_count == kSteps) [[unlikely]]
            hand_over();
    }

    // The hooks of the round loop, in the order a step calls them (see NoObserver).
    void executed(int program, uint32_t address, Cell cell) {
        steps[step_count++] = Step{cell, static_cast<uint16_t>(address), static_cast<uint8_t>(program), 0,
                                   write_base + write_count, queue_base + queue_count};
    }
    void wrote(uint32_t address, Cell cell) { append_write(address, cell, 0); }
    void decremented(uint32_t address, Cell cell) { append_write(address, cell, 1); }
    void queued(int, uint32_t address, bool front) { queue[queue_count++] = address | (front ? kFront : 0); }
    void died(int) { steps[step_count - 1].died = 1; }

private:
    void append_write(uint32_t address, Cell cell, uint16_t decremented) {
        Write& w = writes[write_count++];
        w.address = static_cast<uint16_t>(address);
        std::memcpy(&w.cell, &cell, sizeof cell);  // as one word, not field by field
        w.decremented = decremented;
    }
};

}  // namespace brant
