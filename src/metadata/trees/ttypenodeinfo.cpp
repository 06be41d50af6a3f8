/*
 * Holds one tree node's row data and builds the "<kind>=<id>" step that a reload uses to find the
 * focused node again.
 */
#include "metadata/trees/ttypenodeinfo.h"

TTypeNodeInfo::TTypeNodeInfo(QChar ItemType, int DBId, const QString &IdItem, const QString &ItemAlias,
                             const QString &ItemDescript, bool IsCheckedOut, QChar DerivedEntry, int IdDerivedType)
    : ItemType(ItemType), IsCheckedOut(IsCheckedOut), IdItem(IdItem), DBId(DBId), ItemAlias(ItemAlias),
      IdDerivedType(DerivedEntry.isNull() ? 0 : IdDerivedType), DerivedEntry(DerivedEntry), ItemDescript(ItemDescript)
{
}

QString TTypeNodeInfo::PathEntry() const
{
    // A null kind adds no letter. Kind 'T' with DBId 42 gives "T=42", and a null kind gives "=42".
    return (ItemType.isNull() ? QString() : QString(ItemType)) + u'=' + QString::number(DBId);
}

QChar UpCaseFirstChar(const QString &Text)
{
    return Text.isEmpty() ? QChar() : Text.front().toUpper();
}
