// The default value of the base attribute dialog: shown as a placeholder text, cleared, and edited either
// in the attribute control that cards use for the attribute's kind or, for a rich-text attribute, in the
// content editor with the style its style related attribute picks.

#include "metadata/basetypes/tfmbaseattrib.h"

#include "metadata/basetypes/attribdialogparts.h"
#include "metadata/basetypes/tfrmattribprops.h"
#include "platform/component/classregistry.h"
#include "platform/component/component.h"
#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/drivers/serverdialect.h"
#include "platform/data/connection/sqltext.h"
#include "platform/grid/editors/buttonedit.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/basetype.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/errors/ezrexception.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The widget that shows a card control: its own widget for a visual component, the object itself for a
// control that is a widget.
QWidget *baseAttribControlWidget(QObject *control)
{
    if (auto *visual = qobject_cast<qv::Control *>(control))
        return visual->widget();
    return qobject_cast<QWidget *>(control);
}

int baseAttribControlSize(QObject *control, const char *property, int widgetSize)
{
    const QVariant v = control->property(property);
    return v.isValid() ? v.toInt() : widgetSize;
}

// Runs a stored method text that should only yield rows and returns IdInstance of its first row (0 when
// there is none). The text runs inside a transaction, or a savepoint of the open one, that is always
// rolled back, so whatever it writes is undone; a text of several statements is refused, since one of
// them could end that transaction. Where the connection puts every statement of an open transaction
// under a savepoint of its own (PostgreSQL), a savepoint of ours would be released with the first
// statement's, so inside an open transaction the text is not run there at all.
int baseAttribRunStyleMethod(qv::data::Connection &connection, const QString &methodSql)
{
    if (qv::data::SqlText::splitStatements(methodSql).size() != 1)
        throw qv::Exception(QStringLiteral("a method text of several statements is not run"));
    std::unique_ptr<qv::data::Query> query = CreateHelperQuery(&connection, true);
    query->setParamCheck(false);
    query->setSqlText(methodSql);

    const bool ownTransaction = !connection.inTransaction();
    if (!ownTransaction && connection.dialect().guardsStatementsInTransactions())
        throw qv::Exception(QStringLiteral("a method text is not run inside an open transaction"));
    const QString savepoint = QStringLiteral("qv_style_method");
    if (ownTransaction)
        connection.beginTrans();
    else
        connection.execute(connection.dialect().savepointSql(savepoint));
    int id = 0;
    try {
        query->open();
        if (!query->isEmpty())
            id = query->fieldByName(u"IdInstance")->value().toInt();
        query->close();
    } catch (...) {
        query.reset();
        if (ownTransaction)
            connection.rollbackTrans();
        else
            connection.execute(connection.dialect().rollbackToSavepointSql(savepoint));
        throw;
    }
    if (ownTransaction)
        connection.rollbackTrans();
    else
        connection.execute(connection.dialect().rollbackToSavepointSql(savepoint));
    return id;
}

} // namespace

void TfmBaseAttrib::SetDefault(const QVariant &Value)
{
    DefaultValue = Value.isValid() ? Value : QVariant::fromValue(nullptr);
    const bool set = !DefaultValue.isNull() && !DefaultValue.toString().isEmpty();
    edDefault->setText(set ? tr("<Значение установлено>") : tr("<Пусто>"));
    edDefault->button(0)->setVisible(set);
}

void TfmBaseAttrib::ClearDefault()
{
    if (AskYesNo(tr("Очистить значение?")))
        SetDefault(QVariant::fromValue(nullptr));
}

void TfmBaseAttrib::EditDefault()
{
    QString styleAlias;
    if (FindProperty(QStringLiteral("RVF_STYLE_ALIAS"), &styleAlias)) {
        DefaultText = DefaultValue.isNull() ? QString() : DefaultValue.toString();
        EditStyledDefault(styleAlias);
        SetDefault(DefaultText.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(DefaultText));
        return;
    }
    EditPlainDefault();
}

