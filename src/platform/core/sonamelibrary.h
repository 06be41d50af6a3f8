#pragma once

#include "platform/core/exception.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace qv {

// Opens a shared library by its soname and takes its functions by name; the first failure's reason
// (the dynamic loader's text) is kept. The handle stays open for the rest of the run.
class SonameLoader {
public:
    explicit SonameLoader(const char *soname);

    template <class Function>
    void take(Function &slot, const char *name)
    {
        slot = reinterpret_cast<Function>(address(name));
    }

    bool succeeded() const { return m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }

private:
    void *address(const char *name);

    void *m_handle = nullptr;
    QString m_failure;
};

// Declares, inside a struct, one pointer per function of LIST (an X-macro list of names, each declared
// by the library's header, which gives its type) and take(), which fills them from a SonameLoader.
#define QV_SONAME_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define QV_SONAME_LIBRARY_TAKE(name) loader.take(name, #name);
#define QV_SONAME_LIBRARY_FUNCTIONS(LIST)                                                                    \
    LIST(QV_SONAME_LIBRARY_MEMBER)                                                                           \
    void take(qv::SonameLoader &loader) { LIST(QV_SONAME_LIBRARY_TAKE) }

// A C library the program opens by its soname the first time one of its functions is needed instead of
// linking it: a linked library, with the libraries behind it, is mapped and relocated before main() on
// every start, although most runs never call it. Functions is a struct declared with
// QV_SONAME_LIBRARY_FUNCTIONS. The library is opened once (a second thread waits for the first); later
// calls cost one atomic read. Meant as a static object: it has a constant initialiser.
template <class Functions>
class SonameLibrary {
public:
    explicit constexpr SonameLibrary(const char *soname) : m_soname(soname) {}

    // The functions, or null when the library or one of its functions is missing (failure() says why).
    const Functions *tryLoad()
    {
        if (const Functions *done = m_loaded.load(std::memory_order_acquire))
            return done;
        std::call_once(m_once, [this] {
            SonameLoader loader(m_soname);
            if (loader.succeeded())
                m_functions.take(loader);
            if (loader.succeeded())
                m_loaded.store(&m_functions, std::memory_order_release);
            else
                m_failure = loader.failure();
        });
        return m_loaded.load(std::memory_order_acquire);
    }

    // The functions; when missing, throws Error with message, its %1 the soname and %2 the loader's reason.
    // message is a callable that gives the (translated) text, asked only on failure.
    template <class Error = Exception, class Message>
    const Functions &load(Message message)
    {
        if (const Functions *done = tryLoad())
            return *done;
        throw Error(failureMessage(message()));
    }

    QString failureMessage(const QString &message) const { return message.arg(QString::fromLatin1(m_soname), m_failure); }
    const char *soname() const { return m_soname; }

private:
    const char *m_soname;
    std::once_flag m_once;
    std::atomic<const Functions *> m_loaded{nullptr};
    Functions m_functions;
    QString m_failure;
};

} // namespace qv
