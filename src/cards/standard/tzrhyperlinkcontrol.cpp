/*
 * Builds a link editor on the text control's line edit: a trailing button and a Ctrl left click
 * both call OpenLink. OpenLink turns the text into a link with LinkOfText and checks it with
 * IsOpenableLink. Only a link that passes that check is handed to OpenThroughDesktop; any other
 * link gets a warning instead. The password character and edit mask are accepted and ignored.
 * MaxLength is kept in its own field because zero stands for no limit.
 */
#include "cards/standard/tzrhyperlinkcontrol.h"
#include "cards/framework/zrbuttonicon.h"

#include "cards/framework/zrdesktop.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>

TZRHyperLinkControl::TZRHyperLinkControl(qv::Component *owner) : TZRCustomTextControl(owner)
{
}

TZRHyperLinkControl::~TZRHyperLinkControl() = default;

TZRComponent::TControlClass TZRHyperLinkControl::GetControlClass() const
{
    return &ControlClassOf<QLineEdit>;
}

void TZRHyperLinkControl::CreateControl()
{
    TZRCustomTextControl::CreateControl();
    QLineEdit *edit = Edit();
    const QIcon icon = ZRButtonIcon(edit, "internet-web-browser", QStyle::SP_ArrowRight);
    QAction *open = edit->addAction(icon, QLineEdit::TrailingPosition);
    open->setToolTip(tr("Открыть ссылку"));
    connect(open, &QAction::triggered, this, [this] { OpenLink(); });
}

void TZRHyperLinkControl::SetPasswordChar(QChar)
{
}

QChar TZRHyperLinkControl::GetPasswordChar() const
{
    return QChar();
}

QString TZRHyperLinkControl::GetEditMask() const
{
    return QString();
}

void TZRHyperLinkControl::SetEditMask(const QString &)
{
}

QString TZRHyperLinkControl::GetText() const
{
    return Edit()->text();
}

void TZRHyperLinkControl::SetText(const QString &Value)
{
    Edit()->setText(Value);
}

void TZRHyperLinkControl::SetModified(bool Value)
{
    Edit()->setModified(Value);
}

int TZRHyperLinkControl::GetMaxLength() const
{
    return m_maxLength;
}

void TZRHyperLinkControl::SetMaxLength(int Value)
{
    m_maxLength = qMax(0, Value);
    // Negative values count as zero, and zero means no limit: the editor then gets 32767, which is
    // QLineEdit's default maximum.
    Edit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TZRHyperLinkControl::ControlMouseDown(QMouseEvent *Event)
{
    TZRCustomTextControl::ControlMouseDown(Event);
    // The base handler runs first; opening needs the left button with Ctrl held.
    if (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ControlModifier))
        OpenLink();
}

QString TZRHyperLinkControl::LinkOfText(const QString &Text, THyperlinkProtocol Protocol)
{
    const QString link = Text.trimmed();
    if (link.isEmpty())
        return link;
    QString prefix;
    switch (Protocol) {
    case hpHttp:
        prefix = QStringLiteral("http://");
        break;
    case hpFtp:
        prefix = QStringLiteral("ftp://");
        break;
    case hpMailTo:
        prefix = QStringLiteral("mailto:");
        break;
    // hpNone, and any other value, adds no prefix.
    default:
        return link;
    }
    // A link that already names an openable scheme keeps it ("https://..." under hpHttp).
    if (link.toLower().startsWith(prefix) || IsOpenableLink(link))
        return link;
    return prefix + link;
}

bool TZRHyperLinkControl::IsOpenableLink(const QString &Link)
{
    // The pattern needs a host after http, https or ftp, and some text after mailto; QUrl in
    // strict mode then rejects malformed text, and the scheme is checked once more.
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp)://[^\\s/]+|^mailto:[^\\s]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!scheme.match(Link).hasMatch())
        return false;
    const QUrl url(Link, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString name = url.scheme().toLower();
    return name == QLatin1String("http") || name == QLatin1String("https") || name == QLatin1String("ftp")
        || name == QLatin1String("mailto");
}

bool TZRHyperLinkControl::OpenLink()
{
    const QString link = LinkOfText(GetText(), m_protocol);
    // An empty or blank text opens nothing and shows no message.
    if (link.isEmpty())
        return false;
    if (!IsOpenableLink(link)) {
        ShowWarning(tr("Ссылка \"%1\" не открыта: открываются только ссылки http, https, ftp и mailto.").arg(link));
        return false;
    }
    return OpenThroughDesktop(QUrl(link, QUrl::StrictMode));
}
