/*
 * Holds the class registry in memory as a map from lower-cased, normalised key paths to keys, each
 * key holding its values by lower-cased name, and reads and writes it as a text file of bracketed
 * sections. The constructor loads the file once. Queries and changes then work only on the map
 * until save writes the whole text back. update puts load, change and save under a lock file, so
 * writers in separate processes take turns. Each key keeps the spelling it was first created with
 * and a creation counter that orders subKeys.
 */
#include "platform/com/classregistry.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <vector>
#include <QCoreApplication>

namespace qv::com {

namespace {

const QString kHeader = QStringLiteral("; Quorvane class registry");

// Puts a backslash before each backslash and double quote, and writes newline and carriage return
// as \n and \r, so that each value stays on one line of the file; for example, a"b becomes "a\"b".
QString quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    out += u'"';
    return out;
}

// Reads a quoted text starting at pos; returns the position after it, -1 when the text is not quoted.
qsizetype unquote(const QString &line, qsizetype pos, QString *out)
{
    if (pos >= line.size() || line.at(pos) != u'"')
        return -1;
    out->clear();
    // Reverses quote: a backslash takes the next character as it is, except that n and r become
    // newline and carriage return. Reaching the end of the line without a closing quote gives -1.
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"')
            return i + 1;
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar n = line.at(++i);
            *out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
        } else {
            *out += c;
        }
    }
    return -1;
}

} // namespace

QString ClassRegistry::fileName()
{
    // A set, non-empty variable wins; an empty one counts as unset.
    const QByteArray fromEnv = qgetenv("QV_CLASS_REGISTRY_FILE");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvane/classes.reg");
}

QString ClassRegistry::guidText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

ClassRegistry::ClassRegistry(const QString &fileName) : m_fileName(fileName)
{
    load();
}

QString ClassRegistry::normalise(const QString &key)
{
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

void ClassRegistry::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    Key *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and lines starting with ; (such as the header) are skipped.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = normalise(line.mid(1, line.size() - 2));
            // createKey also creates the parents of the section, so a file that lists only [A\B]
            // still makes keyExists("A") true.
            createKey(path);
            current = &m_keys[path.toLower()];
            continue;
        }
        // Value lines before the first section have no key and are dropped.
        if (!current)
            continue;
        QString name;
        qsizetype pos = 0;
        // @ stands for the default value, whose name stays empty; any other name must be quoted. A
        // line that is not exactly name=quoted value (for example, with spaces around =) is
        // skipped.
        if (line.startsWith(u'@')) {
            pos = 1;
        } else {
            pos = unquote(line, 0, &name);
            if (pos < 0)
                continue;
        }
        if (pos >= line.size() || line.at(pos) != u'=')
            continue;
        QString value;
        if (unquote(line, pos + 1, &value) < 0)
            continue;
        // A later line with the same name in any case replaces both the earlier value and its
        // spelling.
        current->values[name.toLower()] = {name, value};
    }
}

void ClassRegistry::update(const std::function<void(ClassRegistry &)> &change, const QString &fileName)
{
    // The lock file sits next to the registry file, so its folder must exist first.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QLockFile lock(fileName + QStringLiteral(".lock"));
    // Waits up to 10 seconds for another process to release the lock before raising qv::Exception.
    if (!lock.tryLock(10000))
        throw qv::Exception(formatMessage(QCoreApplication::translate("classregistry", "Реестр классов занят другим процессом: %s"), {fileName}));
    // Reading only after the lock is held means change sees what other processes last wrote.
    ClassRegistry registry(fileName);
    change(registry);
    registry.save();
}

bool ClassRegistry::keyExists(const QString &key) const
{
    return m_keys.count(normalise(key).toLower()) > 0;
}

QString ClassRegistry::value(const QString &key, const QString &name) const
{
    const auto k = m_keys.find(normalise(key).toLower());
    if (k == m_keys.end())
        return QString();
    // Value names compare in lower case; an empty name asks for the default value.
    const auto v = k->second.values.find(name.toLower());
    return v == k->second.values.end() ? QString() : v->second.second;
}

bool ClassRegistry::valueExists(const QString &key, const QString &name) const
{
    const auto k = m_keys.find(normalise(key).toLower());
    return k != m_keys.end() && k->second.values.count(name.toLower()) > 0;
}

