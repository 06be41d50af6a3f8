#include "richtext_forms/tzrrvxmlcontrol.h"

#include "cards/framework/controlclassrows.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "platform/richview/rvxmlsettings.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvhtmlconverter.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvattribute.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "richtext_forms/rvrecoveryfiles.h"
#include "shell/datamodule/tdm.h"

#include <QDomElement>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The event that a double click on the view posts to the control.
const QEvent::Type rvxmlControlOpenEvent = QEvent::Type(QEvent::User + TZRRVXMLControl::OpenEditorMessage);

// The value with which the editor asks the host to choose (one instance or several).
QString rvxmlControlPointer()
{
    return QStringLiteral("pointer");
}

// The answer of a choice: the card gives a choice of several instances back as their ids separated by
// commas; the editor takes them as a list (one chosen instance comes back in Id alone).
QVariant rvxmlControlChoice(const QString &text)
{
    QVariantList ids;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok || id <= 0)
            return {};
        ids << id;
    }
    return ids.size() > 1 ? QVariant(ids) : QVariant();
}

// A style sheet without any style.
RvStyleSheet rvxmlControlEmptySheet()
{
    RvStyleSheet sheet;
    sheet.clear();
    return sheet;
}

// Whether the sheet has the text and paragraph style a document needs.
bool rvxmlControlSheetUsable(const RvStyleSheet &sheet)
{
    return !sheet.TextStyles.isEmpty() && !sheet.ParaStyles.isEmpty();
}

// The sheet itself when usable, else the default one (one default text and one default paragraph style).
RvStyleSheet rvxmlControlUsableSheet(const RvStyleSheet &sheet)
{
    return rvxmlControlSheetUsable(sheet) ? sheet : RvStyleSheet();
}

// A document with the program's storage settings and the sheet, given to the view; read options that
// make the view's placeholders and panels.
RvXmlReadOptions rvxmlControlAttachDocument(RvView &view, const RvStyleSheet &sheet)
{
    auto *doc = new RvDocument(&view);
    RvXmlSettings settings;
    RVXMLDocumentSettings(settings, RvStyleLoadMode::Map);
    doc->options() = settings.Defaults;
    doc->setStyleSheet(sheet);
    view.setRvDocument(doc);
    RvXmlReadOptions read = RVAttributeReadOptions(&view);
    qv::setPanelControlReadHook(read, &view);
    return read;
}

} // namespace

TZRRVXMLControl::TZRRVXMLControl(qv::Component *owner)
    : TZRAttributeControl(owner), m_styleObject(new QObject(this)), m_newKey(rvrecovery::newInstanceKey())
{
    setWidth(400);
    setHeight(200);
    m_styleObject->setObjectName(QStringLiteral("RVStyle"));
}

TZRRVXMLControl::~TZRRVXMLControl()
{
    // The copy of a new instance that was never saved can never be offered again: its name is this
    // control's own.
    if (IdInstance() < 1 && !m_origin.database.isEmpty())
        rvrecovery::remove(RecoveryFileName());
}

TZRComponent::TControlClass TZRRVXMLControl::GetControlClass() const
{
    return &ControlClassOf<RvEdit>;
}

RvEdit *TZRRVXMLControl::View() const
{
    return qobject_cast<RvEdit *>(Control());
}

void TZRRVXMLControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    RvEdit *view = View();
    RvXmlReadOptions read = rvxmlControlAttachDocument(*view, RvStyleSheet());
    view->setEditorReadOnly(true);
    // Placeholders follow their items as in the editor.
    TQELRVAttribute::FollowEditorItems(view);
    QPointer<TZRRVXMLControl> self(this);
    read.pictureWithoutBody = [self](RvDocument *, qint64 itemId, const QString &tag) {
        if (self)
            self->fetchPicture(itemId, tag);
    };
    view->setXmlReadOptions(read);
    m_readOptions = std::make_unique<RvXmlReadOptions>(read);
    view->viewport()->installEventFilter(this);
}

bool TZRRVXMLControl::eventFilter(QObject *watched, QEvent *event)
{
    if (View() && watched == View()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QCoreApplication::postEvent(this, new QEvent(rvxmlControlOpenEvent));
        return true;
    }
    return TZRAttributeControl::eventFilter(watched, event);
}

