// Tasks and mutexes over the standard library; the allocator counts what is
// in use so that leaks of a tagged caller show in its tests.
#include "kx_task.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

struct kx_task {
    std::thread thread;
};

struct kx_mutex {
    std::mutex mutex;
};

kx_task *kx_task_create(const char *name, void (*entry)(void *), void *arg)
{
    if (!entry)
        return nullptr;
    auto *task = new (std::nothrow) kx_task;
    if (!task)
        return nullptr;
    char short_name[16] = {};
    if (name)
        std::strncpy(short_name, name, sizeof short_name - 1);
    try {
        task->thread = std::thread([entry, arg, short_name]() {
            pthread_setname_np(pthread_self(), short_name);
            entry(arg);
        });
    } catch (...) {
        delete task;
        return nullptr;
    }
    return task;
}

void kx_task_join(kx_task *task)
{
    if (!task)
        return;
    if (task->thread.joinable())
        task->thread.join();
    delete task;
}

kx_mutex *kx_mutex_create()
{
    return new (std::nothrow) kx_mutex;
}

void kx_mutex_lock(kx_mutex *mutex)
{
    mutex->mutex.lock();
}

void kx_mutex_unlock(kx_mutex *mutex)
{
    mutex->mutex.unlock();
}

void kx_mutex_destroy(kx_mutex *mutex)
{
    delete mutex;
}

// Each block carries its size in front so that free can count it back.
static std::atomic<size_t> g_in_use{0};
static constexpr size_t kPrefix = alignof(std::max_align_t);

void *__kx_malloc(size_t size, const char *, int)
{
    if (size > SIZE_MAX - kPrefix)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(size + kPrefix));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    g_in_use += size;
    return block + kPrefix;
}

void __kx_free(void *ptr, const char *, int)
{
    if (!ptr)
        return;
    unsigned char *block = static_cast<unsigned char *>(ptr) - kPrefix;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    g_in_use -= size;
    std::free(block);
}

size_t kx_malloc_in_use()
{
    return g_in_use.load();
}
