#include "pellion2/cpellion2.h"

#include "pellion2/binaryupload.h"
#include "pellion2/instancechanges.h"
#include "platform/com/comptr.h"
#include "platform/com/iadoconnection.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/xml/xmldocument.h"

#include <QDomDocument>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <QCoreApplication>

using namespace qv::com;
using qv::data::FieldType;

namespace {

// A failure with its result code and text, raised by the steps below and turned into the method's
// result by CPellion2::guarded.
struct PellionFailure {
    HRESULT code;
    QString text;
};

// One bound argument of a procedure call.
struct Argument {
    const char16_t *name;
    FieldType type;
    QVariant value;
};

// The client's connection behind the interface it handed over; refused when there is none, when it is
// closed, or when it leads to a server the controller has no database objects on.
qv::data::Connection *openConnection(IUnknown *connection)
{
    if (!connection)
        throw PellionFailure{E_POINTER, QCoreApplication::translate("cpellion2", "Не передано соединение с базой данных")};
    ComPtr<IAdoConnection> ado;
    const HRESULT hr = connection->QueryInterface(IAdoConnection::Iid, ado.put());
    if (failed(hr) || !ado)
        throw PellionFailure{failed(hr) ? hr : E_POINTER, QCoreApplication::translate("cpellion2", "Переданный объект не является соединением с базой данных")};
    qv::data::Connection *c = ado->Connection();
    if (ado->State() != adStateOpen || !c)
        throw PellionFailure{E_FAIL, QCoreApplication::translate("cpellion2", "Соединение с базой данных не открыто")};
    if (c->serverKind() != qv::data::ServerKind::PostgreSQL)
        throw PellionFailure{E_FAIL, QCoreApplication::translate("cpellion2", "Операции с экземплярами доступны только в информационном пространстве "
                                                    "на PostgreSQL: на сервере Microsoft SQL Server у контроллера "
                                                    "экземпляров нет своих объектов базы данных")};
    return c;
}

// Runs one statement with bound arguments and returns its rows.
qv::data::Recordset callProcedure(qv::data::Connection *connection, const QString &sql,
                                  const std::initializer_list<Argument> &arguments)
{
    qv::data::Command cmd;
    cmd.setConnection(connection);
    cmd.setCommandText(sql);
    for (const Argument &a : arguments) {
        qv::data::Parameter *p = cmd.parameters().paramByName(QStringView(a.name));
        p->setDataType(a.type);
        p->setValue(a.value);
    }
    return cmd.open();
}

// The name of the base type with that alias and the aliases of its binary attributes; refused when there
// is no such type.
std::pair<QString, QStringList> binaryAttributes(qv::data::Connection *connection, const QString &baseTypeAlias)
{
    const qv::data::Recordset rows = callProcedure(
        connection,
        QStringLiteral("select t.BaseTypeName, b.AttribAlias from vw_MD_BaseTypes t "
                       "left join lateral (select g.AttribAlias from sp_MD_GetInstanceXML(0, t.IdBaseType) g "
                       "where g.RowKind = 1 and g.DataKind = 3) b on true "
                       "where lower(t.BaseTypeAlias) = lower(:BaseTypeAlias)"),
        {{u"BaseTypeAlias", FieldType::String, baseTypeAlias}});
    if (rows.count() == 0)
        throw PellionFailure{E_INVALIDARG, QCoreApplication::translate("cpellion2", "Базовый тип \"%1\" не найден").arg(baseTypeAlias.left(100))};
    QStringList aliases;
    for (int i = 0; i < rows.count(); ++i) {
        const QVariant alias = rows.valueAt(i, 1);
        if (!alias.isNull())
            aliases.append(alias.toString());
    }
    return {rows.valueAt(0, 0).toString(), aliases};
}

QDomElement appendElement(QDomDocument &dom, QDomNode parent, const QString &name)
{
    QDomElement element = dom.createElement(name);
    parent.appendChild(element);
    return element;
}

// The value kinds whose values the document holds as CDATA sections: dates, binary values, texts and
// strings.
bool isCDataKind(int kind)
{
    return kind == 1 || kind == 3 || kind == 5 || kind == 6;
}

// Fills the document from the rows of sp_MD_GetInstanceXML; returns the signature state.
qint32 fillDocument(QDomDocument &dom, const qv::data::Recordset &rows)
{
    enum Column { RowKind, TypeAlias, AttribAlias, DataKind, Graphic, AttribValue, DataSize, Checksum, SignState };
    QDomElement root = appendElement(dom, dom, QStringLiteral("InstanceDocument"));
    QDomElement instance = appendElement(dom, root, QStringLiteral("Instance"));
    QDomElement attributes = appendElement(dom, instance, QStringLiteral("attributes"));
    qint32 state = 0;
    for (int i = 0; i < rows.count(); ++i) {
        const int kind = rows.valueAt(i, RowKind).toInt();
        if (kind == 0) {
            instance.setAttribute(QStringLiteral("BaseTypeAlias"), rows.valueAt(i, TypeAlias).toString());
            // The version mark of the loaded state: a save of this document names it, and the server
            // refuses the save when the instance changed since.
            const QString version = rows.valueAt(i, AttribValue).toString();
            if (!version.isEmpty())
                instance.setAttribute(pellion2::VersionAttribute, version);
            state = rows.valueAt(i, SignState).toInt();
            continue;
        }
        const QString alias = rows.valueAt(i, AttribAlias).toString();
        const QString value = rows.valueAt(i, AttribValue).toString();
        if (kind == 1) {
            QDomElement element = appendElement(dom, attributes, QStringLiteral("BaseAttrib"));
            element.setAttribute(QStringLiteral("BaseAttribAlias"), alias);
            const int dataKind = rows.valueAt(i, DataKind).toInt();
            if (dataKind == 3) {
                element.setAttribute(QStringLiteral("size"), QString::number(rows.valueAt(i, DataSize).toLongLong()));
                if (rows.valueAt(i, Graphic).toBool())
                    element.setAttribute(QStringLiteral("type"), QStringLiteral("image"));
            }
            if (!value.isEmpty()) {
                if (isCDataKind(dataKind))
                    element.appendChild(dom.createCDATASection(value));
                else
                    element.appendChild(dom.createTextNode(value));
            }
        } else {
            QDomElement element = appendElement(dom, attributes, QStringLiteral("DerivedAttrib"));
            element.setAttribute(QStringLiteral("DerivedAttribAlias"), alias);
            for (const QString &id : value.split(u',', Qt::SkipEmptyParts))
                appendElement(dom, element, QStringLiteral("IdDerivedInstance")).appendChild(dom.createTextNode(id));
        }
    }
    return state;
}

} // namespace