bool TZRRVXMLControl::event(QEvent *e)
{
    if (e->type() == rvxmlControlOpenEvent) {
        GuardedCall([this] { OpenEditor(); });
        return true;
    }
    return TZRAttributeControl::event(e);
}

void TZRRVXMLControl::SetGraphicControl(TZRDerivedControl *Value)
{
    m_graphicControl = Value;
    if (Value)
        Value->SetReadOnly(true);
}

QString TZRRVXMLControl::TextAlias() const
{
    return m_textAlias.isEmpty() ? GetAttribAlias() : m_textAlias;
}

void TZRRVXMLControl::SetConverterSettings(const QStringList *Settings)
{
    m_converterSettings = Settings ? *Settings : QStringList();
}

// ---- value ----

QVariant TZRRVXMLControl::GetValue() const
{
    return m_valueText.isEmpty() ? qv::nullVariant() : QVariant(m_valueText);
}

void TZRRVXMLControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    if (RvEdit *view = View())
        view->clearDocument();
    m_htmlText.clear();
    m_valueText = qv::isNull(Value) ? QString() : Value.toString();
    m_unreadable = false;
    m_unreadableTold = false;
    if (m_styleControl) {
        LoadStyle(false);
    } else {
        m_sheet = RvStyleSheet();
        LoadContent();
    }
    m_modified = false;
    m_valueFreshlySet = true;
}

void TZRRVXMLControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    m_modified = true;
}

void TZRRVXMLControl::ControlChanged(TZRBaseControl *Sender)
{
    TZRAttributeControl::ControlChanged(Sender);
    if (Sender && Sender == m_styleControl.data())
        LoadStyle(false);
}

// ---- style and content ----

void TZRRVXMLControl::LoadStyle(bool SkipContent)
{
    m_sheet = rvxmlControlEmptySheet();
    if (!m_styleControl)
        throw qv::Exception(tr("Не указано свойство StyleControl"));
    const int styleInstance = m_styleControl->DerivedValue(0);
    if (styleInstance <= 0) {
        // Nothing to show until a style is linked; a text in a form this program does not read is told at
        // once all the same, since no style will show it.
        if (RvEdit *view = View())
            view->clearDocument();
        m_unreadable = false;
        if (!m_valueText.isEmpty()) {
            RvDocument scratch;
            ReadValueText(scratch);
        }
        return;
    }
    QString text;
    int id = styleInstance;
    DoSelectValue(m_styleControl, text, id, m_styleAlias);
    if (!text.isEmpty()) {
        try {
            LoadRVStyle(m_styleObject, text);
            if (RvStyleSheet *loaded = RVStyleSheetOf(m_styleObject))
                m_sheet = *loaded;
        } catch (const qv::Exception &e) {
            m_sheet = rvxmlControlEmptySheet();
            ShowWarning(tr("При загрузке стиля текста для атрибута %1 произошла ошибка:").arg(GetCaption()) +
                        QLatin1Char('\n') + e.message());
        }
    }
    if (!SkipContent)
        LoadContent();
}

void TZRRVXMLControl::LoadContent()
{
    RvEdit *view = View();
    if (!view)
        return;
    view->clearDocument();
    RvDocument *doc = view->rvDocument();
    // The placeholders of the previous content go with it.
    qDeleteAll(doc->swapPlaceholders({}));
    doc->setStyleSheet(rvxmlControlUsableSheet(m_sheet));
    m_unreadable = false;
    if (m_readOptions && !m_valueText.isEmpty() && rvxmlControlSheetUsable(m_sheet))
        ReadValueText(*doc, m_readOptions.get());
    if (!m_inSaveCallback)
        bindViewPlaceholders();
    view->moveCursor(QTextCursor::Start);
    doc->reformatAll();
}

void TZRRVXMLControl::bindViewPlaceholders()
{
    RvEdit *view = View();
    if (!view)
        return;
    const QList<QObject *> list = view->rvDocument()->placeholders();
    for (QObject *object : list) {
        QPointer<TQELRVAttribute> p = qobject_cast<TQELRVAttribute *>(object);
        if (!p || p->Removed)
            continue;
        p->UpdateLocked = true;
        try {
            p->SetIdBaseType(IdBaseType());
        } catch (const qv::Exception &) {
        }
        if (!p)
            continue;
        p->IdInstance = IdInstance();
        QString alias;
        if (p->GetBoundAlias(alias))
            p->BindControl(FindControl(alias));
        if (!p)
            continue;
        p->UpdateLocked = false;
        p->RefreshItems();
    }
    // Panels are bound to the card control of their alias.
    rvWalkItems(view->rvDocument()->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind != RvItemKind::Control)
            return true;
        auto *panel = dynamic_cast<qv::TRVFPanelControl *>(view->rvDocument()->hostedControl(item.id));
        if (!panel)
            return true;
        panel->IdInstance = IdInstance();
        panel->IdBaseType = IdBaseType();
        QString alias;
        if (panel->GetBoundAlias(alias))
            panel->BindControl(FindControl(alias));
        return true;
    });
}

