#pragma once

#include "platform/data/connection/servererror.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace qv::data {

// A server or driver error raised on a data component (a data set or command): the error as it came,
// plus the component on which it arose, so that the error report can find the data set behind it.
// The component is watched: it reads nullptr once the component is gone.
class EAdoOleException : public ServerError {
public:
    EAdoOleException(const ServerError &error, QObject *component);
    ~EAdoOleException() override;
    QString ClassName() const override;

    QObject *Component() const { return m_component.data(); }
    void setComponent(QObject *component) { m_component = component; }

    // Runs f; a ServerError it raises is raised again as an EAdoOleException carrying the component
    // (one that already is one keeps its own component); every other exception passes unchanged.
    template <typename F> static decltype(auto) guard(QObject *component, F &&f)
    {
        try {
            return std::forward<F>(f)();
        } catch (const EAdoOleException &) {
            throw;
        } catch (const ServerError &e) {
            throw EAdoOleException(e, component);
        }
    }

    // Like guard, but the error always carries this component: a data set that runs its own command
    // object takes the errors of that command as its own.
    template <typename F> static decltype(auto) guardAs(QObject *component, F &&f)
    {
        try {
            return std::forward<F>(f)();
        } catch (EAdoOleException &e) {
            e.setComponent(component);
            throw;
        } catch (const ServerError &e) {
            throw EAdoOleException(e, component);
        }
    }

private:
    QPointer<QObject> m_component;
};

} // namespace qv::data
