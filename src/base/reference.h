// Reference counting: IBase, the counted base of almost every class, and
// Reference<T>, the holder of one reference. A new object starts at count 0;
// releasing the last reference destroys it through its virtual destructor.
// Counting is plain integer arithmetic: objects belong to the main thread.
#pragma once

class IBase {
public:
    IBase() : m_refCount(0) {}
    // A copy is a new object with a count of its own.
    IBase(IBase const&) : m_refCount(0) {}
    IBase& operator=(IBase const&) { return *this; }
    virtual ~IBase() {}

    // Each derived interface answers its own interface id with itself.
    virtual void* cast(unsigned int) { return nullptr; }

    void addRef() { ++m_refCount; }
    // count -= 1; at 0 or below the object is destroyed.
    void release() {
        if (--m_refCount <= 0)
            delete this;
    }
    int refCount() const { return m_refCount; }

private:
    int m_refCount;
};

template <class T> class Reference {
public:
    Reference() : m_object(nullptr) {}
    Reference(T* object) : m_object(object) { addRefTo(object); }
    Reference(Reference const& other) : m_object(other.m_object) { addRefTo(m_object); }
    Reference(Reference&& other) : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U> Reference(Reference<U> const& other) : m_object(other.get()) {
        addRefTo(m_object);
    }
    ~Reference() { releaseOf(m_object); }

    // Adds to the new object first, so assigning the held object never
    // drops its count to 0 on the way, and holds the new one before letting
    // the old one go: an object that holds itself and clears that hold is
    // destroyed with the member already cleared, not released twice.
    Reference& operator=(T* object) {
        addRefTo(object);
        T* old = m_object;
        m_object = object;
        releaseOf(old);
        return *this;
    }
    Reference& operator=(Reference const& other) { return *this = other.m_object; }
    Reference& operator=(Reference&& other) {
        if (this != &other) {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            releaseOf(old);
        }
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    operator T*() const { return m_object; }

private:
    // Reaches the count through the object's IBase part, wherever it sits.
    static void addRefTo(T* object) {
        if (object)
            static_cast<IBase*>(object)->addRef();
    }
    static void releaseOf(T* object) {
        if (object)
            static_cast<IBase*>(object)->release();
    }

    T* m_object;
};
