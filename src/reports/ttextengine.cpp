/*
 * Exports query rows to text files, driven by an XML template. Execute loads the template, asks
 * for parameters and runs the prepare commands. The user then either picks one file, or picks a
 * folder whose file names, and optional groups, come from the template's "filename" query. Each
 * file is written through a FileReplacement. WriteRowsIn walks the "rows" elements recursively:
 * each opens its "command" query with parameters taken from the master record, writes one line per
 * record from its "fields" list, and recurses into nested "rows" with that record as master. A
 * Context holds the quote, separator, formats and encoded bytes not yet written. m_context points
 * at it only during Execute; otherwise WriteRows and WriteLine collect lines in Lines.
 */
#include "reports/ttextengine.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/data/basetype.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/util/utils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QtEndian>

#include <vector>

namespace {

bool textEngineIsBlob(qv::data::FieldType type)
{
    // A field counts as a blob when its storage kind is bytes.
    return qv::data::storageKindOf(type) == qv::data::StorageKind::Bytes;
}

// The text of a character code: codes below 256 are bytes of code page 1251, higher codes Unicode
// code points. Nothing for codes that name no character.
QString textEngineCharText(const QString &code)
{
    bool ok = false;
    // The code is trimmed and must parse as an unsigned number. For example, "65" gives the
    // character of cp1251 byte 65, while "8364" gives code point 8364.
    const uint value = code.trimmed().toUInt(&ok);
    // A code that does not parse, or a code of 0, gives an empty text.
    if (!ok || value == 0)
        return QString();
    if (value < 256)
        return qv::fromCp1251(QByteArray(1, char(value)));
    // Surrogate halves and values beyond the Unicode range name no character, so they give an
    // empty text.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return QString();
    const char32_t c = value;
    return QString::fromUcs4(&c, 1);
}

// The text of a blob field; with checkUnicode, bytes that hold UTF-16LE text are read as such (a
// leading byte-order mark, or the "?" it used to become, dropped).
QString textEngineBlobText(const qv::data::Field *field, bool checkUnicode)
{
    const QString text = field->asString();
    // An empty text, or a field without the check, is returned as asString gives it.
    if (text.isEmpty() || !checkUnicode)
        return text;
    const QByteArray bytes = field->asBytes();
    if (!TextEngineIsUnicodeText(bytes))
        return text;
    // TextEngineIsUnicodeText has accepted only even byte counts, so size / 2 covers every byte.
    // Each unit is read as little-endian, whatever the host's byte order.
    QString wide(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    for (QChar &c : wide)
        c = QChar(qFromLittleEndian<char16_t>(c.unicode()));
    // Only one leading character is dropped.
    if (wide.startsWith(QChar(0xFEFF)) || wide.startsWith(u'?'))
        wide.remove(0, 1);
    return wide;
}

// The formats of a field, read once for all its values.
struct TextEngineFormats {
    qv::data::NumberDisplayFormat number;
    qv::data::DateTimeDisplayFormat dateTime;
};

QString textEngineFieldValue(const qv::data::Field *field, const TextEngineFormats &formats, bool checkUnicode,
                             const qv::data::FormatSettings &settings)
{
    using namespace qv::data;
    const FieldType type = field->dataType();
    if (textEngineIsBlob(type))
        return textEngineBlobText(field, checkUnicode);
    const QVariant value = field->value();
    if (qv::isNullOrEmpty(value))
        return QString();
    // One format string builds both kinds of format, and the field's type decides which one is
    // used.
    if (!formats.number.isEmpty() && isNumericType(type))
        return formats.number.format(value.toDouble(), settings);
    if (!formats.dateTime.isEmpty() && isDateTimeType(type)) {
        // Only the date and the time of day are shown: a value made in UTC needs no time-zone lookup.
        const QDateTime dt = value.metaType().id() == QMetaType::QDate
                                 ? QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)
                             : value.metaType().id() == QMetaType::QTime
                                 ? QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC)
                                 : value.toDateTime();
        return formats.dateTime.format(dt, settings);
    }
    // Fields with no matching format, or of other types, get the default display text.
    return DisplayFormat::defaultText(value, type, settings);
}

