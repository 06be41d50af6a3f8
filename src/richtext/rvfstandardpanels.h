#pragma once

#include "richtext/rvfpanelcontrol.h"

#include <QStringList>

#include <functional>

namespace qv {

// A block of HTML code that the page generator inserts unchanged; the client shows only its caption
// and never renders the code.
class TRVFTextControl : public TRVFPanelControl {
    Q_OBJECT
    Q_CLASSINFO("PanelType", "text")
    Q_PROPERTY(QString obj_text READ objText WRITE setObjText)

public:
    Q_INVOKABLE explicit TRVFTextControl(QObject *view = nullptr);
    QString objText() const { return m_text; }
    void setObjText(const QString &text) { m_text = text; }
    // The text card (set by the application; none: nothing is edited).
    static std::function<bool(TRVFTextControl *)> EditTextHook;
    bool Edit() override;
    // Mode 0 is the HTML code alone.
    QString GetXMLText(int mode) const override;

private:
    QString m_text;
};

// The error text of the text card's OK for a name (empty: accepted).
QString rvfTextCardCheck(const QString &name);

// A table of contents that the page generator fills from the linked instances.
class TRVFTopicControl : public TRVFPanelControl {
    Q_OBJECT
    Q_CLASSINFO("PanelType", "topic")
    Q_PROPERTY(int obj_rang READ objRang WRITE setObjRang)
    Q_PROPERTY(QString obj_width READ objWidth WRITE setObjWidth)
    Q_PROPERTY(QString obj_align READ objAlign WRITE setObjAlign)
    Q_PROPERTY(QStringList obj_derived READ objDerived WRITE setObjDerived)

public:
    Q_INVOKABLE explicit TRVFTopicControl(QObject *view = nullptr);
    int objRang() const { return m_rang; }
    void setObjRang(int rang) { m_rang = rang; }
    QString objWidth() const { return m_width; }
    void setObjWidth(const QString &width) { m_width = width; }
    QString objAlign() const { return m_align; }
    void setObjAlign(const QString &align) { m_align = align; }
    QStringList objDerived() const { return m_derived; }
    void setObjDerived(const QStringList &aliases) { m_derived = aliases; }

    bool IsContentsTable() const override { return true; }
    // The topic card (the application sets it at start-up; none: nothing is edited).
    static std::function<bool(TRVFTopicControl *)> EditTopicHook;
    // Shows an error box for an instance not saved yet (IdInstance 0).
    bool Edit() override;
    void LoadProperty(const QString &name, const QDomElement &node) override;
    void SaveProperty(const QString &name, QDomElement &node) const override;
    void SaveProperties(QDomElement &element) const override;
    void LoadFromXML(const QDomElement &element) override;

private:
    int m_rang = -1;
    QString m_width;
    QString m_align;
    QStringList m_derived;
};

// The error text of the topic card's OK for the number of ticked aliases (empty: accepted).
QString rvfTopicCardCheck(int tickedCount);
// The rank text of the topic card: empty for -1 and below, the number otherwise; and back (empty: -1).
QString rvfTopicRankText(int rang);
int rvfTopicRankFromText(const QString &text);

} // namespace qv
