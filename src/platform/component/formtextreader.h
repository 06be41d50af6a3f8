#pragma once

#include "platform/component/formobject.h"

#include <QPointer>
#include <QSet>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace qv {

class Collection;
class Component;
class PropertyEntry;

// Reads form text into an existing component, the root: the root's properties, and one new component
// per "object" block (owned by the root, or by the inline component whose block it is in, and given
// its enclosing block's component as parent component). "inherited" blocks name components that the
// root already owns. The root's class in the text is not checked (the root exists already); its
// name in the text becomes the root's name.
//
// read is all or nothing (readKeepingWhatWasRead is not): every class the text creates must be registered
// (EClassNotFound otherwise, before anything changes), and when reading fails half way the components created are freed
// and every property changed on existing components is put back, so the root stays exactly as it was. Failures throw
// EReadError (EParserError, EClassNotFound) naming the line. References between components are resolved after
// everything was read; names that match nothing leave the property as it was. Components read get csLoading until
// loaded(), called once all is done, the root first.
class FormTextReader {
public:
    static void read(Component &root, QStringView text);
    static void read(Component &root, const FormObject &object);
    // Reads as far as the text goes and keeps it: on a failure (a syntax error, a class that is not
    // registered, a value refused) the root keeps what was read before it, the components made so
    // far stay, references read so far are resolved and all of it is loaded; then the failure is
    // thrown. For a user who is to see and mend what could be read.
    static void readKeepingWhatWasRead(Component &root, QStringView text);
    // Replaces the items of a collection by a collection value, all or nothing: when an item refuses
    // a value the old items are read back. References are looked up from context.
    static void readCollectionValue(Collection &collection, const FormValue &value, Component &context);

private:
    struct Saved {
        QPointer<QObject> object;
        const PropertyEntry *entry = nullptr;
        QVariant value;
        bool isCollection = false;
        FormValue collection;
        QPointer<Component> context;
    };
    struct Fixup {
        QPointer<QObject> object;
        const PropertyEntry *entry = nullptr;
        QString name;
        QPointer<Component> context;
        bool existing = false;
        int line = 0;
        QString where;
    };

    explicit FormTextReader(Component &root);

    static void checkClasses(const FormObject &object, const Component &root, bool isRoot);

    void readRoot(const FormObject &object);
    void readChild(const FormObject &object, Component &parent, Component &context);
    void readProperties(QObject &object, const std::vector<FormProperty> &properties, bool existing,
                        Component &context, const QString &where);
    void readProperty(QObject &object, const FormProperty &property, bool existing, Component &context,
                      const QString &where);
    void readCollection(Collection &collection, const FormValue &value, Component &context, const QString &where);
    void resolveFixups();
    void finishLoading();
    void rollback();

    void save(QObject &object, const PropertyEntry &entry);
    void saveValues(QObject &object);
    void saveCollection(Collection &collection, const PropertyEntry &entry, Component &context);
    void markLoading(Component &component);

    Component &m_root;
    std::vector<QPointer<Component>> m_created;
    std::vector<QPointer<Component>> m_loading;
    std::vector<Saved> m_saved;
    QSet<QPair<const QObject *, const PropertyEntry *>> m_savedKeys;
    std::vector<Fixup> m_fixups;
};

} // namespace qv
