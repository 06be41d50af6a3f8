/*
 * Implements the XML-template report base. LoadTemplate reads the resolved file into Template
 * under a size limit. Every parameter method reads the root's "params" children by position
 * through ParamElement, so indexes count element children in document order. XmlParamValueText
 * stores values as locale-free text, and XmlParamTextValue reads them back typed, which
 * CreateCommandQuery uses to bind each SQL parameter by name. EditXmlTemplate is a separate design
 * path: it reads the raw file, hands its lines to a replaceable editor and writes them back in the
 * detected encoding.
 */
#include "reports/txmlengine.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlencoding.h"
#include "qel_common/codeeditor/editcodedialog.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/data/basetype.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/util/utils.h"
#include "reports/reportfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QDomNode>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// XmlParamTypeOfName takes the position of a matched name as its TParamType value, so the order of
// this list has to stay that of the enum.
const char *const xmlEngineParamTypeNames[] = {"ptString", "ptFloat", "ptInt",      "ptLogical",
                                               "ptMemo",   "ptDate",  "ptDateTime", "ptUnknown"};

// A function-local static, built on first use; while it holds an empty function, EditXmlTemplate
// falls back to the code editor dialog.
TXmlTemplateEditor &xmlEngineTemplateEditor()
{
    static TXmlTemplateEditor editor;
    return editor;
}

// The inner XML of an element: its child nodes as text.
QString xmlEngineInnerXml(const QDomElement &element)
{
    QString out;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        QString text;
        QTextStream stream(&text);
        // An indent of -1 adds no whitespace, so mixed text and elements are kept exactly as
        // written.
        node.save(stream, -1);
        out += text;
    }
    return out;
}

// Throws the parse error of a template that could not be loaded.
// The largest report template read: a template holds queries and a layout, not the report's data.
constexpr qint64 XmlTemplateLimit = 64 * 1024 * 1024;

[[noreturn]] void xmlEngineThrowParseError(const qv::xml::XmlDocument &doc, const QString &path)
{
    const qv::xml::XmlParseError &e = doc.parseError();
    // A file that was not read has no place in it: the reason names the file.
    if (e.errorCode == qv::xml::XmlParseError::CodeFile)
        throw qv::Exception(e.reason);
    // Line and position point the reader into the template text.
    throw qv::Exception(QCoreApplication::translate("TXMLEngine", "Ошибка в шаблоне \"%1\" (строка %2, позиция %3): %4")
                            .arg(path)
                            .arg(e.line)
                            .arg(e.linePos)
                            .arg(e.reason));
}

} // namespace

// ---------------------------------------------------------------- value texts

