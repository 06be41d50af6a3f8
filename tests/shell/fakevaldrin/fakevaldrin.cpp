// A controller library registered under the controller's class id, for the client's handling of
// results: Process and Serialize answer by their arguments.
//   Process: a document holding "<warn/>" gives the warning code with a text and the id 5; one holding
//            "<silent/>" fails without text; others give the id 1. The document last received is kept
//            in the environment variable QV_FAKE_VALDRIN_LAST.
//   Serialize: id -1 fails without text; id -2 gives a warning and a document; others give
//            "<doc id=\"N\"/>".
//   SetADODBConnection: the warning code with a text while QV_FAKE_VALDRIN_BIND_WARNING is set.

#include "platform/com/servermodule.h"
#include "valdrin/ivaldrin.h"

using namespace qv::com;

namespace {

constexpr HRESULT kWarning = hresult(0x800403E8);

class FakeValdrin final : public ComObject<IValdrin> {
public:
    explicit FakeValdrin(ServerLocks *locks) : ComObject<IValdrin>(locks) {}

    HRESULT GetLastError(QString *msg) override
    {
        if (!m_lastError.isEmpty())
            *msg = std::exchange(m_lastError, QString());
        return S_OK;
    }

    HRESULT Process(const QString &xml, qint32 *id) override
    {
        qputenv("QV_FAKE_VALDRIN_LAST", xml.toUtf8());
        if (xml.contains(QStringLiteral("<silent/>")))
            return E_FAIL;
        if (xml.contains(QStringLiteral("<warn/>"))) {
            m_lastError = QStringLiteral("Тип сохранён с предупреждением");
            *id = 5;
            return kWarning;
        }
        *id = 1;
        return S_OK;
    }

    HRESULT Serialize(qint32 id, QString *xml) override
    {
        if (id == -1)
            return E_FAIL;
        if (id == -2) {
            *xml = QStringLiteral("<BaseTypes><BaseType/></BaseTypes>");
            m_lastError = QStringLiteral("Описание неполное");
            return kWarning;
        }
        *xml = QStringLiteral("<doc id=\"%1\"/>").arg(id);
        return S_OK;
    }

    HRESULT SetADODBConnection(IUnknown *) override
    {
        if (qEnvironmentVariableIsSet("QV_FAKE_VALDRIN_BIND_WARNING")) {
            m_lastError = QStringLiteral("Соединение только для чтения");
            return kWarning;
        }
        return S_OK;
    }

private:
    ~FakeValdrin() override = default;

    QString m_lastError;
};

ServerModule &module()
{
    static ServerModule instance(
        QStringLiteral("fakevaldrin"), ServerTypeLibrary{},
        {ServerClass{valdrin::CLSID_Valdrin, QStringLiteral("Valdrin.Valdrin.1"), QStringLiteral("Valdrin.Valdrin"),
                     QStringLiteral("Valdrin Class"), QStringLiteral("Apartment"),
                     [](ServerLocks *locks) -> IUnknown * { return new FakeValdrin(locks); }}});
    return instance;
}

} // namespace

QV_COM_EXPORT HRESULT DllGetClassObject(const CLSID &clsid, const IID &iid, void **object)
{
    return module().DllGetClassObject(clsid, iid, object);
}

QV_COM_EXPORT HRESULT DllCanUnloadNow()
{
    return module().DllCanUnloadNow();
}

QV_COM_EXPORT HRESULT DllRegisterServer()
{
    return module().DllRegisterServer();
}

QV_COM_EXPORT HRESULT DllUnregisterServer()
{
    return module().DllUnregisterServer();
}
