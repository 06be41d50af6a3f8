#pragma once

#include "platform/core/exception.h"

namespace qv::xml {
class XmlDocument;
}

// A loaded XML document that failed the document check.
class ECheckError : public qv::Exception {
public:
    explicit ECheckError(QString message);
    ~ECheckError() override;
};

// Raises ECheckError "Ошибка при загруке XML документа." + CRLF + the parser's reason when the document
// did not parse, or + "В описании объекта отсутствует корневой элемент" when it has no root element.
void CheckXMLDocument(const qv::xml::XmlDocument &Doc);
