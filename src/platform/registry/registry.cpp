/*
 * Emulates a tree of keys and named values, addressed by backslash paths, on top of a QSettings
 * ini file. Key names become ini groups and value names become ini keys after percent-escaping.
 * Both are found without regard to case, and an empty key is kept alive by an @key marker. Before
 * the file is opened it is checked line by line, and the verdict is cached per path by size and
 * modification time; a broken file is left untouched and the object works on a private temporary
 * file instead. Every method calls prepareWrite before it changes anything, and every sync goes
 * through registrySync, which reports the first failed write of the own file.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registrywritefailure.h"
#include "platform/registry/settingsfileproblem.h"

#include "platform/core/filereplacement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>
#include <utility>

#include <sys/statvfs.h>
#include <unistd.h>

namespace qv {

// Writes the pending changes and tells a failure to the handler of registrywritefailure.h; changed says
// whether this object changed anything since its last sync.
void registrySync(QSettings &settings, bool ownFile, bool changed);

namespace {

// Marker value that keeps an empty key in the file (ini files drop empty groups).
const QString kKeyMarker = QStringLiteral("@key");
// Name under which a key's default (unnamed) value is stored.
const QString kDefaultValue = QStringLiteral("@default");

// QSettings treats '/' and '\' as group separators; '@' starts our own markers.
QString encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    // '%' is escaped too, so decoding is unambiguous: a name "a/b" is stored as "a%2Fb" and a
    // literal "%2F" as "%252F". '@' is escaped only in first place, where the markers start, so no
    // user name can equal "@key" or "@default".
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else if (c == u'@' && i == 0)
            out += QStringLiteral("%40");
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Any '%' followed by two hex digits becomes that character, for example "a%2Fb" gives
        // "a/b"; a '%' without two valid hex digits after it is kept as it is.
        if (stored.at(i) == u'%' && i + 2 < stored.size()) {
            bool ok = false;
            const int code = stored.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += stored.at(i);
    }
    return out;
}

QString encodeValueName(const QString &name)
{
    // The unnamed default value is stored as "@default"; a real value called "@default" is stored
    // as "%40default", so the two never clash.
    return name.isEmpty() ? kDefaultValue : encodeName(name);
}

QString decodeValueName(const QString &stored)
{
    return stored == kDefaultValue ? QString() : decodeName(stored);
}

QString findCaseInsensitive(const QStringList &names, const QString &wanted)
{
    // An exact match is tried first, so when stored names differ only in case the caller's
    // spelling wins. An empty result tells callers to use their own encoded spelling for a new
    // entry.
    for (const QString &n : names)
        if (n == wanted)
            return n;
    for (const QString &n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

bool toInteger(const QVariant &v, int *out)
{
    // Values come back from the ini file as text, so a stored 5 reads as "5". Booleans and the
    // words true and false (any case, trimmed) give 1 and 0, other text must be a decimal integer,
    // and on failure *out is left unchanged.
    bool ok = false;
    int result = 0;
    if (v.typeId() == QMetaType::Bool) {
        result = v.toBool() ? 1 : 0;
        ok = true;
    } else {
        const QString text = v.toString().trimmed();
        if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
            result = 1;
            ok = true;
        } else if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
            result = 0;
            ok = true;
        } else {
            result = text.toInt(&ok);
        }
    }
    if (ok)
        *out = result;
    return ok;
}

// The verdict on one settings file, kept while the file stays as it was checked.
struct SettingsFileCheck {
    // -1 never equals the size of an existing file, so the first lookup for a path always reads
    // the file.
    qint64 size = -1;
    QDateTime modified;
    QString problem;
};

QMutex &settingsCheckMutex()
{
    // The mutex and the map below are function-local statics that all Registry objects and threads
    // share; the map is only touched while the mutex is held.
    static QMutex mutex;
    return mutex;
}

QHash<QString, SettingsFileCheck> &settingsChecks()
{
    static QHash<QString, SettingsFileCheck> checks;
    return checks;
}

// The file the process works on while its settings file is broken; empty at first, gone at the end.
QString privateSettingsFile()
{
    static QTemporaryDir dir;
    // When the temporary folder cannot be made, the name is empty.
    return dir.isValid() ? dir.filePath(QStringLiteral("settings.ini")) : QString();
}

QString problemOfSettingsFile(const QString &file)
{
    const QFileInfo info(file);
    // A missing file is no problem, since a new one can be written.
    if (!info.exists())
        return QString();
    QMutexLocker lock(&settingsCheckMutex());
    SettingsFileCheck &check = settingsChecks()[file];
    // The cached verdict holds while the size and modification time match what was checked, so an
    // edited file is read again.
    if (check.size == info.size() && check.modified == info.lastModified())
        return check.problem;
    check.size = info.size();
    check.modified = info.lastModified();
    check.problem.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        check.problem = QCoreApplication::translate("qv::Registry", "Файл настроек \"%1\" не читается: %2")
                            .arg(QDir::toNativeSeparators(file), f.errorString());
        return check.problem;
    }
    // The lock is still held while the file is read, so concurrent callers wait for this verdict
    // instead of reading the file twice.
    const Registry::ParseProblem parse = Registry::checkText(f.readAll());
    if (parse.line > 0)
        check.problem = QCoreApplication::translate("qv::Registry", "Файл настроек \"%1\" повреждён: строка %2: %3")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(parse.line)
                            .arg(parse.reason);
    return check.problem;
}

} // namespace

Registry::ParseProblem Registry::checkText(const QByteArray &text)
{
    // Lines are numbered from 1, and the first offending line is returned with its reason; when
    // every line passes, the result is a default ParseProblem.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines.at(i);
        // Files with CRLF line ends pass, because the carriage return is dropped.
        if (raw.endsWith('\r'))
            raw.chop(1);
        ParseProblem problem;
        problem.line = i + 1;
        if (raw.contains('\0')) {
            problem.reason = QCoreApplication::translate("qv::Registry", "нулевой байт");
            return problem;
        }
        // A fresh decoder for each line keeps a broken sequence in one line from carrying into the
        // next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = QString(decoder(raw)).trimmed();
        if (decoder.hasError()) {
            problem.reason = QCoreApplication::translate("qv::Registry", "текст не в кодировке UTF-8");
            return problem;
        }
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // A section header only needs its closing bracket; the name inside it is not checked.
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                problem.reason = QCoreApplication::translate("qv::Registry", "не закрыта скобка имени раздела");
                return problem;
            }
            continue;
        }
        if (!line.contains(u'=')) {
            problem.reason = QCoreApplication::translate("qv::Registry", "строка без знака \"=\"");
            return problem;
        }
        if (line.startsWith(u'=')) {
            problem.reason = QCoreApplication::translate("qv::Registry", "значение без имени");
            return problem;
        }
        // Quotes are counted only in the value after the first '='. A backslash skips the next
        // character, so a="x\"y" balances, while a="abc does not.
        bool quoted = false;
        for (qsizetype c = line.indexOf(u'=') + 1; c < line.size(); ++c) {
            if (line.at(c) == u'\\')
                ++c;
            else if (line.at(c) == u'"')
                quoted = !quoted;
        }
        if (quoted) {
            problem.reason = QCoreApplication::translate("qv::Registry", "не закрыта кавычка");
            return problem;
        }
    }
    return {};
}

QString Registry::fileProblem()
{
    return problemOfSettingsFile(fileName());
}

void SetSettingsFileProblem(const QString &problem)
{
    // Stores the given verdict against the file's present size and modification time, so
    // problemOfSettingsFile returns it until the file changes; an empty text clears the problem.
    const QString file = Registry::fileName();
    const QFileInfo info(file);
    QMutexLocker lock(&settingsCheckMutex());
    SettingsFileCheck &check = settingsChecks()[file];
    check.size = info.size();
    check.modified = info.lastModified();
    check.problem = problem;
}

Registry::Registry()
{
    const QString file = fileName();
    // A file with a known problem is never opened through QSettings, so its contents stay as they
    // are.
    if (problemOfSettingsFile(file).isEmpty()) {
        m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        // An AccessError here is a write that failed: the settings QSettings starts with write what an
        // earlier object of the run left unwritten (a full disk). The file was read all the same.
        if (m_settings->status() != QSettings::FormatError)
            return;
        // The ini reader refused what the check let through: the file stays untouched all the same.
        QMutexLocker lock(&settingsCheckMutex());
        SettingsFileCheck &check = settingsChecks()[file];
        // A reason recorded earlier is kept rather than replaced.
        if (check.problem.isEmpty())
            check.problem = QCoreApplication::translate("qv::Registry", "Файл настроек \"%1\" не читается как файл настроек")
                                .arg(QDir::toNativeSeparators(file));
    }
    // From here the object works on the private file. With m_ownFile false, prepareWrite and
    // makeFilePrivate leave files alone and registrySync reports nothing, so changes last only for
    // the run.
    m_ownFile = false;
    m_settings = std::make_unique<QSettings>(privateSettingsFile(), QSettings::IniFormat);
}

Registry::~Registry()
{
    // Last sync of this object; a failure is reported only for the own file.
    registrySync(*m_settings, m_ownFile, m_changed);
}

void Registry::prepareWrite()
{
    // m_changed is set on every write, but the setup below runs once for each object.
    m_changed = true;
    if (m_writeReady)
        return;
    m_writeReady = true;
    if (!m_ownFile)
        return;
    // A new settings file is made private before anything is written into it; QSettings keeps the
    // permissions of the file it replaces.
    const QString file = m_settings->fileName();
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // NewOnly never truncates a file that appeared in between; when the open fails, nothing is
    // made, and QSettings creates the file later.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        f.close();
}

QString Registry::fileName()
{
    // A non-empty QV_REGISTRY_FILE replaces the whole path.
    const QString overridden = qEnvironmentVariable("QV_REGISTRY_FILE");
    if (!overridden.isEmpty())
        return overridden;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quorvane/registry.ini");
}

QStringList Registry::resolve(const QString &key) const
{
    // A leading backslash starts from the root, and anything else is relative to the current key.
    // Empty parts are skipped, so "\A\\B" gives [A, B].
    QStringList path = key.startsWith(u'\\') ? QStringList() : m_current;
    const QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString encoded = encodeName(part);
        // Match an existing key without regard to case; keep the caller's spelling for new ones.
        m_settings->beginGroup(groupOf(path));
        // With current key [Software] and a stored group "App", the key "app\Win" resolves to
        // [Software, App, Win]. Every beginGroup here and below is paired with endGroup, which
        // leaves QSettings back at the root for the next call.
        const QString existing = findCaseInsensitive(m_settings->childGroups(), encoded);
        m_settings->endGroup();
        path << (existing.isEmpty() ? encoded : existing);
    }
    return path;
}

QString Registry::groupOf(const QStringList &path) const
{
    return path.join(u'/');
}

bool Registry::groupExists(const QStringList &path) const
{
    // The empty path is the root, which always exists.
    if (path.isEmpty())
        return true;
    QStringList parent = path;
    const QString last = parent.takeLast();
    m_settings->beginGroup(groupOf(parent));
    // The exact spelling is tested, since parts produced by resolve already carry the stored
    // spelling.
    const bool exists = m_settings->childGroups().contains(last);
    m_settings->endGroup();
    return exists;
}

bool Registry::openKey(const QString &key, bool canCreate)
{
    const QStringList path = resolve(key);
    if (!groupExists(path)) {
        if (!canCreate)
            return false;
        prepareWrite();
        // The marker value gives the new group content, so it appears in the ini file, together
        // with any missing parent groups.
        m_settings->setValue(groupOf(path) + u'/' + kKeyMarker, 1);
    }
    m_current = path;
    return true;
}

void Registry::closeKey()
{
    m_current.clear();
    // Returns to the root and syncs; m_changed is reset, so the next sync counts only changes made
    // after this one.
    registrySync(*m_settings, m_ownFile, std::exchange(m_changed, false));
}

QString Registry::currentPath() const
{
    // Names are decoded and joined with backslashes, without a leading one; the root gives an
    // empty string.
    QStringList parts;
    for (const QString &p : m_current)
        parts << decodeName(p);
    return parts.join(u'\\');
}

bool Registry::keyExists(const QString &key) const
{
    return groupExists(resolve(key));
}

bool Registry::hasSubKeys() const
{
    return !getKeyNames().isEmpty();
}

QStringList Registry::getKeyNames() const
{
    m_settings->beginGroup(groupOf(m_current));
    const QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    QStringList names;
    for (const QString &g : groups)
        names << decodeName(g);
    return names;
}

QStringList Registry::getValueNames() const
{
    m_settings->beginGroup(groupOf(m_current));
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    QStringList names;
    // The key marker is hidden, and "@default" is listed as the empty name of the default value.
    for (const QString &k : keys)
        if (k != kKeyMarker)
            names << decodeValueName(k);
    return names;
}

QString Registry::valueKey(const QString &name) const
{
    const QString group = groupOf(m_current);
    const QString key = findValue(name);
    // At the root the key has no group prefix, so a value "x" maps to "x" and not to "/x".
    return group.isEmpty() ? key : group + u'/' + key;
}

QString Registry::findValue(const QString &name) const
{
    const QString encoded = encodeValueName(name);
    m_settings->beginGroup(groupOf(m_current));
    const QString existing = findCaseInsensitive(m_settings->childKeys(), encoded);
    m_settings->endGroup();
    // An existing value is found in its stored spelling; a new one gets the encoded spelling.
    return existing.isEmpty() ? encoded : existing;
}

bool Registry::valueExists(const QString &name) const
{
    return m_settings->contains(valueKey(name));
}

QString Registry::readString(const QString &name) const
{
    // A missing value reads as an empty string.
    return m_settings->value(valueKey(name)).toString();
}

QString Registry::readString(const QString &name, const QString &defaultValue) const
{
    const QString key = valueKey(name);
    // The default is returned only when the value is absent; a stored empty string is returned as
    // it is.
    return m_settings->contains(key) ? m_settings->value(key).toString() : defaultValue;
}

int Registry::readInteger(const QString &name) const
{
    const QVariant v = m_settings->value(valueKey(name));
    int result = 0;
    // Both a missing value and text that is no integer, such as "abc", throw a RegistryException
    // that carries the name; "True" reads as 1.
    if (!v.isValid() || !toInteger(v, &result))
        throw RegistryException(QCoreApplication::translate("registry", "Неверный тип данных для '%1'").arg(name));
    return result;
}

int Registry::readInteger(const QString &name, int defaultValue) const
{
    int result = 0;
    const QVariant v = m_settings->value(valueKey(name));
    return v.isValid() && toInteger(v, &result) ? result : defaultValue;
}

bool Registry::readBool(const QString &name) const
{
    // Any non-zero integer is true, so a stored "2" reads as true; a missing value throws as in
    // readInteger.
    return readInteger(name) != 0;
}

bool Registry::readBool(const QString &name, bool defaultValue) const
{
    return readInteger(name, defaultValue ? 1 : 0) != 0;
}

QByteArray Registry::readBinaryData(const QString &name) const
{
    // A missing value reads as an empty byte array.
    return m_settings->value(valueKey(name)).toByteArray();
}

void Registry::writeString(const QString &name, const QString &value)
{
    // prepareWrite comes first, so a new file exists with owner-only permissions before any value
    // goes into it.
    prepareWrite();
    m_settings->setValue(valueKey(name), value);
}

namespace {

struct RegistryNotice {
    QMutex mutex;
    QString text;
    // given stays true once a notice has been set, so only the first notice of the process is ever
    // kept, even after permissionNotice has taken its text.
    bool given = false;
};

RegistryNotice &registryNotice()
{
    static RegistryNotice notice;
    return notice;
}

void registrySetNotice(const QString &text)
{
    RegistryNotice &notice = registryNotice();
    const QMutexLocker lock(&notice.mutex);
    // A later notice never replaces the first one.
    if (notice.given)
        return;
    notice.given = true;
    notice.text = text;
}

} // namespace

void Registry::makeFilePrivate()
{
    // The private file and a file not yet written are left as they are.
    if (!m_ownFile)
        return;
    const QString file = m_settings->fileName();
    const QFileInfo info(file);
    if (!info.exists())
        return;
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A file that already grants group and others nothing gets no change and no notice.
    if (!(info.permissions() & others))
        return;
    // QSettings replaces the file keeping its permissions, so the file itself is narrowed.
    if (QFile::setPermissions(file, owner)) {
        registrySetNotice(QCoreApplication::translate("registry",
                                                      "Файл настроек %1 был доступен другим пользователям. Так как в "
                                                      "него записывается пароль, теперь он доступен только владельцу.")
                              .arg(QDir::toNativeSeparators(file)));
    } else {
        registrySetNotice(QCoreApplication::translate("registry",
                                                      "Файл настроек %1 доступен другим пользователям, и сделать его "
                                                      "доступным только владельцу не удалось. Записанный в него пароль "
                                                      "могут прочитать другие пользователи.")
                              .arg(QDir::toNativeSeparators(file)));
    }
}

void Registry::writeSecret(const QString &name, const QString &value)
{
    // prepareWrite creates a new file owner-only, makeFilePrivate narrows an existing one, and
    // only then is the secret set, so it reaches the disk only after the narrowing.
    prepareWrite();
    makeFilePrivate();
    m_settings->setValue(valueKey(name), value);
}

QString Registry::permissionNotice()
{
    RegistryNotice &notice = registryNotice();
    const QMutexLocker lock(&notice.mutex);
    // Returns the notice once and clears it, so a second call gives an empty string.
    return std::exchange(notice.text, QString());
}

void Registry::writeInteger(const QString &name, int value)
{
    prepareWrite();
    m_settings->setValue(valueKey(name), value);
}

void Registry::writeBool(const QString &name, bool value)
{
    prepareWrite();
    // Stored as 1 or 0, so readInteger reads it back.
    m_settings->setValue(valueKey(name), value ? 1 : 0);
}

void Registry::writeBinaryData(const QString &name, const QByteArray &value)
{
    prepareWrite();
    m_settings->setValue(valueKey(name), value);
}

bool Registry::deleteValue(const QString &name)
{
    const QString key = valueKey(name);
    // An absent value returns false without marking the object as changed.
    if (!m_settings->contains(key))
        return false;
    prepareWrite();
    m_settings->remove(key);
    // Keep the key itself when its last value goes.
    if (!m_current.isEmpty() && !groupExists(m_current))
        m_settings->setValue(groupOf(m_current) + u'/' + kKeyMarker, 1);
    return true;
}

bool Registry::deleteKey(const QString &key)
{
    const QStringList path = resolve(key);
    // The root cannot be deleted, because its path is empty.
    if (path.isEmpty() || !groupExists(path))
        return false;
    prepareWrite();
    m_settings->remove(groupOf(path));
    QStringList parent = path;
    parent.removeLast();
    // Removing the last child would make an ini parent group vanish, so the marker keeps the
    // parent key.
    if (!parent.isEmpty() && !groupExists(parent))
        m_settings->setValue(groupOf(parent) + u'/' + kKeyMarker, 1);
    return true;
}

void Registry::flush()
{
    registrySync(*m_settings, m_ownFile, std::exchange(m_changed, false));
}

namespace {

struct RegistryWriteFailure {
    QMutex mutex;
    RegistryWriteFailureHandler handler;
    // told and untold are read and written only under the mutex.
    bool told = false; // the failure was handled: told to a handler or kept in untold
    QString untold;    // the text of a failure that came while no handler was set
};

RegistryWriteFailure &registryWriteFailure()
{
    static RegistryWriteFailure failure;
    return failure;
}

// Why the settings file could not be written: QSettings keeps no reason, so the file and the nearest
// folder above it that exists are looked at.
QString registryWriteReason(const QString &file)
{
    QString folder = QFileInfo(file).absolutePath();
    // The walk stops at the nearest folder that exists; for /a/b/c.ini with only /a present, /a is
    // checked, and at the file system root the loop ends.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return QCoreApplication::translate("registry", "%1 — файл, а не папка").arg(QDir::toNativeSeparators(folder));
    // A read-only file system, or one with no free blocks or no free inodes, gives the reason that
    // fileWriteReason gives for EROFS or ENOSPC.
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0) {
        if (disk.f_flag & ST_RDONLY)
            return fileWriteReason(EROFS);
        if (disk.f_bavail == 0 || disk.f_favail == 0)
            return fileWriteReason(ENOSPC);
    }
    // Write permission is checked on the folder and, when the file exists, on the file as well; if
    // neither check fails, only a general write error is named.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 ||
        (QFileInfo::exists(file) && ::access(QFile::encodeName(file).constData(), W_OK) != 0))
        return fileWriteReason(EACCES);
    return QCoreApplication::translate("registry", "ошибка записи");
}

} // namespace

RegistryWriteFailureHandler SetRegistryWriteFailureHandler(RegistryWriteFailureHandler handler)
{
    RegistryWriteFailure &failure = registryWriteFailure();
    const QMutexLocker lock(&failure.mutex);
    // The previous handler is returned, so the caller can restore it; an empty handler makes later
    // failures wait in untold.
    return std::exchange(failure.handler, std::move(handler));
}

QString TakeUntoldRegistryWriteFailure()
{
    RegistryWriteFailure &failure = registryWriteFailure();
    const QMutexLocker lock(&failure.mutex);
    // Returns the waiting text and clears it, or an empty string when there is none.
    return std::exchange(failure.untold, QString());
}

namespace {

// Qt keeps what was written to a settings file but could not be saved only while some settings object
// uses the file (or briefly after, for a small file): an object that stays for the run keeps the changes
// of a file that takes no writes in effect for the run.
void registryKeepUnsavedChanges(const QString &file)
{
    static QMutex mutex;
    static QHash<QString, QSettings *> keepers;
    const QMutexLocker lock(&mutex);
    // One keeper per file is made and never deleted, so it lasts until the process ends.
    if (!keepers.contains(file))
        keepers.insert(file, new QSettings(file, QSettings::IniFormat));
}

} // namespace

void registrySync(QSettings &settings, bool ownFile, bool changed)
{
    // Every object syncs, but only the outcome for the own file is reported; a private file's
    // outcome is dropped.
    settings.sync();
    if (!ownFile)
        return;
    // After a failed write, a keeper keeps the file's unsaved changes in memory, so later Registry
    // objects in the same run still read them.
    if (settings.status() == QSettings::AccessError)
        registryKeepUnsavedChanges(settings.fileName());
    RegistryWriteFailure &failure = registryWriteFailure();
    RegistryWriteFailureHandler handler;
    QString text;
    {
        const QMutexLocker lock(&failure.mutex);
        // A FormatError of a sync is no write failure: QSettings still writes the file, without the
        // lines of it that an outside edit made unreadable.
        if (settings.status() != QSettings::AccessError) {
            // Only a write that took changes says that the file takes writes again; a sync with nothing
            // to write says nothing about it.
            if (changed) {
                failure.told = false;
                failure.untold.clear();
            }
            return;
        }
        // Only the first failure since the file last took changes is reported. A disk that stays
        // full reports once, not on every sync, until a sync with changes succeeds and resets
        // told.
        if (failure.told)
            return;
        failure.told = true;
        const QString file = settings.fileName();
        text = QCoreApplication::translate("registry", "Не удалось записать файл настроек %1: %2. Изменённые настройки не сохранены.")
                   .arg(QDir::toNativeSeparators(file), registryWriteReason(file));
        // With no handler, the text waits in untold until TakeUntoldRegistryWriteFailure collects
        // it, and told stays true so later failures do not replace it.
        if (!failure.handler) {
            failure.untold = text;
            return;
        }
        handler = failure.handler;
    }
    // The handler is called outside the lock, so it can call SetRegistryWriteFailureHandler or
    // TakeUntoldRegistryWriteFailure without deadlocking on the non-recursive QMutex.
    handler(text);
}

} // namespace qv
