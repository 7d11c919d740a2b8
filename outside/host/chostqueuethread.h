#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A thread of the host that works off a bounded queue in order, a batch at a time. The
// derived class starts it when it is complete and stops it before it goes, as process
// uses its members.
template<class Item> class THostQueueThread_orbix
{
public:
    THostQueueThread_orbix(const THostQueueThread_orbix &) = delete;
    THostQueueThread_orbix &operator=(const THostQueueThread_orbix &) = delete;

    // Waits until everything queued so far has been processed; false on time-out.
    bool waitUntilIdle(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_processing; });
    }

protected:
    // capacity: items that may wait; batchSize: most items a process call gets.
    THostQueueThread_orbix(int capacity, int batchSize)
        : m_capacity(std::size_t(capacity > 0 ? capacity : 1))
        , m_batchSize(std::size_t(batchSize > 0 ? batchSize : 1))
    { }
    virtual ~THostQueueThread_orbix() = default;

    // On the thread, without the lock.
    virtual void process(std::vector<Item> &batch) = 0;

    void startThread() { m_thread = std::thread(&THostQueueThread_orbix::run, this); }
    // Items not yet processed are dropped.
    void stopThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // All or nothing; false when they do not fit.
    bool enqueue(std::vector<Item> &items)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.size() + items.size() > m_capacity)
                return false;
            for (Item &item : items)
                m_queue.push_back(std::move(item));
        }
        m_wake.notify_one();
        return true;
    }

    // Under the lock: waits until no batch is being processed, unless called from inside
    // one.
    void waitUntilNotProcessing(std::unique_lock<std::mutex> &lock)
    {
        if (std::this_thread::get_id() != m_thread.get_id())
            m_idle.wait(lock, [this] { return !m_processing; });
    }

    // A counter that the thread changes under the lock.
    std::uint64_t guarded(const std::uint64_t &counter)
    {
        std::lock_guard lock(m_mutex);
        return counter;
    }

    std::mutex m_mutex;

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            std::vector<Item> batch;
            while (!m_queue.empty() && batch.size() < m_batchSize) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            m_processing = true;
            lock.unlock();
            process(batch);
            lock.lock();
            m_processing = false;
            m_idle.notify_all();
        }
    }

    const std::size_t m_capacity;
    const std::size_t m_batchSize;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Item> m_queue;
    bool m_processing = false;
    bool m_stop = false;
    std::thread m_thread;
};