struct TextEngineFile {
    QString path;
    QString group;
};

} // namespace

// ---------------------------------------------------------------- lines

QString TextEngineFieldText(const QString &Text, int Length, const QString &FillChar, const QString &Quote)
{
    QString text = Text;
    // Text is cut or padded only when Length is above 0. For example, "abcdef" with length 4 gives
    // "abcd".
    if (Length > 0) {
        if (text.size() >= Length)
            text.truncate(Length);
        else if (!FillChar.isEmpty())
            text = text.rightJustified(Length, FillChar.at(0));
        else
            text = text.leftJustified(Length, u' ');
    }
    if (!Quote.isEmpty()) {
        const QChar q = Quote.at(0);
        // The quote character inside the text is doubled before the text is enclosed. With quote
        // ", the text a"b becomes "a""b".
        text.replace(q, QString(2, q));
        text = q + text + q;
    }
    return text;
}

namespace {

// One field element of a "fields" list, read once per list rather than once per line.
struct TextEngineFieldDef {
    QString fieldName;
    TextEngineFormats formats;
    bool checkUnicode = false;
    // When the element has a child node, its text is used as fixed text wherever the record has no
    // field of that name.
    bool hasChild = false;
    QString childText;
    QString charText;
    // 0 means no fixed width. A non-numeric or negative attribute also ends up as no width.
    int length = 0;
    QString fillChar;
};

std::vector<TextEngineFieldDef> textEngineFieldDefs(const QDomElement &fields)
{
    std::vector<TextEngineFieldDef> defs;
    for (QDomElement e = fields.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        TextEngineFieldDef def;
        def.fieldName = e.attribute(QStringLiteral("fieldname"));
        const QString format = e.attribute(QStringLiteral("format"));
        def.formats = {qv::data::NumberDisplayFormat(format), qv::data::DateTimeDisplayFormat(format)};
        def.checkUnicode = XmlTemplateFlag(e, QStringLiteral("check_unicode"));
        // Only the first child counts: the text of an element, or the value of a text node.
        def.hasChild = e.hasChildNodes();
        if (def.hasChild)
            def.childText = e.firstChild().isElement() ? e.firstChild().toElement().text() : e.firstChild().nodeValue();
        def.charText = textEngineCharText(e.attribute(QStringLiteral("char")));
        def.length = e.attribute(QStringLiteral("length")).trimmed().toInt();
        // Every line pads each field to its length: a length far beyond any fixed-width field would make
        // lines of gigabytes.
        if (def.length > TextEngineMaxFieldLength)
            throw qv::Exception(QCoreApplication::translate("TTextEngine", "Длина поля %1 в шаблоне больше допустимой (%2)")
                                    .arg(def.length)
                                    .arg(TextEngineMaxFieldLength));
        def.fillChar = e.attribute(QStringLiteral("fillchar"));
        defs.push_back(std::move(def));
    }
    return defs;
}

// The query's field of each def (null where there is none), looked up once per query.
std::vector<const qv::data::Field *> textEngineDefFields(const std::vector<TextEngineFieldDef> &defs,
                                                          qv::data::DataSet *query)
{
    std::vector<const qv::data::Field *> fields;
    fields.reserve(defs.size());
    for (const TextEngineFieldDef &def : defs)
        fields.push_back(query && !def.fieldName.isEmpty() ? query->findField(def.fieldName) : nullptr);
    return fields;
}

QString textEngineLineOf(const std::vector<TextEngineFieldDef> &defs, const std::vector<const qv::data::Field *> &fields,
                         int ordinal, const QString &quote, const QString &separator,
                         const qv::data::FormatSettings &settings)
{
    QString line;
    line.reserve(256);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const TextEngineFieldDef &def = defs[i];
        // The text source is chosen in this order: the record's field, the element's child text,
        // the "ordinal" name, and then the "char" attribute. An ordinal of -1 gives an empty text.
        QString text;
        if (const qv::data::Field *field = fields[i])
            text = textEngineFieldValue(field, def.formats, def.checkUnicode, settings);
        else if (def.hasChild)
            text = def.childText;
        else if (def.fieldName == QLatin1String("ordinal"))
            text = ordinal >= 0 ? QString::number(ordinal) : QString();
        else
            text = def.charText;
        if (quote.isEmpty() && def.length > 0) {
            // Cut or padded in place, as TextEngineFieldText does it.
            const qsizetype pad = def.length - text.size();
            // For example, with length 3 the text "abcd" has pad -1 and writes "abc".
            if (pad <= 0) {
                line += QStringView(text).left(def.length);
            } else if (!def.fillChar.isEmpty()) {
                line.resize(line.size() + pad, def.fillChar.at(0));
                line += text;
            } else {
                line += text;
                line.resize(line.size() + pad, u' ');
            }
        } else if (quote.isEmpty()) {
            line += text;
        } else {
            // When quoted, the text is cut or padded first and then quoted, so the quotes lie
            // outside the width. For example, "ab" with length 3 and quote ' gives 'ab '.
            line += TextEngineFieldText(text, def.length, def.fillChar, quote);
        }
        // The separator goes between fields, never after the last one.
        if (i + 1 < defs.size())
            line += separator;
    }
    return line;
}

} // namespace