void TZRRVXMLControl::fetchPicture(qint64 itemId, const QString &tag)
{
    if (!m_showGraphic)
        return;
    QVariant value;
    qint64 id = GetTagValue(tag, 0).toLongLong();
    if (id <= 0)
        return;
    try {
        AnswerRequest(0, value, id, QString());
    } catch (const qv::Exception &) {
        return;
    }
    if (RvEdit *view = View())
        view->rvDocument()->setPictureData(itemId, value.toByteArray());
}

// ---- the editor's host ----

void TZRRVXMLControl::AnswerRequest(int Kind, QVariant &Value, qint64 &Id, const QString &Alias)
{
    switch (Kind) {
    case 0: {
        // A stored picture: its bytes by id; none: the user chooses pictures.
        if (Id > 0 && dm && !m_graphicAlias.isEmpty()) {
            QByteArray bytes;
            dm->GetAttributeValueBytes(int(Id), m_graphicAlias, bytes);
            Value = bytes;
            return;
        }
        // The value as text: a picture's bytes travel as Latin-1 text, as the picture controls keep them.
        QString text;
        if (Value.typeId() == QMetaType::QString)
            text = Value.toString();
        else if (Value.typeId() == QMetaType::QByteArray)
            text = QString::fromLatin1(Value.toByteArray());
        const bool choosing = text == rvxmlControlPointer();
        int id = int(Id);
        DoSelectValue(m_graphicControl, text, id, m_graphicAlias);
        Id = id;
        if (choosing)
            Value = rvxmlControlChoice(text);
        else if (id <= 0)
            Value = text;
        return;
    }
    case 1:
        Id = IdInstance();
        return;
    case 2: {
        QString text = Value.toString();
        const bool choosing = text == rvxmlControlPointer();
        // Another instance's text comes as stored (the storage form also where the converter made the
        // attribute's value HTML): the card reads values by instance that way.
        int id = int(Id);
        DoSelectValue(nullptr, text, id, TextAlias());
        Id = id;
        Value = choosing ? rvxmlControlChoice(text) : QVariant(text);
        return;
    }
    case 3:
        Id = IdBaseType();
        return;
    case 5:
        Value = QVariant::fromValue<QObject *>(FindControl(Alias));
        return;
    case 6:
        if (m_graphicControl && m_graphicControl->OnOpenLinkedInstance) {
            int id = int(Id);
            QString text = Value.toString();
            m_graphicControl->OnOpenLinkedInstance(m_graphicControl, id, text);
            Id = id;
        }
        return;
    default:
        return;
    }
}

void TZRRVXMLControl::TakeValues(int Kind, QVariant &Value, qint64 &Id, const QString &Alias)
{
    if (Kind == 0) {
        if (!m_graphicControl)
            return;
        if (Id == AnnounceMark) {
            if (m_graphicControl->GetCount() > 0)
                m_graphicControl->Clear();
            m_graphicControl->SetModified(true);
            return;
        }
        int id = int(Id);
        if (id > 0 && m_graphicControl->IndexOfValue(id) < 0)
            DoAddLinkedValue(m_graphicControl, Value.toString(), id, m_graphicAlias);
        m_graphicControl->SetModified(true);
        return;
    }
    if (Kind != 4)
        return;
    QObject *target = FindControl(Alias);
    if (auto *derived = qobject_cast<TZRDerivedControl *>(target)) {
        if (Id == AnnounceMark) {
            derived->Clear();
            derived->SetModified(true);
            return;
        }
        bool ok = false;
        int id = Value.toString().trimmed().toInt(&ok);
        if (!ok)
            id = Value.toInt(&ok);
        if (!ok)
            id = 0;
        if (id > 0 && derived->IndexOfValue(id) < 0) {
            QString name;
            if (derived->OnGetInstanceName)
                derived->OnGetInstanceName(derived, id, name);
            derived->AddNewDerived(id, name);
        }
    } else if (auto *attribute = qobject_cast<TZRAttributeControl *>(target)) {
        if (Id != AnnounceMark)
            attribute->SetNewValue(Value);
    }
}

