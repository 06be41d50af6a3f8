/*
 * Wraps the database procedures for locks (check-outs), instance versions and publishing of
 * instances, base types and page items. The constructor binds every procedure to the connection
 * and declares its parameters once; each later call only sets values and executes, mostly with the
 * hourglass shown. A lock test reads @IsCheckedOut and @InfoMessage and may offer the user to
 * unlock, while a check-out fails only when the procedure returns -1. OpenInstances holds, as
 * decimal strings, the ids of instances this client checked out; the instance lock test treats
 * those as not locked without asking the database.
 */
#include "shell/datamodule/tlockservice.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/hourglasscursor.h"
#include <QCoreApplication>

using qv::data::FieldType;
using qv::data::ParameterDirection;
using qv::data::StoredProc;

namespace {

// One parameter declaration: input with size 0 unless given, as the in-out strings of 250 and the
// one-character item types below are.
struct ParamDecl {
    const char *name;
    FieldType type;
    ParameterDirection direction = ParameterDirection::Input;
    int size = 0;
};

// Binds the procedure to the connection and declares its parameters, @RETURN_VALUE first.
void declare(StoredProc &procedure, qv::data::Connection &connection, const QString &name,
             std::initializer_list<ParamDecl> params)
{
    procedure.setConnection(&connection);
    procedure.setProcedureName(name);
    // checkOut reads this value by name to tell a failed check-out (-1) from a done one.
    procedure.parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    for (const ParamDecl &p : params)
        procedure.parameters().add(QString::fromLatin1(p.name), p.type, p.direction, p.size);
}

// The name must match a declaration made in the constructor.
void setParam(StoredProc &procedure, const QString &name, const QVariant &value)
{
    procedure.parameters().paramByName(name)->setValue(value);
}

// The database's message comes first, then the three answers that lockTest maps to unlock, view
// only and cancel.
QString unlockQuestion(const QString &infoMessage)
{
    return infoMessage + QCoreApplication::translate("tlockservice", "\r\nХотите разблокировать этот объект и открыть его для изменения?\r\n"
                                        "\tДа\t- Разблокировать объект и открыть его для изменения\r\n"
                                        "\tНет\t- Открыть карточку объекта для просмотра\r\n"
                                        "\tОтмена\t- Не открывать карточку объекта");
}

} // namespace

// OpenInstances comes from the caller's list when one is given, otherwise from the service's own
// list.
TLockService::TLockService(qv::data::Connection &connection, QStringList *openInstances)
    : OpenInstances(openInstances ? *openInstances : m_ownOpenInstances)
{
    // The state outputs and the check-out ids are in-out parameters, so the values set before a
    // call are also read back after it.
    const auto inOut = ParameterDirection::InputOutput;
    declare(spGetState, connection, QStringLiteral("sp_APP_GetCheckedOut;1"),
            {{"@IdInstance", FieldType::Integer},
             {"@IsCheckedOut", FieldType::Integer, inOut},
             {"@InfoMessage", FieldType::String, inOut, 250}});
    declare(spUnlock, connection, QStringLiteral("sp_APP_UnDoCheckOut;1"), {{"@IdInstance", FieldType::Integer}});
    declare(spSetCheckOut, connection, QStringLiteral("sp_MD_CheckedOut;1"),
            {{"@IdInstance", FieldType::Integer, inOut}, {"@Action", FieldType::SmallInt}});
    declare(spTypeState, connection, QStringLiteral("sp_APP_GetBTCheckedOut;1"),
            {{"@IdBaseType", FieldType::Integer},
             {"@IsCheckedOut", FieldType::Integer, inOut},
             {"@InfoMessage", FieldType::String, inOut, 250}});
    declare(spUnlockType, connection, QStringLiteral("sp_APP_BTUndoCheckOut;1"), {{"@IdBaseType", FieldType::Integer}});
    declare(spTypeCheckOut, connection, QStringLiteral("sp_MD_BTCheckedOut;1"),
            {{"@IdBaseType", FieldType::Integer, inOut}, {"@Action", FieldType::SmallInt}});
    // A page item is named by its DBID together with a one-character ItemType.
    declare(spPGState, connection, QStringLiteral("sp_APP_GetPGCheckedOut;1"),
            {{"@DBID", FieldType::Integer},
             {"@ItemType", FieldType::String, ParameterDirection::Input, 1},
             {"@IsCheckedOut", FieldType::Integer, inOut},
             {"@InfoMessage", FieldType::String, inOut, 250}});
    declare(spUnlockPG, connection, QStringLiteral("sp_APP_PGUndoCheckOut;1"),
            {{"@DBID", FieldType::Integer}, {"@ItemType", FieldType::String, ParameterDirection::Input, 1}});
    declare(spPGCheckOut, connection, QStringLiteral("sp_PG_CheckedOut;1"),
            {{"@DBID", FieldType::Integer},
             {"@ItemType", FieldType::String, ParameterDirection::Input, 1},
             {"@Action", FieldType::SmallInt}});
    declare(spSetCurr, connection, QStringLiteral("sp_MD_InstanceVersionsSet;1"),
            {{"@IdInstanceVersion", FieldType::Integer}});
    declare(spRollback, connection, QStringLiteral("sp_MD_InstanceVersionsRollBack;1"),
            {{"@IdInstanceVersion", FieldType::Integer}});
    declare(spPurge, connection, QStringLiteral("sp_MD_InstanceVersionsPurge;1"), {{"@IdInstance", FieldType::Integer}});
    declare(spPublish, connection, QStringLiteral("sp_APP_ApproveInstance;1"),
            {{"@IdInstance", FieldType::Integer}, {"@Action", FieldType::Integer}});
    declare(spPublished, connection, QStringLiteral("sp_APP_Get_Published;1"),
            {{"@idInstance", FieldType::Integer}, {"@GeneratorStatus", FieldType::Integer, inOut}});
}

