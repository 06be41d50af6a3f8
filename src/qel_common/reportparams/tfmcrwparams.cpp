/*
 * Builds and runs the report-parameter dialog. BuildEditors stacks one editor per parameter that
 * needs prompting in pContents at absolute positions, naming each c<n> after the parameter's
 * index. Each advanced parameter also gets a TParamSrc in Sources, and the editor's "Tag" property
 * holds that source's index. Lookup editors open queries on Connection and fill the query
 * parameters from ParamCallback and from an earlier master's current record. A master's scroll or
 * combo close-up re-opens its dependants through CascadeFromMaster. After OK, ReadEditors reads
 * each editor back into its TParamRec and saves it as remembered. ShowReportParams runs this
 * dialog unless a handler has been installed.
 */
#include "qel_common/reportparams/tfmcrwparams.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "qel_common/data/basetype.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/editors/tqeldbcombosource.h"
#include "qel_common/editors/tqelspinedit.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/reportparams/paramcontrolclasses.h"
#include "qel_common/reportparams/rememberedparams.h"
#include "qel_common/reportparams/tparamcontrol.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Fixed dialog size in pixels, the height of the bottom button panel, and the default height of a
// list editor.
constexpr int crwParamsWidth = 505;
constexpr int crwParamsHeight = 513;
constexpr int crwParamsPanelHeight = 33;
constexpr int crwParamsListHeight = 97;
// Name of the dynamic property that holds a source index on editors and lookup data sets, read
// back by crwParamsTagOf.
const char *const crwParamsTag = "Tag";

// A lookup combo that reports the closing of its list.
class CrwParamsCombo : public TQELDBComboSource {
public:
    using TQELDBComboSource::TQELDBComboSource;
    std::function<void()> OnCloseUp;

    void hidePopup() override
    {
        // Read before calling the base hidePopup, because the list is no longer visible
        // afterwards. Closing an already closed list does not fire OnCloseUp.
        const bool wasOpen = ListVisible();
        TQELDBComboSource::hidePopup();
        if (wasOpen && OnCloseUp)
            OnCloseUp();
    }
};

int crwParamsTagOf(const QObject *object)
{
    bool ok = false;
    // A null object, or one without a numeric "Tag", gives -1, which callers treat as no source.
    const int tag = object ? object->property(crwParamsTag).toInt(&ok) : -1;
    return ok ? tag : -1;
}

// A key kept as text, in the type of the lookup field it is compared with.
QVariant crwParamsKeyFor(const qv::data::Field *field, const QVariant &key)
{
    // Keys are kept as text, but locate compares against typed field values. Example: "42" becomes
    // qlonglong 42 for an integer field. Text that does not parse, and any key for a non-numeric
    // field, is returned unchanged.
    if (!field || qv::isNullOrEmpty(key))
        return key;
    QVariant typed = key;
    const qv::data::FieldType type = field->dataType();
    if (qv::data::isIntegerType(type)) {
        bool ok = false;
        const qlonglong n = key.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : key;
    }
    if (qv::data::isNumericType(type)) {
        bool ok = false;
        const double d = key.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : key;
    }
    return typed;
}

// A literal of the client-side filter language for a key: a number as it stands when the field is
// numeric and the key reads as one, otherwise a quoted text with inner apostrophes doubled, so that no
// key can change the filter.
QString crwParamsFilterLiteral(const qv::data::Field *field, const QString &key)
{
    // Example: "12.0" on an integer field gives "12", while "1.5" stays a full-precision 'g'
    // number. "O'Neil" on a text field gives 'O''Neil'.
    if (field && qv::data::isNumericType(field->dataType())) {
        bool ok = false;
        const double d = key.trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return qv::data::isIntegerType(field->dataType()) && d == std::trunc(d) && std::fabs(d) < 9.0e15
                       ? QString::number(static_cast<qlonglong>(d))
                       : QString::number(d, 'g', 17);
    }
    QString quoted = key;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The picker shows every field but the first (the key), none wider than the cap (in characters).
void crwParamsFitPickerColumns(qv::data::DataSet *query, int cap)
{
    // Field 0 is assumed to be the key and is hidden; the others are only narrowed, never widened.
    const QList<qv::data::Field *> &fields = query->fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (i == 0)
            fields[i]->setVisible(false);
        else if (fields[i]->displayWidth() > cap)
            fields[i]->setDisplayWidth(cap);
    }
}

QString crwParamsText(const QVariant &value)
{
    // Null and empty values give an empty string, so they never reach the source's key list as
    // text.
    return qv::isNullOrEmpty(value) ? QString() : value.toString();
}

TShowReportParamsHandler &crwParamsHandler()
{
    // Empty by default, in which case ShowReportParams falls back to the built-in dialog.
    static TShowReportParamsHandler handler;
    return handler;
}

} // namespace

// When set, DirectoryButtonClick uses this in place of the QFileDialog. An empty return keeps the
// current text.
std::function<QString(const QString &title, const QString &start)> TfmCrwParams::BrowseForFolder;