void TZRRVXMLControl::EditorSaved(const QString &XMLText, int Kind, const QString &HTMLText)
{
    if (Kind == 1) {
        bindViewPlaceholders();
        m_modified = true;
        Change();
        return;
    }
    if (Kind != 0)
        return;
    m_inSaveCallback = true;
    const auto done = qScopeGuard([this] { m_inSaveCallback = false; });
    // A copy that cannot be written costs the recovery, not the save.
    try {
        rvrecovery::write(RecoveryFileName(), XMLText);
    } catch (const qv::Exception &e) {
        ShowWarning(tr("Не удалось сохранить резервную копию текста в файл %1:").arg(RecoveryFileName()) +
                    QLatin1Char('\n') + e.message());
    }
    SetValue(XMLText);
    m_htmlText = HTMLText;
}

QString TZRRVXMLControl::RecoveryFileName() const
{
    const QString id = IdInstance() > 0 ? QString::number(IdInstance()) : m_newKey;
    return QDir(rvrecovery::folderOf(RecoveryOrigin()))
        .filePath(id + QLatin1Char('_') + GetAttribAlias() + QStringLiteral(".xml"));
}

rvrecovery::Origin TZRRVXMLControl::RecoveryOrigin() const
{
    if (!m_origin.database.isEmpty() || dm == nullptr || !dm->Connection().connected())
        return m_origin;
    qv::data::Connection &connection = dm->Connection();
    rvrecovery::Origin origin;
    try {
        origin.server = qv::data::ConnectionString::parse(connection.connectionString())
                            .value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"})
                            .trimmed();
    } catch (const qv::Exception &) {
        // A connection string that opened a connection parses; the server then stays unnamed.
    }
    origin.database = connection.defaultDatabase();
    origin.login = connection.userName();
    m_origin = origin;
    return m_origin;
}

void TZRRVXMLControl::ReadValueText(RvDocument &Doc, const RvXmlReadOptions *Options)
{
    try {
        // The reader suspends the layout for the whole read itself.
        rvxmlReadText(Doc, m_valueText, Options ? *Options : RvXmlReadOptions());
        if (RvEdit *view = View(); view && Options)
            view->clearUndo();
    } catch (const ERvXmlError &e) {
        // A text stored in a form this program does not read (another program's): nothing of it is shown,
        // no editor opens on it, and nothing is written over it. The user is told once per value.
        if (RvEdit *view = View(); view && Options)
            view->clearDocument();
        m_unreadable = true;
        if (!m_unreadableTold) {
            m_unreadableTold = true;
            ShowWarning(UnreadableText() + QLatin1Char('\n') + e.message());
        }
    } catch (const qv::Exception &e) {
        if (RvEdit *view = View(); view && Options)
            view->clearDocument();
        ShowWarning(tr("При загрузке текста для атрибута %1 произошла ошибка:").arg(GetCaption()) + QLatin1Char('\n') +
                    e.message());
    }
}

QString TZRRVXMLControl::UnreadableText() const
{
    return tr("Текст атрибута %1 записан в форме, которую эта программа не читает: он не показан и открыт только "
              "для чтения, сохранённый текст не изменится.")
        .arg(GetCaption());
}

