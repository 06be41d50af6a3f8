/*
 * Implements the query grid's column items and the collection that holds them. The setters of
 * column-shaping properties store the value and call Rebuild, which reports the change to the
 * collection; the collection's update hook then runs OnRebuild. Assign copies the items property
 * by property inside one update bracket, so the owner rebuilds once.
 */
#include "cards/framework/tfieldsinfo.h"

#include "qel_common/ui/withfinally.h"

#include <QMetaProperty>

TFieldInfo::TFieldInfo(qv::Collection *collection) : qv::CollectionItem(collection)
{
}

TFieldInfo::~TFieldInfo() = default;

void TFieldInfo::SetName(const QString &Value)
{
    if (Value == m_name)
        return;
    // Checked before the name changes. LookupKey and Caption follow a rename only while they still
    // equal the old name, or Caption is empty; for example, renaming "id" to "code" when Caption
    // is "id" makes Caption "code".
    if (m_lookupKey == m_name)
        m_lookupKey = Value;
    const bool captionFollows = m_caption.isEmpty() || m_caption == m_name;
    m_name = Value;
    if (captionFollows)
        m_caption = Value;
    Rebuild();
}

void TFieldInfo::SetDataType(TFieldType Value)
{
    m_dataType = Value;
    Rebuild();
}

void TFieldInfo::SetSize(int Value)
{
    m_size = Value;
    Rebuild();
}

void TFieldInfo::SetSQLLookup(const QStringList &Value)
{
    m_sqlLookup = Value;
    Rebuild();
}

void TFieldInfo::SetSQLMru(const QStringList &Value)
{
    m_sqlMru = Value;
    Rebuild();
}

void TFieldInfo::SetCaption(const QString &Value)
{
    m_caption = Value;
    Rebuild();
}

void TFieldInfo::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    Rebuild();
}

void TFieldInfo::SetVisible(bool Value)
{
    m_visible = Value;
    Rebuild();
}

TFieldsInfo::TFieldsInfo(QObject *owner)
    : qv::Collection(TFieldInfo::staticMetaObject, qv::Collection::factoryOf<TFieldInfo>(), owner)
{
}

TFieldsInfo::~TFieldsInfo()
{
    // Cleared before the base collection is destroyed, so no later update call runs the owner's
    // callback.
    OnRebuild = nullptr;
}

int TFieldsInfo::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < count(); ++i) {
        if (Item(i)->Name() == Name)
            return i;
    }
    return -1;
}

void TFieldsInfo::Assign(const TFieldsInfo &Source)
{
    beginUpdate();
    // The update ends however the copy ends; ending it rebuilds the owner's fields, which may fail.
    WithFinally(
        [&] {
            clear();
            for (int i = 0; i < Source.count(); ++i) {
                TFieldInfo *copy = Add();
                const TFieldInfo *from = Source.Item(i);
                const QMetaObject &meta = TFieldInfo::staticMetaObject;
                // Copies every property that TFieldInfo declares itself, from propertyOffset on,
                // and none of its base classes' properties.
                for (int p = meta.propertyOffset(); p < meta.propertyCount(); ++p)
                    meta.property(p).write(copy, meta.property(p).read(from));
            }
        },
        [this] { endUpdate(); });
}

void TFieldsInfo::update(qv::CollectionItem *)
{
    if (OnRebuild)
        OnRebuild();
}
