#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace qv {

// Raised when a value cannot be read as the asked type.
class RegistryException : public Exception {
public:
    using Exception::Exception;
};

// The user's settings tree, addressed with key paths such as "Software\Quorvane\2.0\Connection".
// Keys and value names compare without case, as the callers expect. Stored through QSettings in an ini
// file: $QV_REGISTRY_FILE when set, else "Quorvane/registry.ini" in the user's configuration folder.
//
// Paths starting with "\" are absolute; others are relative to the open key. Several Registry objects
// in one process see each other's writes at once; other processes see them after closeKey(), flush()
// or destruction.
//
// The file is created readable and writable by its owner only (it may hold an obscured password). A
// file that does not parse as settings is never written: the process then works on settings of its own
// that start empty (every reader gets its default) and are dropped at its end, and fileProblem() says
// what is wrong with the file.
class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The ini file that holds the tree.
    static QString fileName();
    // Empty when the settings file parses (or does not exist yet); otherwise the file's name with the
    // line and the reason it cannot be read, in Russian.
    static QString fileProblem();
    // Where the text of a settings file first breaks the ini form: the line (from 1) and the reason;
    // line 0 when the text parses.
    struct ParseProblem {
        int line = 0;
        QString reason;
    };
    static ParseProblem checkText(const QByteArray &text);

    // Opens the key; creates it (and its parents) when canCreate. False when it does not exist.
    bool openKey(const QString &key, bool canCreate);
    // Opens the key only when it exists, without ever creating it.
    bool openKeyReadOnly(const QString &key) { return openKey(key, false); }
    void closeKey();
    // Path of the open key, "\"-separated, without a leading "\"; empty at the root.
    QString currentPath() const;

    bool keyExists(const QString &key) const;
    bool valueExists(const QString &name) const;
    bool hasSubKeys() const;
    QStringList getKeyNames() const;
    QStringList getValueNames() const;

    // Missing values read as an empty string or empty bytes; readInteger/readBool raise
    // RegistryException for a missing value or one that is not a number.
    QString readString(const QString &name) const;
    int readInteger(const QString &name) const;
    bool readBool(const QString &name) const;
    QByteArray readBinaryData(const QString &name) const;
    // Forms that give a default instead of raising.
    QString readString(const QString &name, const QString &defaultValue) const;
    int readInteger(const QString &name, int defaultValue) const;
    bool readBool(const QString &name, bool defaultValue) const;

    void writeString(const QString &name, const QString &value);
    // Writes a value that must stay private (an obscured password): a settings file that others may
    // read is first made readable and writable by its owner only, and permissionNotice() then says so.
    void writeSecret(const QString &name, const QString &value);
    // Once per process, the text that tells the user a settings file was made private (or could not be
    // made so) before a secret went into it; empty otherwise and after it was taken.
    static QString permissionNotice();
    void writeInteger(const QString &name, int value);
    void writeBool(const QString &name, bool value);
    void writeBinaryData(const QString &name, const QByteArray &value);

    bool deleteValue(const QString &name);
    // Deletes the key with everything below it. False when it did not exist.
    bool deleteKey(const QString &key);

    // Writes pending changes to the file.
    void flush();

private:
    QStringList resolve(const QString &key) const;
    QString groupOf(const QStringList &path) const;
    QString valueKey(const QString &name) const;
    QString findValue(const QString &name) const;
    bool groupExists(const QStringList &path) const;
    void prepareWrite();
    void makeFilePrivate();

    std::unique_ptr<QSettings> m_settings;
    bool m_ownFile = true;  // false while working on the private settings of a broken file
    bool m_writeReady = false;
    bool m_changed = false; // something was written since the last sync
    QStringList m_current;  // stored (encoded) group names of the open key
};

} // namespace qv
