#pragma once

#include <QCoreApplication>
#include <QString>

// Texts of the shell that several of its classes show.
namespace ShellText {

inline QString ApplicationTitle()
{
    return QCoreApplication::translate("ShellText", "Quorvane - система управления информационным пространством");
}
// The main window's caption when the database gives none, and while disconnected.
inline QString DefaultCaption()
{
    return QCoreApplication::translate("ShellText", "Система управления информационным пространством");
}
// "Quorvane - " + caption: the application title of a caption.
inline QString TitleOf(const QString &caption)
{
    return QStringLiteral("Quorvane - ") + caption;
}
inline QString NotConnected()
{
    return QCoreApplication::translate("ShellText", "<Не подключено>");
}
inline QString InsertSymbol()
{
    return QCoreApplication::translate("ShellText", "Вставить символ");
}
inline QString MenuBuildError()
{
    return QCoreApplication::translate("ShellText", "Ошибка при построении системы меню.");
}
inline QString IconListError()
{
    return QCoreApplication::translate("ShellText", "Ошибка при построении списка иконок.");
}
// The registry root of the program's settings.
inline QString RegistryRoot()
{
    return QStringLiteral("Software\\Quorvane\\2.0\\");
}

} // namespace ShellText
