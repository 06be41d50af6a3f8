#pragma once

#include <QString>

// The caption under which the card designer offers a control class for a data item: the kind of control
// in the user's words, followed by the class name in parentheses (the name the component list and the
// stored layout use). A class without a known kind is offered by its class name alone.
QString ControlKindCaption(const QString &ClassName);
