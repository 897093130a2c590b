// Process-wide single instance of T, made on the first call to Instance() and
// never destroyed. T derives from Singleton<T> and has a public default
// constructor. Main thread only: no lock is taken.
#pragma once

template <typename T>
class Singleton {
public:
    static T& Instance() {
        if (m_t == nullptr) m_t = new T();
        return *m_t;
    }

protected:
    Singleton() = default;

private:
    static inline T* m_t = nullptr;
};
