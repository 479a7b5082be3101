// Handing an observed round's log to its observer, and reading it out as one call for each event.
#include "mars/engine/observer.h"

namespace brant {

void StepLog::hand_over() {
    observer->took(*this);
    write_base += write_count;
    queue_base += queue_count;
    step_count = write_count = queue_count = 0;
}

void RoundObserver::took(const StepLog& log) {
    for (std::size_t i = 0; i < log.step_count; ++i) {
        const StepLog::Step& s = log.steps[i];
        executed(s.program, s.address, s.cell);
        for (std::size_t w = log.writes_begin(i); w < log.writes_end(i); ++w) {
            if (log.writes[w].decremented)
                decremented(log.writes[w].address, log.writes[w].cell);
            else
                wrote(log.writes[w].address, log.writes[w].cell);
        }
        for (std::size_t q = log.queue_begin(i); q < log.queue_end(i); ++q)
            queued(s.program, log.queue[q] & ~StepLog::kFront, (log.queue[q] & StepLog::kFront) != 0);
        if (s.died) died(s.program);
    }
}

}  // namespace brant