bool TfmBaseAttrib::EditPlainDefault()
{
    const qv::data::DataSet *types = edType->listDataSet();
    if (!types || !types->active() || types->isEmpty() || TypeKey().isNull())
        attribdialog::RaiseRequired(edType, tr("Тип атрибута"));
    const TBaseType kind = StrToBaseType(types->fieldByName(u"DataType")->asString());
    const qv::data::Field *classField = types->findField(u"ControlClass");
    const QMetaObject *controlClass = classField ? qv::ClassRegistry::getClass(classField->asString()) : nullptr;
    if (!controlClass || !IsAttributeControlClass(kind, controlClass))
        controlClass = GetDefaultAttributeControl(kind);

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("fmDefaultValue"));
    dialog.setWindowTitle(tr("Значение по умолчанию"));
    // Declared after the dialog, so that the control (and with it its widget) goes first.
    std::unique_ptr<QObject> control(
        qv::ClassRegistry::createComponent(qv::ClassRegistry::className(*controlClass), nullptr));
    QWidget *widget = baseAttribControlWidget(control.get());
    if (!widget)
        throw qv::Exception(tr("Элемент \"%1\" не может быть показан").arg(qv::ClassRegistry::className(*controlClass)));
    widget->setParent(&dialog);
    control->setProperty("Left", 4);
    control->setProperty("Top", 4);
    const int width = baseAttribControlSize(control.get(), "Width", widget->width());
    const int height = baseAttribControlSize(control.get(), "Height", widget->height());
    // A control without a parent control leaves its widget's geometry alone: it is put here.
    widget->setGeometry(4, 4, width, height);
    widget->show();
    const int clientWidth = width + 8;
    dialog.setFixedSize(clientWidth, height + 34);
    SetControlCaption(control.get(), edName->text());
    SetControlValue(control.get(), DefaultValue);

    auto *ok = new QPushButton(tr("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setGeometry(clientWidth - 160, height + 8, 75, 25);
    auto *cancel = new QPushButton(tr("Отмена"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(clientWidth - 80, height + 8, 75, 25);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    if (OnDefaultDialogShown)
        QTimer::singleShot(0, &dialog, [&dialog] { OnDefaultDialogShown(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetDefault(GetControlValue(control.get()));
    return true;
}

void TfmBaseAttrib::EditStyledDefault(const QString &StyleAlias)
{
    HourglassCursor hourglass;
    QString bodyAlias;
    const int idInstance = FindStyleInstance(StyleAlias, bodyAlias);
    if (idInstance == 0)
        return;
    QString styleText;
    if (dm)
        dm->GetAttributeValueText(idInstance, bodyAlias, styleText);
    if (styleText.isEmpty())
        throw EZRException(tr("Не удалось загрузить стиль текстового редактора"));

    // The style lives for one edit.
    std::unique_ptr<QObject> style = std::make_unique<QObject>(this);
    style->setObjectName(QStringLiteral("RVStyle"));
    try {
        LoadRVStyle(style.get(), styleText, this);
    } catch (const std::exception &e) {
        ShowError(tr("Ошибка при загрузке стиля для текстового редактора:") + u'\r' +
                  (dynamic_cast<const qv::Exception *>(&e) ? static_cast<const qv::Exception &>(e).message()
                                                          : QString::fromLocal8Bit(e.what())));
        return;
    }
    TEditRichTextRequest request;
    request.Caption = tr("Редактирование шаблона");
    request.Text = DefaultText;
    request.Style = style.get();
    request.AllowPictures = true;
    request.ShowAttributeBar = true;
    request.RequestValue = [this](int Kind) { return OnEditorRequest(Kind); };
    request.TextEdited = [this](int Flag, const QString &Text) { OnEditorText(Flag, Text); };
    EditRichText(request);
}

int TfmBaseAttrib::FindStyleInstance(const QString &StyleAlias, QString &BodyAlias)
{
    std::unique_ptr<qv::data::Query> query = CreateHelperQuery(attribdialog::ConnectionOf(m_connection), true);
    // The type and the alias are bound, never written into the text.
    query->setSqlText(QStringLiteral(
        "SELECT b.IdBaseType, b.BaseAttribAlias, m.ParsedValue FROM vw_MD_DerivedAttribs d "
        "JOIN vw_MD_BaseAttribs b ON b.IdBaseType = d.IdBaseTypeDerived "
        "JOIN vw_MD_BaseAttribsProps p ON p.IdBaseAttrib = b.IdBaseAttrib and p.PropertyAlias = 'fIsStyleBody' "
        "LEFT JOIN vw_MD_BaseMethods m ON m.IdBaseMethod = d.IdBaseMethod "
        "WHERE d.IdBaseType = :IdBaseType AND d.DerivedAttribAlias = :StyleAlias"));
    qv::data::Parameter *type = query->parameters().paramByName(u"IdBaseType");
    type->setDataType(qv::data::FieldType::Integer);
    type->setValue(IdBaseType);
    qv::data::Parameter *alias = query->parameters().paramByName(u"StyleAlias");
    alias->setDataType(qv::data::FieldType::String);
    alias->setValue(StyleAlias);
    query->open();
    if (query->isEmpty())
        throw EZRException(tr("Не удалось загрузить стиль текстового редактора") + u'\r' +
                           qv::formatMessage(tr("Не найден атрибут с псевдонимом \"%s\" или в базовом типе не указан "
                                                "атрибут с текстом стиля (свойство \"%s\")"),
                                             {StyleAlias, QStringLiteral("fIsStyleBody")}));
    BodyAlias = query->fieldByName(u"BaseAttribAlias")->asString();
    const int styleType = query->fieldByName(u"IdBaseType")->value().toInt();
    const QString methodSql = query->fieldByName(u"ParsedValue")->asString();
    query->close();

    int idInstance = 0;
    if (!methodSql.trimmed().isEmpty()) {
        try {
            idInstance = baseAttribRunStyleMethod(*attribdialog::ConnectionOf(m_connection), methodSql);
        } catch (const std::exception &) {
            // A method that fails picks nothing; the user chooses below.
            idInstance = 0;
        }
    }
    if (idInstance == 0 && styleType > 0)
        SelectOneInstance(styleType, tr("Выбор стиля"), tr("Выберите стиль для текстового редактора"), styleType,
                          idInstance);
    return idInstance;
}

QVariant TfmBaseAttrib::OnEditorRequest(int Kind)
{
    if (Kind == 3)
        return IdBaseType;
    return QVariant();
}

void TfmBaseAttrib::OnEditorText(int Flag, const QString &Text)
{
    if (Flag == 0)
        DefaultText = Text;
}
