#pragma once

#include <QList>
#include <QObject>

// The enumerations of the card controls, with the identifiers stored layouts spell them with.
class ZRTypes : public QObject {
    Q_OBJECT
public:
    // Where the caption label of an attribute-bound control sits.
    enum TLabelPosition : int { lpNone, lpLeft, lpTop };
    Q_ENUM(TLabelPosition)

    // When a card script component runs (see the card scripting).
    enum TZRScriptAction : int {
        saControlChanged = 0x1,
        saInstanceLoad = 0x2,
        saInstanceSaving = 0x4,
        saInstanceSaved = 0x8,
        saFormClose = 0x10,
    };
    Q_DECLARE_FLAGS(TZRScriptActions, TZRScriptAction)
    Q_FLAG(TZRScriptActions)
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZRTypes::TZRScriptActions)

using TLabelPosition = ZRTypes::TLabelPosition;
using TZRScriptAction = ZRTypes::TZRScriptAction;
using TZRScriptActions = ZRTypes::TZRScriptActions;

// The instance ids the card's value chooser hands back.
using TZRArrayValue = QList<int>;
