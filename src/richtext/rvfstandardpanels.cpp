/*
 * Implements two panel controls: a text panel that keeps a block of HTML code verbatim, and a
 * table-of-contents panel with rank, width, alignment, derived aliases and the id of its instance.
 * Both edit through static hooks the application installs; without a hook, Edit returns false. The
 * topic panel extends the base XML handling: obj_derived is stored as alias child elements holding
 * CDATA, and IdInstance is written under an instances element and read back from there. Free
 * functions give the card dialogs their validation texts and convert the rank between number and
 * text.
 */
#include "richtext/rvfstandardpanels.h"

#include <QDomCDATASection>
#include <QDomDocument>
#include <QMessageBox>

namespace qv {

// Both hooks start empty until the application assigns them.
std::function<bool(TRVFTextControl *)> TRVFTextControl::EditTextHook;
std::function<bool(TRVFTopicControl *)> TRVFTopicControl::EditTopicHook;

TRVFTextControl::TRVFTextControl(QObject *view) : TRVFPanelControl(view) {}

bool TRVFTextControl::Edit()
{
    return EditTextHook ? EditTextHook(this) : false;
}

QString TRVFTextControl::GetXMLText(int mode) const
{
    // Other modes fall through to the base panel's XML text.
    return mode == 0 ? m_text : TRVFPanelControl::GetXMLText(mode);
}

QString rvfTextCardCheck(const QString &name)
{
    if (name.isEmpty())
        return QObject::tr("Свойство \"Наименование\" должно иметь значение");
    return QString();
}

TRVFTopicControl::TRVFTopicControl(QObject *view) : TRVFPanelControl(view)
{
    setObjName(tr("Оглавление"));
}

bool TRVFTopicControl::Edit()
{
    // LoadFromXML sets IdInstance to 0 when no id was saved, so a panel of a never-saved instance
    // is refused here before the hook is called.
    if (IdInstance <= 0) {
        QMessageBox::critical(nullptr, tr("Ошибка"), tr("Нельзя вставить оглавление в только что созданный объект"));
        return false;
    }
    return EditTopicHook ? EditTopicHook(this) : false;
}

void TRVFTopicControl::LoadProperty(const QString &name, const QDomElement &node)
{
    if (name != QLatin1String("obj_derived")) {
        TRVFPanelControl::LoadProperty(name, node);
        return;
    }
    QStringList aliases;
    // Only non-empty child texts are kept, so an empty alias does not survive a save and reload.
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString text = child.text();
        if (!text.isEmpty())
            aliases.append(text);
    }
    setObjDerived(aliases);
}

void TRVFTopicControl::SaveProperty(const QString &name, QDomElement &node) const
{
    if (name != QLatin1String("obj_derived")) {
        TRVFPanelControl::SaveProperty(name, node);
        return;
    }
    // With no aliases the property element itself is removed from its parent, so no empty
    // obj_derived element stays in the output.
    if (m_derived.isEmpty()) {
        node.parentNode().removeChild(node);
        return;
    }
    for (const QString &alias : m_derived) {
        QDomElement child = node.ownerDocument().createElement(QStringLiteral("alias"));
        // CDATA stores the alias text without escaping.
        child.appendChild(node.ownerDocument().createCDATASection(alias));
        node.appendChild(child);
    }
}

void TRVFTopicControl::SaveProperties(QDomElement &element) const
{
    TRVFPanelControl::SaveProperties(element);
    // Only a positive id is written; a missing or non-numeric element reads back as 0, so 0
    // round-trips as well.
    if (IdInstance > 0) {
        QDomDocument dom = element.ownerDocument();
        QDomElement instances = dom.createElement(QStringLiteral("instances"));
        QDomElement id = dom.createElement(QStringLiteral("IdInstance"));
        id.appendChild(dom.createTextNode(QString::number(IdInstance)));
        instances.appendChild(id);
        element.appendChild(instances);
    }
}

void TRVFTopicControl::LoadFromXML(const QDomElement &element)
{
    TRVFPanelControl::LoadFromXML(element);
    bool ok = false;
    const int id = element.firstChildElement(QStringLiteral("instances"))
                       .firstChildElement(QStringLiteral("IdInstance"))
                       .text()
                       .toInt(&ok);
    IdInstance = ok ? id : 0;
}

QString rvfTopicCardCheck(int tickedCount)
{
    if (tickedCount <= 0)
        return QObject::tr("Свойство \"Связанные атрибуты\" должно иметь значение");
    return QString();
}

QString rvfTopicRankText(int rang)
{
    // -1 and below give empty text; larger ranks are capped, so 40000 is shown as "32767".
    return rang < 0 ? QString() : QString::number(qMin(rang, 32767));
}

int rvfTopicRankFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Leading and trailing blanks are ignored. " 12 " gives 12, while "abc", "" and "-3" give -1,
    // and "99999" gives 32767.
    return ok && value >= 0 ? qMin(value, 32767) : -1;
}

} // namespace qv
