#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A custom parameter editor class, registered by name. The factory makes an editor owned by the given
// widget; the dialog uses it only when it is a TParamControl.
struct TParamControlClass {
    QString ClassName;
    std::function<QWidget *(QWidget *owner)> Create;
};

// Registers a factory under a class name (names compare without case; a second registration under the
// same name replaces the first). The system registers none; report modules and tests do.
void RegisterParamControlClass(const QString &className, std::function<QWidget *(QWidget *owner)> factory);
void UnregisterParamControlClass(const QString &className);
// The registered class of that name, nullptr when none.
std::shared_ptr<const TParamControlClass> FindParamControlClass(const QString &className);
