/*
 * Collects general helpers: lenient conversion of variants and strings to integers, ISO date
 * parsing and duration text, spreadsheet column letters, text files and temporary names, and
 * wildcard searches into a TObjectStringList that owns optional per-line details. Every search
 * goes through splitMask and entriesOf, which split a mask at its last '/' and list the folder's
 * entries in name order. FindFiles records the real path of its starting folder, so recursion
 * through linked folders stays inside it and enters each folder once. The system helpers take
 * memory, user, host and loaded-module information from Linux calls and Qt.
 */
#include "qel_common/util/utils.h"

#include "platform/component/component.h"
#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/core/variant.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/codepage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <cmath>
#include <cerrno>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

// ---- Variants and numbers ----

namespace {

// Converts according to the variant's own type: bool, the integer kinds, the floating kinds and
// text. Any other type, dates included, gives false, so the caller falls back to its default.
bool variantToInt(const QVariant &value, int *out)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // A true variant converts to -1, as the platform's variants always did.
        *out = value.toBool() ? -1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        // Values outside int give false instead of wrapping, e.g. a qlonglong of 3000000000.
        if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        *out = int(v);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        *out = int(std::nearbyint(d));  // banker's rounding, as variant conversions round
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Plain integers are tried first. Only when that fails is the text read as a decimal, with
        // ',' accepted as the point, so "2,5" and "2.5" both become 2.5 and then round like a
        // double, to 2.
        const int i = text.toInt(&ok);
        if (ok) {
            *out = i;
            return true;
        }
        QString normalized = text;
        normalized.replace(u',', u'.');
        const double d = normalized.toDouble(&ok);
        if (!ok)
            return false;
        // Passing through the Double case applies the same range check and rounding as a real
        // double.
        return variantToInt(QVariant(d), out);
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return false;
    default:
        return false;
    }
}

} // namespace

int VarToIntDef(const QVariant &value, int defaultValue)
{
    // Null and empty variants give the default before any conversion, and so does a value that
    // cannot be converted.
    if (qv::isNullOrEmpty(value))
        return defaultValue;
    int result = 0;
    return variantToInt(value, &result) ? result : defaultValue;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    // Accepts leading white space, one sign, then decimal digits or hex digits after '$' or "0x";
    // e.g. " -$1F" gives -31. A bare prefix, trailing spaces or any other character gives the
    // default.
    QString t = text;
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    t = t.mid(i);
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return defaultValue;
    // Every character after the prefix must be an ASCII digit, or an ASCII hex letter in base 16.
    for (QChar c : t)
        if (!(base == 10 ? c.isDigit() : (c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c))) ||
            c.unicode() > 0x7F)
            return defaultValue;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return defaultValue;
    // The sign is applied in 64 bits before the range check, so "-2147483648" fits while
    // "2147483648" gives the default.
    const qlonglong signedValue = negative ? -v : v;
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return defaultValue;
    return int(signedValue);
}

int VarStrToIntDef(const QVariant &value, int defaultValue)
{
    // Null gives the default but an unassigned variant gives 0. Strings go through StrToIntDef, so
    // they accept hex but no decimals, unlike VarToIntDef.
    if (qv::isNull(value))
        return defaultValue;
    if (qv::isUnassigned(value))
        return 0;
    if (value.typeId() == QMetaType::QString)
        return StrToIntDef(value.toString(), defaultValue);
    int result = 0;
    return variantToInt(value, &result) ? result : defaultValue;
}

bool VarIsNullOrEmpty(const QVariant &value)
{
    return qv::isNullOrEmpty(value);
}

// ---- Dates and durations ----

QString DateToIsoText(const QDateTime &value)
{
    // Milliseconds always have three digits.
    return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QVariant IsoTextToDate(const QString &text, bool showError)
{
    // Date year-month-day with '-', optional time with ':', optional fraction after '.' or ',' (whatever
    // the user's locale), anything after the recognised time ignored.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})"
        "(?:[Tt ]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3})\\d*)?)?)?"));
    QString t = text;
    const qsizetype tPos = t.indexOf(u'T', 0, Qt::CaseInsensitive);
    if (tPos >= 0)
        t[tPos] = u' ';
    const QRegularExpressionMatch m = re.match(t);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime time(0, 0);
        bool timeOk = true;
        // Hours and minutes come together. Missing seconds read as 0, because an empty capture
        // converts to 0.
        if (m.hasCaptured(4)) {
            // The fraction is padded to milliseconds: ".5" gives 500 and ".25" gives 250. Digits
            // after the third are matched but not captured.
            QString ms = m.captured(7);
            while (!ms.isEmpty() && ms.size() < 3)
                ms += u'0';
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
            timeOk = time.isValid();
        }
        // An out-of-range part, such as month 13 or hour 25, is caught here rather than by the
        // pattern and gives the null variant, with the message when showError is set.
        if (date.isValid() && timeOk)
            return QDateTime(date, time);
    }
    if (showError)
        ShowError(QCoreApplication::translate("utils", "Ошибка конвертации строки \"%1\" в дату").arg(text));
    return qv::nullVariant();
}

