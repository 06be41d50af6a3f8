/*
 * Applies a parsed form tree to an existing root component and records how to undo it. Each static
 * call makes one reader. readRoot and readChild walk the FormObject blocks. readProperty follows
 * dotted property paths and either writes a value, replaces a collection or queues a reference as
 * a fixup. Before anything is overwritten, save, saveValues and saveCollection note its value once
 * in m_saved. On success resolveFixups runs before finishLoading, so references are set when
 * loaded() is called. On failure rollback deletes what was created, writes the saved values back
 * newest first and clears the loading flags it set.
 */
#include "platform/component/formtextreader.h"

#include "platform/component/classregistry.h"
#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/component.h"
#include "platform/component/eclassnotfound.h"
#include "platform/component/formtextparser.h"
#include "platform/component/formtextwriter.h"
#include "platform/component/propertytable.h"

#include <QCoreApplication>
#include <QStringList>

#include <exception>

namespace qv {

namespace {

// Label used in error messages: the component's own name, or the registered name of its class when
// the component is unnamed.
QString describe(const Component &component)
{
    return component.name().isEmpty() ? ClassRegistry::className(*component.metaObject()) : component.name();
}

[[noreturn]] void propertyMissing(const QString &name)
{
    throw Exception(QCoreApplication::translate("formtextreader", "Свойство %1 не существует").arg(name));
}

[[noreturn]] void formTextReaderInvalidValue()
{
    throw Exception(QCoreApplication::translate("formtextreader", "Недопустимое значение свойства"));
}

// Only builds the error, with the translated message "where.property: reason" and the property's
// line; callers throw it.
EReadError readError(const QString &where, const QString &property, const QString &reason, int line)
{
    return EReadError(QCoreApplication::translate("formtextreader", "Ошибка чтения %1.%2: %3").arg(where, property, reason), line);
}

// The component a reference names, looked up from the context outwards: "Edit1", "Frame1.Edit1",
// the context's own name, or a component of an owner further out.
Component *findReference(const QString &name, Component *context)
{
    const QStringList parts = name.split(u'.');
    Component *found = nullptr;
    // The first part is tried against each scope's own name (ignoring case) and then its
    // components, moving to the owner only on a miss. For "Frame1.Edit1" from Form1, the tries are
    // Form1 itself, then Form1's component Frame1, then the same two checks on Form1's owner.
    for (Component *scope = context; scope && !found; scope = scope->owner()) {
        if (scope->name().compare(parts.first(), Qt::CaseInsensitive) == 0)
            found = scope;
        else
            found = scope->findComponent(parts.first());
    }
    // The remaining parts walk down by findComponent; any part that is not found makes the whole
    // reference nullptr.
    for (qsizetype i = 1; found && i < parts.size(); ++i)
        found = found->findComponent(parts.at(i));
    return found;
}

} // namespace

FormTextReader::FormTextReader(Component &root) : m_root(root) {}

void FormTextReader::read(Component &root, QStringView text)
{
    read(root, FormTextParser::parse(text));
}

void FormTextReader::read(Component &root, const FormObject &object)
{
    // Classes are checked before the reader exists, so an unregistered class throws while the root
    // is still untouched.
    checkClasses(object, root, true);
    FormTextReader reader(root);
    try {
        reader.readRoot(object);
        reader.resolveFixups();
    } catch (...) {
        reader.rollback();
        throw;
    }
    // Outside the try, so a failing loaded() is not rolled back; finishLoading clears the
    // remaining loading flags itself before rethrowing.
    reader.finishLoading();
}

void FormTextReader::readKeepingWhatWasRead(Component &root, QStringView text)
{
    // parseInto fills object as far as it got, so the blocks before a syntax error are still read.
    // checkClasses is not run, so an unregistered class throws from readChild after the earlier
    // blocks were made.
    FormObject object;
    std::exception_ptr parseFailure;
    try {
        FormTextParser::parseInto(text, object);
    } catch (...) {
        parseFailure = std::current_exception();
    }
    FormTextReader reader(root);
    std::exception_ptr readFailure;
    try {
        reader.readRoot(object);
    } catch (...) {
        readFailure = std::current_exception();
    }
    // What was read stays: its references are resolved and it is loaded, as after a whole read.
    try {
        // Runs even after a read failure; of reading, resolving and loading, only the first
        // failure is kept.
        reader.resolveFixups();
    } catch (...) {
        if (!readFailure)
            readFailure = std::current_exception();
    }
    try {
        reader.finishLoading();
    } catch (...) {
        if (!readFailure)
            readFailure = std::current_exception();
    }
    // A syntax error is the failure to report: what the reader made of the block it cut is a
    // consequence of it.
    if (parseFailure)
        std::rethrow_exception(parseFailure);
    if (readFailure)
        std::rethrow_exception(readFailure);
}

void FormTextReader::readCollectionValue(Collection &collection, const FormValue &value, Component &context)
{
    // Nothing is marked loading on this path, so no finishLoading follows.
    FormTextReader reader(context);
    Saved saved;
    saved.object = &collection;
    saved.isCollection = true;
    // The old items are encoded before anything changes, relative to context, so rollback can read
    // them back through readCollection.
    saved.collection = FormTextWriter::collectionValue(collection, &context);
    saved.context = &context;
    reader.m_saved.push_back(std::move(saved));
    try {
        reader.readCollection(collection, value, context, collection.objectName());
        reader.resolveFixups();
    } catch (...) {
        reader.rollback();
        throw;
    }
}

void FormTextReader::checkClasses(const FormObject &object, const Component &root, bool isRoot)
{
    if (isRoot) {
        // The root's class passes when it is registered or, ignoring case, names the root's actual
        // class.
        if (!ClassRegistry::isRegistered(object.className) &&
            object.className.compare(ClassRegistry::className(*root.metaObject()), Qt::CaseInsensitive) != 0)
            throw EClassNotFound(object.className, object.line);
    } else if (object.kind != FormObject::Inherited && !ClassRegistry::isRegistered(object.className)) {
        throw EClassNotFound(object.className, object.line);
    }
    // The recursion reaches every depth, including the children of inherited blocks, whose own
    // class is not checked because their component must already exist.
    for (const FormObject &child : object.children)
        checkClasses(child, root, false);
}

void FormTextReader::markLoading(Component &component)
{
    // Only components not yet loading are recorded, so one that was already loading when reading
    // began keeps that state through finishLoading and rollback.
    if (!component.isLoading()) {
        component.setLoading(true);
        m_loading.emplace_back(&component);
    }
}

void FormTextReader::save(QObject &object, const PropertyEntry &entry)
{
    // The first call for an object and entry holds the value from before any change; later calls
    // are ignored, so each pair has one entry.
    if (m_savedKeys.contains({&object, &entry}))
        return;
    m_savedKeys.insert({&object, &entry});
    Saved saved;
    saved.object = &object;
    saved.entry = &entry;
    saved.value = entry.read(&object);
    m_saved.push_back(std::move(saved));
}

void FormTextReader::saveValues(QObject &object)
{
    // Every value an existing object is read with is put back on failure, not only the ones the text
    // names: setting one value can change another (a font value clears the flag that makes the font
    // follow the parent). They are put back in declaration order, so that such flags come out as
    // they were; rollback goes backwards, hence the reverse order here.
    if (m_savedKeys.contains({&object, nullptr}))
        return;
    // A null entry in the key marks the whole object as saved; values already saved one by one
    // through save share m_savedKeys and are not taken twice.
    m_savedKeys.insert({&object, nullptr});
    const std::vector<PropertyEntry> &entries = PropertyTable::of(*object.metaObject()).entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        switch (it->kind()) {
        // References are saved by save when one is written, collections by saveCollection, and
        // sub-objects by their own saveValues when readProperty reaches into them.
        case PropertyKind::SubObject:
        case PropertyKind::Collection:
        case PropertyKind::Reference:
        case PropertyKind::Unsupported:
            continue;
        default:
            break;
        }
        // Only writable stored values are kept, since rollback writes them back; Name is left to
        // readRoot, which saves it before renaming.
        if (!it->property().isWritable() || !it->property().isStored() || qstrcmp(it->name(), "Name") == 0)
            continue;
        save(object, *it);
    }
}

