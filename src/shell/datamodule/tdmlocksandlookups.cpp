// The data module's locks, check-out, versions and publishing, its card-metadata cache and its metadata
// lookups: each forwards to the service object that does the work.

#include "shell/datamodule/tcardinfocache.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/tlockservice.h"
#include "shell/datamodule/tmetadatalookups.h"

// ---- locks, check-out, versions, publishing ----

bool Tdm::IsInstanceOpen(int IdInstance) const
{
    // The only const member in this file. It hands the id on and returns the lock service's answer
    // as is.
    return m_locks->IsInstanceOpen(IdInstance);
}

bool Tdm::IsInstanceLocked(int IdInstance, bool AskUnlock)
{
    // AskUnlock is passed on as given. Whether the user is asked anything is up to the lock
    // service.
    return m_locks->IsInstanceLocked(IdInstance, AskUnlock);
}

bool Tdm::IsBaseTypeLocked(int IdBaseType, bool AskUnlock)
{
    return m_locks->IsBaseTypeLocked(IdBaseType, AskUnlock);
}

bool Tdm::IsPageItemLocked(int DBID, QChar ItemType, bool AskUnlock)
{
    // Page items are identified by DBID together with a one-character ItemType, not by an id
    // alone.
    return m_locks->IsPageItemLocked(DBID, ItemType, AskUnlock);
}

void Tdm::UnlockInstance(int IdInstance)
{
    m_locks->UnlockInstance(IdInstance);
}

void Tdm::UnlockBaseType(int IdBaseType)
{
    m_locks->UnlockBaseType(IdBaseType);
}

void Tdm::UnlockPageItem(int DBID, QChar ItemType)
{
    m_locks->UnlockPageItem(DBID, ItemType);
}

bool Tdm::SetInstanceCheckOut(int IdInstance, int Action)
{
    // Action is an int code passed through untouched. Its meaning is defined by the lock service.
    return m_locks->SetInstanceCheckOut(IdInstance, Action);
}

bool Tdm::SetBaseTypeCheckOut(int IdBaseType, int Action)
{
    return m_locks->SetBaseTypeCheckOut(IdBaseType, Action);
}

bool Tdm::SetPageItemCheckOut(int DBID, const QString &ItemType, int Action)
{
    // Unlike IsPageItemLocked and UnlockPageItem, which take ItemType as a QChar, the check-out
    // call takes it as a QString.
    return m_locks->SetPageItemCheckOut(DBID, ItemType, Action);
}

void Tdm::SetCurrentVersion(int IdInstanceVersion)
{
    // Version calls take a version id. PurgeVersions, below, takes the instance id instead.
    m_locks->SetCurrentVersion(IdInstanceVersion);
}

void Tdm::RollbackVersion(int IdInstanceVersion)
{
    m_locks->RollbackVersion(IdInstanceVersion);
}

void Tdm::PurgeVersions(int IdInstance)
{
    m_locks->PurgeVersions(IdInstance);
}

void Tdm::PublishInstance(int IdInstance, int Action)
{
    m_locks->PublishInstance(IdInstance, Action);
}

int Tdm::GetGeneratorStatus(int IdInstance)
{
    return m_locks->GetGeneratorStatus(IdInstance);
}

// ---- card-metadata cache ----

int Tdm::FindCardInfo(const TIDRec &Key, bool Load)
{
    // The Load flag is passed through, and the int result comes straight from the card-info cache.
    return m_cardInfos->FindCardInfo(Key, Load);
}

int Tdm::AddCardInfo(const qv::data::DataSet &Query)
{
    // The data set is passed by const reference, so the cache gets no ownership of it through this
    // call.
    return m_cardInfos->AddCardInfo(Query);
}

void Tdm::GetCardLayout(const TIDRec &Key, int &FormWidth, int &FormHeight, int &FormStyle, bool Preview,
                        QString &Layout)
{
    // FormWidth, FormHeight, FormStyle and Layout are non-const references, so the cache can write
    // its results straight into the caller's variables.
    m_cardInfos->GetCardLayout(Key, FormWidth, FormHeight, FormStyle, Preview, Layout);
}

void Tdm::DropCardInfo(const TIDRec &Key)
{
    m_cardInfos->DropCardInfo(Key);
}

