// Tasks, mutexes and the tagged allocator of the operating-system services
// library, over std::thread and std::mutex.
#pragma once

#include <cstddef>

struct kx_task;
struct kx_mutex;

// Starts `entry(arg)` on a thread of its own named `name` (cut to 15
// characters); nullptr when the thread cannot be started.
kx_task *kx_task_create(const char *name, void (*entry)(void *), void *arg);
// Waits for the task to end and frees it; a null task is ignored.
void kx_task_join(kx_task *task);

// A plain (not recursive) mutex; nullptr when there is no memory.
kx_mutex *kx_mutex_create();
void kx_mutex_lock(kx_mutex *mutex);
void kx_mutex_unlock(kx_mutex *mutex);
// Frees the mutex; a null mutex is ignored.
void kx_mutex_destroy(kx_mutex *mutex);

// malloc and free with the caller's source tag and line, kept for the
// library's own accounting; nullptr when there is no memory.
void *__kx_malloc(size_t size, const char *tag, int line);
void __kx_free(void *ptr, const char *tag, int line);
// Bytes allocated through __kx_malloc and not yet freed.
size_t kx_malloc_in_use();
