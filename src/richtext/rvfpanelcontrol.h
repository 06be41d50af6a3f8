#pragma once

#include "platform/component/component.h"
#include "platform/richview/irvhostedcontrol.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QVariant>

#include <functional>

class QDomElement;
class RvView;
struct RvXmlReadOptions;
struct RvXmlWriteOptions;

namespace qv {

// A small control embedded in rich text and drawn as a caption in the line. It is a component, not a
// widget: the rich-text model measures and paints it through the control item that hosts it, with that
// item's text style. Each class has a type name (class info "PanelType") under which its published
// properties are stored as an XML text (panelControlXml) and from which it is rebuilt on reading.
//
// Published properties: those declared from this class down (obj_name, protect, then each subclass's
// own, in declaration order); the component's own Name and Tag are not stored.
class TRVFPanelControl : public Component, public IRvHostedControl {
    Q_OBJECT
    Q_PROPERTY(QString obj_name READ objName WRITE setObjName)
    Q_PROPERTY(bool protect READ protect WRITE setProtect)

public:
    explicit TRVFPanelControl(QObject *view = nullptr);
    ~TRVFPanelControl() override;

    // The control item that hosts the panel (0 until the model attaches it).
    qint64 HostItem = 0;
    // The instance being edited and its base type (given by the editor).
    int IdInstance = 0;
    int IdBaseType = 0;

    QString objName() const { return m_objName; }
    // Stores a changed name and lays the panel out again.
    virtual void setObjName(const QString &name);
    bool protect() const { return m_protect; }
    void setProtect(bool value) { m_protect = value; }

    // The view (an RvView, or an RvEdit) the panel lives in; it is also the panel's QObject parent.
    RvView *view() const;
    void setView(RvView *view);

    // The type name of the class (its "PanelType" class info).
    static QString typeNameOf(const QMetaObject *meta);
    QString GetTypeName() const { return typeNameOf(metaObject()); }
    virtual bool IsContentsTable() const { return false; }
    virtual QString GetDefaultCaption() const { return QString(); }
    virtual QString GetDisplayText() const;

    virtual void LoadProperty(const QString &name, const QDomElement &node);
    virtual void SaveProperty(const QString &name, QDomElement &node) const;
    virtual void SaveProperties(QDomElement &element) const;
    // Modal card; true when something changed.
    virtual bool Edit() = 0;
    // Run right after insertion.
    virtual bool EditNew() { return Edit(); }
    // Mode 0: the stored XML text; 1: the same escaped for an attribute value; 2 and above: empty.
    virtual QString GetXMLText(int mode) const;
    virtual void LoadFromXML(const QDomElement &element);
    virtual bool HasValueToApply(QString &alias) const;
    virtual QVariant GetValue() const { return QVariant(); }
    virtual bool GetBoundAlias(QString &alias) const;
    virtual void BindControl(QObject *control);
    virtual void ValueApplied() {}

    // The size of the last measure (20 x 20 before any).
    QSizeF size() const { return m_size; }
    // Measures again and asks the view to place the item again.
    void Relayout();

    // IRvHostedControl
    QSizeF measure(const QTextCharFormat &hostFormat) override;
    void paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &hostFormat) override;
    QString hint() const override;
    void doubleClick() override;
    void message(int message, qint64 itemId) override;

    // Whether a value counts as empty and its property element is left out.
    static bool isEmptyPropertyValue(const QVariant &value);

signals:
    // A double click outside an editable editor, passed on to whoever hosts the view.
    void parentDoubleClick();

protected:
    // Fills "properties" with one element per published property in declaration order.
    void WritePropertyElements(QDomElement &properties) const;
    void LoadProperties(const QDomElement &properties);

private:
    QString m_objName;
    bool m_protect = false;
    QSizeF m_size{20, 20};
    QPointer<RvView> m_view;
    QTextCharFormat m_hostFormat; // the host item's text style, as last given by the model
};

// The panel of a type that is not registered, or whose text did not parse: it shows "?" and keeps the
// text it was read from, which it writes back unchanged.
class TRVFUnknownPanel : public TRVFPanelControl {
    Q_OBJECT
    Q_CLASSINFO("PanelType", "")

public:
    // text: the stored text unescaped (Mode 0); storedForm: as stored (Mode 1), when known.
    TRVFUnknownPanel(QString text, QObject *view = nullptr, QString storedForm = QString());
    QString GetDisplayText() const override { return QStringLiteral("?"); }
    bool Edit() override { return false; }
    QString GetXMLText(int mode) const override;
    bool isUnknownControl() const override;
    const QString &storedText() const { return m_text; }
    void setStoredForm(const QString &stored) { m_stored = stored; }

private:
    QString m_text;   // as read (unescaped)
    QString m_stored; // as stored (escaped); null: escape m_text
};

// The registry of panel classes (each with an invokable constructor taking the view).
void RegisterPanelControlClass(const QMetaObject *meta);
void UnregisterPanelControlClass(const QMetaObject *meta);
QList<const QMetaObject *> GetPanelControlClasses();
// The first registered panel class whose type name equals typeName (case-sensitive); nullptr when none.
const QMetaObject *FindPanelControlClass(const QString &typeName);
// Registers the four panel classes (text, topic, base and derived attribute fields) once.
void registerStandardPanelControls();
void unregisterStandardPanelControls();

// Builds a panel from its stored XML text (Mode 0 form). A registered type is created and filled; an
// unregistered one gives a "?" panel. Text that does not parse raises qv::Exception.
TRVFPanelControl *CreatePanelControlFromXML(const QString &text, RvView *view);

// The storage format's control hooks: panels are written in Mode 1 and rebuilt from it; a text that
// does not parse makes a "?" panel (the read reports warning 1) and the document still loads.
void setPanelControlReadHook(RvXmlReadOptions &options, RvView *view);
void setPanelControlWriteHook(RvXmlWriteOptions &options);

} // namespace qv
