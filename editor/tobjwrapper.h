#pragma once

#include <QObject>

#include <memory>
#include <mutex>

// The link between an object and the wrappers that name it in posted calls: the object
// clears it when it goes, so a call that arrives later finds nothing.
template<class T> class TObjLink
{
public:
    explicit TObjLink(T *object)
        : m_object(object)
    { }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_object = nullptr;
    }

    // Runs work with the object, which cannot go meanwhile; false when it has gone.
    template<class Work> bool with(Work &&work)
    {
        std::lock_guard lock(m_mutex);
        if (!m_object)
            return false;
        work(*m_object);
        return true;
    }

private:
    std::mutex m_mutex;
    T *m_object;
};

// A QObject without parent or name that names an object which is not a QObject, as the
// target of a posted call.
template<class T> class TObjWrapper : public QObject
{
public:
    explicit TObjWrapper(std::shared_ptr<TObjLink<T>> link)
        : m_link(std::move(link))
    { }

    template<class Work> bool with(Work &&work) { return m_link->with(std::forward<Work>(work)); }

private:
    std::shared_ptr<TObjLink<T>> m_link;
};
