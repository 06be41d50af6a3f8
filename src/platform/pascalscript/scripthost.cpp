/*
 * Registry of what scripts may use: classes, routines, predeclared variables and constants.
 * Classes are owned by m_classes, while m_classIndex (by upper-case name) and m_metaIndex (by
 * meta-object) hold raw pointers into them, so every class registration goes through insertClass.
 * The constructor registers TObject and then the engine's exception classes before anything else,
 * so later classes can name them as parents. Routines, variables and constants are only stored in
 * call order, for the compiler to read through the accessors.
 */
#include "platform/pascalscript/scripthost.h"

#include "platform/pascalscript/exceptionobject.h"
#include "platform/pascalscript/qtbinding.h"

#include <QMetaEnum>
#include <QMetaObject>
#include <QObject>

namespace qv::ps {

ScriptHost::ScriptHost()
{
    // QObject's meta-object is mapped to TObject, so classForMeta ends at TObject for any QObject
    // whose own meta-objects are not registered.
    m_tobject = &insertClass(
        std::make_unique<ScriptClass>(QStringLiteral("TObject"), nullptr, ScriptClass::Binding::Native, nullptr));
    m_metaIndex.insert(&QObject::staticMetaObject, m_tobject);
    addEngineClasses();
}

ScriptHost::~ScriptHost() = default;

// Classes sit behind unique_ptr, so references returned here stay valid as the vector grows. A
// second class of the same upper-case name takes over the name lookup, while the earlier one stays
// owned.
ScriptClass &ScriptHost::insertClass(std::unique_ptr<ScriptClass> cls)
{
    ScriptClass &ref = *cls;
    m_classIndex.insert(ref.name().toUpper(), &ref);
    m_classes.push_back(std::move(cls));
    return ref;
}

void ScriptHost::addEngineClasses()
{
    m_exception = &insertClass(
        std::make_unique<ScriptClass>(QStringLiteral("Exception"), m_tobject, ScriptClass::Binding::Engine, nullptr));
    m_exception->addProperty(
        QStringLiteral("Message"), QStringLiteral("string"),
        [](void *self) { return QVariant(static_cast<ExceptionObject *>(self)->message); },
        [](void *self, const QVariant &v) { static_cast<ExceptionObject *>(self)->message = v.toString(); });
    // Exception constructors are compiled by the engine itself: it creates the object.
    m_exception->addConstructor(QStringLiteral("constructor Create(const Msg: string)"), HostFunction());
    // Each parent must come before its children in this table, since findClass looks it up while
    // the loop runs: EVariantError precedes EVariantTypeCastError.
    const char *const children[][2] = {
        {"EConvertError", "Exception"},
        {"EDivByZero", "Exception"},
        {"EZeroDivide", "Exception"},
        {"EInvalidOp", "Exception"},
        {"ERangeError", "Exception"},
        {"EVariantError", "Exception"},
        {"EVariantTypeCastError", "EVariantError"},
        {"EInvalidCast", "Exception"},
        {"EAccessViolation", "Exception"},
        {"EStackOverflow", "Exception"},
    };
    for (const auto &c : children)
        insertClass(std::make_unique<ScriptClass>(QString::fromLatin1(c[0]), findClass(QString::fromLatin1(c[1])),
                                                  ScriptClass::Binding::Engine, nullptr));
}

ScriptClass &ScriptHost::addClass(const QString &name, const QString &parentName)
{
    // An unregistered parent trips the assertion in debug builds; otherwise the class falls back
    // to TObject.
    const ScriptClass *parent = parentName.isEmpty() ? m_tobject : findClass(parentName);
    Q_ASSERT_X(parent, "ScriptHost::addClass", "the parent class is not registered");
    if (!parent)
        parent = m_tobject;
    return insertClass(std::make_unique<ScriptClass>(name, parent, ScriptClass::Binding::Native, nullptr));
}

ScriptClass &ScriptHost::addClass(const QString &name, const QString &parentName, const QMetaObject *meta)
{
    const ScriptClass *parent = parentName.isEmpty() ? m_tobject : findClass(parentName);
    Q_ASSERT_X(parent, "ScriptHost::addClass", "the parent class is not registered");
    if (!parent)
        parent = m_tobject;
    ScriptClass &cls = insertClass(std::make_unique<ScriptClass>(name, parent, ScriptClass::Binding::Native, meta));
    // The first class registered for a meta-object keeps the meta lookup; later ones do not change
    // classOf.
    if (meta && !m_metaIndex.contains(meta))
        m_metaIndex.insert(meta, &cls);
    return cls;
}

ScriptClass &ScriptHost::addQObjectClass(const QMetaObject *meta, const QString &name, const QString &parentName)
{
    const ScriptClass *parent = nullptr;
    if (!parentName.isEmpty()) {
        parent = findClass(parentName);
        Q_ASSERT_X(parent, "ScriptHost::addQObjectClass", "the parent class is not registered");
    }
    // Without a named parent, the parent follows the Qt hierarchy, registering missing ancestors
    // first. E.g. meta C derives from B, B from QObject, none registered: B is added with parent
    // TObject, then C with parent B.
    if (!parent) {
        const QMetaObject *super = meta->superClass();
        if (!super || super == &QObject::staticMetaObject)
            parent = m_tobject;
        else if (ScriptClass *known = m_metaIndex.value(super))
            parent = known;
        else
            parent = &addQObjectClass(super);
    }
    const QString className = name.isEmpty() ? QString::fromLatin1(meta->className()) : name;
    ScriptClass &cls =
        insertClass(std::make_unique<ScriptClass>(className, parent, ScriptClass::Binding::QtObject, meta));
    if (!m_metaIndex.contains(meta))
        m_metaIndex.insert(meta, &cls);
    // Members below the parent's meta-object (when it is an ancestor) are the parent's already.
    const QMetaObject *base = nullptr;
    // When a named parent is neither an ancestor of meta nor TObject, base stays null and
    // addMembers gets no lower bound.
    if (parent->metaObject() && meta->inherits(parent->metaObject()))
        base = parent->metaObject();
    else if (parent == m_tobject)
        base = &QObject::staticMetaObject;
    QtBinding::addMembers(cls, meta, base);
    return cls;
}

void ScriptHost::addRoutine(const QString &declaration, HostFunction fn)
{
    auto r = std::make_unique<Routine>();
    r->declaration = declaration;
    r->fn = std::move(fn);
    m_routines.push_back(std::move(r));
}

void ScriptHost::addRoutine(const QString &name, const QList<Parameter> &parameters, const QString &resultType,
                            HostFunction fn)
{
    // E.g. name Pos, parameters const Sub: string and S: string, result Integer give "function
    // Pos(const Sub: string; S: string): Integer;"; with no parameters the parentheses are left
    // out.
    QString text = (resultType.isEmpty() ? QStringLiteral("procedure ") : QStringLiteral("function ")) + name;
    if (!parameters.isEmpty()) {
        QStringList parts;
        for (const Parameter &p : parameters) {
            QString mode;
            switch (p.mode) {
            case Parameter::Mode::Const:
                mode = QStringLiteral("const ");
                break;
            case Parameter::Mode::Var:
                mode = QStringLiteral("var ");
                break;
            case Parameter::Mode::Out:
                mode = QStringLiteral("out ");
                break;
            case Parameter::Mode::Value:
                break;
            }
            parts << mode + p.name + QStringLiteral(": ") + p.typeName;
        }
        text += u'(' + parts.join(QStringLiteral("; ")) + u')';
    }
    if (!resultType.isEmpty())
        text += QStringLiteral(": ") + resultType;
    addRoutine(text + u';', std::move(fn));
}

// Variadic routines have no declaration text; the name and result type are stored as they are.
void ScriptHost::addVariadicRoutine(const QString &name, HostFunction fn, const QString &resultType)
{
    auto r = std::make_unique<Routine>();
    r->name = name;
    r->fn = std::move(fn);
    r->variadic = true;
    r->resultType = resultType;
    m_routines.push_back(std::move(r));
}

void ScriptHost::addVariable(const QString &name, const QString &typeName)
{
    m_variables.push_back({name, typeName});
}

void ScriptHost::addConstant(const QString &name, const QVariant &value)
{
    m_constants.push_back({name, value});
}

void ScriptHost::addEnumConstants(const QMetaEnum &enumeration, const QString &prefix)
{
    // Each key is paired with its own value, so keys with gaps or repeated values keep them;
    // prefix "ps" and key Open give the constant psOpen.
    for (int k = 0; k < enumeration.keyCount(); ++k)
        addConstant(prefix + QString::fromLatin1(enumeration.key(k)), enumeration.value(k));
}

ScriptClass *ScriptHost::findClass(const QString &name) const
{
    // Any case finds the class, as the index keys are upper case; an unknown name gives null.
    return m_classIndex.value(name.toUpper());
}

const ScriptClass *ScriptHost::classForMeta(const QMetaObject *meta) const
{
    // Walks from meta up through its superclasses and takes the first registered one; TObject is
    // the answer for meta-objects with no registered ancestor, and for a null meta.
    for (const QMetaObject *m = meta; m; m = m->superClass())
        if (const ScriptClass *c = m_metaIndex.value(m))
            return c;
    return m_tobject;
}

const ScriptClass *ScriptHost::classOf(const QObject *object) const
{
    // A null object gives null, not TObject.
    return object ? classForMeta(object->metaObject()) : nullptr;
}

} // namespace qv::ps
