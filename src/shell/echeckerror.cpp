/*
 * Throws ECheckError with a fixed load-error heading ending in CRLF, followed by the parser's
 * reason or by a missing-root-element message. Parse errors are checked first.
 */
#include "shell/echeckerror.h"

#include "platform/xml/xmldocument.h"

ECheckError::ECheckError(QString message) : qv::Exception(std::move(message)) {}

ECheckError::~ECheckError() = default;

void CheckXMLDocument(const qv::xml::XmlDocument &Doc)
{
    const QString head = QStringLiteral("Ошибка при загруке XML документа.\r\n");
    if (Doc.parseError().errorCode != 0)
        throw ECheckError(head + Doc.parseError().reason);
    if (Doc.documentElement().isNull())
        throw ECheckError(head + QStringLiteral("В описании объекта отсутствует корневой элемент"));
}
