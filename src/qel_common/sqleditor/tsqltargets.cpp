/*
 * Holds the target list and the group list, and fills them from two sources. loadIni copies the
 * "main" and "groups" sections as written. loadDirectory parses the service's XML and refuses
 * entries whose ODBC driver is rejected. For each other entry it rewrites the connection string to
 * the SQLOLEDB provider plus a whitelist of keys, and files the target into a territory group and
 * a kind group. Each target owns its session through a unique_ptr, so releaseSessions and clear
 * destroy the sessions. Static helpers read the program's ini settings, scramble the stored
 * password and swap a script prefix for a database stem.
 */
#include "qel_common/sqleditor/tsqltargets.h"

#include "platform/core/exception.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/drivers/providerfactory.h"
#include "qel_common/sqleditor/tsqlsession.h"
#include "qel_common/util/scrambler.h"
#include "qel_common/util/tinifile.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>

namespace {

// Indexed by territory code minus one. TerritoryGroup accepts only codes 1 to 10, one for each of
// the ten entries.
const char *const Territories[] = {"ЦАО", "САО", "СВАО", "ВАО", "ЮВАО", "ЮАО", "ЮЗАО", "ЗАО", "СЗАО", "Зеленоград"};

// Replaces the first occurrence of what, in any letter case.
QString replaceFirst(const QString &text, const QString &what, const QString &with)
{
    // The search ignores case, but the text around the match is kept as it was; for example,
    // "a;server=x" with "Server=" and "Data Source=" becomes "a;Data Source=x".
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    return text.left(at) + with + text.mid(at + what.size());
}

// The settings a target of the directory service may carry besides the provider this system puts in
// front: where the server is, the database, the login, the time-outs and the encryption. Anything else
// the service sends (a driver, a provider of its own, options of a driver) is left out.
bool isDirectoryTargetKey(const QString &key)
{
    static const char *const Keys[] = {"Data Source",
                                       "Server",
                                       "Address",
                                       "Addr",
                                       "Network Address",
                                       "Host",
                                       "Port",
                                       "Initial Catalog",
                                       "Database",
                                       "User ID",
                                       "UID",
                                       "User",
                                       "User Name",
                                       "Password",
                                       "PWD",
                                       "Connect Timeout",
                                       "Connection Timeout",
                                       "Encrypt",
                                       "TrustServerCertificate",
                                       "SSL Mode",
                                       "sslmode"};
    const QString trimmed = key.trimmed();
    for (const char *k : Keys) {
        if (trimmed.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TSqlTargets::TSqlTargets() = default;

TSqlTargets::~TSqlTargets() = default;

QString TSqlTargets::ProgramIniFileName()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Example: a program at /opt/app/editor.bin gives /opt/app/editor.ini. completeBaseName keeps
    // everything up to the last suffix, so editor.v2.bin gives editor.v2.ini.
    return program.path() + u'/' + program.completeBaseName() + QStringLiteral(".ini");
}

TSqlTargets::ProgramSettings TSqlTargets::ReadProgramSettings(const QString &iniFileName)
{
    const TIniFile ini(iniFileName);
    const QString section = QStringLiteral("BRASKDOC");
    ProgramSettings s;
    s.dbPrefix = ini.readString(section, QStringLiteral("DBPrefix"));
    s.url = ini.readString(section, QStringLiteral("URL"));
    s.user = ini.readString(section, QStringLiteral("USER"));
    const QString password = ini.readString(section, QStringLiteral("PASSWORD"));
    // The marker is cut off by its length before unscrambling. A value without the marker is taken
    // as plain text.
    s.password = password.startsWith(ScrambledMarker) ? UnscrambleText(password.mid(ScrambledMarker.size())) : password;
    return s;
}

const QString TSqlTargets::ScrambledMarker = QStringLiteral("{scrambled}");

QString TSqlTargets::ScrambledPassword(const QString &password)
{
    // The counterpart of the PASSWORD read in ReadProgramSettings: the leading marker lets that
    // reader tell a scrambled value from a plain one.
    return ScrambledMarker + ScrambleText(password);
}

int TSqlTargets::indexOf(const QString &name) const
{
    // A linear scan where the first match wins. append does not check for duplicates, so a
    // repeated name resolves to its earliest target.
    for (int i = 0; i < count(); ++i) {
        if (m_targets[static_cast<std::size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TSqlTargets::append(const QString &name, const QString &connectionString)
{
    // No uniqueness check is made, and the session stays null until setSession is called.
    m_targets.push_back({name, connectionString, nullptr});
}

void TSqlTargets::addToGroup(const QString &group, const QString &name)
{
    for (Group &g : m_groups) {
        if (g.name.compare(group, Qt::CaseInsensitive) == 0) {
            // Members are joined with ";" and not deduplicated, so adding the same name twice
            // lists it twice.
            g.members += u';' + name;
            return;
        }
    }
    // A new group starts with just this name and goes at the end, so group order follows first
    // use.
    m_groups.append({group, name});
}

TSqlSession *TSqlTargets::session(int index) const
{
    return m_targets.at(static_cast<std::size_t>(index)).session.get();
}

void TSqlTargets::setSession(int index, std::unique_ptr<TSqlSession> session)
{
    m_targets.at(static_cast<std::size_t>(index)).session = std::move(session);
}

void TSqlTargets::releaseSessions()
{
    // Resetting destroys each TSqlSession, whose destructor cancels a running job and waits for
    // it.
    for (Target &t : m_targets)
        t.session.reset();
}

void TSqlTargets::clear()
{
    releaseSessions();
    m_targets.clear();
    m_groups.clear();
}

bool TSqlTargets::loadIni(const QString &fileName)
{
    const TIniFile ini(fileName);
    if (!ini.exists())
        return false;
    // Targets and groups are appended to what is already held, so call clear() first for a fresh
    // list. Each key of "main" becomes a target name, and its value is used as the connection
    // string without normalisation.
    for (const auto &[name, value] : ini.sectionValues(QStringLiteral("main")))
        append(name, value);
    for (const auto &[name, value] : ini.sectionValues(QStringLiteral("groups")))
        m_groups.append({name, value});
    return true;
}

void TSqlTargets::loadDirectory(const QByteArray &answer)
{
    QDomDocument doc;
    QString error;
    int line = 0;
    // setContent reports the parse error and its line, and both go into the raised message.
    if (!doc.setContent(answer, &error, &line))
        throw qv::Exception(QCoreApplication::translate("tsqltargets", "Ответ службы источников не является документом XML: %1 (строка %2)")
                                .arg(error)
                                .arg(line));
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw qv::Exception(QCoreApplication::translate("tsqltargets", "В ответе службы источников нет корневого элемента"));
    QStringList refused;
    for (QDomElement item = root.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        const QString name = ReadNodeText(item.attributeNode(QStringLiteral("soo_name")));
        const QString connection = ReadNodeText(item.attributeNode(QStringLiteral("connection")));
        const QString territory = ReadNodeText(item.attributeNode(QStringLiteral("terr_kod")));
        // A target whose string names a driver by a file is not taken: the service chose a library.
        QString refusal;
        try {
            // The driver value is looked up in the parsed string. If parsing fails, the catch
            // refuses the target with the parser's message.
            refusal = qv::data::ProviderFactory::odbcDriverRefusal(
                qv::data::ConnectionString::parse(connection).value(u"ODBC Driver"));
        } catch (const qv::Exception &e) {
            refusal = e.message();
        }
        if (!refusal.isEmpty()) {
            refused.append(
                QCoreApplication::translate("tsqltargets", "Источник \"%1\" не добавлен: %2").arg(name, refusal));
            // Refusals are collected rather than raised, so the remaining items still load.
            continue;
        }
        append(name, NormalizeConnectionString(connection));
        const QString territoryGroup = TerritoryGroup(territory);
        if (!territoryGroup.isEmpty())
            addToGroup(territoryGroup, name);
        // Every accepted target gets a kind group, but a territory group only when its code is
        // recognised.
        addToGroup(KindGroup(name), name);
    }
    if (!refused.isEmpty())
        throw qv::Exception(refused.join(u'\n'));
}

QString TSqlTargets::NormalizeConnectionString(const QString &text)
{
    QString s = text;
    // Example: in "Provider=MSDASQL;Server=h", "Provider=MSDASQL" is removed but its ";" stays,
    // leaving ";Server=h" before the new provider is put in front. A Provider= with no ";" after
    // it is left in place.
    const qsizetype provider = s.indexOf(QLatin1String("Provider="), 0, Qt::CaseInsensitive);
    if (provider >= 0) {
        const qsizetype semicolon = s.indexOf(u';', provider);
        if (semicolon >= 0)
            s.remove(provider, semicolon - provider);
    }
    s = QStringLiteral("Provider=SQLOLEDB.1;") + s;
    // The renames run before parsing so that the whitelist sees the standard key names. Each
    // rename affects only the first occurrence.
    s = replaceFirst(s, QStringLiteral("Server="), QStringLiteral("Data Source="));
    s = replaceFirst(s, QStringLiteral("Uid="), QStringLiteral("User ID="));
    qv::data::ConnectionString parsed;
    try {
        parsed = qv::data::ConnectionString::parse(s);
    } catch (const qv::Exception &) {
        // A string that does not parse connects nowhere; only the provider is kept.
        return QStringLiteral("Provider=SQLOLEDB.1");
    }
    qv::data::ConnectionString kept;
    // Provider is set explicitly because it is not among the whitelisted keys, so the loop below
    // cannot drop or override it.
    kept.setValue(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
    for (const auto &[key, value] : parsed.items()) {
        if (isDirectoryTargetKey(key))
            kept.setValue(key, value);
    }
    return kept.toString();
}

QString TSqlTargets::TerritoryGroup(const QString &territoryCode)
{
    if (territoryCode.isEmpty())
        return QString();
    bool ok = false;
    // Only the first two characters count. "05xyz" gives 5, the fifth entry. "1a" fails toInt and
    // gives an empty result, and "0" and "11" are out of range.
    const int code = territoryCode.left(2).toInt(&ok);
    if (!ok || code < 1 || code > 10)
        return QString();
    return QString::fromUtf8(Territories[code - 1]);
}

QString TSqlTargets::KindGroup(const QString &name)
{
    // The checks run in this order, so a name containing both substrings goes to the first group.
    if (name.contains(QCoreApplication::translate("tsqltargets", "прав")))
        return QCoreApplication::translate("tsqltargets", "Управы");
    if (name.contains(QCoreApplication::translate("tsqltargets", "рефектур")))
        return QCoreApplication::translate("tsqltargets", "Префектуры");
    return QCoreApplication::translate("tsqltargets", "Прочие");
}

QString TSqlTargets::DatabaseStem(const QString &database)
{
    // Example: "citydoc" gives "city" and "citybase" also gives "city". A name of four characters
    // or fewer that does not end in "doc" gives an empty string.
    if (database.endsWith(QLatin1String("doc")))
        return database.left(database.size() - 3);
    return database.left(std::max<qsizetype>(0, database.size() - 4));
}

QString TSqlTargets::ReplacePrefix(const QString &batch, const QString &prefix, const QString &stem)
{
    if (prefix.isEmpty())
        return batch;
    // Example: prefix "PFX_" with stem "city" turns "select * from pfx_db" into "select * from
    // citydb".
    return QString(batch).replace(prefix, stem, Qt::CaseInsensitive);
}
