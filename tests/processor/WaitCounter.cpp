/*
 * Defines the blocking pthread and semaphore calls itself, so that calls from the test binary land
 * here first. Each wrapper counts the call if its thread is armed, then passes it on to the real
 * function. Under ThreadSanitizer the wrappers are left out and the counter's methods do nothing.
 */
#include "WaitCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace {
thread_local bool gArmed = false;
thread_local std::size_t gCount = 0;

// RTLD_NEXT searches the objects after this one; a plain lookup could find the wrapper again and
// recurse without end.
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

inline void count() noexcept
{
    if (gArmed)
        ++gCount;
}
} // namespace

#if defined(__SANITIZE_THREAD__)

namespace plumo::test {
bool WaitCounter::available() noexcept { return false; }
void WaitCounter::arm() noexcept {}
std::size_t WaitCounter::disarm() noexcept { return 0; }
} // namespace plumo::test

#else

namespace plumo::test {
bool WaitCounter::available() noexcept { return true; }
void WaitCounter::arm() noexcept
{
    gCount = 0;
    gArmed = true;
}
std::size_t WaitCounter::disarm() noexcept
{
    gArmed = false;
    return gCount;
}
} // namespace plumo::test

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m)
{
    count();
    // Looked up on the first call and kept for later ones.
    static auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    return real(m);
}

int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    count();
    static auto real = next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    return real(c, m);
}

int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    count();
    static auto real = next<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>("pthread_cond_timedwait");
    return real(c, m, t);
}

int sem_wait(sem_t* s)
{
    count();
    static auto real = next<int (*)(sem_t*)>("sem_wait");
    return real(s);
}
}

#endif
