#pragma once

#include <QString>
#include <QStringList>

// A file-dialog filter written as "Описание (*.a;*.b)|*.a;*.b|..." pairs, as Qt's name filters
// ("Описание (*.a *.b);;...").
inline QString CardsQtFileFilter(const QString &Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const qsizetype open = description.indexOf(QStringLiteral(" ("));
        if (open >= 0)
            description.truncate(open);
        QString masks = parts.at(i + 1);
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << description + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