QString TextEngineLine(const QDomElement &Fields, qv::data::DataSet *Query, int Ordinal, const QString &Quote,
                       const QString &Separator, const qv::data::FormatSettings &Settings)
{
    // This public form parses the field list on each call. WriteRowsIn parses it once for all the
    // lines of a query.
    const std::vector<TextEngineFieldDef> defs = textEngineFieldDefs(Fields);
    return textEngineLineOf(defs, textEngineDefFields(defs, Query), Ordinal, Quote, Separator, Settings);
}

bool TextEngineIsUnicodeText(const QByteArray &Bytes)
{
    // An empty or odd-sized buffer cannot hold whole UTF-16 units.
    if (Bytes.isEmpty() || Bytes.size() % 2 != 0)
        return false;
    // Plain text: every byte a printable 7-bit character, tab, CR or LF.
    bool plain = true;
    bool high = false;
    for (const char b : Bytes) {
        const auto u = static_cast<unsigned char>(b);
        high = high || u >= 0x80;
        if (!((u >= 0x20 && u < 0x7F) || u == '\t' || u == '\r' || u == '\n'))
            plain = false;
    }
    // Plain 7-bit text is treated as 8-bit. For example, the bytes of "ab" are even in number, but
    // they are plain, so the answer is false.
    if (plain)
        return false;
    // UTF-8 with characters beyond 7 bits is how the system itself stores texts in blobs.
    if (high) {
        // Stateless decoding judges the whole buffer at once. If it is valid UTF-8, it is not
        // taken as UTF-16.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(Bytes);
        if (!utf8.hasError() && !decoded.isNull())
            return false;
    }
    const auto *p = reinterpret_cast<const uchar *>(Bytes.constData());
    const qsizetype n = Bytes.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        // Each unit is built little-endian from its two bytes.
        const char16_t c = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        // A high surrogate must be followed by a low one, and a pair that lands in private use is
        // refused.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n)
                return false;
            const char16_t next = char16_t(p[2 * i + 2] | (p[2 * i + 3] << 8));
            if (!QChar::isLowSurrogate(next))
                return false;
            const char32_t code = QChar::surrogateToUcs4(c, next);
            if (QChar::category(code) == QChar::Other_PrivateUse)
                return false;
            // The low half is skipped, because the pair has been checked as a whole.
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        // Control codes other than tab, CR and LF are refused. For example, "A" as 41 00 passes
        // the plain check as not plain, and its unit 0x0041 is accepted.
        if (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
        // C1 controls from 0x7F to 0x9F and private-use characters mark the bytes as not being
        // text.
        if ((c >= 0x7F && c < 0xA0) || QChar::category(c) == QChar::Other_PrivateUse)
            return false;
    }
    return true;
}

