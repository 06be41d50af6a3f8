/*
 * Adds to the platform table write texts run as commands, an insert limit, a delete flag, a save
 * question and a return to the key row after each open. post asks and fires BeforeCommitPost
 * before the platform's post, which reaches internalPost. internalPost and internalDelete run a
 * non-blank text through runOnce, then refreshAndLocate reopens the table and moves to the key the
 * command handed back. doBeforeClose and doAfterOpen share m_savedKey, so any close and open
 * returns to the same row.
 */
#include "qel_common/data/tqeladotable.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/ui/messageboxes.h"
#include <QCoreApplication>

using namespace qv::data;

TQELADOTable::TQELADOTable(QObject *parent) : Table(parent) {}

TQELADOTable::~TQELADOTable() = default;

// The base hook runs before the limit check. A negative MaxRecordCount means no limit; with 0
// every insert is aborted, and with 5 an insert is refused once recordCount reaches 5.
void TQELADOTable::doBeforeInsert()
{
    Table::doBeforeInsert();
    if (!m_allowInsert || (m_maxRecordCount >= 0 && recordCount() >= m_maxRecordCount))
        abort();
}

void TQELADOTable::doBeforeDelete()
{
    Table::doBeforeDelete();
    if (!m_allowDelete)
        abort();
}

// Keeps the current key value for doAfterOpen. Without a key field, or without a field of that
// name, an invalid QVariant is kept instead.
void TQELADOTable::doBeforeClose()
{
    Table::doBeforeClose();
    Field *key = m_keyField.isEmpty() ? nullptr : findField(m_keyField);
    m_savedKey = key ? key->value() : QVariant();
}

// Moves to the kept key before the base after-open hook runs. A Null or empty key, or reopened
// rows that lack the key field, leave the cursor where the open put it.
void TQELADOTable::doAfterOpen()
{
    if (!m_keyField.isEmpty() && findField(m_keyField) && !qv::isNullOrEmpty(m_savedKey))
        LocateFieldValue(this, m_keyField, m_savedKey);
    Table::doAfterOpen();
}

void TQELADOTable::cancel()
{
    // The event comes first whatever the state; a cancel outside editing does nothing more.
    if (BeforeCancelPost)
        BeforeCancelPost(this);
    Table::cancel();
}

// Yes goes on to save, No cancels the edit and returns without saving, and any other answer aborts
// the post.
void TQELADOTable::post()
{
    if (m_promptBeforePost) {
        const int answer = AskYesNoCancel(QCoreApplication::translate("tqeladotable", "Были сделаны изменения. Хотите их сохранить?"));
        if (answer == mrNo) {
            cancel();
            return;
        }
        if (answer != mrYes)
            abort();
    }
    if (BeforeCommitPost)
        BeforeCommitPost(this);
    Table::post();
}

// Parameters are filled only from fields of the same name; any other parameter is left as the
// command made it. The key parameter is sent InputOutput so the command can hand back a new key,
// which becomes the result. Without a key field or a key parameter the result is Null.
QVariant TQELADOTable::runOnce(const QStringList &text)
{
    // A command for this one write, on the table's own connection.
    Command command;
    command.setConnection(connection());
    command.setCommandTimeout(commandTimeout());
    command.setCommandText(text.join(u'\n'));
    for (const auto &p : command.parameters()) {
        if (Field *f = findField(p->name())) {
            p->setDataType(f->dataType());
            p->setValue(f->isNull() ? qv::nullVariant() : f->value());
            if (p->name() == m_keyField)
                p->setDirection(ParameterDirection::InputOutput);
        }
    }
    command.executeNoRecords();
    Parameter *key = m_keyField.isEmpty() ? nullptr : command.parameters().findParam(m_keyField);
    return key ? key->value() : qv::nullVariant();
}

// An open table is closed and reopened with controls disabled and Refreshing true; both are
// restored whether the reopen succeeds or throws. A closed table is only located. The locate comes
// after doAfterOpen has already returned to the key kept at the close, so the key from the write
// decides the final row.
void TQELADOTable::refreshAndLocate(const QVariant &key)
{
    if (active()) {
        disableControls();
        m_refreshing = true;
        try {
            close();
            open();
        } catch (...) {
            enableControls();
            m_refreshing = false;
            throw;
        }
        enableControls();
        m_refreshing = false;
    }
    if (!m_keyField.isEmpty() && !qv::isNullOrEmpty(key))
        LocateFieldValue(this, m_keyField, key);
}

void TQELADOTable::internalPost()
{
    try {
        const bool inserting = state() == DataSetState::Insert;
        const QStringList &text = inserting ? m_sqlInsert : m_sqlUpdate;
        // A text of only spaces or empty lines counts as blank and leaves the write to the
        // platform table.
        if (text.join(u'\n').trimmed().isEmpty()) {
            Table::internalPost();
            return;
        }
        refreshAndLocate(runOnce(text));
    } catch (const ServerError &e) {
        // Only a duplicate-key error gets the user-facing message. The server's own text travels
        // on as server text, with code, state and statement kept.
        if (e.isDuplicateKey()) {
            throw ServerError(QCoreApplication::translate("tqeladotable", "Невозможно создать запись с дублирующимеся значениями"), e.errorCode(),
                              e.serverText().isEmpty() ? e.message() : e.serverText(), e.sqlState(), e.statement());
        }
        throw;
    }
}

// Unlike internalPost, a server error here reaches the caller unchanged. The key returned by the
// delete command chooses the row to return to.
void TQELADOTable::internalDelete()
{
    if (m_sqlDelete.join(u'\n').trimmed().isEmpty()) {
        Table::internalDelete();
        return;
    }
    refreshAndLocate(runOnce(m_sqlDelete));
}