void FormTextReader::saveCollection(Collection &collection, const PropertyEntry &entry, Component &context)
{
    if (m_savedKeys.contains({&collection, &entry}))
        return;
    m_savedKeys.insert({&collection, &entry});
    Saved saved;
    saved.object = &collection;
    saved.entry = &entry;
    saved.isCollection = true;
    saved.collection = FormTextWriter::collectionValue(collection, &context);
    saved.context = &context;
    m_saved.push_back(std::move(saved));
}

void FormTextReader::readRoot(const FormObject &object)
{
    // Marked first, so the root heads m_loading and its loaded() runs before any child's.
    markLoading(m_root);
    if (!object.name.isEmpty() && object.name != m_root.name()) {
        // The old name is saved before setName so that rollback renames the root back; a refused
        // name becomes an EReadError on the block's line.
        if (const PropertyEntry *nameEntry = PropertyTable::of(*m_root.metaObject()).find(QStringLiteral("Name")))
            save(m_root, *nameEntry);
        try {
            m_root.setName(object.name);
        } catch (const Exception &e) {
            throw EReadError(e.message(), object.line);
        }
    }
    readProperties(m_root, object.properties, true, m_root, describe(m_root));
    for (const FormObject &child : object.children)
        readChild(child, m_root, m_root);
}

