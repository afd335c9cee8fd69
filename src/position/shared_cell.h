// Reads and writes of the tables every search thread shares (the transposition table, the learned
// positions, the move-ordering histories). Threads use them without locks: a stale or torn entry
// costs at most a worse guess, because every move read from them is checked before it is played.
// Relaxed atomic accesses tell the compiler and ThreadSanitizer so; on x86 they are the plain loads
// and stores they replace.
#pragma once

template <typename T>
inline T shared_load(const T& cell) {
    return __atomic_load_n(&cell, __ATOMIC_RELAXED);
}

template <typename T, typename V>
inline void shared_store(T& cell, V value) {
    __atomic_store_n(&cell, static_cast<T>(value), __ATOMIC_RELAXED);
}

// Sets a flag that many threads set often, writing only when it is not set yet: a write every time
// would bounce its cache line (and the table's hot fields beside it) between the cores.
inline void shared_raise(bool& flag) {
    if (!shared_load(flag)) shared_store(flag, true);
}