QString FormatDuration(const QDateTime &start, const QDateTime &finish)
{
    // Whole seconds of the absolute difference, so the order of start and finish does not matter.
    // For example, 3725 seconds gives 1 hour, 2 minutes and 5 seconds.
    const qint64 n = std::llabs(start.msecsTo(finish)) / 1000;
    if (n < 60)
        return QCoreApplication::translate("utils", "%1 сек").arg(n);
    if (n < 3600)
        return QCoreApplication::translate("utils", "%1 мин, %2 сек").arg(n / 60).arg(n % 60);
    if (n < 86400)
        return QCoreApplication::translate("utils", "%1 ч, %2 мин, %3 сек").arg(n / 3600).arg((n % 3600) / 60).arg(n % 60);
    return QCoreApplication::translate("utils", "%1 дн, %2 ч, %3 мин, %4 сек")
        .arg(n / 86400)
        .arg((n % 86400) / 3600)
        .arg((n % 3600) / 60)
        .arg(n % 60);
}

// ---- Text helpers ----

bool IsBlankText(const QString &text)
{
    // Only characters with codes up to 32 (space and control characters) count as blank; an empty
    // text is blank.
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

QByteArray TextToOem(const QString &text)
{
    return toCp866(text);
}

int MaxStringLength(const QStringList &list)
{
    // An empty list gives 0.
    qsizetype result = 0;
    for (const QString &s : list)
        result = qMax(result, s.size());
    return int(result);
}

std::unique_ptr<QBuffer> TextToStream(const QString &text)
{
    // The buffer holds the text's UTF-8 bytes and is already open for reading; the caller owns it.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(text.toUtf8());
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

QString AddBackslash(const QString &path)
{
    // Appends '/', not a backslash, unless the path is empty or already ends with one; an empty
    // path stays empty.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString UniqueComponentName(const qv::Component *owner, const QString &prefix)
{
    // Tries prefix1, prefix2 and so on, and returns the first name owner has no component of;
    // owner must not be null.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (owner->findComponent(name) == nullptr)
            return name;
    }
}

int ColumnLettersToIndex(const QString &letters)
{
    // Expects capital letters. One letter maps 'A'..'Z' to 1..26; two letters give 'A'*26+'A'-1728
    // = 27 for "AA" and 53 for "BA". Any other length gives 0.
    if (letters.size() == 1)
        return letters.at(0).unicode() - 64;
    if (letters.size() == 2)
        return letters.at(0).unicode() * 26 + letters.at(1).unicode() - 1728;
    return 0;
}

QString ColumnIndexToLetters(int index)
{
    // index-1 is taken as 16 bits, so 0 and negative indexes wrap high, and they, like anything
    // above 256, give an empty text. For example, 27 gives "AA" and 256 gives "IV".
    const auto b = static_cast<quint16>(index - 1);
    if (b >= 256)
        return QString();
    QString result;
    if (b > 25)
        result += QChar(b / 26 + 64);
    result += QChar(b % 26 + 65);
    return result;
}

// ---- Files and folders ----

TListObject::~TListObject() = default;

void TObjectStringList::checkIndex(int index) const
{
    // Any index outside 0..Count()-1 throws before the items are touched.
    if (index < 0 || index >= Count())
        throw qv::Exception(QCoreApplication::translate("utils", "Индекс списка вышел за границы (%1)").arg(index));
}

QString TObjectStringList::Strings(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].text;
}

TListObject *TObjectStringList::Objects(int index) const
{
    checkIndex(index);
    // The list keeps ownership; the pointer is null for lines added without details.
    return m_items[size_t(index)].object.get();
}

int TObjectStringList::Add(const QString &text, std::unique_ptr<TListObject> object)
{
    // The list takes over the object and the new line's index is returned.
    m_items.push_back(Item{text, std::move(object)});
    return Count() - 1;
}

void TObjectStringList::Delete(int index)
{
    checkIndex(index);
    // Erasing the line also destroys its object.
    m_items.erase(m_items.begin() + index);
}

void TObjectStringList::Clear()
{
    m_items.clear();
}

QStringList TObjectStringList::toStringList() const
{
    // Only the texts are copied; the objects stay with the list.
    QStringList out;
    out.reserve(Count());
    for (const Item &item : m_items)
        out << item.text;
    return out;
}

namespace {

// Splits "folder/pattern" into the folder part (with its separator) and the pattern.
void splitMask(const QString &mask, QString *folder, QString *pattern)
{
    const qsizetype slash = mask.lastIndexOf(u'/');
    *folder = slash >= 0 ? mask.left(slash + 1) : QString();
    *pattern = slash >= 0 ? mask.mid(slash + 1) : mask;
}

// "*.*" matches every name, also those without a dot, as the callers expect.
QStringList nameFilters(const QString &pattern)
{
    if (pattern.isEmpty() || pattern == QStringLiteral("*.*"))
        return {QStringLiteral("*")};
    return {pattern};
}

int attributesOf(const QFileInfo &info)
{
    // Every entry that is not a folder is marked archive. Read-only means not writable by this
    // process, and a leading dot means hidden.
    int attributes = 0;
    if (info.isDir())
        attributes |= faDirectory;
    else
        attributes |= faArchive;
    if (!info.isWritable())
        attributes |= faReadOnly;
    if (info.fileName().startsWith(u'.'))
        attributes |= faHidden;
    return attributes;
}

QFileInfoList entriesOf(const QString &folder, const QString &pattern)
{
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    QDir d(dir);
    d.setNameFilters(nameFilters(pattern));
    // Hidden and System let dot files and special files through, so each caller filters them
    // itself; "." and ".." never appear. Sorting by name fixes the order of every result.
    d.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    d.setSorting(QDir::Name);
    return d.entryInfoList();
}

} // namespace

qint64 FileSize64(const QString &fileName)
{
    QString folder, pattern;
    splitMask(fileName, &folder, &pattern);
    const QFileInfoList entries = entriesOf(folder, pattern);
    // The size of the first regular file the mask matches, in name order; 0 when nothing matches
    // or the folder is missing.
    for (const QFileInfo &info : entries)
        if (info.isFile())
            return info.size();
    return 0;
}

QString FileTypeName(const QString &ext)
{
    if (ext.isEmpty())
        return QString();
    // Matches by extension only, so the file name built here need not exist. ext must include its
    // dot, e.g. ".pdf", and the description is cut to 80 characters.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(GetTempFolder() + QStringLiteral("file") + ext, QMimeDatabase::MatchExtension);
    return type.comment().left(80);
}

void WriteTextFile(const QString &fileName, const QString &text, bool append)
{
    QFile file(fileName);
    // Appends only when asked and the file already exists; otherwise the whole file is written
    // with the text alone.
    const bool appending = append && file.exists();
    if (!appending) {
        qv::writeFileWhole(fileName, text.toUtf8());
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw qv::Exception(QCoreApplication::translate("utils", "Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
    // The appended text starts on a new line.
    const QByteArray bytes = '\n' + text.toUtf8();
    // errno is cleared so that a non-zero value after a failed write or flush gives their reason;
    // otherwise Qt's error text is used.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = errno != 0 ? qv::fileWriteReason(errno) : file.errorString();
        throw qv::Exception(QCoreApplication::translate("utils", "Не удалось записать файл \"%1\": %2").arg(fileName, reason));
    }
}

QString ReadTextFile(const QString &fileName)
{
    QString reason;
    // Reading is limited to TextFileLimit; any failure reported by readRegularFile is thrown with
    // its reason.
    const std::optional<QByteArray> bytes = qv::readRegularFile(fileName, TextFileLimit, &reason);
    if (!bytes)
        throw qv::Exception(QCoreApplication::translate("utils", "Не удалось прочитать файл \"%1\": %2").arg(fileName, reason));
    return QString::fromUtf8(*bytes);
}

bool CreateTempFileName(const QString &folder, const QString &prefix, QString &fileName, unsigned unique)
{
    const QString dir = AddBackslash(folder.isEmpty() ? QDir::tempPath() : folder);
    // A name is the folder, the first three prefix characters, the number's low 16 bits in capital
    // hex, then ".tmp"; e.g. "report" and 0x1A2B give "rep1A2B.tmp".
    const QString start = prefix.left(3);
    auto nameFor = [&](unsigned number) {
        return dir + start + QString::number(number & 0xFFFF, 16).toUpper() + QStringLiteral(".tmp");
    };
    fileName.clear();
    if (unique != 0) {
        // The caller's number: only the name is formed, as the caller asked.
        if (!QFileInfo(dir).isDir())
            return false;
        fileName = nameFor(unique);
        return true;
    }
    // Starts at a random number in 1..0xFFFF; each failed attempt moves to the next, 0xFFFF
    // wrapping to 1, so every number is tried before giving up.
    unsigned number = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (int attempt = 0; attempt < 0x10000; ++attempt, number = (number % 0xFFFF) + 1) {
        const QString candidate = nameFor(number);
        // O_EXCL makes the existence check and the creation one step, so two callers never receive
        // the same name. The file is left empty with mode 0600 for the caller.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            fileName = candidate;
            return true;
        }
        // Any error other than an existing name, such as a missing folder or no permission, ends
        // the search.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

QString FileVersionText(const QString &fileName)
{
    // Gives a version only for the running executable itself, compared by real path; any other
    // file gives the no-data text.
    if (QFileInfo(fileName).canonicalFilePath() != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return QStringLiteral("< No Data Available >");
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("< No Version Info >") : version;
}

void ListFiles(const QString &mask, QStringList &list, bool fullPaths)
{
    list.clear();
    QString folder, pattern;
    splitMask(mask, &folder, &pattern);
    const QFileInfoList entries = entriesOf(folder, pattern);
    for (const QFileInfo &info : entries) {
        // Dot names are skipped even though entriesOf returns them. Full paths are the mask's
        // folder part plus the name, as relative as the mask was.
        if (info.fileName().startsWith(u'.'))
            continue;
        list << (fullPaths ? folder + info.fileName() : info.fileName());
    }
}

namespace {

// Where a walk over folders began and the folders it has entered (by their real paths).
struct FolderWalk {
    QString root;
    QSet<QString> entered;

    bool inside(const QString &real) const
    {
        // The '/' after root keeps "/data/ab" from counting as inside "/data/a".
        return real == root || real.startsWith(root.endsWith(u'/') ? root : root + u'/');
    }
};

int findFilesIn(const QString &mask, int attr, TObjectStringList &list, bool dirsOnly, bool recurse, bool withInfo,
                const QString &prefix, FolderWalk &walk)
{
    QString folder, pattern;
    splitMask(mask, &folder, &pattern);
    // Each line is prefix plus the name, and the prefix carries the relative path during
    // recursion, e.g. "sub/deeper/file.txt".
    auto add = [&](const QFileInfo &info) {
        const QString line = prefix + info.fileName();
        std::unique_ptr<TListObject> details;
        if (withInfo) {
            auto fileInfo = std::make_unique<TFileListInfo>();
            fileInfo->FileName = line;
            fileInfo->Date = info.lastModified();
            fileInfo->Attributes = attributesOf(info);
            // Only the low 32 bits of the size are kept.
            fileInfo->Size = quint32(quint64(info.size()) & 0xFFFFFFFFu);
            details = std::move(fileInfo);
        }
        list.Add(line, std::move(details));
    };
    const QFileInfoList entries = entriesOf(folder, pattern);
    for (const QFileInfo &info : entries) {
        const int attributes = attributesOf(info);
        // Hidden entries, and folders, only when the attribute mask asks for them.
        if ((attributes & faHidden) && !(attr & faHidden))
            continue;
        if (info.isDir()) {
            if (!(attr & faDirectory) || info.fileName().startsWith(u'.'))
                continue;
            // A folder reached through a link only when it lies inside the folder the walk began in, and
            // each folder once: the walk never leaves the folder nor goes round a loop of links.
            const QString real = info.canonicalFilePath();
            // A link to nothing has an empty real path and is skipped, as are folders outside the
            // walk's root and folders already entered.
            if (real.isEmpty() || !walk.inside(real) || walk.entered.contains(real))
                continue;
            walk.entered.insert(real);
            if (dirsOnly)
                add(info);
            if (recurse)
                findFilesIn(folder + info.fileName() + u'/' + pattern, attr, list, dirsOnly, recurse, withInfo,
                            prefix + info.fileName() + u'/', walk);
        } else if (info.isFile() && !dirsOnly) {
            // FIFOs, devices, sockets and links to them or to nothing are no files to list.
            add(info);
        }
    }
    // Counts every line of the list, including those it held before the call.
    return list.Count();
}

} // namespace

int FindFiles(const QString &mask, int attr, TObjectStringList &list, bool dirsOnly, bool recurse, bool withInfo,
              const QString &prefix)
{
    QString folder, pattern;
    splitMask(mask, &folder, &pattern);
    FolderWalk walk;
    // The walk starts from the real path of the mask's folder; a missing folder adds nothing and
    // returns the current count.
    walk.root = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    if (walk.root.isEmpty())
        return list.Count();
    // Marking the root as entered keeps a link back to it from being walked again.
    walk.entered.insert(walk.root);
    return findFilesIn(mask, attr, list, dirsOnly, recurse, withInfo, prefix, walk);
}

int FindAllFiles(const QString &mask, TObjectStringList &list, bool dirsOnly, bool recurse, bool withInfo)
{
    return FindFiles(mask, faAnyFile, list, dirsOnly, recurse, withInfo, QString());
}

namespace {

void appendSubfoldersBelow(const QString &folder, const QString &relative, TObjectStringList &list)
{
    TObjectStringList names;
    // Lists folders only, one level at a time. Each folder found is appended and then descended
    // into at once, so a folder's subfolders come right after it.
    FindFiles(folder + relative + QStringLiteral("/*.*"), faAnyFile, names, true, false, false, QString());
    for (int i = 0; i < names.Count(); ++i) {
        const QString path = relative + u'/' + names.Strings(i);
        list.Add(path);
        appendSubfoldersBelow(folder, path, list);
    }
}

} // namespace

int ListSubfolders(const QString &folder, TObjectStringList &list)
{
    // folder is joined directly to "*.*", so it must end with '/'; the first level's lines are
    // names relative to it.
    FindFiles(folder + QStringLiteral("*.*"), faAnyFile, list, true, false, false, QString());
    // Every line the list holds now, those it had before included, is a folder to descend into.
    const int after = list.Count();
    for (int i = 0; i < after; ++i)
        appendSubfoldersBelow(folder, list.Strings(i), list);
    return list.Count();
}

// ---- System ----

void GetMemoryStatus(TMemoryStatus &status)
{
    // Resets every field first, so a failing sysinfo leaves all amounts at 0 with only Length set.
    status = TMemoryStatus();
    status.Length = 32;
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return;
    // sysinfo counts in units of mem_unit bytes; a unit of 0 is read as 1.
    const quint64 unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    status.TotalPhys = quint64(info.totalram) * unit;
    // Buffer memory counts as available along with free memory.
    status.AvailPhys = quint64(info.freeram + info.bufferram) * unit;
    status.TotalPageFile = quint64(info.totalram + info.totalswap) * unit;
    status.AvailPageFile = quint64(info.freeram + info.bufferram + info.freeswap) * unit;
    status.TotalVirtual = status.TotalPageFile;
    status.AvailVirtual = status.AvailPageFile;
    // Percent of physical memory in use; e.g. 8 GB total with 2 GB available gives 75. It is
    // skipped when the total is 0.
    if (status.TotalPhys > 0)
        status.MemoryLoad = quint32(100 - (status.AvailPhys * 100) / status.TotalPhys);
}

bool IsKeyDown(int virtualKey)
{
    // Only Shift, Control and Alt can be asked about, through the current modifier state; any
    // other key reads as up.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case VK_SHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

QString GetComputerNameText()
{
    return QSysInfo::machineHostName();
}

QString GetUserNameText()
{
    // The name of the effective user id from the password database, else the USER variable.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString GetTempFolder()
{
    return AddBackslash(QDir::tempPath());
}

QString GetSystemFolder()
{
    // The first of these library folders that exists; /usr/lib when none does.
    for (const char *candidate : {"/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        if (QFileInfo(QString::fromLatin1(candidate)).isDir())
            return QString::fromLatin1(candidate);
    }
    return QStringLiteral("/usr/lib");
}

void ListLoadedModules(QStringList &list)
{
    list.clear();
    // The executable comes first. The callback then adds each loaded object that has a name, which
    // leaves out the program's own unnamed entry, and returns 0 so the iteration goes on.
    list << QCoreApplication::applicationFilePath();
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<QStringList *>(data)->append(QFile::decodeName(info->dlpi_name));
            return 0;
        },
        &list);
}