void TZRRVXMLControl::OpenEditor()
{
    if (m_unreadable) {
        ShowWarning(UnreadableText());
        return;
    }
    // The card may be closed while the question or the modal editor waits (the program closes its windows
    // when the connection is lost): it stays until the editor is done.
    const qv::KeepWindow keep(Control());
    {
        THourglass hourglass;
        LoadStyle(true);
    }
    QString text = m_valueText;
    bool restored = false;
    const QString recovery = RecoveryFileName();
    // New instances' copies that ended programs left, here and where all copies lay before they were
    // kept apart by their origin.
    rvrecovery::removeOrphanedNewCopies(QFileInfo(recovery).absolutePath());
    rvrecovery::removeOrphanedNewCopies(rvrecovery::folder());
    const rvrecovery::Presence presence = m_valueFreshlySet ? rvrecovery::presence(recovery) : rvrecovery::Presence::None;
    if (presence == rvrecovery::Presence::Foreign) {
        // Not a plain file of the user's own: never offered, never read.
        ShowWarning(tr("Файл %1 не является резервной копией текста этого пользователя и пропущен.")
                        .arg(QDir::toNativeSeparators(recovery)));
    } else if (presence == rvrecovery::Presence::Own) {
        const QString date = rvrecovery::writtenAt(recovery).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        const int answer = AskYesNoCancel(
            tr("Обнаружена сохраненная версия текста от %1 (%2)\nВосстановить сохраненную версию?")
                .arg(date, RecoveryOrigin().text()));
        if (answer == mrCancel || keep.closed())
            return;
        if (answer == mrYes) {
            if (const std::optional<QString> saved = rvrecovery::read(recovery)) {
                text = *saved;
                restored = text != m_valueText;
            }
        } else {
            rvrecovery::remove(recovery);
        }
    }
    const auto fresh = qScopeGuard([this] { m_valueFreshlySet = false; });
    QPointer<TZRRVXMLControl> self(this);
    TRVValueCallback values = [self](void *, QObject *, int Kind, QVariant &Value, qint64 &Id, const QString &Alias) {
        if (self)
            self->TakeValues(Kind, Value, Id, Alias);
    };
    TRVRequestCallback requests = [self](void *, QObject *, int Kind, QVariant &Value, qint64 &Id, const QString &Alias) {
        if (self)
            self->AnswerRequest(Kind, Value, Id, Alias);
    };
    TRVSaveCallback saves = [self](void *, QObject *, const QString &XMLText, int Kind, const QString &HTMLText) {
        if (self)
            self->EditorSaved(XMLText, Kind, HTMLText);
    };
    // A restored copy is a change of the value: the editor opens it changed, so that closing it asks, and
    // only its save makes it the card's value (and the copy stays until a card save holds it).
    TRVEditorClass editorClass;
    if (restored)
        editorClass = [](QWidget *owner) {
            auto *editor = new TfmQELRVXMLEdit(owner);
            editor->LoadedAsChange = true;
            return editor;
        };
    EditRichText(GetCaption(), m_readOnly, text, m_converterSettings, editorClass, false, false, m_replaceChars,
                 m_disableAttribInsert, m_sheet, values, nullptr, requests, nullptr, m_canAddPictures, saves, nullptr);
}

void TZRRVXMLControl::SetIdInstance(int Id)
{
    const QString before = RecoveryFileName();
    TZRAttributeControl::SetIdInstance(Id);
    const QString after = RecoveryFileName();
    if (before != after)
        rvrecovery::move(before, after);
}

void TZRRVXMLControl::UpdateFinished()
{
    TZRAttributeControl::UpdateFinished();
    bindViewPlaceholders();
}

void TZRRVXMLControl::AfterSave()
{
    TZRAttributeControl::AfterSave();
    // The copy goes only with a save that holds its text: a copy restored in the editor and not saved
    // there, or one never offered, stays for the next opening.
    const QString recovery = RecoveryFileName();
    const std::optional<QString> copy = rvrecovery::read(recovery);
    if (copy && *copy == m_valueText)
        rvrecovery::remove(recovery);
}

// ---- HTML ----

QString TZRRVXMLControl::htmlFromValue() const
{
    RvView view;
    const RvXmlReadOptions read = rvxmlControlAttachDocument(view, rvxmlControlUsableSheet(m_sheet));
    RvDocument *doc = view.rvDocument();
    rvxmlReadText(*doc, m_valueText, read);
    const QString html = RvHtmlBody(*doc, m_converterSettings);
    qDeleteAll(doc->swapPlaceholders({}));
    return html;
}

QString TZRRVXMLControl::RichHtmlText()
{
    // A value set by a script, by the editor's value callback or by a preset comes without HTML.
    if (m_htmlText.trimmed().isEmpty() && !m_valueText.isEmpty() && !m_converterSettings.isEmpty()) {
        try {
            m_htmlText = htmlFromValue();
        } catch (const qv::Exception &e) {
            ShowWarning(tr("При загрузке текста для атрибута %1 произошла ошибка:").arg(GetCaption()) +
                        QLatin1Char('\n') + e.message());
        }
    }
    return m_htmlText;
}

void RegisterRVXMLControl()
{
    zrobj::RegisterControlClass<TZRRVXMLControl>();
}