CPellion2::CPellion2(ServerLocks *locks) : ComObject<IADODBPellion2>(locks) {}

CPellion2::~CPellion2() = default;

HRESULT CPellion2::guarded(const std::function<void()> &work)
{
    try {
        work();
        return S_OK;
    } catch (const PellionFailure &f) {
        m_lastError = f.text;
        return f.code;
    } catch (const pellion2::UploadFailure &f) {
        m_lastError = f.text;
        return f.code;
    } catch (const pellion2::InstanceDocumentError &e) {
        m_lastError = e.text;
        return E_INVALIDARG;
    } catch (const qv::data::ServerError &e) {
        m_lastError = e.message();
        if (e.sqlState() == QLatin1String("40001"))
            return pellion2::ChangedCode;
        return static_cast<HRESULT>(e.errorCode());
    } catch (const qv::Exception &e) {
        m_lastError = e.message();
        return E_FAIL;
    } catch (const std::bad_alloc &) {
        m_lastError = QCoreApplication::translate("cpellion2", "Недостаточно памяти");
        return E_OUTOFMEMORY;
    } catch (...) {
        m_lastError = QCoreApplication::translate("cpellion2", "Непредвиденная ошибка контроллера экземпляров");
        return E_UNEXPECTED;
    }
}

HRESULT CPellion2::GetLastError(QString *Text)
{
    if (m_lastError.isEmpty())
        return S_OK;
    if (!Text)
        return E_POINTER;
    *Text = m_lastError;
    m_lastError.clear();
    return S_OK;
}

HRESULT CPellion2::GetInstanceXML(qint32 IdInstance, qint32 IdBaseType, IUnknown *Connection, qv::xml::XmlDocument *Doc,
                                  qint32 *Result)
{
    if (!Doc || !Result)
        return E_POINTER;
    *Result = 0;
    return guarded([&] {
        qv::data::Connection *c = openConnection(Connection);
        const qv::data::Recordset rows =
            callProcedure(c, QStringLiteral("select * from sp_MD_GetInstanceXML(:IdInstance, :IdBaseType)"),
                          {{u"IdInstance", FieldType::Integer, IdInstance}, {u"IdBaseType", FieldType::Integer, IdBaseType}});
        Doc->clear();
        *Result = fillDocument(Doc->dom(), rows);
    });
}

HRESULT CPellion2::DeleteInstance(qint32 IdInstance, IUnknown *Connection)
{
    return guarded([&] {
        qv::data::Connection *c = openConnection(Connection);
        callProcedure(c, QStringLiteral("select * from sp_MD_DeleteInstanceXML(:IdInstance)"),
                      {{u"IdInstance", FieldType::Integer, IdInstance}});
    });
}