TParamType XmlParamTypeOfName(const QString &Name)
{
    // A case-insensitive linear search, so "ptdate" and "PTDATE" match the same entry; any
    // unmatched text falls through to ptUnknown.
    for (int i = 0; i < int(std::size(xmlEngineParamTypeNames)); ++i) {
        if (Name.compare(QLatin1String(xmlEngineParamTypeNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TParamType>(i);
    }
    return ptUnknown;
}

QString XmlParamValueText(const QVariant &Value)
{
    // Null and empty values are stored as an empty text, which XmlParamTextValue reads back as
    // Null.
    if (qv::isNullOrEmpty(Value))
        return QString();
    switch (Value.metaType().id()) {
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        // A date is written as midnight of its day, so dates and date-times share one format that
        // xmlEngineTextDateTime reads back.
        return Value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
    case QMetaType::QDateTime:
        return Value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::QTime:
        // A bare time is written on the fixed day of the literal, so it reads back as a date-time
        // of that day.
        return QStringLiteral("1899-12-30T") + Value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits give back the same double on reading, and QString::number
        // always writes "." whatever the locale.
        return QString::number(Value.toDouble(), 'g', 17);
    default:
        return Value.toString();
    }
}

namespace {

QDateTime xmlEngineTextDateTime(const QString &text)
{
    // Both patterns take an optional hours:minutes time with optional seconds; the ISO one accepts
    // "T" or a space before it.
    const QString t = text.trimmed();
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression local(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    QRegularExpressionMatch m = iso.match(t);
    int y = 0, mo = 0, d = 0;
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else {
        m = local.match(t);
        if (!m.hasMatch())
            return {};
        d = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        y = m.captured(3).toInt();
    }
    const QDate date(y, mo, d);
    // Time groups that did not match capture empty text and toInt gives 0, so a date alone becomes
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // QDate refuses out-of-range combinations such as month 13 or day 31 of a 30-day month, so
    // such texts give an invalid result rather than a shifted date.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

QVariant XmlParamTextValue(const QString &Text, TParamType Type)
{
    // An empty text is the stored form of Null for every type.
    if (Text.isEmpty())
        return qv::nullVariant();
    bool ok = false;
    switch (Type) {
    case ptInt: {
        const qlonglong v = Text.trimmed().toLongLong(&ok);
        if (ok)
            return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
        break;
    }
    case ptFloat: {
        QString t = Text.trimmed();
        t.replace(u',', u'.');
        const double v = t.toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    case ptLogical:
        // Only exact "1"/"0" and case-insensitive true/false are taken; this text is not trimmed,
        // so " 1" falls through and is returned as text.
        if (Text == QLatin1String("1"))
            return true;
        if (Text == QLatin1String("0"))
            return false;
        if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    case ptDate: {
        // A ptDate text that carries a time keeps only its date part.
        const QDateTime dt = xmlEngineTextDateTime(Text);
        if (dt.isValid())
            return dt.date();
        break;
    }
    case ptDateTime: {
        const QDateTime dt = xmlEngineTextDateTime(Text);
        if (dt.isValid())
            return dt;
        break;
    }
    default:
        break;
    }
    // Strings, and texts that do not read as their type: the text itself (the database says what is
    // wrong with it).
    return Text;
}

qv::data::FieldType XmlParamFieldType(TParamType Type)
{
    if (Type == ptDate)
        return qv::data::FieldType::Date;
    if (Type == ptDateTime)
        return qv::data::FieldType::DateTime;
    return ParamTypeToFieldType(Type);
}

QString XmlTemplateAttribute(const QDomElement &Element, const QString &Name)
{
    // A null element, such as a missing child, gives empty text, so callers can chain
    // firstChildElement without checks.
    return Element.isNull() ? QString() : Element.attribute(Name);
}

bool XmlTemplateFlag(const QDomElement &Element, const QString &Name)
{
    return XmlTemplateAttribute(Element, Name) == QLatin1String("1");
}

QString XmlTemplateFirstText(const QDomElement &Element)
{
    if (Element.isNull())
        return QString();
    const QDomNode first = Element.firstChild();
    // Only the first child counts: for a command held in CDATA the CDATA text is returned, while a
    // leading comment gives empty text.
    if (first.isText() || first.isCDATASection())
        return first.nodeValue();
    // An element as first child gives all of its text, nested text included.
    if (first.isElement())
        return first.toElement().text();
    return QString();
}

// ---------------------------------------------------------------- TXMLEngine

TXMLEngine::TXMLEngine() = default;
TXMLEngine::~TXMLEngine() = default;

QStringList TXMLEngine::ClassNames() const
{
    // The class's own name comes first, followed by those of the base.
    return QStringList{QStringLiteral("TXMLEngine")} + TParamEngine::ClassNames();
}

void TXMLEngine::LoadTemplate(QString &FileName)
{
    // FileName receives the resolved path before any check, so the caller sees that path even when
    // loading throws.
    FileName = ResolveReportPath(FileName);
    if (!QFileInfo::exists(FileName))
        throw qv::Exception(QCoreApplication::translate("TXMLEngine", "Не найден файл \"%1\"!").arg(FileName));
    // What is no regular file or is too large is refused by the reader with the reason.
    auto doc = std::make_unique<qv::xml::XmlDocument>();
    doc->setLimits(0, XmlTemplateLimit);
    if (!doc->loadFile(FileName))
        xmlEngineThrowParseError(*doc, FileName);
    // Template is replaced only after a successful load, so a failed load leaves the previous
    // document in place.
    Template = std::move(doc);
}

void TXMLEngine::FreeTemplate()
{
    Template.reset();
}

void TXMLEngine::GetReportFiles(QStringList &Strings)
{
    ListFiles(GetReportsFolder() + QStringLiteral("*.xml"), Strings, false);
}

void TXMLEngine::GetReportParams(const QString &ReportFile, QStringList &Strings)
{
    // A std::exception ends the name list early without a message; FreeTemplate runs after the try
    // in either case, so the template does not outlive the call.
    try {
        QString path = ReportFile;
        LoadTemplate(path);
        for (int i = 0; i < GetParamCount(); ++i)
            Strings << ParamName(i);
    } catch (const std::exception &) {
    }
    FreeTemplate();
}

QString TXMLEngine::RootAttribute(const QString &Name) const
{
    return Template ? XmlTemplateAttribute(Template->documentElement(), Name) : QString();
}

QDomElement TXMLEngine::RootChild(const QString &Name) const
{
    // Only the first child of that name counts, so a second "params" element is ignored.
    return Template ? Template->documentElement().firstChildElement(Name) : QDomElement();
}

QDomElement TXMLEngine::ParamElement(int Index) const
{
    const QDomElement params = RootChild(QStringLiteral("params"));
    int i = 0;
    // Walks element children only, skipping text and comments; an index out of range, or a missing
    // "params", gives a null element, which the callers read as empty.
    for (QDomElement e = params.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
        if (i == Index)
            return e;
    }
    return {};
}

int TXMLEngine::GetParamCount()
{
    const QDomElement params = RootChild(QStringLiteral("params"));
    int count = 0;
    for (QDomElement e = params.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

void TXMLEngine::GetParamName(int Index, QString &Name)
{
    Name = XmlTemplateAttribute(ParamElement(Index), QStringLiteral("name"));
}

TParamType TXMLEngine::GetParamType(int Index)
{
    return XmlParamTypeOfName(XmlTemplateAttribute(ParamElement(Index), QStringLiteral("datatype")));
}

bool TXMLEngine::IsInputParam(int Index)
{
    // A parameter is prompted for only while it has no "value" child, and SetParamValue creates
    // one, so once a value is set the parameter no longer counts as input.
    return ParamElement(Index).firstChildElement(QStringLiteral("value")).isNull();
}

bool TXMLEngine::IsAdvancedParam(int Index)
{
    return !ParamElement(Index).firstChildElement(QStringLiteral("advanced")).isNull();
}

void TXMLEngine::SetParamValue(int Index, const QVariant &Value)
{
    QDomElement param = ParamElement(Index);
    if (param.isNull())
        return;
    QDomElement value = param.firstChildElement(QStringLiteral("value"));
    if (value.isNull())
        value = param.appendChild(Template->dom().createElement(QStringLiteral("value"))).toElement();
    // Old content is cleared first, so a Null value leaves an empty "value" element, which still
    // marks the parameter as not input.
    while (value.hasChildNodes())
        value.removeChild(value.firstChild());
    const QString text = XmlParamValueText(Value);
    if (!text.isEmpty())
        value.appendChild(Template->dom().createTextNode(text));
}

bool TXMLEngine::PrepareReportParams(int IdReport, const QString &Caption, const TParamCallback &ParamCallback,
                                     void *UserData)
{
    // A template without a "params" element skips the inherited parameter step entirely.
    if (RootChild(QStringLiteral("params")).isNull())
        return true;
    return TParamEngine::PrepareReportParams(IdReport, Caption, ParamCallback, UserData);
}

std::unique_ptr<TParamRec> TXMLEngine::CreateParamRec(int Index)
{
    const QDomElement param = ParamElement(Index);
    std::unique_ptr<TParamAdvanced> advanced;
    const QDomElement adv = param.firstChildElement(QStringLiteral("advanced"));
    if (!adv.isNull()) {
        const QString controlType = XmlTemplateAttribute(adv, QStringLiteral("control_type"));
        // kind holds atDialogGrid unless AdvancedTypeOfName sets it from control_type.
        TAdvancedType kind = atDialogGrid;
        AdvancedTypeOfName(controlType, kind);
        QStringList options;
        const QDomNamedNodeMap attrs = adv.firstChildElement(QStringLiteral("control")).attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr attr = attrs.item(i).toAttr();
            // Each attribute of the "control" child becomes a "name=value" line; for example,
            // width="300" gives "width=300".
            options << attr.name() + u'=' + attr.value();
        }
        // The DOM keeps no order of attributes; the lines are read by name, and sorted they stay the same
        // from run to run.
        options.sort();
        const QString command = XmlTemplateFirstText(adv.firstChildElement(QStringLiteral("command")));
        // An advanced parameter without SQL is refused, with the parameter's name in the message,
        // rather than built empty.
        if (command.trimmed().isEmpty())
            throw qv::Exception(QCoreApplication::translate("TXMLEngine", "У параметра \"%1\" не задан запрос (command)")
                                    .arg(XmlTemplateAttribute(param, QStringLiteral("name"))));
        QString description;
        const QDomElement custom = adv.firstChildElement(QStringLiteral("custom"));
        if (!custom.isNull())
            description = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><custom>") +
                          xmlEngineInnerXml(custom) + QStringLiteral("</custom>");
        advanced = std::make_unique<TParamAdvanced>(
            kind, &options, description, controlType, XmlTemplateAttribute(adv, QStringLiteral("master")),
            XmlTemplateAttribute(adv, QStringLiteral("key_field")),
            XmlTemplateAttribute(adv, QStringLiteral("display_field")), command);
    }
    const TParamType type = GetParamType(Index);
    const QDomElement def = param.firstChildElement(QStringLiteral("default"));
    // The default is kept as raw text; no conversion by type happens here.
    const QVariant defaultValue = def.isNull() ? qv::nullVariant() : QVariant(def.text());
    return TParamRec::CreateAdvanced(XmlTemplateAttribute(param, QStringLiteral("name")), std::move(advanced), type,
                                     XmlTemplateFlag(param, QStringLiteral("store")),
                                     XmlTemplateFlag(param, QStringLiteral("always_prompt")), defaultValue,
                                     XmlTemplateAttribute(param, QStringLiteral("prompt")),
                                     XmlTemplateAttribute(param, QStringLiteral("display")));
}

int TXMLEngine::FindParamIndex(const QString &Name)
{
    // Names are compared after CleanParamName on both sides, so the cleaned forms decide equality.
    const QString clean = CleanParamName(Name);
    const QDomElement params = RootChild(QStringLiteral("params"));
    int i = 0;
    for (QDomElement e = params.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
        if (CleanParamName(e.attribute(QStringLiteral("name"))) == clean)
            return i;
    }
    return -1;
}

QDomElement TXMLEngine::FindParamNode(const QString &Name)
{
    const int i = FindParamIndex(Name);
    return i < 0 ? QDomElement() : ParamElement(i);
}

void TXMLEngine::GetParamValue(const QString &Name, QVariant &Value)
{
    const int i = FindParamIndex(Name);
    if (i < 0) {
        Value = qv::nullVariant();
        return;
    }
    // A missing "value" element gives empty text and so Null.
    Value = XmlParamTextValue(ParamElement(i).firstChildElement(QStringLiteral("value")).text(), GetParamType(i));
}

QVariant TXMLEngine::ParamValue(const QString &Name)
{
    QVariant v;
    GetParamValue(Name, v);
    return v;
}

std::unique_ptr<qv::data::Query> TXMLEngine::CreateCommandQuery(const QString &SQL, bool OnConnection)
{
    auto query = std::make_unique<qv::data::Query>();
    query->setConnection(OnConnection ? Connection : ParamConnection);
    query->setSqlText(SQL);
    SetParamTypesFromNames(*query);
    for (const auto &param : query->parameters()) {
        const QVariant value = ParamValue(param->name());
        // Only parameters that SetParamTypesFromNames left Unknown are typed here: first from the
        // template parameter of the same name, else from the type of a non-empty value.
        if (param->dataType() == qv::data::FieldType::Unknown) {
            const int i = FindParamIndex(param->name());
            // The template's declared datatype wins over the value's type, so a ptDate parameter
            // binds as a date even while its value is Null.
            if (i >= 0)
                param->setDataType(XmlParamFieldType(GetParamType(i)));
            else if (!qv::isNullOrEmpty(value))
                param->setDataType(qv::data::fieldTypeOfVariant(value));
            // A string parameter typed here gets size 254 when no size was set.
            if (qv::data::isStringType(param->dataType()) && param->size() <= 0)
                param->setSize(254);
        }
        // Every parameter gets a value, Null when no template parameter has its name.
        param->setValue(value);
    }
    return query;
}

void TXMLEngine::RunCommandList(const QString &ElementName)
{
    const QDomElement list = RootChild(ElementName);
    // Element children run in document order, each as its own query built and executed in turn; an
    // exception from one stops the rest.
    for (QDomNode node = list.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        // The SQL is the first child's text, so it must be the element's first node, as text or
        // CDATA.
        auto query = CreateCommandQuery(XmlTemplateFirstText(node.toElement()), true);
        query->execSql();
    }
}

QString TXMLEngine::TemplateLayoutFile(const QString &ResolvedFile, const QString &Extension) const
{
    // A TemplateName on the root replaces the default layout path.
    const QString templateName = RootAttribute(QStringLiteral("TemplateName"));
    if (!templateName.isEmpty())
        return ResolveReportPath(templateName);
    const QFileInfo info(ResolvedFile);
    // completeBaseName drops only the last suffix: "a.b.xml" with ".rtf" gives "a.b.rtf" in the
    // same folder.
    return info.path() + u'/' + info.completeBaseName() + Extension;
}

void TXMLEngine::RunPrepareCommands()
{
    RunCommandList(QStringLiteral("prepare"));
}

void TXMLEngine::RunFinallyCommands()
{
    RunCommandList(QStringLiteral("finally"));
}

bool TXMLEngine::ReportNeedsConfirm(int IdReport)
{
    // A run without a stored report (the report tree runs reports so) has no setting of its own and is
    // confirmed as one whose setting is empty: otherwise a finished export would say nothing at all.
    if (IdReport == 0)
        return true;
    // Without a parameter connection, no confirmation is asked.
    if (!ParamConnection)
        return false;
    try {
        qv::data::Query query;
        query.setConnection(ParamConnection);
        // IdReport is an int, so its text adds only an optional sign and digits to the SQL.
        query.setSqlText(QStringLiteral("SELECT confirm FROM vw_main_reports WHERE id_report = ") +
                         QString::number(IdReport));
        query.open();
        qv::data::Field *confirm = query.fieldByName(u"confirm");
        // A Null setting counts as yes, and any exception, including one from open, gives false.
        return confirm->isNull() || confirm->asBoolean();
    } catch (const std::exception &) {
        return false;
    }
}

// ---------------------------------------------------------------- design

TXmlTemplateEditor SetXmlTemplateEditor(TXmlTemplateEditor Editor)
{
    // Returns the previous editor, so a test can put it back afterwards.
    TXmlTemplateEditor previous = xmlEngineTemplateEditor();
    xmlEngineTemplateEditor() = std::move(Editor);
    return previous;
}

void EditXmlTemplate(TCMPrintEngine *, const QString &ReportFile)
{
    const QString path = ResolveReportPath(ReportFile);
    // The editor changes a template that is there; a name without a file is said, not passed over.
    if (!QFileInfo::exists(path))
        throw qv::Exception(QCoreApplication::translate("TXMLEngine", "Не найден файл шаблона \"%1\": изменить можно только "
                                                                      "существующий шаблон. Положите файл шаблона в папку "
                                                                      "отчётов или выберите имеющийся в списке \"Имя файла\".")
                                .arg(ReportFile.trimmed().isEmpty() ? path : ReportFile));
    // Only a regular file of a template's size is read.
    QString reason;
    const std::optional<QByteArray> read = qv::readRegularFile(path, XmlTemplateLimit, &reason);
    if (!read)
        throw qv::Exception(QCoreApplication::translate("TXMLEngine", "Не удалось открыть файл шаблона \"%1\": %2")
                                .arg(path, reason));
    const QByteArray &bytes = *read;
    // The file is written back in the encoding it came in; a text that does not decode as declared is
    // read as the system's single-byte code page and kept in it.
    qv::xml::XmlEncoding encoding = qv::xml::XmlEncoding::detect(bytes);
    QString text;
    // When the detected encoding is invalid or the bytes do not decode in it, they are decoded as
    // Windows-1251, and that encoding is kept for writing.
    if (!encoding.isValid() || !encoding.decode(bytes, text)) {
        encoding = qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251);
        encoding.decode(bytes, text);
    }
    // Line ends are noted before normalising: if any CRLF appears, every line is written back with
    // CRLF.
    const bool crlf = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // A final line break would leave an empty last entry; dropping it avoids an extra empty line,
    // since the write loop adds a break after every line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString caption = QFileInfo(path).fileName();
    const bool accepted = xmlEngineTemplateEditor() ? xmlEngineTemplateEditor()(lines, caption)
                                                    : EditCodeDialog(TQELXMLSynEdit::staticMetaObject, lines, caption);
    // Cancel leaves the file untouched.
    if (!accepted)
        return;
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const QString &line : std::as_const(lines))
        out += line + eol;
    QByteArray encoded;
    if (encoding.kind() == qv::xml::XmlEncoding::Windows1251 || encoding.kind() == qv::xml::XmlEncoding::Latin1) {
        // Characters the code page cannot hold become character references, which the declared
        // encoding reads back unchanged.
        QString safe;
        // Code points outside the code page become decimal references; for example, U+20AC under
        // Latin-1 becomes "&#8364;".
        for (const char32_t c : out.toUcs4()) {
            if (encoding.canEncode(c))
                safe += QString::fromUcs4(&c, 1);
            else
                safe += QStringLiteral("&#%1;").arg(quint32(c));
        }
        encoded = encoding.encode(safe);
    } else {
        encoded = encoding.encode(out);
    }
    // The new text goes to a file beside the template, which replaces it only once it is written whole:
    // a full disk leaves the template as it was.
    qv::FileReplacement::Options options;
    // Both failure cases give the same message, with the native path and the reason.
    options.cannotCreate = options.cannotWrite = [&path](const QString &reason) {
        return QCoreApplication::translate("TXMLEngine", "Не удалось записать файл \"%1\" (%2). Шаблон остался прежним.")
            .arg(QDir::toNativeSeparators(path), reason);
    };
    qv::writeFileWhole(path, encoded, std::move(options));
}