QStringList ClassRegistry::subKeys(const QString &key) const
{
    const QString prefix = normalise(key).toLower();
    std::vector<const Key *> found;
    for (const auto &[lower, k] : m_keys) {
        // A key is a direct child when the part of its path before the last backslash equals the
        // asked key.
        const QString parent = lower.section(u'\\', 0, -2);
        if (parent == prefix && lower != prefix)
            found.push_back(&k);
    }
    // Sorting by creation counter gives the order of first appearance in the file, then the order
    // of creation.
    std::sort(found.begin(), found.end(), [](const Key *a, const Key *b) { return a->order < b->order; });
    QStringList names;
    for (const Key *k : found)
        names.append(k->path.section(u'\\', -1));
    return names;
}

void ClassRegistry::createKey(const QString &key)
{
    const QStringList parts = normalise(key).split(u'\\', Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        // Each prefix of the path is created in turn. A key that already exists keeps its first
        // spelling and order, so a later call with different case changes neither.
        Key &k = m_keys[path.toLower()];
        if (k.path.isEmpty()) {
            k.path = path;
            k.order = m_nextOrder++;
        }
    }
}

void ClassRegistry::setValue(const QString &key, const QString &name, const QString &value)
{
    createKey(key);
    // The value takes the spelling of name as it is given in this call.
    m_keys[normalise(key).toLower()].values[name.toLower()] = {name, value};
}

bool ClassRegistry::deleteKey(const QString &key)
{
    const QString lower = normalise(key).toLower();
    // The empty path is never deleted.
    if (lower.isEmpty() || !m_keys.count(lower))
        return false;
    // Matching on the path plus a backslash removes only descendants: deleting A leaves AB alone.
    const QString below = lower + u'\\';
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->first == lower || it->first.startsWith(below))
            it = m_keys.erase(it);
        else
            ++it;
    }
    return true;
}

void ClassRegistry::save() const
{
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    std::vector<const Key *> keys;
    for (const auto &[lower, k] : m_keys)
        keys.push_back(&k);
    // Parents before children, siblings in the order they were made.
    std::sort(keys.begin(), keys.end(),
              [](const Key *a, const Key *b) { return a->path.compare(b->path, Qt::CaseInsensitive) < 0; });
    QString text;
    QTextStream out(&text);
    out << kHeader << "\n";
    for (const Key *k : keys) {
        out << "\n[" << k->path << "]\n";
        std::vector<std::pair<QString, QString>> values;
        for (const auto &[lower, v] : k->values)
            values.push_back(v);
        // The default value is written first as @=, then the named values in the order of their
        // lower-cased names.
        for (const auto &[name, value] : values) {
            if (name.isEmpty())
                out << "@=" << quote(value) << "\n";
        }
        for (const auto &[name, value] : values) {
            if (!name.isEmpty())
                out << quote(name) << "=" << quote(value) << "\n";
        }
    }
    out.flush();
    // Both failure texts name the registry file and the reason that the replacement reports.
    FileReplacement::Options options;
    options.cannotCreate = options.cannotWrite = [this](const QString &reason) {
        return formatMessage(QCoreApplication::translate("classregistry", "Не удалось записать реестр классов %s: %s"),
                             {m_fileName, reason});
    };
    // The text is written as UTF-8, the encoding load reads with.
    writeFileWhole(m_fileName, text.toUtf8(), std::move(options));
}

CLSID ClassRegistry::classIdOf(const QString &progId) const
{
    // A blank ProgID, or one containing a backslash (which would address a deeper path), gives the
    // null id.
    if (progId.trimmed().isEmpty() || progId.contains(u'\\'))
        return CLSID();
    QString id = value(progId + QStringLiteral("\\CLSID"));
    // Without its own CLSID value, the ProgID is followed one step through CurVer; a CurVer naming
    // the ProgID itself is not followed. For example, X with CurVer X.1 yields the CLSID of X.1.
    if (id.isEmpty()) {
        const QString current = value(progId + QStringLiteral("\\CurVer"));
        if (!current.isEmpty() && current.compare(progId, Qt::CaseInsensitive) != 0)
            id = value(current + QStringLiteral("\\CLSID"));
    }
    // An empty or malformed text parses to the null id.
    return QUuid::fromString(id);
}

QString ClassRegistry::serverLibrary(const CLSID &clsid) const
{
    if (clsid.isNull())
        return QString();
    // The path is the default value of CLSID\{id}\InprocServer32, with the id written as guidText
    // writes it.
    return value(QStringLiteral("CLSID\\") + guidText(clsid) + QStringLiteral("\\InprocServer32"));
}

} // namespace qv::com
