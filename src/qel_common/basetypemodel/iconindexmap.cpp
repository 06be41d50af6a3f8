/*
 * Keeps the icon map as "id=index" lines in one function-local QStringList and answers every
 * look-up by scanning it from the start. Names compare case-insensitively and the first matching
 * line wins, so a later line with the same id is shadowed until the earlier one is deleted.
 */
#include "qel_common/basetypemodel/iconindexmap.h"

#include "platform/core/exception.h"
#include "qel_common/util/utils.h"
#include <QCoreApplication>

namespace {

void checkIndex(int index)
{
    // Checks only the upper bound; both callers return early for negative indexes before calling
    // it.
    if (index >= IconIndexMap().size())
        throw qv::Exception(
            qv::formatMessage(QCoreApplication::translate("iconindexmap", "Индекс списка вышел за границы (%d)"), {QString::number(index)}));
}

QString nameOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

// The value of the first line with that name, as an integer; -1 when there is none.
int valueOf(const QString &name)
{
    for (const QString &line : std::as_const(IconIndexMap())) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return StrToIntDef(line.mid(eq + 1), -1);
    }
    return -1;
}

} // namespace

QStringList &IconIndexMap()
{
    static QStringList map;
    return map;
}

int GetIconImageIndex(int idIcon)
{
    return valueOf(QString::number(idIcon));
}

int GetIconMapImageIndex(int index)
{
    if (index < 0)
        return -1;
    checkIndex(index);
    // Looks up by the line's name, not its own value: with lines "5=3" and "5=8", index 1 gives 3.
    return valueOf(nameOf(IconIndexMap().at(index)));
}

int GetIconMapCount()
{
    return int(IconIndexMap().size());
}

void AddIconMapEntry(int idIcon, int imageIndex)
{
    IconIndexMap().append(QString::number(idIcon) + QLatin1Char('=') + QString::number(imageIndex));
}

void DeleteIconMapEntry(int index)
{
    if (index < 0)
        return;
    checkIndex(index);
    IconIndexMap().removeAt(index);
}
