#pragma once

#include "platform/com/iunknown.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace qv::com {

// The class registry: the tree of keys that maps ProgIDs and class ids to server libraries, laid out as
// the classes root of the system registry is:
//   <ProgID>                          default: description; CLSID (default: {class id}); CurVer for a
//                                     version-independent ProgID (default: the versioned ProgID)
//   CLSID\{class id}                  default: description; ProgID, VersionIndependentProgID, TypeLib
//                                     (each a default value); InprocServer32 (default: library path,
//                                     value ThreadingModel)
//   TypeLib\{library id}\<version>    default: the type library's help string
// Key paths are "\"-separated; key and value names compare without case. An empty value name is the
// key's default value.
//
// Kept in a text file: $QV_CLASS_REGISTRY_FILE when set, else "Quorvane/classes.reg" in the user's
// configuration folder. Each key is a "[path]" line followed by its values, "@=..." for the default
// and "\"name\"=..." for others, values in double quotes with backslash escapes.
class ClassRegistry {
public:
    static QString fileName();
    // The file this registry was read from.
    const QString &file() const { return m_fileName; }

    // Reads the file; a missing or unreadable file gives an empty registry.
    explicit ClassRegistry(const QString &fileName = ClassRegistry::fileName());

    // Reads the file, lets change alter the tree and writes it back, holding a lock file meanwhile so
    // that registrations from several processes do not lose each other's keys. Raises qv::Exception when
    // the file cannot be written.
    static void update(const std::function<void(ClassRegistry &)> &change,
                       const QString &fileName = ClassRegistry::fileName());

    bool keyExists(const QString &key) const;
    // The value; an empty text when it or its key is missing.
    QString value(const QString &key, const QString &name = QString()) const;
    bool valueExists(const QString &key, const QString &name = QString()) const;
    // Names of the direct subkeys, in the order of the file.
    QStringList subKeys(const QString &key) const;

    // Creates the key with its parents.
    void createKey(const QString &key);
    // Sets the value, creating the key with its parents.
    void setValue(const QString &key, const QString &name, const QString &value);
    // Deletes the key with everything below it; false when it did not exist.
    bool deleteKey(const QString &key);

    // Writes the tree to the file, replacing it; raises qv::Exception when it cannot.
    void save() const;

    // The class id that a ProgID names (through CurVer for a version-independent ProgID); null when the
    // ProgID is not registered.
    CLSID classIdOf(const QString &progId) const;
    // The library path of an in-process server class; empty when the class is not registered.
    QString serverLibrary(const CLSID &clsid) const;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as class ids are written in the tree.
    static QString guidText(const QUuid &id);

private:
    struct Key {
        QString path;                                          // as first written
        std::map<QString, std::pair<QString, QString>> values; // lower-case name -> (name, value)
        int order = 0;
    };

    static QString normalise(const QString &key);
    void load();

    QString m_fileName;
    std::map<QString, Key> m_keys; // lower-case path -> key
    int m_nextOrder = 0;
};

} // namespace qv::com