void Tdm::PreloadCardInfos(TCardInfoList &List)
{
    // The list is passed by non-const reference, so the cache may change the caller's list.
    m_cardInfos->PreloadCardInfos(List);
}

// ---- metadata lookups and value texts ----

std::unique_ptr<TBaseAttrib> Tdm::GetBaseAttribByAlias(const QString &Alias)
{
    // The returned std::unique_ptr hands ownership of the attribute object to the caller. The same
    // holds for the other three attribute getters.
    return m_lookups->GetBaseAttribByAlias(Alias);
}

std::unique_ptr<TBaseAttrib> Tdm::GetBaseAttribById(int IdBaseAttrib)
{
    return m_lookups->GetBaseAttribById(IdBaseAttrib);
}

std::unique_ptr<TDerivedAttrib> Tdm::GetDerivedAttribById(int IdDerivedAttrib)
{
    return m_lookups->GetDerivedAttribById(IdDerivedAttrib);
}

std::unique_ptr<TDerivedAttrib> Tdm::GetDerivedAttribByAlias(const QString &Alias)
{
    return m_lookups->GetDerivedAttribByAlias(Alias);
}

QString Tdm::GetDerivedAttribAlias(int IdDerivedAttrib)
{
    return m_lookups->GetDerivedAttribAlias(IdDerivedAttrib);
}

int Tdm::GetDerivedAttribRootType(const QString &Alias)
{
    return m_lookups->GetDerivedAttribRootType(Alias);
}

void Tdm::MapBaseAttribAlias(int IdBaseType, QString &Alias)
{
    // Alias is both input and output: the lookup service may rewrite the caller's string in place,
    // and MapDerivedAttribAlias works the same way.
    m_lookups->MapBaseAttribAlias(IdBaseType, Alias);
}

void Tdm::MapDerivedAttribAlias(int IdBaseType, QString &Alias)
{
    m_lookups->MapDerivedAttribAlias(IdBaseType, Alias);
}

QString Tdm::GetBaseTypeName(int IdBaseType)
{
    return m_lookups->GetBaseTypeName(IdBaseType);
}

int Tdm::GetBaseTypeIdByAlias(const QString &Alias)
{
    return m_lookups->GetBaseTypeIdByAlias(Alias);
}

int Tdm::GetInstanceBaseType(int IdInstance)
{
    return m_lookups->GetInstanceBaseType(IdInstance);
}

int Tdm::GetBaseTypeIcon(int IdBaseType)
{
    return m_lookups->GetBaseTypeIcon(IdBaseType);
}

void Tdm::GetModifyInfo(int IdInstance, TModifyInfo &Info, QString &InstanceName)
{
    // Info and InstanceName are out-parameters, filled through the references.
    m_lookups->GetModifyInfo(IdInstance, Info, InstanceName);
}

QString Tdm::GetInstanceName(int IdInstance)
{
    return m_lookups->GetInstanceName(IdInstance);
}

QString Tdm::GetStatusName(int Status)
{
    return m_lookups->GetStatusName(Status);
}

bool Tdm::HasDigitalSign(int IdInstance)
{
    return m_lookups->HasDigitalSign(IdInstance);
}

void Tdm::GetAttributeValueText(int IdInstance, const QString &AttribAlias, QString &Text)
{
    // The text comes back through Text rather than as a return value. GetAttributeValueBytes does
    // the same with Bytes.
    m_lookups->GetAttributeValueText(IdInstance, AttribAlias, Text);
}

void Tdm::GetAttributeValueBytes(int IdInstance, const QString &AttribAlias, QByteArray &Bytes)
{
    m_lookups->GetAttributeValueBytes(IdInstance, AttribAlias, Bytes);
}

void Tdm::GetSQLFieldNames(const QString &SQL, QStringList &Names)
{
    // Names is passed by reference, so the field names come back in the caller's list.
    m_lookups->GetSQLFieldNames(SQL, Names);
}

bool Tdm::ValidateXMLText(const QString &Text, QPoint &Pos)
{
    // Pos is a reference, so the lookup service can report a position through it alongside the
    // bool result.
    return m_lookups->ValidateXMLText(Text, Pos);
}

void Tdm::ValueToXMLText(TBaseType Kind, const QVariant &Value, QString &Text)
{
    // Kind is passed with the value, so the service knows which base type Value holds.
    m_lookups->ValueToXMLText(Kind, Value, Text);
}
