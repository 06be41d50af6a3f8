#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// A window class that the database menu can open by its name: the name and a function that creates a
// new window of the class without a parent. Windows that descend from TfmMDIOwner open as MDI children,
// any other window is shown modally.
struct TFormClass {
    QString ClassName;
    std::function<QWidget *()> Create;
};

// The form-class registry: lines "<class name>=<description>" in the order of registration (a class
// registered twice has two lines), created empty on first use. The menu editor lists it.
QStringList &FormRegistry();

// Registers the class with the program's class registry (so that GetFormClass finds it by name) and
// appends its line to FormRegistry.
void RegisterForm(const TFormClass &formClass, const QString &description);

// Registers window class T (a QWidget whose constructor takes a parent widget) under its C++ class name.
template <class T>
void RegisterForm(const QString &description)
{
    RegisterForm(TFormClass{QString::fromLatin1(T::staticMetaObject.className()), [] { return new T(nullptr); }},
                 description);
}

// The class registered under that name (case-insensitive), nullptr when none.
const TFormClass *GetFormClass(const QString &className);

// True when FormRegistry has a line for the class name (case-insensitive).
bool HasFormRegistryLine(const QString &className);
