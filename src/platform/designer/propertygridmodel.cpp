/*
 * Turns the objects given to setObjects into a tree of Node rows: buildChildren makes one row for
 * each property that all of the objects share, and it recurses into sub-objects and set elements.
 * data and flags work out each row's editor kind on every call, from the entry, the colour flag,
 * the element flag and the plug-in. A row's value text is computed on first use and kept until
 * refresh clears the caches. Every edit (setData, setValueText, setValue, a plug-in's setValue)
 * ends in writeAll. writeAll writes each object in turn, restores the old values when one write
 * throws, and otherwise refreshes the texts and emits modified. A destroyed connection kept in
 * m_watch for each shown object empties the whole model as soon as any of them is freed.
 */
#include "platform/designer/propertygridmodel.h"

#include "platform/component/formtextparser.h"
#include "platform/component/propertytable.h"
#include "platform/controls/colors.h"
#include "platform/controls/controltypes.h"
#include "platform/core/exception.h"

#include <QIcon>
#include <QLocale>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace qv {

// The default empty text tells computeText to fall back to the inspector's own formatting.
QString PropertyEditorPlugin::displayText(const PropertyEditContext &) const
{
    return {};
}

namespace {

// Sub-objects inside sub-objects are opened this deep at most (a cycle stops here).
constexpr int kInspectorMaxDepth = 4;

// A colour row is known by the property's meta type alone, whatever its PropertyKind; computeText
// and parseText then use colour names instead of the kind's own text.
bool inspectorIsColor(const PropertyEntry &entry)
{
    return entry.property().metaType() == QMetaType::fromType<ControlTypes::TColor>();
}

// writeAll writes these kinds with writeObject and a QObject pointer instead of write.
bool inspectorIsPointerKind(PropertyKind kind)
{
    return kind == PropertyKind::SubObject || kind == PropertyKind::Collection || kind == PropertyKind::Reference;
}

// Strips any namespace qualifier, so a class named "qv::TFont" shows as "(TFont)"; a null meta
// object gives an empty text.
QString inspectorClassText(const QMetaObject *meta)
{
    if (!meta)
        return {};
    QString name = QString::fromLatin1(meta->className());
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon >= 0)
        name = name.mid(colon + 1);
    return u'(' + name + u')';
}

// Renders a form value much as form text writes it: a set of akLeft and akTop gives "[akLeft,
// akTop]", and a list of 1 and 2 gives "(1 2)"; kinds not handled give an empty text.
QString inspectorFormText(const FormValue &value)
{
    switch (value.kind) {
    case FormValue::Integer:
        return QString::number(value.integer);
    case FormValue::Ident:
    case FormValue::String:
        return value.text;
    case FormValue::Boolean:
        return value.boolean ? QStringLiteral("True") : QStringLiteral("False");
    case FormValue::Set:
        return u'[' + value.names.join(QStringLiteral(", ")) + u']';
    case FormValue::List: {
        QStringList parts;
        for (const FormValue &item : value.list)
            parts.append(inspectorFormText(item));
        return u'(' + parts.join(u' ') + u')';
    }
    default:
        return {};
    }
}

// The identifiers of an enumeration, each value once (second names of a value left out).
QStringList inspectorEnumKeys(const QMetaEnum &meta)
{
    QStringList keys;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const char *key = meta.key(i);
        // valueToKey returns the first key declared for a value, so only that name is kept: with
        // A=1 and B=1, only A is listed.
        if (qstrcmp(meta.valueToKey(meta.value(i)), key) == 0)
            keys.append(QString::fromLatin1(key));
    }
    return keys;
}

// Uses the message of the code's own Exception type; any other std::exception gives its what()
// text, decoded as local 8-bit.
QString inspectorErrorText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// The root node has no name and holds the shown objects. Each node owns its children, and model
// indexes carry raw Node pointers, so an index is valid only until setObjects replaces m_root. row
// is the node's position in its parent's children.
struct PropertyGridModel::Node {
    Node *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
    QString name;
    QString path;
    QList<QObject *> objects;                   // the objects holding the property (sub-objects below the top)
    // Index-aligned with objects: entries[i] is the property as found in objects[i]'s class.
    std::vector<const PropertyEntry *> entries; // the property in each object's class
    PropertyKind kind = PropertyKind::Unsupported;
    bool color = false;
    QString element; // a set element row: the element's identifier
    std::unique_ptr<PropertyEditorPlugin> plugin;
    bool cached = false;
    QString text;

