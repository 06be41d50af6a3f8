/*
 * Opens the library with every symbol bound at once and kept local, and records the loader's text
 * only for the first failure, whether it came from opening or from a lookup.
 */
#include "platform/core/sonamelibrary.h"

#include <dlfcn.h>

namespace qv {

SonameLoader::SonameLoader(const char *soname)
    : m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (m_handle == nullptr)
        m_failure = QString::fromLocal8Bit(dlerror());
}

void *SonameLoader::address(const char *name)
{
    if (m_handle == nullptr)
        return nullptr;
    void *found = dlsym(m_handle, name);
    if (found == nullptr && m_failure.isEmpty())
        m_failure = QString::fromLocal8Bit(dlerror());
    return found;
}

} // namespace qv
