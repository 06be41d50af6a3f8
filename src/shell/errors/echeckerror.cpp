/*
 * Throws ECheckError when a loaded XML document failed to parse or lacks a root element. Both
 * texts go through QCoreApplication::translate under the "echeckerror" context, which returns the
 * source text when no translation is installed.
 */
#include "shell/errors/echeckerror.h"

#include "platform/xml/xmldocument.h"
#include <QCoreApplication>

ECheckError::ECheckError(QString message) : qv::Exception(std::move(message)) {}

ECheckError::~ECheckError() = default;

void CheckXMLDocument(const qv::xml::XmlDocument &Doc)
{
    const QString head = QCoreApplication::translate("echeckerror", "Ошибка при загруке XML документа.\r\n");
    if (Doc.parseError().errorCode != 0)
        throw ECheckError(head + Doc.parseError().reason);
    if (Doc.documentElement().isNull())
        throw ECheckError(head + QCoreApplication::translate("echeckerror", "В описании объекта отсутствует корневой элемент"));
}
