#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TZRPascalScript;

namespace qv::ps {
class ScriptHost;
}

// A routine of a card that scripts call through PARENTFORM: OnGetScriptFunction hands out a pointer to
// one of these (living as long as the program), called with the form and the arguments in declaration
// order.
using TZRScriptHostRoutine = std::function<QVariant(QObject *Form, const QVariantList &Args)>;

// A string list a script made with TStringList.Create.
class TZRScriptStringList : public QObject {
public:
    QStringList Items;
};

// The classes card scripts see, registered on the script engine's host before a run: the standard
// classes (components, controls, fonts, string lists, the application and the screen, with their
// constants), the data access classes, the card control bases, the class of PARENTFORM with the card's
// routines, and the class of every card component of the script's owner.
namespace TZRScriptImports {

void ImportClasses(qv::ps::ScriptHost &Host, TZRPascalScript &Script);
// The standard classes only (the first step of ImportClasses), and the data access classes (TField,
// TDataSet, TADOQuery) that come next.
void ImportStandardClasses(qv::ps::ScriptHost &Host, TZRPascalScript *Script);
void ImportDataClasses(qv::ps::ScriptHost &Host);
// The name of the class an object is seen as (its own when registered, else its nearest ancestor's).
QString ClassNameFor(const qv::ps::ScriptHost &Host, const QObject *Object);
QString ParentFormClass(const qv::ps::ScriptHost &Host, const QObject *Form);
// The values of APPLICATION and SCREEN.
QVariant ApplicationObject(const qv::ps::ScriptHost &Host);
QVariant ScreenObject(const qv::ps::ScriptHost &Host);

} // namespace TZRScriptImports