    // The first object's entry stands in for all of them wherever only one entry is needed.
    const PropertyEntry &entry() const { return *entries.front(); }
    bool isElement() const { return !element.isEmpty(); }
};

// Hands a plug-in its property and writes its values through the model.
class PropertyGridModel::PluginContext final : public PropertyEditContext {
public:
    // Keeps raw pointers, so a context must not outlive the node, which lives only until the next
    // setObjects.
    PluginContext(PropertyGridModel *model, Node *node) : m_model(model), m_node(node) {}

    const QList<QObject *> &objects() const override { return m_node->objects; }
    const PropertyEntry &entry() const override { return m_node->entry(); }
    QString propertyName() const override { return m_node->name; }
    // Reads only the first object, even when several are shown.
    QVariant value() const override { return m_node->entry().read(m_node->objects.front()); }
    bool setValue(const QVariant &value) override
    {
        // The same value goes to every object through writeAll, so a plug-in's write is rolled
        // back as a whole, like a typed one.
        return m_model->writeAll(m_node, [&value](QObject *, const PropertyEntry &) { return value; });
    }
    QWidget *dialogParent() const override { return m_model->m_dialogParent; }

private:
    PropertyGridModel *m_model;
    Node *m_node;
};

// The root starts empty, so index and rowCount work before the first setObjects.
PropertyGridModel::PropertyGridModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
}

PropertyGridModel::~PropertyGridModel()
{
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
}

void PropertyGridModel::setObjects(const QList<QObject *> &objects)
{
    // The old tree is freed inside the reset, so views have dropped their indexes before the nodes
    // behind them go away.
    beginResetModel();
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_root = std::make_unique<Node>();
    QList<QObject *> shown;
    // Null pointers and repeats are dropped: {a, nullptr, a, b} shows {a, b}.
    for (QObject *o : objects) {
        if (o && !shown.contains(o))
            shown.append(o);
    }
    m_root->objects = shown;
    // The connections are kept so the next setObjects or the destructor can drop them.
    for (QObject *o : std::as_const(shown))
        m_watch.append(connect(o, &QObject::destroyed, this, &PropertyGridModel::objectGone));
    // buildChildren reads objects.front(), so it must not run on an empty list; an empty list
    // leaves the root with no rows.
    if (!shown.isEmpty())
        buildChildren(m_root.get(), shown, true);
    endResetModel();
}

QList<QObject *> PropertyGridModel::objects() const
{
    return m_root->objects;
}

// Calls setObjects with an empty list, which resets the model and drops every watch connection.
void PropertyGridModel::objectGone()
{
    // One of the shown objects is being freed: nothing of the list can be trusted any more.
    setObjects({});
}

