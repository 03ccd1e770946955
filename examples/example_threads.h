/*
 * example_threads.h - the few thread primitives the examples use, on Windows
 * and POSIX: a lock, a condition to wait on with a time limit, a thread to
 * start and join, and which thread is running.
 *
 * Header-only, so that a plug-in that copies it carries its own copy: thread
 * code must live in the module whose StopPlugin joins it.
 */
#ifndef TAVREL_EXAMPLE_THREADS_H
#define TAVREL_EXAMPLE_THREADS_H

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <pthread.h>
#include <time.h>
#endif

#if defined(_WIN32)

typedef SRWLOCK ExampleLock;
typedef CONDITION_VARIABLE ExampleCondition;
typedef DWORD ExampleThreadId;
typedef struct ExampleThread {
  HANDLE handle;
  void (*body)(void *);
  void *argument;
} ExampleThread;

/* For a lock or a condition in static storage, which needs no init call.
 * Conditions set up so are waited on without a time limit only. */
#define EXAMPLE_LOCK_INITIALIZER SRWLOCK_INIT
#define EXAMPLE_CONDITION_INITIALIZER CONDITION_VARIABLE_INIT

static inline void example_lock_init(ExampleLock *lock) {
  InitializeSRWLock(lock);
}
static inline void example_lock_destroy(ExampleLock *lock) { (void)lock; }
static inline void example_lock(ExampleLock *lock) {
  AcquireSRWLockExclusive(lock);
}
static inline void example_unlock(ExampleLock *lock) {
  ReleaseSRWLockExclusive(lock);
}

static inline void example_condition_init(ExampleCondition *condition) {
  InitializeConditionVariable(condition);
}
static inline void example_condition_destroy(ExampleCondition *condition) {
  (void)condition;
}
static inline void example_wake_all(ExampleCondition *condition) {
  WakeAllConditionVariable(condition);
}
/* Waits until woken or milliseconds have passed (a spurious wake-up may end
 * it sooner: callers test their condition again). */
static inline void example_wait(ExampleCondition *condition, ExampleLock *lock,
                                unsigned long milliseconds) {
  SleepConditionVariableSRW(condition, lock, milliseconds, 0);
}

static inline void example_wait_forever(ExampleCondition *condition,
                                        ExampleLock *lock) {
  SleepConditionVariableSRW(condition, lock, INFINITE, 0);
}

/* A clock for time limits, in milliseconds. */
static inline unsigned long long example_now_ms(void) {
  return GetTickCount64();
}

static inline DWORD WINAPI example_thread_main(void *erased) {
  ExampleThread *thread = (ExampleThread *)erased;
  thread->body(thread->argument);
  return 0;
}
/* Starts body(argument) on a new thread; 0 when it could not. */
static inline int example_thread_start(ExampleThread *thread,
                                       void (*body)(void *), void *argument) {
  thread->body = body;
  thread->argument = argument;
  thread->handle = CreateThread(NULL, 0, example_thread_main, thread, 0, NULL);
  return thread->handle != NULL;
}
static inline void example_thread_join(ExampleThread *thread) {
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
  thread->handle = NULL;
}

static inline ExampleThreadId example_current_thread(void) {
  return GetCurrentThreadId();
}
static inline int example_same_thread(ExampleThreadId a, ExampleThreadId b) {
  return a == b;
}

#else

typedef pthread_mutex_t ExampleLock;
typedef pthread_cond_t ExampleCondition;
typedef pthread_t ExampleThreadId;
typedef struct ExampleThread {
  pthread_t handle;
  void (*body)(void *);
  void *argument;
} ExampleThread;

/* For a lock or a condition in static storage, which needs no init call.
 * Conditions set up so are waited on without a time limit only: they keep
 * the real-time clock. */
#define EXAMPLE_LOCK_INITIALIZER PTHREAD_MUTEX_INITIALIZER
#define EXAMPLE_CONDITION_INITIALIZER PTHREAD_COND_INITIALIZER

static inline void example_lock_init(ExampleLock *lock) {
  pthread_mutex_init(lock, NULL);
}
static inline void example_lock_destroy(ExampleLock *lock) {
  pthread_mutex_destroy(lock);
}
static inline void example_lock(ExampleLock *lock) { pthread_mutex_lock(lock); }
static inline void example_unlock(ExampleLock *lock) {
  pthread_mutex_unlock(lock);
}

/* Conditions time out by the monotonic clock, which no clock change moves. */
static inline void example_condition_init(ExampleCondition *condition) {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(condition, &attributes);
  pthread_condattr_destroy(&attributes);
}
static inline void example_condition_destroy(ExampleCondition *condition) {
  pthread_cond_destroy(condition);
}
static inline void example_wake_all(ExampleCondition *condition) {
  pthread_cond_broadcast(condition);
}

static inline void example_wait_forever(ExampleCondition *condition,
                                        ExampleLock *lock) {
  pthread_cond_wait(condition, lock);
}

static inline unsigned long long example_now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (unsigned long long)now.tv_sec * 1000u +
         (unsigned long long)now.tv_nsec / 1000000u;
}

/* Waits until woken or milliseconds have passed (a spurious wake-up may end
 * it sooner: callers test their condition again). */
static inline void example_wait(ExampleCondition *condition, ExampleLock *lock,
                                unsigned long milliseconds) {
  struct timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += (time_t)(milliseconds / 1000u);
  until.tv_nsec += (long)(milliseconds % 1000u) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  pthread_cond_timedwait(condition, lock, &until);
}

static inline void *example_thread_main(void *erased) {
  ExampleThread *thread = (ExampleThread *)erased;
  thread->body(thread->argument);
  return NULL;
}
/* Starts body(argument) on a new thread; 0 when it could not. */
static inline int example_thread_start(ExampleThread *thread,
                                       void (*body)(void *), void *argument) {
  thread->body = body;
  thread->argument = argument;
  return pthread_create(&thread->handle, NULL, example_thread_main, thread) ==
         0;
}
static inline void example_thread_join(ExampleThread *thread) {
  pthread_join(thread->handle, NULL);
}

static inline ExampleThreadId example_current_thread(void) {
  return pthread_self();
}
static inline int example_same_thread(ExampleThreadId a, ExampleThreadId b) {
  return pthread_equal(a, b);
}

#endif

#endif
