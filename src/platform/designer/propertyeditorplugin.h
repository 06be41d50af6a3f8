#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>

class QObject;
class QWidget;

namespace qv {

class PropertyEntry;

// What an editor plug-in sees of the property it edits: the selected objects that have it, the
// property itself and a way to write a new value. Writing goes through the inspector, so each
// object's setter runs, a refused value leaves every object as it was and shows the error, and the
// host hears of the modification once.
class PropertyEditContext {
public:
    virtual ~PropertyEditContext() = default;

    virtual const QList<QObject *> &objects() const = 0;
    // The property's entry in the first object's class.
    virtual const PropertyEntry &entry() const = 0;
    virtual QString propertyName() const = 0;
    // The value of the first object.
    virtual QVariant value() const = 0;
    // Sets the value on every object; false (the error already shown) when a setter refused it.
    virtual bool setValue(const QVariant &value) = 0;
    // The widget a dialog opened by the plug-in belongs to.
    virtual QWidget *dialogParent() const = 0;
};

// An editor that replaces the inspector's own editing of one property (pictures, collections,
// scripts...). The inspector asks it for the text it shows and what the user may do, and calls
// edit() when the row's dialog button is pressed.
class PropertyEditorPlugin {
public:
    enum Attribute {
        DialogButton = 0x1, // the row has a "..." button that runs edit()
        ReadOnlyText = 0x2, // the text cannot be typed over
        MultiSelect = 0x4,  // the property stays shown while several objects are selected
    };
    Q_DECLARE_FLAGS(Attributes, Attribute)

    virtual ~PropertyEditorPlugin() = default;

    // The text of the value column; an empty string shows the inspector's own text.
    virtual QString displayText(const PropertyEditContext &context) const;
    virtual Attributes attributes() const = 0;
    // The dialog button's action; a new value is written with context.setValue().
    virtual void edit(PropertyEditContext &context) = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PropertyEditorPlugin::Attributes)

} // namespace qv
