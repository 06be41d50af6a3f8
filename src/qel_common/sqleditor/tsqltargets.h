#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TSqlSession;

// The target databases on which the SQL editor can run each batch besides its own connection: an
// ordered list of targets (a name with a connection string and, once used, a session of its own),
// groups of target names, and the database prefix that scripts may use as a placeholder for each
// target's database name stem. Targets come from an ini file (sections "main" and "groups") or from
// the answer of the directory service.
class TSqlTargets {
public:
    struct Group {
        QString name;
        QString members; // target names separated by ";"
    };

    // Section "BRASKDOC" of the program's own ini file. "PASSWORD" is read as it stands, unless it
    // carries ScrambledMarker: then the rest is the scrambler's text and is read unscrambled.
    struct ProgramSettings {
        QString dbPrefix;
        QString url;
        QString user;
        QString password;
    };

    TSqlTargets();
    ~TSqlTargets();
    TSqlTargets(const TSqlTargets &) = delete;
    TSqlTargets &operator=(const TSqlTargets &) = delete;

    // The program's ini file: its path with the extension replaced by ".ini".
    static QString ProgramIniFileName();
    static ProgramSettings ReadProgramSettings(const QString &iniFileName);
    // The mark that starts a "PASSWORD" written by the program's scrambler.
    static const QString ScrambledMarker;
    // The "PASSWORD" value the program writes for a password: the marker and the scrambled text.
    static QString ScrambledPassword(const QString &password);

    int count() const { return static_cast<int>(m_targets.size()); }
    bool isEmpty() const { return m_targets.empty(); }
    const QString &name(int index) const { return m_targets.at(static_cast<std::size_t>(index)).name; }
    const QString &connectionString(int index) const
    {
        return m_targets.at(static_cast<std::size_t>(index)).connectionString;
    }
    // The position of the target of that name (compared without regard to case); -1 when none.
    int indexOf(const QString &name) const;
    void append(const QString &name, const QString &connectionString);

    const QList<Group> &groups() const { return m_groups; }
    // Adds the name to the group, creating the group (at the end) when there is none of that name.
    void addToGroup(const QString &group, const QString &name);
    void clearGroups() { m_groups.clear(); }

    // The session of a target, nullptr until it was connected.
    TSqlSession *session(int index) const;
    void setSession(int index, std::unique_ptr<TSqlSession> session);
    // Closes and releases every target's session.
    void releaseSessions();
    // Releases the sessions and empties the targets and the groups.
    void clear();

    // Takes "main" as the targets and "groups" as the groups of an ini file; false when it does not
    // exist (nothing is taken then).
    bool loadIni(const QString &fileName);
    // Appends the targets of the directory service's answer: each child element of the root with the
    // attributes "soo_name", "connection" (normalised) and "terr_kod", each also added to its territory
    // group and to one kind group. Raises qv::Exception for an answer that is no XML document with a
    // root element. A target whose connection string names its ODBC driver by a file is not taken; once
    // the others are, qv::Exception names each such target and the reason.
    void loadDirectory(const QByteArray &answer);

    // A connection string of the directory service as this system connects with it: the first provider
    // clause that a ";" follows is taken out, "Provider=SQLOLEDB.1;" put in front, the first "Server="
    // becomes "Data Source=" and the first "Uid=" "User ID=". Of the settings then only those a target
    // needs are kept: server, port, database, login, time-outs and encryption.
    static QString NormalizeConnectionString(const QString &text);
    // The territory group of a code's first two digits (1 "ЦАО" ... 10 "Зеленоград"); empty for others.
    static QString TerritoryGroup(const QString &territoryCode);
    // "Управы" for names containing "прав", else "Префектуры" for "рефектур", else "Прочие".
    static QString KindGroup(const QString &name);
    // The database name without its last 3 characters when it ends in "doc", else without its last 4.
    static QString DatabaseStem(const QString &database);
    // Every occurrence of the prefix (in any letter case) replaced by the stem; the batch itself when
    // the prefix is empty.
    static QString ReplacePrefix(const QString &batch, const QString &prefix, const QString &stem);

private:
    struct Target {
        QString name;
        QString connectionString;
        std::unique_ptr<TSqlSession> session;
    };
    std::vector<Target> m_targets;
    QList<Group> m_groups;
};