void PropertyGridModel::buildChildren(Node *parent, const QList<QObject *> &objects, bool topLevel)
{
    // Counts the nodes above parent, not counting the root: rows under the root are built at depth
    // 0, and sub-objects are opened only while depth is below kInspectorMaxDepth.
    int depth = 0;
    for (const Node *n = parent; n->parent; n = n->parent)
        ++depth;
    const bool several = objects.size() > 1;
    // Rows follow the first object's class; the other classes are searched by name.
    const PropertyTable &first = PropertyTable::of(*objects.front()->metaObject());
    std::vector<const PropertyTable *> tables;
    tables.reserve(size_t(objects.size()));
    for (QObject *o : objects)
        tables.push_back(&PropertyTable::of(*o->metaObject()));

    for (const PropertyEntry &entry : first.entries()) {
        if (entry.kind() == PropertyKind::Unsupported || !entry.property().isReadable())
            continue;
        const QString name = QString::fromLatin1(entry.name());
        // A name and a collection belong to one object: they are not offered for several at once.
        if (several && (entry.kind() == PropertyKind::Collection || (topLevel && name == QLatin1String("Name"))))
            continue;
        auto node = std::make_unique<Node>();
        node->entries.reserve(size_t(objects.size()));
        // A row survives only when every object's entry has the same name, kind and meta type;
        // entries then holds one entry per object, in object order.
        bool common = true;
        for (size_t i = 0; i < tables.size() && common; ++i) {
            const PropertyEntry *other = i == 0 ? &entry : tables[i]->find(name);
            common = other && other->kind() == entry.kind() &&
                     other->property().metaType() == entry.property().metaType() &&
                     qstrcmp(other->name(), entry.name()) == 0;
            if (common)
                node->entries.push_back(other);
        }
        if (!common)
            continue;
        // The filter hook must allow the property on every object, or the row is left out.
        if (m_filter) {
            bool shown = true;
            for (QObject *o : objects) {
                if (!m_filter(o, name)) {
                    shown = false;
                    break;
                }
            }
            if (!shown)
                continue;
        }
        if (m_editor) {
            // Only the first object is asked for a plug-in. A plug-in without MultiSelect drops
            // the row when several objects are shown; with one object the row keeps it.
            node->plugin = m_editor(objects.front(), entry);
            if (node->plugin && several && !(node->plugin->attributes() & PropertyEditorPlugin::MultiSelect))
                continue;
        }
        node->parent = parent;
        node->name = name;
        // Paths join names with dots, for example "Font.Name".
        node->path = parent->path.isEmpty() ? name : parent->path + u'.' + name;
        node->objects = objects;
        node->kind = entry.kind();
        node->color = inspectorIsColor(entry);

        // A set property gets one child row for each single-bit enumerator key.
        if (entry.kind() == PropertyKind::Set) {
            for (const QString &key : inspectorEnumKeys(entry.property().enumerator())) {
                const int bit = entry.property().enumerator().keyToValue(key.toLatin1().constData());
                // bit & (bit - 1) clears the lowest set bit, so only one-bit values pass: 4 & 3 =
                // 0 keeps 4, 6 & 5 = 4 skips 6, and 0 is skipped too, so combined keys get no row.
                if (bit == 0 || (bit & (bit - 1)) != 0)
                    continue;
                auto element = std::make_unique<Node>();
                element->parent = node.get();
                element->name = key;
                element->path = node->path + u'.' + key;
                element->objects = objects;
                element->entries = node->entries;
                element->kind = entry.kind();
                element->element = key;
                node->children.push_back(std::move(element));
            }
        } else if (entry.kind() == PropertyKind::SubObject && depth < kInspectorMaxDepth) {
            // Children are built only when every object yields a sub-object; the first null stops
            // the loop, and the row stays with no children.
            QList<QObject *> subs;
            for (size_t i = 0; i < node->entries.size(); ++i) {
                QObject *sub = node->entries[i]->readObject(objects[qsizetype(i)]);
                if (!sub)
                    break;
                subs.append(sub);
            }
            if (subs.size() == objects.size())
                buildChildren(node.get(), subs, false);
        }
        parent->children.push_back(std::move(node));
    }

    // All children of a set row are element rows, so checking the first one is enough. Element
    // rows keep the enumerator's order, and other rows are sorted by name, ignoring case. The sort
    // is stable, so rows whose names differ only in case keep the class order.
    if (parent->children.empty() || !parent->children.front()->isElement()) {
        std::stable_sort(parent->children.begin(), parent->children.end(), [](const auto &a, const auto &b) {
            return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
        });
    }
    // index and parent rely on row matching the node's position.
    for (size_t i = 0; i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
}

// Only the flags are cleared; each text is recomputed when it is next asked for.
void PropertyGridModel::resetCaches(Node *node)
{
    node->cached = false;
    for (const auto &child : node->children)
        resetCaches(child.get());
}

// Mutates the node through its non-const pointer, so a const read can fill the cache.
const QString &PropertyGridModel::cachedText(Node *node) const
{
    if (!node->cached) {
        node->text = computeText(node);
        node->cached = true;
    }
    return node->text;
}

QString PropertyGridModel::computeText(const Node *node) const
{
    // Element rows show a check state instead of text.
    if (node->isElement())
        return {};
    // A plug-in's non-empty text wins; an empty one falls back to the formatting below.
    if (node->plugin) {
        PluginContext context(const_cast<PropertyGridModel *>(this), const_cast<Node *>(node));
        const QString own = node->plugin->displayText(context);
        if (!own.isEmpty())
            return own;
    }
    auto textOf = [node](QObject *object, const PropertyEntry &entry) -> QString {
        switch (entry.kind()) {
        case PropertyKind::SubObject:
        case PropertyKind::Collection: {
            QObject *sub = entry.readObject(object);
            return sub ? inspectorClassText(sub->metaObject()) : QString();
        }
        case PropertyKind::Reference: {
            QObject *target = entry.readObject(object);
            return target ? target->objectName() : QString();
        }
        case PropertyKind::StringList:
            return QStringLiteral("(TStrings)");
        case PropertyKind::Binary: {
            const QByteArray bytes = entry.read(object).toByteArray();
            if (bytes.isEmpty())
                return {};
            constexpr int kShown = 24;
            // At most 24 bytes are shown as upper-case hex pairs separated by spaces, followed by
            // an ellipsis when there are more; bytes 0x0a and 0xff show as "0A FF".
            QString text = QString::fromLatin1(bytes.left(kShown).toHex(' ').toUpper());
            if (bytes.size() > kShown)
                text += QStringLiteral(" …");
            return text;
        }
        case PropertyKind::Float: {
            const QVariant v = entry.read(object);
            const bool single = entry.property().metaType().id() == QMetaType::Float;
            // Uses 7 significant digits for a float and 15 for a double, so 0.1f shows as "0.1"
            // rather than its full binary expansion.
            return QString::number(v.toDouble(), 'g', single ? 7 : 15);
        }
        case PropertyKind::Char:
            return QString(entry.read(object).toChar());
        default:
            break;
        }
        if (node->color)
            return ColorToString(entry.read(object).toInt());
        // Other kinds go through the form-value conversion; a conversion that throws shows as an
        // empty text.
        try {
            return inspectorFormText(entry.toFormValue(entry.read(object)));
        } catch (const std::exception &) {
            return {};
        }
    };
    // When any object's text differs from the first one, the row is blank: Left values of 10 and
    // 20 show nothing.
    const QString first = textOf(node->objects.front(), node->entry());
    for (qsizetype i = 1; i < node->objects.size(); ++i) {
        if (textOf(node->objects[i], *node->entries[size_t(i)]) != first)
            return {};
    }
    return first;
}

// The internal pointer is the child node, and only columns 0 and 1 exist.
QModelIndex PropertyGridModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (!p || row < 0 || column < 0 || column > 1 || size_t(row) >= p->children.size())
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex PropertyGridModel::parent(const QModelIndex &child) const
{
    // Rows directly under the root get an invalid parent because the root has no index; other
    // parents are given in column 0 at their stored row.
    const Node *n = nodeOf(child);
    if (!n || !n->parent || n->parent == m_root.get())
        return {};
    return createIndex(n->parent->row, 0, n->parent);
}

int PropertyGridModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 carries children, as tree views expect.
    if (parent.column() > 0)
        return 0;
    const Node *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    return p ? int(p->children.size()) : 0;
}

