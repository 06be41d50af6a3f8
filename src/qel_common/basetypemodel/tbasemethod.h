#pragma once

#include <QDomNode>
#include <QString>
#include <QStringList>

#include <memory>

// A base method: a stored SQL text that selects instances or parameter values.
class TBaseMethod {
public:
    TBaseMethod(int idBaseMethod, const QString &name, const QString &descript, const QString &parsedValue,
                const QString &alias, bool isParamSet);
    // Reads an item element of BaseMethods.
    static std::unique_ptr<TBaseMethod> CreateFromNode(const QDomNode &element);

    int IdBaseMethod = 0;  // 0 or less for a method not yet stored
    QString Name;
    QString Descript;
    QString ParsedValue;  // the SQL text
    QString Alias;
    bool IsParamSet = false;  // yields parameter values instead of a list of instances
    // The decimal IdBaseMethod of each method that serves as a parameter of this one, in order.
    QStringList Params;
};
