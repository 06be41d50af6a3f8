#include "qel_common/data/tqeladoquery.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/ui/messageboxes.h"
#include <QCoreApplication>

using namespace qv::data;

namespace {

QString DuplicateMessage()
{
    return QCoreApplication::translate("tqeladoquery", "Невозможно создать запись с дублирующимися значениями");
}

bool isBlank(const QStringList &lines)
{
    return lines.join(u'\n').trimmed().isEmpty();
}

// The duplicate-key failure with the system's message in place of the server's.
[[noreturn]] void rethrowDuplicate(const ServerError &e, const QString &message)
{
    throw ServerError(message, e.errorCode(), e.serverText().isEmpty() ? e.message() : e.serverText(), e.sqlState(),
                      e.statement());
}

} // namespace

TQELADOQuery::TQELADOQuery(QObject *parent) : Query(parent) {}

TQELADOQuery::~TQELADOQuery() = default;

bool TQELADOQuery::AllowDelete() const
{
    if (!m_allowDelete || !active())
        return m_allowDelete;
    Field *f = findField(u"_dataset_candelete");
    if (!f)
        return true;
    return f->asString() == QLatin1String("1");
}

QString TQELADOQuery::CurrentSort() const
{
    return active() ? recordset().sort() : m_savedSort;
}

void TQELADOQuery::setCurrentSort(const QString &sort)
{
    m_savedSort = sort;
    if (!active() || sort == recordset().sort())
        return;
    saveKey();
    setSort(sort);
    restorePosition();
}

// ---- position and sort across close and open ------------------------------------------------------------

void TQELADOQuery::saveKey()
{
    Field *key = m_keyField.isEmpty() ? nullptr : findField(m_keyField);
    m_savedKey = key ? key->value() : QVariant();
}

void TQELADOQuery::restorePosition()
{
    Field *key = m_keyField.isEmpty() ? nullptr : findField(m_keyField);
    if (!key || qv::isUnassigned(m_savedKey))
        return;
    try {
        if (qv::isNull(m_savedKey)) {
            if (key->readOnly())
                last();
            return;
        }
        bool located = false;
        if (key->fieldKind() == FieldKind::Data) {
            try {
                located = LocateFieldValue(this, m_keyField, m_savedKey);
                if (!located)
                    return; // the row is gone: the cursor stays where the open put it
            } catch (const qv::Exception &) {
                located = false;
            }
        }
        if (!located) {
            first();
            while (!eof() && !SameValue(key->value(), m_savedKey))
                next();
        }
    } catch (const qv::Exception &) {
        // Position keeping never fails an open.
    }
}

void TQELADOQuery::doBeforeClose()
{
    Query::doBeforeClose();
    saveKey();
    m_savedSort = recordset().isValid() ? recordset().sort() : m_savedSort;
}

void TQELADOQuery::doAfterOpen()
{
    // The rows come unsorted from the server. A sort they hold already was given while they opened by a
    // control that shows them (a grid sorts by its sorted columns as soon as the data set is active): that
    // is the order the user sees, so it stays and is kept for the next opening. Rows without one take the
    // sort kept from the last close or set while closed. Either way the opening starts on the first row of
    // that order (and goes back to the row it stood on before a close, below).
    const QString given = recordset().sort();
    if (given != m_savedSort) {
        try {
            if (given.isEmpty())
                recordset().setSort(m_savedSort);
            else
                m_savedSort = given;
            recordset().setPosition(0);
            dataEvent(DataEvent::DataSetChange);
        } catch (const qv::Exception &) {
        }
    }
    restorePosition();
    Query::doAfterOpen();
}

// ---- insert limit and delete veto ---------------------------------------------------------------------

void TQELADOQuery::doBeforeInsert()
{
    Query::doBeforeInsert();
    if (!m_allowInsert || (m_maxRecordCount >= 0 && recordCount() >= m_maxRecordCount))
        abort();
}

void TQELADOQuery::doBeforeDelete()
{
    Query::doBeforeDelete();
    if (!AllowDelete())
        abort();
}

// ---- post and cancel ----------------------------------------------------------------------------------

void TQELADOQuery::cancel()
{
    // The event comes first whatever the state; a cancel outside editing does nothing more.
    if (BeforeCancelPost)
        BeforeCancelPost(this);
    Query::cancel();
}

void TQELADOQuery::post()
{
    if (m_promptBeforePost) {
        const int answer = AskYesNoCancel(QCoreApplication::translate("tqeladoquery", "Были сделаны изменения. Хотите их сохранить?"));
        if (answer == mrNo) {
            cancel();
            return;
        }
        if (answer != mrYes)
            abort();
    }
    if (BeforeCommitPost)
        BeforeCommitPost(this);
    Connection *c = connection();
    bool started = false;
    if (m_useTransactions && c) {
        c->ensureOpen();
        if (!c->inTransaction()) {
            c->beginTrans();
            started = true;
        }
    }
    m_written = m_writeDone = false;
    try {
        Query::post();
        if (m_useTransactions && started && m_written && c->inTransaction())
            c->commitTrans();
    } catch (...) {
        // A write rolled back here never happened: AfterCommitPostTrans is for writes that stay.
        if (m_useTransactions && started && c->connected() && c->inTransaction()) {
            try {
                c->rollbackTrans();
            } catch (const qv::Exception &) {
            }
        } else if (m_writeDone && AfterCommitPostTrans) {
            AfterCommitPostTrans(this);
        }
        m_written = m_writeDone = false;
        throw;
    }
    if (m_written && AfterCommitPostTrans)
        AfterCommitPostTrans(this);
    m_written = m_writeDone = false;
}