void FormTextReader::readChild(const FormObject &object, Component &parent, Component &context)
{
    Component *component = nullptr;
    bool existing = false;
    if (object.kind == FormObject::Inherited) {
        // An inherited block names a component the context already owns; existing is set, so its
        // values are saved like the root's.
        component = context.findComponent(object.name);
        if (!component)
            throw EReadError(QCoreApplication::translate("formtextreader", "Не найден предок для \"%1\"").arg(object.name), object.line);
        existing = true;
        markLoading(*component);
    } else {
        try {
            component = ClassRegistry::createComponent(object.className, &context);
            // Recorded before anything else can throw, so rollback deletes the component even when
            // its name or parent is refused.
            m_created.emplace_back(component);
            markLoading(*component);
            if (object.kind == FormObject::Inline)
                component->setInline(true);
            component->setName(object.name);
            component->setParentComponent(&parent);
        } catch (const EClassNotFound &e) {
            // The registry does not know where the class was named: the error names the block's line.
            if (e.line() > 0)
                throw;
            throw EClassNotFound(e.className(), object.line);
        } catch (const EReadError &) {
            throw;
        } catch (const Exception &e) {
            throw EReadError(e.message(), object.line);
        } catch (const std::exception &e) {
            throw EReadError(QString::fromLocal8Bit(e.what()), object.line);
        }
    }
    readProperties(*component, object.properties, existing, context, describe(*component));
    // An inline component owns the blocks inside it and is where their inherited names are looked
    // up; any other component passes its context on.
    Component &childContext = component->isInline() ? *component : context;
    for (const FormObject &child : object.children)
        readChild(child, *component, childContext);
}

void FormTextReader::readProperties(QObject &object, const std::vector<FormProperty> &properties, bool existing,
                                    Component &context, const QString &where)
{
    for (const FormProperty &property : properties)
        readProperty(object, property, existing, context, where);
}

void FormTextReader::readProperty(QObject &object, const FormProperty &property, bool existing, Component &context,
                                  const QString &where)
{
    try {
        // Saved before the path is walked, so even a write that fails half way leaves the object
        // restorable.
        if (existing)
            saveValues(object);
        const QString &path = property.name;
        QObject *target = &object;
        qsizetype start = 0;
        // Each round resolves one dotted segment on target. For "Font.Size", "Font" is a
        // SubObject, so target becomes the font object and start moves past the dot; then "Size"
        // is written on it.
        for (;;) {
            const qsizetype dot = path.indexOf(u'.', start);
            const QString segment = start == 0 && dot < 0 ? path : path.mid(start, dot < 0 ? -1 : dot - start);
            const PropertyEntry *entry = PropertyTable::of(*target->metaObject()).find(segment);
            // The error names the path up to the missing segment: "Fnt.Size" reports "Fnt", while
            // "Font.Sze" reports the whole path.
            if (!entry)
                propertyMissing(path.left(dot < 0 ? path.size() : dot));
            const PropertyKind kind = entry->kind();

            if (dot >= 0) {
                if (kind == PropertyKind::SubObject) {
                    target = entry->readObject(target);
                    if (!target)
                        propertyMissing(path.left(dot));
                    start = dot + 1;
                    continue;
                }
                // Past a non-sub-object a dot is allowed only as "Lines.Strings" on a StringList,
                // the spelling the writer uses; "Lines.Strings.X" or "Size.X" report the whole
                // path as missing.
                if (kind != PropertyKind::StringList ||
                    QStringView(path).mid(dot + 1).compare(QLatin1StringView("Strings"), Qt::CaseInsensitive) != 0)
                    propertyMissing(path);
            } else if (kind == PropertyKind::StringList || kind == PropertyKind::SubObject) {
                // A StringList or sub-object named bare, without ".Strings" or a sub-property,
                // takes no value.
                formTextReaderInvalidValue();
            }

            switch (kind) {
            case PropertyKind::Unsupported:
                throw Exception(QCoreApplication::translate("formtextreader", "Свойство %1 имеет неподдерживаемый тип").arg(path));
            case PropertyKind::Collection: {
                auto *collection = qobject_cast<Collection *>(entry->readObject(target));
                if (!collection || property.value.kind != FormValue::Collection)
                    formTextReaderInvalidValue();
                // For an existing object the old items are saved before readCollection clears
                // them.
                if (existing)
                    saveCollection(*collection, *entry, context);
                readCollection(*collection, property.value, context, where + u'.' + path);
                return;
            }
            default:
                break;
            }
            if (!entry->property().isWritable())
                throw Exception(QCoreApplication::translate("formtextreader", "Свойство %1 доступно только для чтения").arg(path));
            // A nil reference is written at once, after saving. A name is deferred to
            // resolveFixups, since it may name a component made by a later block.
            if (kind == PropertyKind::Reference) {
                if (property.value.kind == FormValue::Nil) {
                    if (existing)
                        save(*target, *entry);
                    entry->writeObject(target, nullptr);
                } else if (property.value.kind == FormValue::Ident) {
                    m_fixups.push_back(Fixup{target, entry, property.value.text, &context, existing, property.line,
                                             where + u'.' + path});
                } else {
                    formTextReaderInvalidValue();
                }
                return;
            }
            // Converted before saving and writing, so a value that cannot be converted changes
            // nothing; for a sub-object target, saveValues covers that object's values here.
            const QVariant value = entry->fromFormValue(property.value);
            if (existing)
                saveValues(*target);
            entry->write(target, value);
            return;
        }
    } catch (const EReadError &) {
        throw;
    } catch (const Exception &e) {
        throw readError(where, property.name, e.message(), property.line);
    } catch (const std::exception &e) {
        throw readError(where, property.name, QString::fromLocal8Bit(e.what()), property.line);
    }
}

