/*
 * Reads a data set's rows by running a command, and writes posts and deletions back through
 * RowWriter. The connection is either shared or owned, and a hook closes the data set when that
 * connection is about to disconnect. A MasterLink watches the master source: paramsFromMaster
 * copies same-named field values into the parameters, and masterChanged re-opens the data set when
 * any of them changed.
 */
#include "platform/data/datasets/sqldataset.h"
#include "platform/data/connection/eadooleexception.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/rowwriter.h"
#include <QCoreApplication>

namespace qv::data {

// Follows the master data set: a new current record (or new values in its key fields) re-reads the
// detail.
class SqlDataSet::MasterLink : public DataLink {
public:
    explicit MasterLink(SqlDataSet *owner) : m_owner(owner) {}

protected:
    void activeChanged() override { m_owner->masterChanged(); }
    void dataSetChanged() override { m_owner->masterChanged(); }
    void dataSetScrolled(int) override { m_owner->masterChanged(); }
    // A null field stands for the whole record; otherwise only a field named like a parameter
    // counts.
    void recordChanged(Field *field) override
    {
        if (!field || m_owner->m_parameters.findParam(field->fieldName()))
            m_owner->masterChanged();
    }
    void layoutChanged() override { m_owner->masterChanged(); }

private:
    SqlDataSet *m_owner;
};

SqlDataSet::SqlDataSet(QObject *parent) : DataSet(parent), m_master(std::make_unique<MasterLink>(this)) {}

SqlDataSet::~SqlDataSet()
{
    // Close before the members go: closing may still reach the connection's hooks.
    QObject::disconnect(m_closeHook);
    m_master->setDataSource(nullptr);
}

Connection *SqlDataSet::connection() const
{
    return m_connection.data();
}

int SqlDataSet::commandTimeout() const
{
    if (m_timeout >= 0)
        return m_timeout;
    return m_connection ? m_connection->commandTimeout() : 30;
}

void SqlDataSet::setConnection(Connection *connection)
{
    if (m_connection == connection)
        return;
    // The data set closes on the old connection before the hook is cut and any private connection
    // is destroyed.
    close();
    QObject::disconnect(m_closeHook);
    if (m_ownConnection.get() != connection)
        m_ownConnection.reset();
    m_connection = connection;
    if (connection)
        m_closeHook = QObject::connect(connection, &Connection::aboutToDisconnect, this, [this] { close(); });
}

QString SqlDataSet::connectionString() const
{
    return m_ownConnection ? m_ownConnection->connectionString() : QString();
}

void SqlDataSet::setConnectionString(const QString &text)
{
    // An empty text drops only a private connection; a connection set through setConnection stays.
    if (text.isEmpty()) {
        if (m_ownConnection)
            setConnection(nullptr);
        return;
    }
    // The new connection is made and configured before anything is closed, so a throw here leaves
    // the data set as it was.
    auto own = std::make_unique<Connection>();
    own->setConnectionString(text);
    Connection *c = own.get();
    close();
    QObject::disconnect(m_closeHook);
    m_ownConnection = std::move(own);
    m_connection = c;
    m_closeHook = QObject::connect(c, &Connection::aboutToDisconnect, this, [this] { close(); });
}

DataSource *SqlDataSet::dataSource() const
{
    return m_master->dataSource();
}

void SqlDataSet::setDataSource(DataSource *source)
{
    // Only the direct case is rejected; longer chains are not checked here.
    if (source && source->dataSet() == this)
        throw DataError(QCoreApplication::translate("sqldataset", "Набор данных не может быть главным для самого себя"));
    m_master->setDataSource(source);
}

bool SqlDataSet::paramsFromMaster()
{
    DataSource *source = m_master->dataSource();
    DataSet *master = source ? source->dataSet() : nullptr;
    if (!master)
        return false;
    bool changed = false;
    for (const auto &p : m_parameters) {
        Field *f = master->findField(p->name());
        if (!f)
            continue;
        const QVariant v = master->active() ? f->value() : nullVariant();
        if (p->dataType() == FieldType::Unknown)
            p->setDataType(f->dataType());
        const QVariant old = p->value();
        // A value counts as changed when it switches between null-or-empty and a value, or differs
        // after conversion to the parameter's type. Old 5 and new 7 counts; Null to Null does not.
        // An unchanged Unassigned parameter is set to Null without counting as a change.
        if (isNullOrEmpty(old) != isNullOrEmpty(v) || (!isNullOrEmpty(v) && old != convertValue(v, p->dataType()))) {
            p->setValue(v);
            changed = true;
        } else if (isUnassigned(old)) {
            p->setValue(nullVariant());
        }
    }
    return changed;
}

void SqlDataSet::masterChanged()
{
    if (!active() || m_master->dataSet() == nullptr)
        return;
    DataSet *master = m_master->dataSet();
    // Calculated-field passes of the master do not re-read the detail.
    if (master->state() == DataSetState::CalcFields)
        return;
    if (!paramsFromMaster())
        return;
    // Controls are re-enabled on failure too, so each disableControls is matched before the error
    // goes on.
    disableControls();
    try {
        close();
        open();
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

Recordset SqlDataSet::readRows()
{
    Connection *c = connection();
    if (!c)
        throw DataError(QCoreApplication::translate("sqldataset", "Не задано соединение с базой данных"));
    c->ensureOpen();
    Command cmd;
    cmd.setConnection(c);
    cmd.setParamCheck(false);
    cmd.setCommandType(commandType());
    cmd.setCommandText(commandText());
    cmd.setCommandTimeout(commandTimeout());
    cmd.parameters() = m_parameters;
    Recordset rs = EAdoOleException::guardAs(this, [&cmd] { return cmd.open(); });
    // Output parameters of the command's copy are written back to the data set's own parameters by
    // name.
    for (const auto &p : cmd.parameters()) {
        if (p->isOutput()) {
            if (Parameter *own = m_parameters.findParam(p->name()))
                own->setValue(p->value());
        }
    }
    return rs;
}

void SqlDataSet::openCursor()
{
    // Master values are taken before reading, so a detail opens on the master's current record.
    paramsFromMaster();
    m_recordset = readRows();
}

void SqlDataSet::internalRefresh()
{
    DataSet::internalRefresh();
}

void SqlDataSet::internalPost()
{
    checkRequiredFields();
    Connection *c = connection();
    if (!c)
        throw DataError(QCoreApplication::translate("sqldataset", "Не задано соединение с базой данных"));
    RowWriter writer(*c, m_recordset.store());
    QList<int> columns;
    QVariantList values;
    for (Field *f : fields()) {
        if (f->fieldKind() != FieldKind::Data || f->column() < 0)
            continue;
        const QVariant &v = bufferValue(f);
        // An insert sends only fields with a value; an edit sends only fields whose buffer differs
        // from the old value.
        if (isInserting() ? isNullOrEmpty(v) : v == f->oldValue())
            continue;
        columns.append(f->column());
        values.append(v);
    }
    if (isInserting()) {
        const QVariantList stored = writer.insert(columns, values);
        writeBufferToRecordset();
        const quint32 row = m_recordset.currentRow();
        // The values the server returned then overwrite the new row's cells.
        for (int col = 0; col < stored.size(); ++col) {
            if (!isUnassigned(stored[col]))
                m_recordset.store().setValue(row, col, stored[col]);
        }
    } else {
        // The update runs before writeBufferToRecordset so that bindKey still finds the key values
        // the row was read with. In the other order, an edited key field would make the update
        // search for its new value.
        if (!columns.isEmpty())
            writer.update(m_recordset.currentRow(), columns, values);
        writeBufferToRecordset();
    }
}

void SqlDataSet::internalDelete()
{
    Connection *c = connection();
    if (!c)
        throw DataError(QCoreApplication::translate("sqldataset", "Не задано соединение с базой данных"));
    // The server row is deleted first; if that throws, the local row stays.
    RowWriter(*c, m_recordset.store()).remove(m_recordset.currentRow());
    DataSet::internalDelete();
}

} // namespace qv::data
