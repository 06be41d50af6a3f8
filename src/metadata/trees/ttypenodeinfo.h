#pragma once

#include <QChar>
#include <QString>

// The data of a real node of a metadata tree (TfrmTypesTree), read from one row of its query. Kinds of
// the base-type query: 'G' group of base types, 'T' base type, 'B' base attribute, 'D' related
// attribute, 'M' base method; other queries add their own letters.
class TTypeNodeInfo {
public:
    // IdDerivedType is kept only when DerivedEntry is not #0.
    TTypeNodeInfo(QChar ItemType, int DBId, const QString &IdItem, const QString &ItemAlias, const QString &ItemDescript,
                  bool IsCheckedOut, QChar DerivedEntry, int IdDerivedType);

    QChar ItemType;
    bool IsCheckedOut = false;
    // The row's key; children are the rows whose IdParent equals it.
    QString IdItem;
    int DBId = 0;
    QString ItemAlias;
    // The related base type of a related attribute (0 otherwise), looked up under DerivedEntry.
    int IdDerivedType = 0;
    QChar DerivedEntry;
    QString ItemDescript;

    // "<kind letter>=<DBId>", the form in which a reload remembers the focused path.
    QString PathEntry() const;
};

// The first character of the text, upper-cased; #0 for an empty text.
QChar UpCaseFirstChar(const QString &Text);
