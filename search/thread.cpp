#include "search/thread.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "base/util.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"

namespace {

// The pool. generation counts the starts: a parked helper wakes when it changes. The handles
// and records are never freed, so that nothing needs tearing down when the process ends while
// a helper is parked.
struct pool_t {
    std::mutex lock;
    std::condition_variable wake;  // a new generation, or helpers asked to end
    std::condition_variable idle;  // the last busy helper has finished
    int generation = 0;
    int busy = 0;
    int helpers = 0;  // helpers wanted: ids 1 .. helpers stay, the others end
    int running = 0;  // helper threads alive
    void (*work)(search_thread_t*) = nullptr;
    std::thread* handles[MaxThreads] = {};
};

// Made once and never destroyed: the process may end while helpers wait on its condition
// variables, and destroying those would wait for the waiters for ever.
pool_t& Pool = *new pool_t;
search_thread_t* Records[MaxThreads] = {};

// seen: the generation when the helper was made, so that a start that comes before the new
// thread first takes the lock is not missed.
void helper_main(int id, int seen) {
    search_thread_t* record = thread_record(id);
    for (;;) {
        void (*work)(search_thread_t*) = nullptr;
        {
            std::unique_lock<std::mutex> guard(Pool.lock);
            Pool.wake.wait(guard, [&] { return Pool.generation != seen || id > Pool.helpers; });
            if (id > Pool.helpers) return;
            seen = Pool.generation;
            work = Pool.work;
        }
        work(record);
        std::lock_guard<std::mutex> guard(Pool.lock);
        if (--Pool.busy == 0) Pool.idle.notify_all();
    }
}

}  // namespace

search_thread_t* thread_record(int id) {
    if (Records[id] == nullptr) {
        void* memory = my_malloc(sizeof(search_thread_t));
        auto* record = new (memory) search_thread_t();
        record->id = id;
        // The main thread caches in the engine's own tables (see search()); each helper has its
        // own set.
        if (id != 0) {
            record->cache.pawn_table = pawn_table_alloc();
            record->cache.material_table = material_table_alloc();
            record->cache.eval_table = eval_table_alloc();
        }
        sort_clear(&record->memory);
        Records[id] = record;
    }
    return Records[id];
}

int thread_count() {
    return Pool.helpers + 1;
}

void thread_pool_resize(int count) {
    const int helpers = count - 1;
    if (helpers == Pool.helpers && Pool.running == helpers) return;
    {
        std::lock_guard<std::mutex> guard(Pool.lock);
        Pool.helpers = helpers;
    }
    Pool.wake.notify_all();
    // Those beyond the new count end; join them before their slots are reused.
    for (int id = helpers + 1; id <= Pool.running; id++) {
        Pool.handles[id]->join();
        delete Pool.handles[id];
        Pool.handles[id] = nullptr;
    }
    if (Pool.running > helpers) Pool.running = helpers;
    for (int id = Pool.running + 1; id <= helpers; id++) {
        thread_record(id);
        Pool.handles[id] = new std::thread(helper_main, id, Pool.generation);
    }
    Pool.running = helpers;
}

void thread_pool_start(void (*work)(search_thread_t* thread)) {
    if (Pool.helpers == 0) return;
    {
        std::lock_guard<std::mutex> guard(Pool.lock);
        Pool.work = work;
        Pool.busy = Pool.helpers;
        Pool.generation++;
    }
    Pool.wake.notify_all();
}

void thread_pool_wait() {
    std::unique_lock<std::mutex> guard(Pool.lock);
    Pool.idle.wait(guard, [] { return Pool.busy == 0; });
}

void thread_clear_caches() {
    for (int id = 1; id < MaxThreads; id++) {
        search_thread_t* record = Records[id];
        if (record == nullptr) continue;
        pawn_table_clear(record->cache.pawn_table);
        material_table_clear(record->cache.material_table);
    }
}
