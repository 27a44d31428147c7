#include "deep_search.h"

#include <pthread.h>

bool search_deep(const std::string &text, const std::regex &re)
{
#ifdef NVR_UNDER_EMULATION
    // qemu-user can hang a child that a program starts after it has run a
    // thread; the cross build has no sanitizer frames to need the stack.
    return std::regex_search(text, re);
#else
    struct Job {
        const std::string *text;
        const std::regex *re;
        bool found;
    } job{&text, &re, false};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{256} << 20);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr,
                                  [](void *p) -> void * {
                                      Job *j = static_cast<Job *>(p);
                                      j->found = std::regex_search(*j->text, *j->re);
                                      return nullptr;
                                  },
                                  &job);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return std::regex_search(text, re);
    pthread_join(thread, nullptr);
    return job.found;
#endif
}