HRESULT CPellion2::VerifySignature(qint32 IdInstance, IUnknown *Connection, qint32 *Result,
                                   const SignatureProgressProc &ProgressProc)
{
    if (!Result)
        return E_POINTER;
    *Result = 0;
    return guarded([&] {
        qv::data::Connection *c = openConnection(Connection);
        if (ProgressProc)
            ProgressProc(0);
        const qv::data::Recordset rows =
            callProcedure(c, QStringLiteral("select * from sp_MD_VerifyInstanceSignature(:IdInstance)"),
                          {{u"IdInstance", FieldType::Integer, IdInstance}});
        *Result = rows.count() > 0 ? rows.valueAt(0, 0).toInt() : 0;
        if (ProgressProc)
            ProgressProc(100);
    });
}

HRESULT CPellion2::SaveInstanceXML(qint32 *IdInstance, IUnknown *Connection, qv::xml::XmlDocument *Doc,
                                   const UploadProc &UploadProc)
{
    if (!IdInstance || !Doc)
        return E_POINTER;
    QString warning;
    const HRESULT hr = guarded([&] {
        // The document is read and checked here, before anything reaches the database.
        const pellion2::InstanceChanges changes = pellion2::readInstanceChanges(Doc->dom());
        qv::data::Connection *c = openConnection(Connection);
        const qint32 number = *IdInstance;
        // A binary value is taken only for a binary attribute of the type, asked before any byte is pulled.
        if (!changes.binaries.isEmpty()) {
            const auto [typeName, aliases] = binaryAttributes(c, changes.baseTypeAlias);
            pellion2::checkBinaryAliases(changes, aliases, typeName);
        }
        // The bytes of every binary value to store, sent with the save as one value.
        const QByteArray data = pellion2::pullBinaryValues(changes, number, UploadProc);
        // One statement writes the whole instance: in the client's transaction the data layer guards it
        // with a savepoint of its own, outside of one it is a transaction by itself.
        const qv::data::Recordset rows = callProcedure(
            c, QStringLiteral("select * from sp_MD_SaveInstanceXML(:IdInstance, :BaseTypeAlias, :Changes, :BinaryData)"),
            {{u"IdInstance", FieldType::Integer, number},
             {u"BaseTypeAlias", FieldType::String, changes.baseTypeAlias},
             {u"Changes", FieldType::Memo, changes.toJson()},
             {u"BinaryData", FieldType::Blob, data.isEmpty() ? QVariant() : QVariant(data)}});
        *IdInstance = rows.valueAt(0, 0).toInt();
        warning = rows.valueAt(0, 1).toString();
        // The document now stands for the saved state: a further save of it names that state's mark.
        const QString version = rows.valueAt(0, 3).toString();
        QDomElement instance = Doc->dom().documentElement().firstChildElement(QStringLiteral("Instance"));
        if (!version.isEmpty() && !instance.isNull())
            instance.setAttribute(pellion2::VersionAttribute, version);
    });
    if (hr == S_OK && !warning.isEmpty()) {
        m_lastError = warning;
        return pellion2::WarningCode;
    }
    return hr;
}

HRESULT CPellion2::ReadAttributeData(IUnknown *Connection, qint32 IdInstance, const QString &AttribAlias, char *Buffer,
                                     qint32 Count, qint64 Position, qint32 *Read, quint8 *Checksum)
{
    if (!Read || !Checksum || (!Buffer && Count > 0))
        return E_POINTER;
    *Read = 0;
    std::memset(Checksum, 0, ChecksumSize);
    return guarded([&] {
        if (Count < 0 || Position < 0)
            throw PellionFailure{E_INVALIDARG, QCoreApplication::translate("cpellion2", "Неверная часть значения: позиция %1, длина %2")
                                                   .arg(Position)
                                                   .arg(Count)};
        qv::data::Connection *c = openConnection(Connection);
        const qv::data::Recordset rows = callProcedure(
            c, QStringLiteral("select * from sp_MD_ReadAttributeData(:IdInstance, :AttribAlias, :StartAt, :Count)"),
            {{u"IdInstance", FieldType::Integer, IdInstance},
             {u"AttribAlias", FieldType::String, AttribAlias},
             {u"StartAt", FieldType::LargeInt, Position},
             {u"Count", FieldType::Integer, Count}});
        if (rows.count() == 0)
            return;
        // A binary column is read in place from the rows, without a copy of the value of its own.
        const qv::data::RowStore &store = rows.store();
        const quint32 row = rows.rowAt(0);
        QByteArray copy;
        QByteArrayView data;
        if (store.kind(0) == qv::data::StorageKind::Bytes) {
            if (!store.isNull(row, 0))
                data = store.bytes(row, 0);
        } else {
            copy = rows.valueAt(0, 0).toByteArray();
            data = copy;
        }
        const QByteArray checksum = rows.valueAt(0, 1).toByteArray();
        const qint32 n = static_cast<qint32>(std::min<qint64>(data.size(), Count));
        if (n > 0)
            std::memcpy(Buffer, data.constData(), static_cast<size_t>(n));
        *Read = n;
        if (checksum.size() == ChecksumSize)
            std::memcpy(Checksum, checksum.constData(), ChecksumSize);
    });
}
