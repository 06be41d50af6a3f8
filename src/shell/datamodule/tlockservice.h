#pragma once

#include "platform/data/datasets/storedproc.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::data {
class Connection;
}

// Locks (check-outs) of the three kinds of lockable objects (instances, base types and page items:
// "P" page template, "C" container, "S" slot), the list of instances this client has checked out, the
// version operations of instances, publishing and the generator status. The data module owns one and
// forwards to it; every call runs on the connection given here.
//
// The database is the only arbiter between users: a lock belongs to the login that took it, the lock
// test reports another login's lock with a text naming the holder, and removing another login's lock
// needs the right to do so (the server refuses it otherwise; the refusal reaches the caller as an
// exception). Check-out actions: 0 takes the lock, 2 gives it back.
class TLockService {
public:
    // openInstances: the list to keep the open instances in (the data module's own); without one the
    // service keeps its own.
    explicit TLockService(qv::data::Connection &connection, QStringList *openInstances = nullptr);
    ~TLockService();
    TLockService(const TLockService &) = delete;
    TLockService &operator=(const TLockService &) = delete;

private:
    QStringList m_ownOpenInstances;

public:
    // Decimal ids of the instances this client holds checked out, in the order of check-out; no
    // duplicates. Survives a change of connection.
    QStringList &OpenInstances;

    // True for an id above 0 that is in OpenInstances; no database access.
    bool IsInstanceOpen(int IdInstance) const;

    // Lock tests. False without a query for ids <= 0 (and, for instances, for those open here).
    // Otherwise true when another login holds the object. With AskUnlock and a holder text from the
    // server the user is asked: Yes removes the lock (the undo operation) and gives false, No gives
    // true (the caller opens the object for viewing), Cancel raises the silent abort.
    bool IsInstanceLocked(int IdInstance, bool AskUnlock);
    bool IsBaseTypeLocked(int IdBaseType, bool AskUnlock);
    // Also false without a query when ItemType is the zero character.
    bool IsPageItemLocked(int DBID, QChar ItemType, bool AskUnlock);

    // Remove the lock whoever holds it (nothing for ids <= 0 or a zero item type).
    void UnlockInstance(int IdInstance);
    void UnlockBaseType(int IdBaseType);
    void UnlockPageItem(int DBID, QChar ItemType);

    // Take (Action 0) or give back (2) the lock. A failure the procedure reports (-1) shows the warning
    // "Произошла ошибка при операции с данными. Процедура <name>;1" and gives false; the caller then
    // treats the object as read-only. True on success and when there was nothing to do.
    // SetInstanceCheckOut keeps OpenInstances: Action 0 raises "Карточка объекта уже открыта" for an
    // instance open here already, else adds it; any other Action removes it. An instance whose check-out
    // failed is not left in the list.
    bool SetInstanceCheckOut(int IdInstance, int Action);
    bool SetBaseTypeCheckOut(int IdBaseType, int Action);
    // Nothing when DBID <= 0 or ItemType is empty.
    bool SetPageItemCheckOut(int DBID, const QString &ItemType, int Action);

    // Version operations; nothing for ids <= 0.
    void SetCurrentVersion(int IdInstanceVersion);
    void RollbackVersion(int IdInstanceVersion);
    void PurgeVersions(int IdInstance);

    // Publishes (Action 0) or moves the instance to the generator status Action; nothing for ids <= 0.
    void PublishInstance(int IdInstance, int Action);
    // The instance's generator status; -10 for ids <= 0, a Null or non-numeric status, and any failure.
    int GetGeneratorStatus(int IdInstance);

private:
    bool lockTest(qv::data::StoredProc &test, bool AskUnlock, const std::function<void()> &unlock);
    bool checkOut(qv::data::StoredProc &procedure);
    void runVersionProcedure(qv::data::StoredProc &procedure, const QString &param, int id);

    qv::data::StoredProc spGetState;
    qv::data::StoredProc spUnlock;
    qv::data::StoredProc spSetCheckOut;
    qv::data::StoredProc spTypeState;
    qv::data::StoredProc spUnlockType;
    qv::data::StoredProc spTypeCheckOut;
    qv::data::StoredProc spPGState;
    qv::data::StoredProc spUnlockPG;
    qv::data::StoredProc spPGCheckOut;
    qv::data::StoredProc spSetCurr;
    qv::data::StoredProc spRollback;
    qv::data::StoredProc spPurge;
    qv::data::StoredProc spPublish;
    qv::data::StoredProc spPublished;
};