TLockService::~TLockService() = default;

// Ids are compared as decimal strings, so 42 matches the entry "42"; an id of 0 or below is never
// open.
bool TLockService::IsInstanceOpen(int IdInstance) const
{
    return IdInstance > 0 && OpenInstances.contains(QString::number(IdInstance));
}

// The procedure runs under the hourglass in its own block, so the cursor is back before any
// question appears.
bool TLockService::lockTest(StoredProc &test, bool AskUnlock, const std::function<void()> &unlock)
{
    {
        HourglassCursor hourglass;
        test.execProc();
    }
    // Only the value 1 counts as locked; 0, null or any other number does not.
    const bool locked = test.parameters().paramByName(u"@IsCheckedOut")->value().toInt() == 1;
    const QVariant info = test.parameters().paramByName(u"@InfoMessage")->value();
    // With no question to ask (not locked, AskUnlock false, or a null or empty message) the
    // database's answer is returned as it is.
    if (!locked || !AskUnlock || qv::isNullOrEmpty(info))
        return locked;
    switch (AskYesNoCancel(unlockQuestion(info.toString()))) {
    // Yes unlocks through the caller's action and reports the object as free to edit.
    case mrYes:
        unlock();
        return false;
    // No keeps it locked, so the caller opens the card for viewing only.
    case mrNo:
        return true;
    default:
        // Cancel and any other answer end the whole operation through DataSet::abort().
        qv::data::DataSet::abort();
    }
}

// An instance this client checked out itself counts as not locked without a database call.
bool TLockService::IsInstanceLocked(int IdInstance, bool AskUnlock)
{
    // Every id above 0 is asked of the database; none counts as locked by its number alone.
    if (IdInstance <= 0 || IsInstanceOpen(IdInstance))
        return false;
    setParam(spGetState, QStringLiteral("@IdInstance"), IdInstance);
    return lockTest(spGetState, AskUnlock, [&] { UnlockInstance(IdInstance); });
}

bool TLockService::IsBaseTypeLocked(int IdBaseType, bool AskUnlock)
{
    if (IdBaseType <= 0)
        return false;
    setParam(spTypeState, QStringLiteral("@IdBaseType"), IdBaseType);
    return lockTest(spTypeState, AskUnlock, [&] { UnlockBaseType(IdBaseType); });
}

bool TLockService::IsPageItemLocked(int DBID, QChar ItemType, bool AskUnlock)
{
    if (DBID <= 0 || ItemType.isNull())
        return false;
    setParam(spPGState, QStringLiteral("@DBID"), DBID);
    // The character goes in as a one-character string, the size declared for @ItemType.
    setParam(spPGState, QStringLiteral("@ItemType"), QString(ItemType));
    return lockTest(spPGState, AskUnlock, [&] { UnlockPageItem(DBID, ItemType); });
}

void TLockService::UnlockInstance(int IdInstance)
{
    if (IdInstance <= 0)
        return;
    HourglassCursor hourglass;
    setParam(spUnlock, QStringLiteral("@IdInstance"), IdInstance);
    spUnlock.execProc();
}

void TLockService::UnlockBaseType(int IdBaseType)
{
    if (IdBaseType <= 0)
        return;
    HourglassCursor hourglass;
    setParam(spUnlockType, QStringLiteral("@IdBaseType"), IdBaseType);
    spUnlockType.execProc();
}

void TLockService::UnlockPageItem(int DBID, QChar ItemType)
{
    if (DBID <= 0 || ItemType.isNull())
        return;
    HourglassCursor hourglass;
    setParam(spUnlockPG, QStringLiteral("@DBID"), DBID);
    setParam(spUnlockPG, QStringLiteral("@ItemType"), QString(ItemType));
    spUnlockPG.execProc();
}