QByteArray TextEngineEncode(const QString &Text, const QString &Encoding)
{
    // Only exactly "oem" selects the OEM code page. Any other value, including an empty one, gives
    // cp1251.
    return Encoding == QLatin1String("oem") ? TextToOem(Text) : qv::toCp1251(Text);
}

namespace {

// Where a write to the path would land on the disk: links followed, through the deepest part of the path
// that exists (a loop of links is given up after a few turns and answers an empty path).
QString textEngineDiskPath(const QString &path, int turns = 0)
{
    // After 40 steps through links, the path is given up as a loop.
    if (turns > 40)
        return QString();
    const QFileInfo info(path);
    if (info.isSymLink())
        return textEngineDiskPath(info.symLinkTarget(), turns + 1);
    // An existing path is answered with its canonical form, with links resolved.
    if (info.exists())
        return info.canonicalFilePath();
    const QString parent = info.absolutePath();
    // The root of the file system answers itself and ends the walk up.
    if (parent == info.absoluteFilePath())
        return parent;
    const QString resolved = textEngineDiskPath(parent, turns + 1);
    // A missing path is its resolved parent plus its own name. An empty answer from above is
    // passed on as it is.
    return resolved.isEmpty() ? QString() : resolved + u'/' + info.fileName();
}

} // namespace

QString TextEngineFilePath(const QString &Folder, const QString &Name)
{
    QString name = Name;
    // Backslashes become slashes, so the checks below see both kinds of separator.
    name.replace(u'\\', u'/');
    const auto refuse = [&Name]() {
        return qv::Exception(QCoreApplication::translate("TTextEngine",
                                                         "Недопустимое имя файла \"%1\": файл должен лежать в выбранном каталоге")
                                 .arg(Name));
    };
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // An empty name, an absolute path or a drive prefix such as "C:x.txt" is refused.
    if (name.trimmed().isEmpty() || name.startsWith(u'/') || drive.match(name).hasMatch())
        throw refuse();
    const QStringList parts = name.split(u'/');
    for (const QString &part : parts) {
        // Any ".." part is refused, even one such as "a/../b" that would stay inside the folder.
        if (part == QLatin1String(".."))
            throw refuse();
    }
    // A trailing slash names a folder, not a file.
    if (name.endsWith(u'/'))
        throw refuse();
    const QString base = QDir::cleanPath(QDir(Folder).absolutePath());
    const QString path = QDir::cleanPath(base + u'/' + name);
    // After cleaning, the path must still lie below the folder. For example, folder /out with name
    // "./x" gives /out/x and passes.
    if (!path.startsWith(base + u'/'))
        throw refuse();
    // A link inside the folder (the file's name, or a folder on its way) must not lead the write out of it.
    const QString diskBase = textEngineDiskPath(base);
    const QString diskPath = textEngineDiskPath(path);
    // When the folder's disk path is the root "/", it is compared without adding a second slash.
    if (diskBase.isEmpty() || diskPath.isEmpty() || !diskPath.startsWith(diskBase == u'/' ? diskBase : diskBase + u'/'))
        throw refuse();
    return path;
}

// ---------------------------------------------------------------- TTextEngine

struct TTextEngine::Context {
    QString quote;
    QString separator;
    qv::data::FormatSettings settings;
    // It starts at -1, so the first record always sets the cursor.
    int lastPercent = -1;
    // While a file is written: the file, and the encoded lines not yet handed to it (CR LF after each).
    // The lines go to the file in pieces of a few hundred kilobytes as they are made, so that neither
    // the text nor the bytes of a large export are ever held whole. The file replaces the one of its
    // name only when whole, so a run that fails on the way leaves the file that was there as it was.
    qv::FileReplacement *out = nullptr;
    QByteArray pending;
    QString encoding;

    // 256 << 10 = 262144 bytes.
    static constexpr qsizetype flushSize = qsizetype(256) << 10;

