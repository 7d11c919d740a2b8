#pragma once

// Qt orders some hand-overs between threads inside its own, uninstrumented library (its
// event queue, its reference counts), where ThreadSanitizer cannot see. Code of ours that
// relies on such an order tells it of the hand-over: the giving thread releases an
// address, the taking thread acquires it. Nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define ORBIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORBIX_TSAN 1
#endif
#endif

#if defined(ORBIX_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace NS_Utilities {

#if defined(ORBIX_TSAN)
inline void tsanRelease(const void *address) { __tsan_release(const_cast<void *>(address)); }
inline void tsanAcquire(const void *address) { __tsan_acquire(const_cast<void *>(address)); }
#else
inline void tsanRelease(const void *) { }
inline void tsanAcquire(const void *) { }
#endif

} // namespace NS_Utilities
