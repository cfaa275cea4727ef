#pragma once
// A thread that stands for one of a host's threads (its audio thread, a MIDI input thread):
// the test hands it one piece of work at a time and waits until it is done, so that the
// threads take their turns in a fixed order. The thread lives as long as the object, as a
// host's audio thread outlives its blocks.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class LockstepThread {
public:
    LockstepThread() : thread([this] { loop(); }) {}
    ~LockstepThread()
    {
        {
            std::lock_guard lock(mutex);
            quitting = true;
        }
        wake.notify_all();
        thread.join();
    }
    LockstepThread(const LockstepThread&) = delete;
    LockstepThread& operator=(const LockstepThread&) = delete;

    // Runs work on the thread and returns when it has run.
    void run(const std::function<void()>& work)
    {
        std::unique_lock lock(mutex);
        job = &work;
        wake.notify_all();
        done.wait(lock, [this] { return job == nullptr; });
    }

    std::thread::id id() const { return thread.get_id(); }

private:
    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return job != nullptr || quitting; });
            if (!job)
                return;
            const std::function<void()>* work = job;
            lock.unlock();
            (*work)();
            lock.lock();
            job = nullptr;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void()>* job = nullptr;
    bool quitting = false;
    std::thread thread; // last: started once the rest exists
};