    void add(QStringList &lines, const QString &line)
    {
        // Without a file, the lines are collected in the list. That is how WriteRows and WriteLine
        // work outside Execute.
        if (!out) {
            lines << line;
            return;
        }
        pending.append(TextEngineEncode(line, encoding));
        // CR LF follows every line, the last one included.
        pending.append("\r\n", 2);
        // The bytes are written once they reach the piece size. The rest waits for the next line
        // or for the final flush.
        if (pending.size() >= flushSize)
            flush();
    }
    void flush()
    {
        if (!pending.isEmpty())
            out->write(pending);
        pending.resize(0); // keeps its capacity for the next piece
    }
    // The file of the path, replaced through a link to it; failures say which file the user chose.
    static qv::FileReplacement::Options fileOptions(const QString &path)
    {
        qv::FileReplacement::Options options;
        // The file behind a link of that name is replaced, and each failure message names the path
        // the user chose.
        options.followSymLink = true;
        const auto failed = [path](const QString &reason) {
            return QCoreApplication::translate("TTextEngine", "Не удалось записать файл \"%1\": %2").arg(path, reason);
        };
        options.cannotCreate = failed;
        options.cannotWrite = failed;
        return options;
    }
};

// A replaceable static hook. It answers false on cancel, and then the path is left as it was.
TTextEngine::TOutputChoice TTextEngine::ChooseOutput = [](bool folder, const QString &title, QString &path) {
    if (folder) {
        const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, path);
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    }
    // The save dialog suggests the "txt" extension.
    return ExecuteSaveDialog(title,
                             QCoreApplication::translate("TTextEngine", "Текстовые файлы|*.txt|Все файлы|*.*"),
                             QStringLiteral("txt"), true, path);
};

TTextEngine::TTextEngine() = default;
TTextEngine::~TTextEngine() = default;

QStringList TTextEngine::ClassNames() const
{
    return QStringList{QStringLiteral("TTextEngine")} + TXMLEngine::ClassNames();
}

bool TTextEngine::CanPrint()
{
    return false;
}

void TTextEngine::GetEngineName(QString &Name)
{
    Name = QCoreApplication::translate("TTextEngine", "Экспорт в текстовый файл");
}

void TTextEngine::WriteRows(const QDomElement &RowsElement, qv::data::DataSet *Master)
{
    // During Execute the run's context is used, so the lines go to its file. Otherwise a local
    // context is built from the template's root attributes.
    if (m_context) {
        // The master's record number becomes the ordinal. Without a master it is -1.
        WriteRowsIn(*m_context, RowsElement, Master, Master ? Master->recNo() : -1);
        return;
    }
    Context context;
    context.quote = RootAttribute(QStringLiteral("quote"));
    context.separator = RootAttribute(QStringLiteral("separator"));
    WriteRowsIn(context, RowsElement, Master, Master ? Master->recNo() : -1);
}

void TTextEngine::WriteLine(const QDomElement &Fields, qv::data::DataSet *Query, int Ordinal, const QString &Quote,
                            const QString &Separator)
{
    // Outside a run, the default format settings apply.
    const QString line =
        TextEngineLine(Fields, Query, Ordinal, Quote, Separator, m_context ? m_context->settings : qv::data::FormatSettings());
    if (m_context)
        m_context->add(Lines, line);
    else
        Lines << line;
}

