#pragma once

// What an incoming instance document asks to change, read from the document before anything reaches
// the database. Only elements with an `action` attribute are read.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDomDocument;

namespace pellion2 {

struct InstanceChanges {
    // A value of a base attribute given as text; none: the value is removed.
    struct Value {
        QString alias;
        std::optional<QString> text;
    };
    // A binary value: size 0 removes it, above 0 its bytes are pulled from the client.
    struct Binary {
        QString alias;
        qint64 size = 0;
    };
    // The links a related attribute is to have, in order.
    struct Links {
        QString alias;
        QList<qint32> ids;
    };

    QString baseTypeAlias;
    // The name a new instance starts with (the "InstanceName" of an exported document); the first string
    // value names an instance whose type has a string attribute all the same.
    QString instanceName;
    QList<Value> values;
    QList<Binary> binaries;
    QList<Links> links;
    // The version mark the document was loaded with; empty: the save does not test it.
    QString version;

    // The changes as the JSON text that the save procedure reads.
    QString toJson() const;
};

// A document that cannot be read; its text is for the user.
struct InstanceDocumentError {
    QString text;
};

// The most bytes of binary values one save takes: a database value holds less than 1 GiB.
constexpr qint64 MaxBinaryData = 1000LL * 1024 * 1024;

// Reads the changes of an instance document. Throws InstanceDocumentError for a document without root,
// `Instance` or base type, an element with `action` that names no attribute, an attribute named twice,
// a size that is not a number of bytes or a link id that is not a number.
InstanceChanges readInstanceChanges(const QDomDocument &doc);

// Throws InstanceDocumentError for a binary value whose alias is none of binaryAliases (the binary
// attributes of the type typeName, compared without regard to case).
void checkBinaryAliases(const InstanceChanges &changes, const QStringList &binaryAliases, const QString &typeName);

// The bytes of all binary values together. Throws InstanceDocumentError when one value, or all of them
// together, are over MaxBinaryData; each size is bounded before it is added, so the sum cannot overflow.
qint64 binaryTotal(const InstanceChanges &changes);

} // namespace pellion2
