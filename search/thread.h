// The search threads: the main thread's record and a pool of helper threads that are started
// once and then parked between searches. A search wakes the helpers with the work they are to
// do, and waits until every one of them is parked again before it reports.
#pragma once

struct search_thread_t;

// The record of thread id (0 is the main thread), made the first time it is asked for.
search_thread_t* thread_record(int id);
// The number of threads, the main one included: 1 until thread_pool_resize changes it.
int thread_count();
// Makes the pool hold count - 1 helpers (count in 1 .. MaxThreads), parking new ones and ending
// the ones no longer wanted. Only called while no search runs.
void thread_pool_resize(int count);
// Wakes every helper to run work on its own record, and returns at once.
void thread_pool_start(void (*work)(search_thread_t* thread));
// Waits until every helper has finished its work and is parked.
void thread_pool_wait();
// Empties the evaluation caches of every helper record made so far (the main thread caches in
// the engine's own tables), after the evaluation changed. Only called while no search runs.
void thread_clear_caches();