void TTextEngine::WriteRowsIn(Context &context, const QDomElement &RowsElement, qv::data::DataSet *Master,
                              int MasterOrdinal)
{
    std::unique_ptr<qv::data::Query> query;
    const QDomElement command = RowsElement.firstChildElement(QStringLiteral("command"));
    // A query exists only when the rows element has a "command" child.
    if (!command.isNull()) {
        query = CreateCommandQuery(XmlTemplateFirstText(command), true);
        if (Master) {
            for (const auto &param : query->parameters()) {
                // Parameters are matched to master fields by their cleaned name. A master field
                // wins over the name "ordinal".
                const QString name = CleanParamName(param->name());
                if (const qv::data::Field *field = Master->findField(name)) {
                    // Only a parameter of unknown type takes the field's type, and for strings
                    // also its size.
                    if (param->dataType() == qv::data::FieldType::Unknown) {
                        param->setDataType(field->dataType());
                        if (qv::data::isStringType(field->dataType()))
                            param->setSize(field->size());
                    }
                    param->setValue(field->value());
                } else if (name == QLatin1String("ordinal")) {
                    if (param->dataType() == qv::data::FieldType::Unknown)
                        param->setDataType(qv::data::FieldType::Integer);
                    // An "ordinal" parameter without a matching field gets the master's current
                    // record number.
                    param->setValue(Master->recNo());
                }
            }
        }
        query->open();
    }
    // A rows attribute that is present overrides the root's even when it is empty, so quote=""
    // turns quoting off for that element.
    const QString quote = RowsElement.hasAttribute(QStringLiteral("quote")) ? RowsElement.attribute(QStringLiteral("quote"))
                                                                            : context.quote;
    const QString separator = RowsElement.hasAttribute(QStringLiteral("separator"))
                                  ? RowsElement.attribute(QStringLiteral("separator"))
                                  : context.separator;
    const QDomElement fieldsElement = RowsElement.firstChildElement(QStringLiteral("fields"));
    const std::vector<TextEngineFieldDef> defs = textEngineFieldDefs(fieldsElement);
    const std::vector<const qv::data::Field *> fields = textEngineDefFields(defs, query.get());
    const auto writeLine = [&](int ordinal) {
        // A rows element without "fields" writes no lines but still runs its children.
        if (!fieldsElement.isNull())
            context.add(Lines, textEngineLineOf(defs, fields, ordinal, quote, separator, context.settings));
    };
    const auto children = [&](qv::data::DataSet *master, int ordinal) {
        for (QDomElement child = RowsElement.firstChildElement(QStringLiteral("rows")); !child.isNull();
             child = child.nextSiblingElement(QStringLiteral("rows")))
            WriteRowsIn(context, child, master, ordinal);
    };
    if (query) {
        // Only top-level queries drive the progress cursor. Nested ones, which have a master,
        // count 0.
        const int count = Master ? 0 : query->recordCount();
        for (; !query->eof(); query->next()) {
            const int recNo = query->recNo();
            if (!Master) {
                // The percentage cursor changes only when the percentage does.
                const int percent = PercentValue(0, count, recNo, 100);
                if (percent != context.lastPercent) {
                    context.lastPercent = percent;
                    // The cursor is set only when a GUI application exists.
                    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
                        SetProgressCursor(0, count, recNo);
                }
            }
            writeLine(recNo);
            // Each nested "rows" element runs once per record, with this record as its master.
            children(query.get(), recNo);
        }
    } else {
        // Without a command, one line is written with the master's ordinal. The children get no
        // master, so their parameters are not filled from above.
        writeLine(MasterOrdinal);
        children(nullptr, MasterOrdinal);
    }
}

