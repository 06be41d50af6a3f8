#pragma once

#include "platform/pascalscript/hostcall.h"
#include "platform/pascalscript/scriptclass.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct QMetaObject;
class QMetaEnum;

namespace qv::ps {

// What the host gives scripts: routines, classes and predeclared variables. Registered before the
// script is compiled; the same host may serve any number of compilations. Names are case-insensitive.
//
// Built in: the root class TObject and the exception classes Exception, EConvertError, EDivByZero,
// EZeroDivide, EInvalidOp, ERangeError, EVariantError, EVariantTypeCastError, EInvalidCast,
// EAccessViolation, EStackOverflow (Message property, constructor Create(Msg)).
class ScriptHost {
public:
    struct Parameter {
        enum class Mode { Value, Const, Var, Out };
        QString name;
        QString typeName;
        Mode mode = Mode::Value;
    };

    struct Routine {
        QString name;
        QString declaration; // empty for variadic routines
        HostFunction fn;
        bool variadic = false;
        QString resultType; // variadic routines
    };

    struct Variable {
        QString name;
        QString typeName;
    };

    struct Constant {
        QString name;
        QVariant value;
    };

    ScriptHost();
    ~ScriptHost();
    ScriptHost(const ScriptHost &) = delete;
    ScriptHost &operator=(const ScriptHost &) = delete;

    // A class bound to C++ objects; members are added on the returned class. The parent must be
    // registered already (TObject when empty).
    ScriptClass &addClass(const QString &name, const QString &parentName = QString());
    // The same for QObjects of meta (and of its descendants without a class of their own): their members
    // are the hand-written ones only, and classOf() gives this class for them.
    ScriptClass &addClass(const QString &name, const QString &parentName, const QMetaObject *meta);
    // A class bound to a QObject meta-object: its published properties (readable, and writable where
    // the property has a writer) and its public invokable methods and slots become members. Ancestor
    // meta-objects that are not registered yet are registered first under their own class names;
    // QObject itself stands for TObject. name and parentName override the class name and the parent.
    ScriptClass &addQObjectClass(const QMetaObject *meta, const QString &name = QString(),
                                 const QString &parentName = QString());

    // A routine declared as Pascal text: "function VarToStr(const V: Variant): string;".
    void addRoutine(const QString &declaration, HostFunction fn);
    // The same, from its parts; resultType empty for a procedure.
    void addRoutine(const QString &name, const QList<Parameter> &parameters, const QString &resultType,
                    HostFunction fn);
    // A procedure (or, with resultType, a function) taking any number of arguments of any simple type,
    // passed as Variants (WriteLn of the runner).
    void addVariadicRoutine(const QString &name, HostFunction fn, const QString &resultType = QString());
    // A variable the script can use without declaring it; its value is set on the engine before a run.
    void addVariable(const QString &name, const QString &typeName);

    // A constant the script can use (an integer, floating-point, Boolean or string value).
    void addConstant(const QString &name, const QVariant &value);
    // Every key of an enumeration as an Integer constant (the enumerations of the host's properties
    // are Integers to scripts), optionally with a prefix before the key.
    void addEnumConstants(const QMetaEnum &enumeration, const QString &prefix = QString());

    ScriptClass *findClass(const QString &name) const;
    // The registered class of a meta-object, or of its nearest registered ancestor; TObject when none.
    const ScriptClass *classForMeta(const QMetaObject *meta) const;
    // The class an object is seen as: that of its meta-object (see classForMeta).
    const ScriptClass *classOf(const QObject *object) const;
    const ScriptClass *objectClass() const { return m_tobject; }
    const ScriptClass *exceptionClass() const { return m_exception; }

    const std::vector<std::unique_ptr<Routine>> &routines() const { return m_routines; }
    const std::vector<Variable> &variables() const { return m_variables; }
    const std::vector<Constant> &constants() const { return m_constants; }

private:
    ScriptClass &insertClass(std::unique_ptr<ScriptClass> cls);
    void addEngineClasses();

    std::vector<std::unique_ptr<ScriptClass>> m_classes;
    QHash<QString, ScriptClass *> m_classIndex;
    QHash<const QMetaObject *, ScriptClass *> m_metaIndex;
    std::vector<std::unique_ptr<Routine>> m_routines;
    std::vector<Variable> m_variables;
    std::vector<Constant> m_constants;
    ScriptClass *m_tobject = nullptr;
    ScriptClass *m_exception = nullptr;
};

} // namespace qv::ps
