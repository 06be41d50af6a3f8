/*
 * Builds the component-carrying error by copying every detail of the given server error, its
 * source included, and reports its own class name to the error report.
 */
#include "platform/data/connection/eadooleexception.h"

namespace qv::data {

EAdoOleException::EAdoOleException(const ServerError &error, QObject *component)
    : ServerError(error.message(), error.errorCode(), error.serverText(), error.sqlState(), error.statement()),
      m_component(component)
{
    // The base constructor takes no source, so it is copied here; without this step the error
    // would lose the provider that raised it.
    setSource(error.source());
}

EAdoOleException::~EAdoOleException() = default;

QString EAdoOleException::ClassName() const
{
    return QStringLiteral("EAdoOleException");
}

} // namespace qv::data
