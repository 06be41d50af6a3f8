/*
 * Declares QObject components whose Q_PROPERTY and Q_INVOKABLE or slot members can be reached
 * through Qt's meta-object system, with string, int, bool, double, QVariant, object pointer,
 * date-time and enum property types. Count has only a READ accessor, so the property system can
 * read it but not set it, while m_count is public so a test can change it directly. TTestButton
 * adds a Kind property and a Click slot that counts calls in the public clicks field; TTestEdit
 * adds no members. Child and FindChild link one control to another.
 */
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

// Components as a host would expose them: published properties and invokable methods.
class TTestControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Count READ count)
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
    Q_PROPERTY(double Ratio READ ratio WRITE setRatio)
    Q_PROPERTY(QVariant Value READ value WRITE setValue)
    Q_PROPERTY(TTestControl *Child READ child WRITE setChild)
    Q_PROPERTY(QDateTime Stamp READ stamp WRITE setStamp)
    Q_PROPERTY(Mode Style READ style WRITE setStyle)

public:
    enum Mode { Flat, Raised, Sunken };
    Q_ENUM(Mode)

    explicit TTestControl(QObject *parent = nullptr) : QObject(parent) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }
    int count() const { return m_count; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { m_enabled = v; }
    double ratio() const { return m_ratio; }
    void setRatio(double v) { m_ratio = v; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant &v) { m_value = v; }
    TTestControl *child() const { return m_child; }
    // Only stores the pointer; a null pointer is allowed and makes FindChild return nullptr.
    void setChild(TTestControl *c) { m_child = c; }
    QDateTime stamp() const { return m_stamp; }
    void setStamp(const QDateTime &v) { m_stamp = v; }
    Mode style() const { return m_style; }
    void setStyle(Mode m) { m_style = m; }

    Q_INVOKABLE int Add(int a, int b) const { return a + b; }
    Q_INVOKABLE QString Describe() const { return QStringLiteral("control ") + m_caption; }
    // Clears caption and count only; every other property keeps its value.
    Q_INVOKABLE void Reset()
    {
        m_caption.clear();
        m_count = 0;
    }
    Q_INVOKABLE QVariant Echo(const QVariant &v) const { return v; }
    Q_INVOKABLE TTestControl *FindChild(const QString &name) const
    {
        // Returns the child only when its objectName equals name exactly; otherwise, or with no
        // child set, it returns nullptr.
        return m_child && m_child->objectName() == name ? m_child : nullptr;
    }

    int m_count = 3;

private:
    QString m_caption;
    bool m_enabled = true;
    double m_ratio = 0;
    QVariant m_value;
    TTestControl *m_child = nullptr;
    QDateTime m_stamp;
    Mode m_style = Flat;
};

class TTestButton : public TTestControl {
    Q_OBJECT
    Q_PROPERTY(QString Kind READ kind WRITE setKind)

public:
    explicit TTestButton(QObject *parent = nullptr) : TTestControl(parent) {}
    QString kind() const { return m_kind; }
    void setKind(const QString &v) { m_kind = v; }

    // Public so a test can read the count of Click calls without going through a property.
    int clicks = 0;

public slots:
    void Click() { ++clicks; }

private:
    QString m_kind;
};

class TTestEdit : public TTestControl {
    Q_OBJECT

public:
    explicit TTestEdit(QObject *parent = nullptr) : TTestControl(parent) {}
};
