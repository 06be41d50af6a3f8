#pragma once

#include <QObject>

namespace qv {

// An object whose published properties (Q_PROPERTY) can be written to and read from form text.
// Defaults of published properties are declared next to them as class information
// Q_CLASSINFO("Default:<property>", "<value in form-text syntax>"), for example
// Q_CLASSINFO("Default:TabOrder", "-1") or Q_CLASSINFO("Default:Anchors", "[akLeft, akTop]").
// A property without a declared default is written as the form text usually does: integers,
// booleans, enumerations and sets always, 64-bit integers and floats when not 0, strings, string
// lists and binary data when not empty, references when set, collections when they hold items.
// Properties declared STORED false are never written.
class Persistent : public QObject {
    Q_OBJECT
public:
    explicit Persistent(QObject *parent = nullptr);
    ~Persistent() override;

    // Whether the published property of that name is written to form text now. True by default;
    // an object overrides it for properties that follow others (a font taken from the parent).
    virtual bool isPropertyStored(const char *name) const;
};

} // namespace qv