// Any return value but -1 counts as done, a null value too (it converts to 0); a failure shows a
// warning with the procedure's name and gives false.
bool TLockService::checkOut(StoredProc &procedure)
{
    {
        HourglassCursor hourglass;
        procedure.execProc();
    }
    if (procedure.parameters().paramByName(u"@RETURN_VALUE")->value().toInt() != -1)
        return true;
    ShowWarning(QCoreApplication::translate("tlockservice", "Произошла ошибка при операции с данными. Процедура ") + procedure.procedureName(),
                QCoreApplication::translate("tlockservice", "Внимание"));
    return false;
}

// Action 0 checks the instance out and marks it open here; any other Action releases it. Ids of 0
// or below give true with nothing done.
bool TLockService::SetInstanceCheckOut(int IdInstance, int Action)
{
    if (IdInstance <= 0)
        return true;
    const QString id = QString::number(IdInstance);
    if (Action != 0) {
        // A release drops the id before the call, so the instance is no longer open here even when
        // the release then fails.
        OpenInstances.removeAll(id);
    } else {
        if (IsInstanceOpen(IdInstance))
            throw qv::Exception(QCoreApplication::translate("tlockservice", "Карточка объекта уже открыта"));
        // The id goes in before the call and is taken out again on an exception or a failed
        // result, so it stays only after a check-out that succeeded.
        OpenInstances.append(id);
    }
    setParam(spSetCheckOut, QStringLiteral("@IdInstance"), IdInstance);
    setParam(spSetCheckOut, QStringLiteral("@Action"), Action);
    bool done = false;
    try {
        done = checkOut(spSetCheckOut);
    } catch (...) {
        // Only a check-out is undone here; a failed release is not put back.
        if (Action == 0)
            OpenInstances.removeAll(id);
        throw;
    }
    // An instance whose lock this client did not get is not open here: its lock test must go on asking
    // the database, and a later check-out must be able to try again.
    if (!done && Action == 0)
        OpenInstances.removeAll(id);
    return done;
}

bool TLockService::SetBaseTypeCheckOut(int IdBaseType, int Action)
{
    if (IdBaseType <= 0)
        return true;
    setParam(spTypeCheckOut, QStringLiteral("@IdBaseType"), IdBaseType);
    setParam(spTypeCheckOut, QStringLiteral("@Action"), Action);
    return checkOut(spTypeCheckOut);
}

bool TLockService::SetPageItemCheckOut(int DBID, const QString &ItemType, int Action)
{
    // Here ItemType is a string, and an empty one means no item, as a null character does in the
    // lock test.
    if (DBID <= 0 || ItemType.isEmpty())
        return true;
    setParam(spPGCheckOut, QStringLiteral("@DBID"), DBID);
    setParam(spPGCheckOut, QStringLiteral("@ItemType"), ItemType);
    setParam(spPGCheckOut, QStringLiteral("@Action"), Action);
    return checkOut(spPGCheckOut);
}

// Shared by the three version calls: ids of 0 or below are skipped, and param must be the name
// declared for that procedure.
void TLockService::runVersionProcedure(StoredProc &procedure, const QString &param, int id)
{
    if (id <= 0)
        return;
    HourglassCursor hourglass;
    setParam(procedure, param, id);
    procedure.execProc();
}

void TLockService::SetCurrentVersion(int IdInstanceVersion)
{
    runVersionProcedure(spSetCurr, QStringLiteral("@IdInstanceVersion"), IdInstanceVersion);
}

void TLockService::RollbackVersion(int IdInstanceVersion)
{
    runVersionProcedure(spRollback, QStringLiteral("@IdInstanceVersion"), IdInstanceVersion);
}

void TLockService::PurgeVersions(int IdInstance)
{
    runVersionProcedure(spPurge, QStringLiteral("@IdInstance"), IdInstance);
}

void TLockService::PublishInstance(int IdInstance, int Action)
{
    if (IdInstance <= 0)
        return;
    HourglassCursor hourglass(true);
    setParam(spPublish, QStringLiteral("@IdInstance"), IdInstance);
    setParam(spPublish, QStringLiteral("@Action"), Action);
    spPublish.execProc();
}

// Gives -10 for an id of 0 or below, a null or empty output, a text that is not an integer, or any
// std::exception from the call; otherwise the trimmed number, so " 3 " gives 3.
int TLockService::GetGeneratorStatus(int IdInstance)
{
    if (IdInstance <= 0)
        return -10;
    try {
        // The lower-case name matches the declaration of this procedure's parameter.
        setParam(spPublished, QStringLiteral("@idInstance"), IdInstance);
        spPublished.execProc();
        const QVariant status = spPublished.parameters().paramByName(u"@GeneratorStatus")->value();
        if (qv::isNullOrEmpty(status))
            return -10;
        bool ok = false;
        const int value = status.toString().trimmed().toInt(&ok);
        return ok ? value : -10;
    } catch (const std::exception &) {
        return -10;
    }
}
