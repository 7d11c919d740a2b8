#pragma once

// Holds one counted interface pointer: a reference is taken when a new pointer is stored
// and given back when it is replaced or the holder goes. Not thread-safe: the component
// changes its pointers under its owner lock.
template<class I> class TInterfacePtr
{
public:
    TInterfacePtr() = default;
    TInterfacePtr(const TInterfacePtr &other) { *this = other.m_pointer; }
    ~TInterfacePtr() { *this = nullptr; }

    // Storing the pointer held already changes nothing. Otherwise the new one is counted
    // before the old one is released, and the field is null while the old one goes, so a
    // Release that comes back here finds nothing to release twice.
    TInterfacePtr &operator=(I *pointer)
    {
        if (pointer == m_pointer)
            return *this;
        if (pointer)
            pointer->AddRef();
        if (I *old = m_pointer) {
            m_pointer = nullptr;
            old->Release();
        }
        m_pointer = pointer;
        return *this;
    }
    TInterfacePtr &operator=(const TInterfacePtr &other) { return *this = other.m_pointer; }

    // Hands the held reference to the caller, who releases it (outside any lock).
    I *take()
    {
        I *pointer = m_pointer;
        m_pointer = nullptr;
        return pointer;
    }

    I *get() const { return m_pointer; }
    I *operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    I *m_pointer = nullptr;
};
