#pragma once

#include "platform/component/classregistry.h"
#include "qel_common/data/basetype.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class QObject;

// The registry of card-control classes: attribute controls by the value kind they serve, related-
// attribute controls for one link and for several, card components that are no attribute controls, and
// card script classes, each list in registration order. The card library fills it at start-up; the card
// designer and the dialogs of the metadata read it, so that they never link the card library. Every
// class registered here is also registered with the component class registry by its name, so that a
// card layout text naming it can be read back.
//
// Classes are handed over as meta-objects; the lists belong to the registry (callers copy them).
using TControlClassList = QList<const QMetaObject *>;

// Card components that are no attribute controls (buttons).
const TControlClassList &GetCardControlClasses();
// Card script classes.
const TControlClassList &GetScriptClasses();
// The attribute controls registered for the kind, its default control first; "Индекс списка вышел за
// границы (%d)" for a code outside 0 to 6.
const TControlClassList &GetAttributeControlClasses(TBaseType Kind);
// The related-attribute controls for a single link (0) or several links (1), the default first; the
// list index error for another index.
const TControlClassList &GetDerivedControlClasses(int Index);
// True when the class is in the kind's list.
bool IsAttributeControlClass(TBaseType Kind, const QMetaObject *ControlClass);
// The first class registered for the kind; the list index error when none is.
const QMetaObject *GetDefaultAttributeControl(TBaseType Kind);

// Registration (by the card library). The first class registered for a code is its default control.
void RegisterAttributeControl(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create,
                              const QList<TBaseType> &Codes);
void RegisterDerivedControl(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create, int Index);
void RegisterCardControl(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create);
void RegisterScriptClass(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create);
// A card class that others use only by reference (the control bases, the card components, the
// moderation controls, the picture frame), found by CardClass.
void RegisterCardClass(const QMetaObject &ControlClass, qv::ClassRegistry::Factory Create = nullptr);

// Replaces the four lists with the card library's own (which keeps them in the order of its fixed
// registration table); every class in them is found by CardClass afterwards. The card library's
// registry calls it after each change and registers the classes with the class registry itself.
void PublishControlClassLists(const TControlClassList &CardControls, const TControlClassList &Scripts,
                              const std::array<TControlClassList, 7> &AttributeControls,
                              const std::array<TControlClassList, 2> &DerivedControls);

// Drops every registration of this registry (tests).
void ClearControlClassRegistry();

// The card class registered under the name (without regard to case); raises "Класс карточки \"Name\"
// недоступен: библиотека карточек не подключена" when none is.
const QMetaObject &CardClass(const QString &Name);
// True when the class is the named class or descends from it (walking the meta-object chain by name).
bool InheritsCardClass(const QMetaObject *Class, const QString &BaseName);

// The names of the classes used only by reference.
namespace CardClassName {
inline const QString BaseControl = QStringLiteral("TZRBaseControl");
inline const QString DerivedControl = QStringLiteral("TZRDerivedControl");
inline const QString AttributeControl = QStringLiteral("TZRAttributeControl");
inline const QString CardProperties = QStringLiteral("TZRCardProperties");
inline const QString DerivedQueryControl = QStringLiteral("TZRDerivedQueryControl");
inline const QString SimpleImage = QStringLiteral("TQELSimpleImage");
} // namespace CardClassName
// The eight forum and conference moderation controls, in the order the card designer offers them.
QStringList ModerationControlClassNames();

// A card control reached through its published properties and invokable methods; each raises
// "У элемента карточки \"<name>\" нет свойства \"<property>\"" (or "...нет метода...") when the control
// lacks it.
QString GetControlAttribAlias(const QObject *Control);
void SetControlAttribAlias(QObject *Control, const QString &Alias);
void SetControlRequired(QObject *Control, bool Required);
void SetControlCaption(QObject *Control, const QString &Caption);
// SetValue loads a value without marking a change.
void SetControlValue(QObject *Control, const QVariant &Value);
QVariant GetControlValue(QObject *Control);