TfmCrwParams::TfmCrwParams(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCrwParams"));
    setWindowTitle(tr("Ввод параметров"));
    setFixedSize(crwParamsWidth, crwParamsHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pCont = new QScrollArea(this);
    pCont->setObjectName(QStringLiteral("pCont"));
    pCont->setFrameShape(QFrame::NoFrame);
    // widgetResizable is off, so pContents keeps the size BuildEditors gives it and the scroll
    // area scrolls over it.
    pCont->setWidgetResizable(false);
    pCont->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pContents = new QWidget;
    pContents->setObjectName(QStringLiteral("pContents"));
    pContents->resize(crwParamsWidth, 0);
    pCont->setWidget(pContents);
    layout->addWidget(pCont, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(crwParamsPanelHeight);
    layout->addWidget(Panel1);

    BitBtn1 = new QPushButton(tr("OK"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(328, 4, 80, 27);
    BitBtn1->setDefault(true);
    // OK goes through BitBtn1Click for date validation; Cancel rejects directly.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    BitBtn2 = new QPushButton(tr("Отмена"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(416, 4, 80, 27);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TfmCrwParams::~TfmCrwParams()
{
    // The combos and custom editors go before the data sets they show.
    delete pContents;
    // The null pointer makes LookupAfterScroll return early if a lookup query scrolls while the
    // dialog's remaining children are destroyed.
    pContents = nullptr;
}

void TfmCrwParams::BitBtn1Click()
{
    // Taking the focus makes an editor that is still being edited hand over its text.
    BitBtn1->setFocus(Qt::OtherFocusReason);
    // Events posted so far are delivered now, so work queued by the focus change runs before the
    // texts are checked.
    QApplication::sendPostedEvents();
    // DateEditors holds guarded pointers, and the qobject_cast skips editors that no longer exist.
    for (const auto &[widget, label] : std::as_const(DateEditors)) {
        auto *edit = qobject_cast<QLineEdit *>(widget.data());
        if (!edit)
            continue;
        QString digits = edit->text();
        // The mask's separators and blank characters are removed, so a date left unfilled counts
        // as empty and is allowed; ReadEditors later makes it Null.
        digits.remove(u'.').remove(u' ').remove(u'_');
        if (digits.isEmpty() || QDate::fromString(edit->text(), QStringLiteral("dd.MM.yyyy")).isValid())
            continue;
        // The message shows the text as the user sees it, the parameter's label, and today's date
        // as an example. The dialog stays open with that editor focused and selected.
        ShowError(tr("Значение \"%1\" параметра \"%2\" не является датой. Введите дату в виде ДД.ММ.ГГГГ, "
                     "например %3.")
                      .arg(edit->displayText(), label, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    accept();
}

int TfmCrwParams::ClientWidth() const
{
    return crwParamsWidth;
}

QWidget *TfmCrwParams::ParamEditor(int n) const
{
    // Editors are named "c" plus the index in the params list, including skipped parameters, so
    // the name always matches the index ReadEditors passes. Only direct children are searched.
    return pContents ? pContents->findChild<QWidget *>(QStringLiteral("c%1").arg(n), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

int TfmCrwParams::IndexOfSource(const QString &name) const
{
    // Names compare without case, and the first match wins.
    for (std::size_t i = 0; i < Sources.size(); ++i) {
        if (Sources[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TfmCrwParams::BuildEditors(const QList<TParamRec *> &params, const QString &registryKey)
{
    // y is the top of the next row; every Create* call moves it past what it placed.
    int y = 6;
    for (int n = 0; n < params.size(); ++n) {
        TParamRec *param = params.at(n);
        // An assigned parameter without AlwaysPrompt gets no editor, but n still advances, so
        // later names keep their parameter indexes.
        if (!param || (param->Assigned && !param->AlwaysPrompt))
            continue;
        // Done before the editor is built, so the editor starts from the remembered value.
        LoadRememberedParamValue(registryKey, *param);
        // A check box shows its own caption, so a logical parameter gets no separate label.
        if (param->ParamType != ptLogical) {
            auto *label = new QLabel(param->DisplayName, pContents);
            label->setObjectName(QStringLiteral("l%1").arg(n));
            label->adjustSize();
            label->move(6, y);
            y += label->height() + 2;
        }
        QWidget *editor = param->Advanced ? CreateAdvancedParamControl(*param, n, y) : CreatePlainParamControl(*param, n, y);
        if (editor && !param->Hint.isEmpty())
            editor->setToolTip(param->Hint);
    }
    // The scroll bar's width is kept free, so a vertical bar never covers the editors.
    pContents->resize(crwParamsWidth - pCont->verticalScrollBar()->sizeHint().width(), y);
    const int clientHeight = crwParamsHeight - crwParamsPanelHeight;
    // With the client height of 513 - 33 = 480, content with y = 300 shrinks the dialog to 300 + 6
    // + 33 = 339. Content from 484 up keeps the full size and scrolls.
    if (y < clientHeight + 4)
        setFixedSize(crwParamsWidth, y + 6 + crwParamsPanelHeight);
}

QWidget *TfmCrwParams::CreatePlainParamControl(TParamRec &param, int n, int &y)
{
    // 505 - 25 = 480 pixels, the width of most editors.
    const int width = ClientWidth() - 25;
    const bool hasValue = param.Assigned && !qv::isNullOrEmpty(param.Value);
    QWidget *editor = nullptr;
    switch (param.ParamType) {
    case ptFloat:
    case ptInt: {
        auto *spin = new TQELSpinEdit(pContents);
        spin->setValueType(param.ParamType == ptInt ? qv::grid::SpinEdit::ValueType::Integer
                                                    : qv::grid::SpinEdit::ValueType::Float);
        spin->resize(121, spin->sizeHint().height());
        if (hasValue) {
            bool ok = false;
            const double d = param.Value.toDouble(&ok);
            if (ok)
                spin->setValue(d);
        }
        editor = spin;
        break;
    }
    case ptLogical: {
        auto *check = new QCheckBox(param.DisplayName, pContents);
        check->resize(width, check->sizeHint().height());
        if (hasValue && param.Value.canConvert<bool>())
            check->setChecked(param.Value.toBool());
        editor = check;
        break;
    }
    case ptMemo: {
        auto *memo = new QPlainTextEdit(pContents);
        memo->resize(width, 89);
        if (hasValue)
            memo->setPlainText(param.Value.toString());
        editor = memo;
        break;
    }
    case ptDate:
    case ptDateTime: {
        auto *date = new QLineEdit(pContents);
        // The mask accepts only digits and shows blanks as '_'.
        date->setInputMask(QStringLiteral("99.99.9999;_"));
        date->resize(97, date->sizeHint().height());
        const QDateTime value = hasValue ? ParamDateTimeOf(param.Value) : QDateTime();
        // Without a usable value, the field starts on today's date.
        date->setText((value.isValid() ? value.date() : QDate::currentDate()).toString(QStringLiteral("dd.MM.yyyy")));
        // Registered for the check in BitBtn1Click under its display name, or its Name when the
        // display name is empty.
        DateEditors.append({date, param.DisplayName.isEmpty() ? param.Name : param.DisplayName});
        editor = date;
        // The time editor "t<n>" sits on the same row, to the right of the date. Its position is 6
        // + 97 + 6 = 109 for the default width. ReadEditors finds it by that name.
        if (param.ParamType == ptDateTime) {
            auto *time = new QTimeEdit(pContents);
            time->setObjectName(QStringLiteral("t%1").arg(n));
            time->setDisplayFormat(QStringLiteral("HH:mm"));
            time->setGeometry(6 + date->width() + 6, y, 73, date->height());
            if (value.isValid())
                time->setTime(value.time());
            if (!param.Hint.isEmpty())
                time->setToolTip(param.Hint);
        }
        break;
    }
    default: {
        auto *edit = new QLineEdit(pContents);
        edit->resize(width, edit->sizeHint().height());
        if (hasValue)
            edit->setText(param.Value.toString());
        editor = edit;
        break;
    }
    }
    // Every plain editor is named c<n>, placed at the left margin, and followed by a 4-pixel gap.
    editor->setObjectName(QStringLiteral("c%1").arg(n));
    editor->move(6, y);
    y += editor->height() + 4;
    return editor;
}

QWidget *TfmCrwParams::CreateAdvancedParamControl(TParamRec &param, int n, int &y)
{
    const TParamAdvanced &adv = *param.Advanced;
    // One TParamSrc per advanced editor. Its index s goes into the editor's Tag and into the
    // button lambdas, which look the source up again on each click.
    auto source = std::make_unique<TParamSrc>();
    source->Name = param.Name;
    source->ControlName = QStringLiteral("c%1").arg(n);
    source->SelectString = adv.SelectString;
    source->DisplayField = adv.DisplayField;
    source->SelectField = adv.SelectField;
    Sources.push_back(std::move(source));
    const int s = static_cast<int>(Sources.size()) - 1;
    TParamSrc &src = *Sources.back();
    const bool hasValue = param.Assigned && !qv::isNullOrEmpty(param.Value);

    QWidget *editor = nullptr;
    // List and custom editors set their own geometry and move y themselves; the others are placed
    // below.
    bool placed = false;
    switch (adv.Kind) {
    case atDialogGrid: {
        auto *edit = new TQELButtonEdit(pContents);
        edit->setReadOnly(true);
        edit->addButton(QStringLiteral("…"));
        connect(edit, &qv::grid::ButtonEdit::buttonClicked, this,
                [this, s](int) { GuardedCall([&] { DialogGridButtonClick(s); }); });
        if (hasValue) {
            try {
                // A failed lookup leaves the text empty, but the key is still kept in Values, so
                // the value survives into ReadEditors.
                edit->setText(LookupDisplayText(src, param.Value));
            } catch (...) {
            }
            src.Values << param.Value.toString();
        }
        editor = edit;
        break;
    }
    case atList:
        editor = CreateListControl(param, n, s, y);
        placed = true;
        break;
    case atCombo:
        editor = CreateComboControl(param, s);
        break;
    case atDirectory: {
        auto *edit = new TQELButtonEdit(pContents);
        edit->addButton(QStringLiteral("…"));
        connect(edit, &qv::grid::ButtonEdit::buttonClicked, this,
                [this, s](int) { GuardedCall([&] { DirectoryButtonClick(s); }); });
        if (hasValue)
            edit->setText(param.Value.toString());
        editor = edit;
        break;
    }
    default:
        editor = CreateCustomParamControl(param, n, s, y);
        placed = true;
        break;
    }
    // No editor (an unknown or unsuitable custom class): the source just added is removed again,
    // so Sources holds only sources with an editor.
    if (!editor) {
        Sources.pop_back();
        return nullptr;
    }
    editor->setObjectName(src.ControlName);
    // The Tag lets ReadEditors map the editor back to its source index.
    editor->setProperty(crwParamsTag, s);
    if (!placed) {
        editor->setGeometry(6, y, ClientWidth() - 25, editor->sizeHint().height());
        y += editor->height() + 4;
    }
    return editor;
}

QWidget *TfmCrwParams::CreateListControl(TParamRec &param, int n, int s, int &y)
{
    const TParamAdvanced &adv = *param.Advanced;
    bool ok = false;
    // Example: the option "150" gives a 150-pixel list. An empty, unreadable, zero or negative
    // option gives 97.
    const int optionHeight = adv.Option(QStringLiteral("height")).trimmed().toInt(&ok);
    const int height = ok && optionHeight > 0 ? optionHeight : crwParamsListHeight;
    const int width = ClientWidth() - 25;

    auto *list = new QTreeWidget(pContents);
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setFrameShape(QFrame::NoFrame);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    list->setGeometry(6, y, width, height);

    // The Add, Delete and exclude controls sit below the list and take the names ba<n>, bd<n> and
    // cc<n>.
    auto *add = new QPushButton(tr("Добавить"), pContents);
    add->setObjectName(QStringLiteral("ba%1").arg(n));
    add->setFlat(true);
    add->setGeometry(6, y + height, 70, 25);
    connect(add, &QPushButton::clicked, this, [this, s] { GuardedCall([&] { ListButtonClick(s); }); });
    auto *remove = new QPushButton(tr("Удалить"), pContents);
    remove->setObjectName(QStringLiteral("bd%1").arg(n));
    remove->setFlat(true);
    remove->setGeometry(80, y + height, 70, 25);
    connect(remove, &QPushButton::clicked, this, [this, s] { ListDeleteClick(s); });
    auto *exclude = new QCheckBox(tr("Исключить"), pContents);
    exclude->setObjectName(QStringLiteral("cc%1").arg(n));
    exclude->move(200, y + height + 4);
    exclude->resize(exclude->sizeHint());
    // The exclude box is shown only when the "not" option gives a marker to write; otherwise it
    // stays unchecked and hidden.
    exclude->setVisible(!adv.Option(QStringLiteral("not")).isEmpty());

    // The height plus 29 covers the 25-pixel button row and a 4-pixel gap.
    y += height + 29;
    if (param.Assigned && !qv::isNullOrEmpty(param.Value))
        RestoreList(param, s, list);
    return list;
}

void TfmCrwParams::RestoreList(TParamRec &param, int s, QWidget *list)
{
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(s));
    const QString marker = param.Advanced->Option(QStringLiteral("not"));
    bool excluded = false;
    const QStringList keys = ParamListKeys(param.Value.toString(), marker, excluded);
    if (excluded) {
        // ControlName is "c<n>", so dropping its first character and adding "cc" gives the exclude
        // box's name.
        if (auto *cc = pContents->findChild<QCheckBox *>(QStringLiteral("cc%1").arg(src.ControlName.mid(1))))
            cc->setChecked(true);
    }
    if (keys.isEmpty())
        return;
    try {
        // Without a SELECT, the list holds typed values, and each one is both key and shown text.
        if (src.SelectString.trimmed().isEmpty()) {
            // Values typed in by hand are their own keys.
            for (const QString &key : keys)
                AddListEntry(src, list, key, key);
            return;
        }
        // One query serves all keys; keys it cannot locate are left out of the list without a
        // message.
        std::unique_ptr<qv::data::DataSet> query = OpenLookupQuery(src, true);
        query->open();
        qv::data::Field *keyField = query->fieldByName(src.SelectField);
        qv::data::Field *textField = query->fieldByName(src.DisplayField);
        for (const QString &key : keys) {
            if (query->locate(src.SelectField, crwParamsKeyFor(keyField, key)))
                AddListEntry(src, list, key, textField->displayText());
        }
    } catch (...) {
        // the list keeps what it restored so far
    }
}

void TfmCrwParams::AddListEntry(TParamSrc &source, QWidget *list, const QString &key, const QString &text)
{
    auto *tree = qobject_cast<QTreeWidget *>(list);
    if (!tree)
        return;
    // Values and Entries grow together, so index i in both is the same entry. ListButtonClick and
    // ListDeleteClick rely on this.
    auto *entry = new QTreeWidgetItem(tree, QStringList{text});
    source.Values << key;
    source.Entries << entry;
}

QWidget *TfmCrwParams::CreateComboControl(TParamRec &param, int s)
{
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(s));
    const TParamAdvanced &adv = *param.Advanced;

    // This query is owned by the dialog and stays open as the combo's list. Its Tag maps
    // AfterScroll back to this source.
    auto *query = new TQELADOQuery(this);
    query->setConnection(Connection);
    query->setReadOnly(true);
    query->setProperty(crwParamsTag, s);
    query->setSqlText(src.SelectString);
    query->AfterScroll = [this](qv::data::DataSet *ds) { LookupAfterScroll(ds); };

    qv::data::DataSet *master = nullptr;
    // Only a source created earlier (m < s) can be a master, so cascades run from upper editors to
    // lower ones.
    const int m = adv.MasterParameter.isEmpty() ? -1 : IndexOfSource(adv.MasterParameter);
    if (m >= 0 && m < s) {
        Sources.at(static_cast<std::size_t>(m))->Dependants << query;
        if (qv::data::DataSource *ds = Sources.at(static_cast<std::size_t>(m))->DataSource)
            master = ds->dataSet();
    }
    // The master's fields fill the parameters even without a callback: a dependant opened with empty
    // parameters would stay empty until the master's record changes.
    bool untyped = false;
    for (const auto &p : query->parameters()) {
        try {
            if (ParamCallback) {
                QVariant v;
                // A callback that leaves the value invalid leaves the query parameter unchanged.
                ParamCallback(UserData, 0, CleanParamName(p->name()), v);
                if (v.isValid())
                    p->setValue(v);
            }
            // A same-named field of the master's current record overrides the callback's value; an
            // empty master gives Null.
            if (master && master->active()) {
                if (qv::data::Field *f = master->findField(CleanParamName(p->name()))) {
                    p->setDataType(f->dataType());
                    p->setValue(master->isEmpty() ? qv::nullVariant() : f->value());
                }
            }
        } catch (const qv::Exception &) {
            // a value that does not suit the parameter leaves it empty
        }
        untyped = untyped || p->dataType() == qv::data::FieldType::Unknown;
    }
    if (untyped)
        SetParamTypesFromNames(*query);

    auto *dataSource = new qv::data::DataSource(this);
    dataSource->setDataSet(query);
    src.DataSource = dataSource;

    auto *combo = new CrwParamsCombo(pContents);
    combo->setObjectName(src.ControlName);
    combo->setListSource(dataSource);
    combo->setKeyField(src.SelectField);
    combo->setListField(src.DisplayField);
    // Closing the list cascades once, because LookupAfterScroll holds back cascades while the list
    // is open.
    combo->OnCloseUp = [this, s] { ComboCloseUp(s); };
    // The lookup query stays on the chosen record: its value is the parameter's, and its fields feed the
    // dependants.
    connect(combo, &qv::grid::DBLookupComboBox::keyChosen, this, [query, combo, src = &src] {
        // The locate runs only when the current record differs from the chosen key, so choosing
        // the key already shown causes no scroll.
        if (query->active() && !qv::isNull(combo->keyValue()) && query->fieldValues(src->SelectField) != combo->keyValue())
            query->locate(src->SelectField, combo->keyValue());
    });
    try {
        query->open();
        QVariant key;
        // An assigned non-Null value is preferred, then a non-empty Default. Otherwise the combo
        // opens with no key.
        if (param.Assigned && !qv::isNull(param.Value))
            key = param.Value;
        else if (!qv::isNullOrEmpty(param.Default) && !param.Default.toString().isEmpty())
            key = param.Default;
        if (key.isValid())
            combo->setKeyValue(crwParamsKeyFor(query->findField(src.SelectField), key));
    } catch (...) {
        // a lookup that cannot be opened leaves the combo empty
    }
    return combo;
}

QWidget *TfmCrwParams::CreateCustomParamControl(TParamRec &param, int n, int s, int &y)
{
    const TParamAdvanced &adv = *param.Advanced;
    const QString name = QStringLiteral("c%1").arg(n);
    if (!adv.ControlClass) {
        ShowError(tr("Неизвестный тип параметра ") + name);
        return nullptr;
    }
    QWidget *made = adv.ControlClass->Create ? adv.ControlClass->Create(pContents) : nullptr;
    // A factory result that is not a TParamControl is deleted and treated as no editor.
    auto *control = qobject_cast<TParamControl *>(made);
    if (!control) {
        delete made;
        return nullptr;
    }
    // The editor is parented to pContents again whatever the factory did with the owner, so it
    // lives and is found among the other editors.
    control->setParent(pContents);
    control->setObjectName(name);
    control->Dialog = this;
    // The control gets the static cascade so it can refresh its own dependants.
    control->Cascade = &TfmCrwParams::CascadeFromMaster;
    try {
        control->LoadDescriptionText(adv.Description);
        if (param.Assigned)
            control->SetValue(param.Value);
    } catch (...) {
        // the editor keeps what it could load
    }
    control->setGeometry(6, y, ClientWidth() - 25, control->sizeHint().height());
    y += control->height() + 4;

    // An editor with a data set can feed later lookups, and follows its master when it names one.
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(s));
    qv::data::DataSource *dataSource = control->GetSourceObject();
    // The control's data set takes this source's Tag and becomes a dependant of its master, like a
    // combo's query.
    if (dataSource && dataSource->dataSet()) {
        src.DataSource = dataSource;
        dataSource->dataSet()->setProperty(crwParamsTag, s);
        const int m = adv.MasterParameter.isEmpty() ? -1 : IndexOfSource(adv.MasterParameter);
        if (m >= 0 && m < s)
            Sources.at(static_cast<std::size_t>(m))->Dependants << dataSource->dataSet();
    }
    return control;
}

void TfmCrwParams::FillParamsFromCallback(qv::data::DataSet *dataSet)
{
    // Only a Query has parameters to fill; with no callback, the parameters are left as they are.
    auto *query = qobject_cast<qv::data::Query *>(dataSet);
    if (!query || !ParamCallback)
        return;
    for (const auto &p : query->parameters()) {
        QVariant v;
        ParamCallback(UserData, 0, CleanParamName(p->name()), v);
        if (v.isValid())
            p->setValue(v);
    }
    SetParamTypesFromNames(*query);
}

std::unique_ptr<qv::data::DataSet> TfmCrwParams::OpenLookupQuery(const TParamSrc &source, bool fillParams)
{
    // The query has no parent, so the unique_ptr returned to the caller is its only owner. It is
    // not yet open.
    auto query = std::make_unique<TQELADOQuery>();
    query->setConnection(Connection);
    query->setReadOnly(true);
    query->setSqlText(source.SelectString);
    if (fillParams)
        FillParamsFromCallback(query.get());
    return query;
}

QString TfmCrwParams::LookupDisplayText(const TParamSrc &source, const QVariant &value)
{
    // Empty values skip the query altogether.
    if (qv::isNullOrEmpty(value) || value.toString().isEmpty())
        return QString();
    try {
        // The parameters are filled as the pickers fill them, so a parameterised lookup finds the value.
        std::unique_ptr<qv::data::DataSet> query = OpenLookupQuery(source, true);
        query->open();
        // A key that is not found gives empty text, just as a failure does.
        if (!query->locate(source.SelectField, crwParamsKeyFor(query->findField(source.SelectField), value)))
            return QString();
        return query->fieldByName(source.DisplayField)->displayText();
    } catch (...) {
        return QString();
    }
}

void TfmCrwParams::DialogGridButtonClick(int sourceIndex)
{
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(sourceIndex));
    std::unique_ptr<qv::data::DataSet> query;
    {
        // The hourglass covers only the opening of the query; its scope ends before the picker is
        // shown.
        THourglass hourglass;
        query = OpenLookupQuery(src, true);
        query->open();
        crwParamsFitPickerColumns(query.get(), 50);
    }
    // A cancelled pick changes nothing. After a pick, the query's current record is the chosen
    // one.
    if (!PickGridRecord(query.get(), src.SelectField, tr("Выберите значение")))
        return;
    const QString key = crwParamsText(query->fieldByName(src.SelectField)->value());
    // A dialog-grid source keeps a single key in Values[0], replacing any earlier choice.
    if (src.Values.isEmpty())
        src.Values << key;
    else
        src.Values[0] = key;
    if (auto *edit = qobject_cast<QLineEdit *>(pContents->findChild<QWidget *>(src.ControlName)))
        edit->setText(query->fieldByName(src.DisplayField)->displayText());
}

void TfmCrwParams::ListButtonClick(int sourceIndex)
{
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(sourceIndex));
    auto *list = pContents->findChild<QTreeWidget *>(src.ControlName);
    if (!list)
        return;
    if (src.SelectString.trimmed().isEmpty()) {
        bool ok = false;
        // Cancelling the input adds nothing; an empty text confirmed with OK is added.
        const QString text =
            QInputDialog::getText(this, tr("Новое значение"), tr("Введите значение"), QLineEdit::Normal, QString(), &ok);
        if (ok)
            AddListEntry(src, list, text, text);
        return;
    }
    std::unique_ptr<qv::data::DataSet> query;
    {
        THourglass hourglass;
        query = OpenLookupQuery(src, true);
        query->open();
        // Keys already in the list are filtered out of the picker. Example: Values {"3","7"} on a
        // numeric ID field gives "[ID] <> 3 AND [ID] <> 7".
        if (!src.Values.isEmpty()) {
            const qv::data::Field *keyField = query->fieldByName(src.SelectField);
            QStringList terms;
            for (const QString &key : std::as_const(src.Values))
                terms << QStringLiteral("[%1] <> %2").arg(src.SelectField, crwParamsFilterLiteral(keyField, key));
            query->setFilter(terms.join(QStringLiteral(" AND ")));
            query->setFiltered(true);
        }
        crwParamsFitPickerColumns(query.get(), 100);
    }
    if (!PickGridRecord(query.get(), src.SelectField, tr("Выберите значение")))
        return;
    const QString key = crwParamsText(query->fieldByName(src.SelectField)->value());
    const int known = src.Values.indexOf(key);
    // A key already in the list selects its entry and beeps instead of adding a second one.
    if (known >= 0) {
        list->setCurrentItem(src.Entries.at(known));
        src.Entries.at(known)->setSelected(true);
        QApplication::beep();
        return;
    }
    AddListEntry(src, list, key, query->fieldByName(src.DisplayField)->displayText());
}

void TfmCrwParams::ListDeleteClick(int sourceIndex)
{
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(sourceIndex));
    auto *list = pContents->findChild<QTreeWidget *>(src.ControlName);
    QTreeWidgetItem *entry = list ? list->currentItem() : nullptr;
    // The entry's position in Entries is also its key's position in Values, so both lists lose the
    // same index.
    const int index = entry ? static_cast<int>(src.Entries.indexOf(entry)) : -1;
    if (index < 0)
        return;
    src.Values.removeAt(index);
    src.Entries.removeAt(index);
    // Deleting a QTreeWidgetItem also removes it from its tree.
    delete entry;
}

void TfmCrwParams::DirectoryButtonClick(int sourceIndex)
{
    TParamSrc &src = *Sources.at(static_cast<std::size_t>(sourceIndex));
    auto *edit = qobject_cast<QLineEdit *>(pContents->findChild<QWidget *>(src.ControlName));
    if (!edit)
        return;
    const QString title = tr("Выбор каталога с исходными файлами");
    QString chosen;
    if (BrowseForFolder) {
        chosen = BrowseForFolder(title, edit->text());
    } else {
        QFileDialog dialog(this, title, edit->text());
        dialog.setFileMode(QFileDialog::Directory);
        // The non-native dialog is a Qt widget tree, so findChild can reach its new-folder button.
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
        // No making of folders here.
        if (auto *make = dialog.findChild<QToolButton *>(QStringLiteral("newFolderButton")))
            make->hide();
        // Only an accepted dialog with a selection changes the text.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TfmCrwParams::ApplyMasterParamValues(TfmCrwParams *, qv::data::DataSet *master, qv::data::DataSet *dependant)
{
    auto *query = qobject_cast<qv::data::SqlDataSet *>(dependant);
    if (!master || !query || !master->active())
        return;
    bool changed = false;
    for (const auto &p : query->parameters()) {
        // Parameters without a same-named master field keep their value.
        qv::data::Field *f = master->findField(CleanParamName(p->name()));
        if (!f)
            continue;
        const QVariant value = master->isEmpty() ? qv::nullVariant() : f->value();
        // A valid value equal to the master's is skipped. An invalid one is always set, even when
        // it compares equal.
        if (p->value() == value && p->value().isValid())
            continue;
        try {
            p->setValue(value);
            changed = true;
        } catch (const qv::Exception &) {
        }
    }
    // The dependant is reopened only when a parameter changed and it is already active, so an
    // inactive one is never opened here.
    if (changed && query->active()) {
        query->close();
        query->open();
    }
}

void TfmCrwParams::CascadeFromMaster(TfmCrwParams *dialog, qv::data::DataSet *master)
{
    // The master's Tag gives its source index; an untagged or out-of-range data set does nothing.
    const int s = crwParamsTagOf(master);
    if (!dialog || s < 0 || s >= static_cast<int>(dialog->Sources.size()))
        return;
    // The list is copied, so the loop does not depend on changes made to Dependants during the
    // calls. Destroyed data sets show as null and are skipped.
    const QList<QPointer<qv::data::DataSet>> dependants = dialog->Sources[static_cast<std::size_t>(s)]->Dependants;
    for (const QPointer<qv::data::DataSet> &dependant : dependants) {
        if (dependant)
            ApplyMasterParamValues(dialog, master, dependant);
    }
}

void TfmCrwParams::LookupAfterScroll(qv::data::DataSet *dataSet)
{
    const int s = crwParamsTagOf(dataSet);
    // pContents is null during destruction, so scrolling at that time does nothing.
    if (s < 0 || s >= static_cast<int>(Sources.size()) || !pContents)
        return;
    auto *combo = pContents->findChild<TQELDBComboSource *>(Sources[static_cast<std::size_t>(s)]->ControlName);
    // While the combo's list is open, scrolling through it does not cascade; ComboCloseUp cascades
    // once after the list closes.
    if (combo && combo->ListVisible())
        return;
    CascadeFromMaster(this, dataSet);
}

void TfmCrwParams::ComboCloseUp(int sourceIndex)
{
    if (sourceIndex < 0 || sourceIndex >= static_cast<int>(Sources.size()))
        return;
    if (qv::data::DataSource *ds = Sources[static_cast<std::size_t>(sourceIndex)]->DataSource; ds && ds->dataSet())
        CascadeFromMaster(this, ds->dataSet());
}

QVariant TfmCrwParams::ReadParamControlValue(const TParamRec &param, int sourceIndex)
{
    // Every case that finds nothing returns Null.
    QVariant result = qv::nullVariant();
    if (!param.Advanced || sourceIndex < 0 || sourceIndex >= static_cast<int>(Sources.size()))
        return result;
    const TParamSrc &src = *Sources[static_cast<std::size_t>(sourceIndex)];
    QWidget *editor = pContents->findChild<QWidget *>(src.ControlName, Qt::FindDirectChildrenOnly);
    switch (param.Advanced->Kind) {
    case atDialogGrid:
        if (!src.Values.isEmpty()) {
            bool ok = false;
            // The key is read as an int when it parses: "42" gives 42, while "A1" stays text.
            const int n = src.Values.first().toInt(&ok);
            result = ok ? QVariant(n) : QVariant(src.Values.first());
        }
        break;
    case atList: {
        const auto *cc = pContents->findChild<QCheckBox *>(QStringLiteral("cc") + src.ControlName.mid(1));
        // The exclusion box is found by the same "cc" + n naming that RestoreList uses.
        result = ParamListText(src.Values, param.Advanced->Option(QStringLiteral("not")), cc && cc->isChecked());
        break;
    }
    case atCombo:
        if (src.DataSource && src.DataSource->dataSet() && src.DataSource->dataSet()->active() &&
            !src.DataSource->dataSet()->isEmpty())
            result = src.DataSource->dataSet()->fieldValues(src.SelectField);
        break;
    case atDirectory:
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            result = edit->text();
        break;
    default:
        if (auto *control = qobject_cast<TParamControl *>(editor))
            control->GetValue(result);
        break;
    }
    return result;
}

void TfmCrwParams::ReadEditors(const QList<TParamRec *> &params, const QString &registryKey)
{
    for (int n = 0; n < params.size(); ++n) {
        TParamRec *param = params.at(n);
        // Skips an assigned parameter that neither prompts nor saves. Any parameter without an
        // editor is skipped just below.
        if (!param || !(!param->Assigned || param->AlwaysPrompt || param->SaveValue))
            continue;
        QWidget *editor = ParamEditor(n);
        if (!editor)
            continue;
        if (param->Advanced) {
            // A missing Tag gives -1, and the value read is Null.
            param->SetValue(ReadParamControlValue(*param, crwParamsTagOf(editor)));
        } else {
            switch (param->ParamType) {
            case ptFloat:
                // These casts rely on BuildEditors having made each plain editor's type from the
                // same ParamType.
                param->SetValue(static_cast<qv::grid::SpinEdit *>(editor)->value());
                break;
            case ptInt:
                // Truncates toward zero, e.g. 3.9 gives 3 and -3.9 gives -3.
                param->SetValue(static_cast<int>(std::trunc(static_cast<qv::grid::SpinEdit *>(editor)->value())));
                break;
            case ptLogical:
                param->SetValue(static_cast<QCheckBox *>(editor)->isChecked());
                break;
            case ptMemo:
                param->SetValue(static_cast<QPlainTextEdit *>(editor)->toPlainText());
                break;
            case ptDate:
            case ptDateTime: {
                const QString text = static_cast<QLineEdit *>(editor)->text();
                QString digits = text;
                digits.remove(u'.').remove(u' ').remove(u'_');
                if (digits.isEmpty()) {
                    // A date field left empty gives Null.
                    param->SetValue(qv::nullVariant());
                    break;
                }
                // OK refused a text that is no date; one set by a caller without OK leaves no value.
                const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
                if (!date.isValid()) {
                    param->ClearValue();
                    break;
                }
                if (param->ParamType == ptDate) {
                    param->SetValue(date);
                } else {
                    const auto *time = pContents->findChild<QTimeEdit *>(QStringLiteral("t%1").arg(n));
                    // Only hours and minutes are kept; seconds are zero.
                    param->SetValue(QDateTime(date, time ? QTime(time->time().hour(), time->time().minute()) : QTime(0, 0)));
                }
                break;
            }
            default:
                param->SetValue(static_cast<QLineEdit *>(editor)->text());
                break;
            }
        }
        // Each value is saved, or deferred, as soon as it is read.
        SaveRememberedParamValue(registryKey, *param);
    }
}

bool RunReportParamsDialog(const QList<TParamRec *> &params, qv::data::Connection *connection, const QString &caption,
                           const QString &registryKey, const TParamCallback &callback, void *userData)
{
    // With no parameters, the dialog is not shown and the result is false.
    if (params.isEmpty())
        return false;
    auto dialog = std::make_unique<TfmCrwParams>(QApplication::activeWindow());
    dialog->setWindowTitle(caption);
    dialog->Connection = connection;
    dialog->ParamCallback = callback;
    dialog->UserData = userData;
    {
        THourglass hourglass;
        dialog->BuildEditors(params, registryKey);
    }
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (ok)
        dialog->ReadEditors(params, registryKey);
    // The dialog, with its editors and lookup queries, is destroyed before pending events are
    // processed.
    dialog.reset();
    if (ok)
        QApplication::processEvents();
    return ok;
}

bool ShowReportParams(const QList<TParamRec *> &params, qv::data::Connection *connection, const QString &caption,
                      const QString &registryKey, const TParamCallback &callback, void *userData)
{
    // A set handler replaces the built-in dialog completely.
    if (const TShowReportParamsHandler &handler = crwParamsHandler())
        return handler(params, connection, caption, registryKey, callback, userData);
    return RunReportParamsDialog(params, connection, caption, registryKey, callback, userData);
}

TShowReportParamsHandler SetShowReportParamsHandler(TShowReportParamsHandler handler)
{
    // The previous handler is returned so the caller can restore it; installing an empty handler
    // brings back the built-in dialog.
    TShowReportParamsHandler previous = std::move(crwParamsHandler());
    crwParamsHandler() = std::move(handler);
    return previous;
}