void FormTextReader::readCollection(Collection &collection, const FormValue &value, Component &context,
                                    const QString &where)
{
    collection.beginUpdate();
    try {
        // Items are replaced, not merged. New items are read with existing false, since the whole
        // collection is restored through its own Saved entry.
        collection.clear();
        for (const std::vector<FormProperty> &item : value.items) {
            CollectionItem *added = collection.add();
            if (!added)
                formTextReaderInvalidValue();
            readProperties(*added, item, false, context, where);
        }
    } catch (...) {
        collection.endUpdate();
        throw;
    }
    collection.endUpdate();
}

void FormTextReader::resolveFixups()
{
    // Fixups added while resolving (none today) would be resolved too: iterate by index.
    for (size_t i = 0; i < m_fixups.size(); ++i) {
        // Copied rather than referenced, since growth of m_fixups would move its elements.
        const Fixup fixup = m_fixups[i];
        // Fixups whose object or context was destroyed are skipped, as are names findReference
        // cannot resolve; the property keeps its value.
        if (!fixup.object || !fixup.context)
            continue;
        Component *target = findReference(fixup.name, fixup.context);
        if (!target)
            continue;
        try {
            if (fixup.existing)
                save(*fixup.object, *fixup.entry);
            fixup.entry->writeObject(fixup.object, target);
        } catch (const Exception &e) {
            throw EReadError(QCoreApplication::translate("formtextreader", "Ошибка чтения %1: %2").arg(fixup.where, e.message()), fixup.line);
        }
    }
    m_fixups.clear();
}

void FormTextReader::finishLoading()
{
    // Runs in m_loading order, the root first. On a throw, the failing component and every later
    // one lose the loading flag without loaded(); earlier ones were cleared at the end of their
    // own round.
    for (size_t i = 0; i < m_loading.size(); ++i) {
        Component *component = m_loading[i];
        if (!component)
            continue;
        try {
            component->loaded();
        } catch (...) {
            for (size_t j = i; j < m_loading.size(); ++j) {
                if (m_loading[j])
                    m_loading[j]->setLoading(false);
            }
            throw;
        }
        component->setLoading(false);
    }
}

void FormTextReader::rollback()
{
    // Cleared first: restoring a collection below may queue fixups for its items' references, and
    // the resolveFixups call after the loop resolves those.
    m_fixups.clear();
    // Deleted newest first; a component already destroyed reads as a null QPointer, and deleting
    // null does nothing.
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
        delete it->data();
    m_created.clear();
    // Restored newest first; objects destroyed since saving are skipped.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (!it->object)
            continue;
        try {
            if (it->isCollection) {
                if (auto *collection = qobject_cast<Collection *>(it->object.data()); collection && it->context)
                    readCollection(*collection, it->collection, *it->context, QString());
            } else {
                it->entry->write(it->object, it->value);
            }
        } catch (...) {
            // Putting back what was there before cannot be refused in any sane class; go on with the rest.
        }
    }
    try {
        resolveFixups();
    } catch (...) {
    }
    // Loading flags are cleared without calling loaded().
    for (const QPointer<Component> &component : m_loading) {
        if (component)
            component->setLoading(false);
    }
}

} // namespace qv