int PropertyGridModel::columnCount(const QModelIndex &) const
{
    return 2;
}

bool PropertyGridModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

PropertyGridModel::Node *PropertyGridModel::nodeOf(const QModelIndex &index) const
{
    // An index from another model maps to null, so every method given a foreign index treats it as
    // no row.
    return index.isValid() && index.model() == this ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex PropertyGridModel::indexOfNode(const Node *node, int column) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, column, const_cast<Node *>(node));
}

QModelIndex PropertyGridModel::indexOfPath(const QString &path, int column) const
{
    const Node *n = m_root.get();
    // Matches one dot-separated part per level from the root, ignoring case, so "font.name" finds
    // Font and then Name; any part without a match gives an invalid index.
    for (const QString &part : path.split(u'.')) {
        const auto it = std::find_if(n->children.begin(), n->children.end(), [&part](const auto &c) {
            return c->name.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (it == n->children.end())
            return {};
        n = it->get();
    }
    return indexOfNode(n, column);
}

QString PropertyGridModel::valueText(const QModelIndex &index) const
{
    Node *n = nodeOf(index);
    return n ? cachedText(n) : QString();
}

QVariant PropertyGridModel::firstValue(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    // Only the first object is read, even when the objects differ.
    return n ? n->entry().read(n->objects.front()) : QVariant();
}

PropertyEditorPlugin *PropertyGridModel::plugin(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->plugin.get() : nullptr;
}

namespace {

PropertyGridModel::EditorKind inspectorEditorKind(const PropertyEntry &entry, bool color, bool element,
                                                       bool plugin)
{
    using EK = PropertyGridModel::EditorKind;
    // The order of the checks matters: a writable element row is a check box, a plug-in row gets
    // Plugin even when the property is read-only, any other read-only row gets None, and colour is
    // tested before the kind so a colour integer does not become Text.
    if (element)
        return entry.property().isWritable() ? EK::Check : EK::None;
    if (plugin)
        return EK::Plugin;
    if (!entry.property().isWritable())
        return EK::None;
    if (color)
        return EK::Color;
    switch (entry.kind()) {
    case PropertyKind::Integer:
    case PropertyKind::Int64:
    case PropertyKind::Float:
    case PropertyKind::String:
    case PropertyKind::Char:
    case PropertyKind::Set:
    case PropertyKind::IntegerList:
        return EK::Text;
    case PropertyKind::Boolean:
    case PropertyKind::Enumeration:
        return EK::Choice;
    case PropertyKind::Reference:
        return EK::Reference;
    case PropertyKind::StringList:
        return EK::StringList;
    default:
        return EK::None;
    }
}

QIcon inspectorColorSwatch(int color)
{
    // A 12×12 swatch with a one-pixel black frame; the framed rectangle spans pixels 0 to 11,
    // which fits the pixmap.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(toQColor(color));
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

} // namespace

QVariant PropertyGridModel::data(const QModelIndex &index, int role) const
{
    Node *n = nodeOf(index);
    if (!n)
        return {};
    const EditorKind kind = inspectorEditorKind(n->entry(), n->color, n->isElement(), n->plugin != nullptr);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0)
            return n->name;
        return cachedText(n);
    case Qt::CheckStateRole: {
        if (index.column() != 1 || !n->isElement())
            return {};
        // Counts the objects whose set holds the element; an object whose read throws counts as
        // unset. With three objects and two holding it, the row is partially checked.
        int set = 0;
        for (qsizetype i = 0; i < n->objects.size(); ++i) {
            try {
                const FormValue v = n->entries[size_t(i)]->toFormValue(n->entries[size_t(i)]->read(n->objects[i]));
                if (v.names.contains(n->element))
                    ++set;
            } catch (const std::exception &) {
            }
        }
        return set == 0 ? Qt::Unchecked : set == n->objects.size() ? Qt::Checked : Qt::PartiallyChecked;
    }
    case Qt::DecorationRole:
        // The swatch shows only when every object has the same colour, which is when the text is
        // not empty.
        if (index.column() == 1 && n->color && !cachedText(n).isEmpty())
            return inspectorColorSwatch(n->entry().read(n->objects.front()).toInt());
        return {};
    case EditorKindRole:
        return int(kind);
    case ChoicesRole: {
        if (kind == EditorKind::Choice && n->kind == PropertyKind::Boolean)
            return QStringList{QStringLiteral("False"), QStringLiteral("True")};
        if (kind == EditorKind::Choice || kind == EditorKind::Color)
            return inspectorEnumKeys(n->entry().property().enumerator());
        // Offers the names the hook gives for the entry's object class, sorted with case ignored,
        // behind a blank first choice that clears the reference; without a hook, only the blank is
        // offered.
        if (kind == EditorKind::Reference) {
            QStringList names;
            if (m_names && n->entry().objectClass())
                names = m_names(*n->entry().objectClass());
            names.sort(Qt::CaseInsensitive);
            names.prepend(QString());
            return names;
        }
        return {};
    }
    case PathRole:
        return n->path;
    case DialogRole:
        // Colour and string-list rows have a dialog button; a plug-in row has one only when it
        // sets DialogButton.
        if (kind == EditorKind::Plugin)
            return bool(n->plugin->attributes() & PropertyEditorPlugin::DialogButton);
        return kind == EditorKind::Color || kind == EditorKind::StringList;
    case ReadOnlyTextRole:
        if (kind == EditorKind::Plugin)
            return bool(n->plugin->attributes() & PropertyEditorPlugin::ReadOnlyText);
        return kind == EditorKind::StringList;
    default:
        return {};
    }
}

Qt::ItemFlags PropertyGridModel::flags(const QModelIndex &index) const
{
    Node *n = nodeOf(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the value column can be edited: element rows there become checkable, and any other
    // editor kind makes the cell editable.
    if (index.column() == 1) {
        const EditorKind kind = inspectorEditorKind(n->entry(), n->color, n->isElement(), n->plugin != nullptr);
        if (kind == EditorKind::Check)
            f |= Qt::ItemIsUserCheckable;
        else if (kind != EditorKind::None)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant PropertyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("Свойство") : tr("Значение");
}

bool PropertyGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Node *n = nodeOf(index);
    if (!n || index.column() != 1)
        return false;
    // Each object's own set is read, the element is removed and, when checked, added back. A
    // partly checked row thus becomes fully set or fully cleared, and every other element stays as
    // each object had it.
    if (role == Qt::CheckStateRole && n->isElement()) {
        const bool on = value.toInt() != Qt::Unchecked;
        const QString element = n->element;
        return writeAll(n, [on, &element](QObject *object, const PropertyEntry &entry) {
            FormValue set = entry.toFormValue(entry.read(object));
            set.names.removeAll(element);
            if (on)
                set.names.append(element);
            return entry.fromFormValue(set);
        });
    }
    if (role != Qt::EditRole)
        return false;
    // String values are treated as typed text and parsed; any other type is taken as already being
    // the property's own type.
    if (value.metaType().id() == QMetaType::QString)
        return setValueText(index, value.toString());
    return setValue(index, value);
}

QVariant PropertyGridModel::parseText(const Node *node, const PropertyEntry &entry, const QString &text) const
{
    const QString trimmed = text.trimmed();
    // The error message quotes the text as typed, before trimming.
    auto refused = [&]() -> Exception {
        return Exception(tr("«%1» не является допустимым значением свойства %2").arg(text, node->name));
    };
    if (node->color) {
        int color = 0;
        // The colour number is wrapped in a QVariant of the property's own meta type, so the write
        // sees the property's type rather than a plain int.
        if (!IdentToColor(trimmed, &color))
            throw refused();
        return QVariant(entry.property().metaType(), &color);
    }
    switch (entry.kind()) {
    case PropertyKind::String:
        return text;
    case PropertyKind::Char:
        // The length is checked before trimming, so a single space is a valid character.
        if (text.size() != 1)
            throw Exception(tr("Значение свойства %1 должно состоять из одного символа").arg(node->name));
        return QVariant(text.at(0));
    case PropertyKind::Float: {
        bool ok = false;
        // Tries the C locale first, then the user's locale: "1.5" parses at the first try, and
        // "1,5" parses only under a locale that uses a decimal comma.
        double d = trimmed.toDouble(&ok);
        if (!ok)
            d = QLocale().toDouble(trimmed, &ok);
        if (!ok)
            throw refused();
        return entry.fromFormValue(FormValue::ofFloat(d));
    }
    case PropertyKind::StringList: {
        // Splits on line feeds and drops a trailing carriage return, so CRLF and LF text give the
        // same list.
        QStringList lines = text.split(u'\n');
        for (QString &line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        return lines;
    }
    case PropertyKind::Reference: {
        QObject *target = nullptr;
        // Empty text clears the reference to null; without a lookup hook, every non-empty name is
        // refused.
        if (!trimmed.isEmpty()) {
            target = m_lookup ? m_lookup(trimmed) : nullptr;
            if (!target)
                throw Exception(tr("Компонент %1 не найден").arg(trimmed));
        }
        return QVariant::fromValue(target);
    }
    case PropertyKind::Integer:
    case PropertyKind::Int64:
    case PropertyKind::Boolean:
    case PropertyKind::Enumeration:
    case PropertyKind::Set:
    case PropertyKind::IntegerList:
        try {
            // Parsed as form text, so sets are written like "[akLeft, akTop]"; any parse or
            // conversion failure becomes the same refusal message.
            return entry.fromFormValue(FormTextParser::parseValue(trimmed));
        } catch (const std::exception &) {
            throw refused();
        }
    default:
        throw Exception(tr("Свойство %1 не редактируется").arg(node->name));
    }
}

bool PropertyGridModel::setValueText(const QModelIndex &index, const QString &text)
{
    Node *n = nodeOf(index);
    if (!n || n->isElement())
        return false;
    // Text of a read-only-text plug-in row cannot be typed over.
    if (n->plugin && (n->plugin->attributes() & PropertyEditorPlugin::ReadOnlyText))
        return false;
    // An untouched blank of differing values leaves every object alone.
    if (text.isEmpty() && cachedText(n).isEmpty() && n->objects.size() > 1)
        return false;
    QVariant value;
    try {
        value = parseText(n, n->entry(), text);
    } catch (const std::exception &e) {
        reportError(inspectorErrorText(e));
        return false;
    }
    // Every object gets the same parsed value.
    return writeAll(n, [&value](QObject *, const PropertyEntry &) { return value; });
}

bool PropertyGridModel::setValue(const QModelIndex &index, const QVariant &value)
{
    Node *n = nodeOf(index);
    if (!n || n->isElement())
        return false;
    return writeAll(n, [&value](QObject *, const PropertyEntry &) { return value; });
}

// Returns true whenever a plug-in ran, whatever edit did; writes made through the context report
// their own errors and emit modified.
bool PropertyGridModel::runPlugin(const QModelIndex &index)
{
    Node *n = nodeOf(index);
    if (!n || !n->plugin)
        return false;
    PluginContext context(this, n);
    n->plugin->edit(context);
    return true;
}

bool PropertyGridModel::writeAll(Node *node, const std::function<QVariant(QObject *, const PropertyEntry &)> &make)
{
    // Records each object's index and old value in write order; restore replays them in reverse,
    // so the objects roll back to where they were before the write.
    std::vector<std::pair<qsizetype, QVariant>> written;
    auto restore = [&]() {
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            try {
                node->entries[size_t(it->first)]->write(node->objects[it->first], it->second);
            } catch (const std::exception &) {
                // The old value was the object's own; a refusal now leaves it where the setter put it.
            }
        }
    };
    try {
        for (qsizetype i = 0; i < node->objects.size(); ++i) {
            QObject *object = node->objects[i];
            const PropertyEntry &entry = *node->entries[size_t(i)];
            const QVariant value = make(object, entry);
            if (inspectorIsPointerKind(entry.kind())) {
                // For pointer kinds a null variant means nullptr, and any other value must hold a
                // QObject pointer.
                QObject *target = value.isNull() ? nullptr : qvariant_cast<QObject *>(value);
                // A read-only pointer property that still holds the same object is skipped, so it
                // is neither written nor added to the rollback list.
                if (!entry.property().isWritable() && target == entry.readObject(object))
                    continue; // changed in place (a collection edited by its dialog)
                const QVariant old = entry.read(object);
                entry.writeObject(object, target);
                written.emplace_back(i, old);
                continue;
            }
            const QVariant old = entry.read(object);
            entry.write(object, value);
            written.emplace_back(i, old);
        }
    } catch (const std::exception &e) {
        // After the rollback, refresh shows the restored values, then the error is reported;
        // modified is not emitted on failure.
        restore();
        refresh();
        reportError(inspectorErrorText(e));
        return false;
    }
    afterWrite();
    return true;
}

void PropertyGridModel::reportError(const QString &message) const
{
    // Without a hook, the error is dropped without being shown.
    if (m_error)
        m_error(message);
}

void PropertyGridModel::refresh()
{
    resetCaches(m_root.get());
    // One dataChanged is sent per parent, covering all of its children in both columns, then the
    // walk recurses, because a single signal cannot span several parents.
    std::function<void(const Node *)> changed = [&](const Node *parent) {
        if (parent->children.empty())
            return;
        emit dataChanged(indexOfNode(parent->children.front().get(), 0),
                         indexOfNode(parent->children.back().get(), 1));
        for (const auto &child : parent->children)
            changed(child.get());
    };
    changed(m_root.get());
}

// The texts are refreshed before modified is emitted, so listeners already read the new values.
void PropertyGridModel::afterWrite()
{
    // A write can change other properties too (Font.Size sets Font.Height; a font stops following
    // its parent's): every row is read again.
    refresh();
    emit modified();
}

} // namespace qv
