// A way to run independent pieces of a computation on several threads, for code below the engine.
#pragma once

#include <functional>

namespace sonora {

// run(count, chunk, fn) calls fn(worker, begin, end) for ranges of at most `chunk` indices that
// together cover 0 … count-1 exactly once, possibly on several threads at a time, and returns when
// all of them have finished; an exception from fn is thrown again from run. `worker` lies in
// 0 … workers-1 and is the same for every range one thread takes, so per-worker scratch can be
// indexed by it. The engine's worker pool hands these out (WorkerPool::ranges()); code that is
// given none runs its plain loop.
struct ParallelRanges {
    using Function = std::function<void(int worker, int begin, int end)>;
    int workers = 1;
    std::function<void(int count, int chunk, const Function& fn)> run;
};

// How many workers' scratch a computation given `ranges` (or none) needs.
inline int rangeWorkers(const ParallelRanges* ranges) {
    return ranges != nullptr && ranges->run && ranges->workers > 1 ? ranges->workers : 1;
}

// fn over 0 … count-1: through `ranges` when given, else as one call fn(0, 0, count).
inline void forRanges(const ParallelRanges* ranges, int count, int chunk,
                      const ParallelRanges::Function& fn) {
    if (count <= 0) {
        return;
    }
    if (ranges != nullptr && ranges->run) {
        ranges->run(count, chunk, fn);
    } else {
        fn(0, 0, count);
    }
}

} // namespace sonora