void TTextEngine::Execute(const QString &ReportFile, const QString &Caption, bool, const TParamCallback &ParamCallback,
                          void *UserData, int IdReport, QVariant &Result)
{
    Result = qv::nullVariant();
    // Values an earlier run left pending (it failed or was cancelled) are never this run's to remember.
    PendingRememberedValues.clear();
    // Runs without a QApplication skip the cursors.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    Context context;
    // Whatever happens, the template goes, the cursors return and no context stays behind.
    struct Cleanup {
        TTextEngine *engine;
        bool gui;
        // Runs on every exit, exceptions included. It detaches the context first, so no later call
        // writes into a context that no longer exists.
        ~Cleanup()
        {
            engine->m_context = nullptr;
            engine->Lines.clear();
            engine->FreeTemplate();
            if (gui) {
                RestoreProgressCursor();
                QApplication::restoreOverrideCursor();
            }
        }
    } cleanup{this, gui};

    QString path = ReportFile;
    // The path is passed by reference to LoadTemplate.
    LoadTemplate(path);
    // Refused parameters end the run before the prepare commands, so no finally commands are due.
    if (!PrepareReportParams(IdReport, Caption, ParamCallback, UserData))
        return;
    RunPrepareCommands();

    std::vector<TextEngineFile> files;
    const QDomElement fileNames = RootChild(QStringLiteral("filename"));
    if (!fileNames.isNull()) {
        // Folder is the starting point of the dialog, and it is updated only when the user
        // accepts.
        QString folder = Folder;
        if (!ChooseOutput(true, QCoreApplication::translate("TTextEngine", "Выберите каталог для сохранения файла"),
                          folder)) {
            RunFinallyCommands();
            return;
        }
        Folder = folder;
        // The query's first field gives each file name and its second field, if present, the
        // group.
        auto query = CreateCommandQuery(XmlTemplateFirstText(fileNames), true);
        query->open();
        const QList<qv::data::Field *> &fields = query->fields();
        // Every name is checked before any file is written.
        for (; !query->eof(); query->next()) {
            // A query with no fields yields an empty name, which TextEngineFilePath refuses.
            const QString name = fields.isEmpty() ? QString() : fields.at(0)->asString();
            // A refused name throws here, before any file is opened.
            files.push_back({TextEngineFilePath(folder, name), fields.size() > 1 ? fields.at(1)->asString() : QString()});
        }
    } else {
        // The user's own choice is used as given, without the folder check.
        QString name = FileName;
        if (!ChooseOutput(false, QCoreApplication::translate("TTextEngine", "Сохранение файла"), name)) {
            RunFinallyCommands();
            return;
        }
        FileName = name;
        files.push_back({name, QString()});
    }

    context.quote = RootAttribute(QStringLiteral("quote"));
    context.separator = RootAttribute(QStringLiteral("separator"));
    const QString decimal = RootAttribute(QStringLiteral("DecimalSeparator"));
    // Only the first character of the decimal separator is used.
    if (!decimal.isEmpty())
        context.settings.decimalSeparator = decimal.at(0);
    const QString dateFormat = RootAttribute(QStringLiteral("DateFormat"));
    if (!dateFormat.isEmpty())
        context.settings.shortDateFormat = dateFormat;
    const QString timeFormat = RootAttribute(QStringLiteral("TimeFormat"));
    if (!timeFormat.isEmpty())
        context.settings.longTimeFormat = timeFormat;
    // The context is set only once its settings are complete, so WriteRows and WriteLine calls
    // made while writing see them.
    m_context = &context;

    context.encoding = RootAttribute(QStringLiteral("encoding"));
    const QDomElement root = Template->documentElement();
    for (const TextEngineFile &file : files) {
        Lines.clear();
        // Each file gets its own replacement and starts with an empty Lines list.
        qv::FileReplacement out(file.path, Context::fileOptions(file.path));
        context.out = &out;
        context.pending.resize(0);
        // The reserve covers the flush threshold plus room for the line that crosses it.
        context.pending.reserve(Context::flushSize + 4096);
        // The guard clears the pointer before out is destroyed, on an exception as well.
        const auto detach = qScopeGuard([&context] { context.out = nullptr; });
        for (QDomElement rows = root.firstChildElement(QStringLiteral("rows")); !rows.isNull();
             rows = rows.nextSiblingElement(QStringLiteral("rows"))) {
            const QString group = rows.attribute(QStringLiteral("Group"));
            // Rows with no Group, or a file with no group, are written to every file. For example,
            // a file of group "A" gets rows of "A" and rows with no group, but skips rows of "B".
            if (!file.group.isEmpty() && !group.isEmpty() && group != file.group)
                continue;
            WriteRowsIn(context, rows, nullptr, -1);
        }
        context.flush();
        // Files are committed one at a time, so when a later file fails, the earlier ones have
        // already been replaced.
        out.commit();
    }
    m_context = nullptr;

    RunFinallyCommands();
    // Parameter values are remembered only after every file has been committed.
    RememberParamValues();
    // The closing note depends on the report's confirm setting.
    if (ReportNeedsConfirm(IdReport))
        ShowInfo(Caption + QStringLiteral("\r\n") + QCoreApplication::translate("TTextEngine", "Действие завершено"));
}

void RegisterTextEngine()
{
    auto engine = std::make_unique<TTextEngine>();
    // The template is designed in the XML editor.
    engine->DesignHandler = EditXmlTemplate;
    RegisterReportEngine(std::move(engine));
}