Command *TQELADOQuery::writeCommand(std::unique_ptr<Command> &slot, const QStringList &text)
{
    if (!slot && !isBlank(text)) {
        // Built once and kept. It runs on the data set's own connection, so that it is part of the data
        // set's transaction.
        slot = std::make_unique<Command>();
        slot->setConnection(connection());
        slot->setCommandText(text.join(u'\n'));
    }
    if (slot)
        slot->setConnection(connection());
    return slot.get();
}

QVariant TQELADOQuery::runWrite(Command &command)
{
    for (const auto &p : command.parameters()) {
        if (Field *f = findField(p->name())) {
            p->setDataType(f->dataType());
            p->setValue(f->isNull() ? qv::nullVariant() : f->value());
            if (p->name() == m_keyField)
                p->setDirection(ParameterDirection::InputOutput);
        } else if (Parameter *own = parameters().findParam(p->name())) {
            if (p->dataType() == FieldType::Unknown) {
                p->setDataType(own->dataType());
                p->setSize(own->size());
            }
            p->setValue(own->value());
        } else {
            // Nothing supplies it: it goes as Null (never with the value of an earlier write) unless
            // OnGetSQLParam sets it.
            p->setValue(qv::nullVariant());
            if (OnGetSQLParam)
                OnGetSQLParam(this, p.get());
        }
    }
    command.setCommandTimeout(commandTimeout());
    command.executeNoRecords();
    if (Parameter *key = m_keyField.isEmpty() ? nullptr : command.parameters().findParam(m_keyField))
        return key->value();
    Field *key = m_keyField.isEmpty() ? nullptr : findField(m_keyField);
    return key && active() ? key->value() : qv::nullVariant();
}

void TQELADOQuery::internalPostSql(Command &command)
{
    for (Field *f : fields()) {
        if (f->required() && !f->readOnly() && f->fieldKind() == FieldKind::Data && f->isNull()) {
            f->focusControl();
            throw DataError(qv::formatMessage(QCoreApplication::translate("tqeladoquery", "Поле '%s' должно иметь значение"), {f->displayName()}));
        }
    }
    m_written = true;
    const bool inserting = state() == DataSetState::Insert;
    try {
        m_lastKey = runWrite(command);
        m_writeDone = true;
        if (AfterSendSQL)
            AfterSendSQL(this, inserting ? ekInsert : ekUpdate, m_lastKey);
        RefreshQuery(this, false);
        if (!m_keyField.isEmpty() && !qv::isNullOrEmpty(m_lastKey))
            LocateFieldValue(this, m_keyField, m_lastKey);
    } catch (...) {
        m_lastKey = QVariant();
        throw;
    }
    m_lastKey = QVariant();
}

void TQELADOQuery::internalPost()
{
    try {
        // Blank texts are stored as Null.
        for (Field *f : fields()) {
            if (isTextType(f->dataType()) && f->fieldKind() == FieldKind::Data && !f->readOnly() && !f->isNull() &&
                f->asString().trimmed().isEmpty() && !KeepBlankText.contains(f->fieldName(), Qt::CaseInsensitive))
                f->clear();
        }
        const bool inserting = state() == DataSetState::Insert;
        Command *command = inserting ? writeCommand(m_insertCommand, m_sqlInsert) : writeCommand(m_updateCommand, m_sqlUpdate);
        if (command) {
            internalPostSql(*command);
            return;
        }
        m_written = true;
        Query::internalPost();
        m_writeDone = true;
        if (AfterSendSQL) {
            Field *key = m_keyField.isEmpty() ? nullptr : findField(m_keyField);
            AfterSendSQL(this, inserting ? ekInsert : ekUpdate, key ? key->value() : qv::nullVariant());
        }
    } catch (const ServerError &e) {
        // Recognised by the server's code, and by the texts older servers send.
        if (e.isDuplicateKey() || e.message().contains(QLatin1String("Violation of unique key"), Qt::CaseInsensitive) ||
            e.message().contains(QLatin1String("Cannot insert duplicate key"), Qt::CaseInsensitive))
            rethrowDuplicate(e, DuplicateMessage());
        throw;
    }
}

void TQELADOQuery::internalDelete()
{
    Connection *c = connection();
    bool started = false;
    if (m_useTransactions && c) {
        c->ensureOpen();
        if (!c->inTransaction()) {
            c->beginTrans();
            started = true;
        }
    }
    try {
        if (BeforeInternalDelete)
            BeforeInternalDelete(this);
        Field *keyField = m_keyField.isEmpty() ? nullptr : findField(m_keyField);
        QVariant key = keyField ? keyField->value() : qv::nullVariant();
        if (Command *command = writeCommand(m_deleteCommand, m_sqlDelete)) {
            key = runWrite(*command);
            if (AfterSendSQL)
                AfterSendSQL(this, ekDelete, key);
            RefreshQuery(this, false);
            if (!m_keyField.isEmpty() && !qv::isNullOrEmpty(key))
                LocateFieldValue(this, m_keyField, key);
        } else {
            Query::internalDelete();
            if (AfterSendSQL)
                AfterSendSQL(this, ekDelete, key);
        }
        if (started && c->inTransaction())
            c->commitTrans();
    } catch (...) {
        if (started && c->connected() && c->inTransaction()) {
            try {
                c->rollbackTrans();
            } catch (const qv::Exception &) {
            }
        }
        throw;
    }
}
