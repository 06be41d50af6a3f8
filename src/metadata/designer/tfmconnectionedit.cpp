/*
 * Edits a database connection string through a form of provider, server, database, user and
 * password. SetConnectionString parses the string into the fields and keeps the original text;
 * ConnectionString parses that text again and overwrites only the shown settings, so every other
 * setting survives the round trip. connEditSet writes one setting under one of its synonym keys
 * and drops the others, and TestConnection opens a connection with the built string plus the typed
 * password. EditConnectionString runs the dialog modally and hands back the new string on OK.
 */
#include "metadata/designer/tfmconnectionedit.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "qel_common/ui/messageboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The settings the dialog shows, each with the synonyms the data layer reads.
const std::initializer_list<QStringView> kConnEditServerKeys = {u"Data Source", u"Server", u"Address", u"Addr"};
const std::initializer_list<QStringView> kConnEditDatabaseKeys = {u"Initial Catalog", u"Database"};
const std::initializer_list<QStringView> kConnEditUserKeys = {u"User ID", u"UID", u"User"};
const std::initializer_list<QStringView> kConnEditPasswordKeys = {u"Password", u"PWD"};

// Example: for a string holding "Addr=db1" and the server keys, the key stays "Addr", any "Data
// Source", "Server" or "Address" entries are removed, and "Addr" gets the new value. With none of
// the keys present the first key of the list is used; an empty Value removes the setting under
// every synonym.
void connEditSet(qv::data::ConnectionString &Cs, std::initializer_list<QStringView> Keys, const QString &Value)
{
    // The first key the string already uses keeps its spelling; the others go.
    QString key = Keys.begin()->toString();
    for (QStringView k : Keys) {
        if (Cs.contains(k)) {
            key = k.toString();
            break;
        }
    }
    for (QStringView k : Keys)
        Cs.remove(k);
    if (!Value.isEmpty())
        Cs.setValue(key, Value);
}

} // namespace

TfmConnectionEdit::TfmConnectionEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmConnectionEdit"));
    setWindowTitle(tr("Свойства подключения"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each entry shows a translated caption but stores the provider name that the string itself
    // holds, which is what matching and writing use.
    cbProvider = new QComboBox(this);
    cbProvider->setObjectName(QStringLiteral("cbProvider"));
    cbProvider->addItem(tr("PostgreSQL"), QStringLiteral("PostgreSQL"));
    cbProvider->addItem(tr("Microsoft SQL Server"), QStringLiteral("SQLOLEDB"));
    form->addRow(tr("Сервер БД и поставщик:"), cbProvider);
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    form->addRow(tr("Сервер:"), edServer);
    edDatabase = new QLineEdit(this);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    form->addRow(tr("База данных:"), edDatabase);
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    form->addRow(tr("Пользователь:"), edUser);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Пароль:"), edPassword);
    layout->addLayout(form);
    cbSavePassword = new QCheckBox(tr("Разрешить сохранение пароля"), this);
    cbSavePassword->setObjectName(QStringLiteral("cbSavePassword"));
    layout->addWidget(cbSavePassword);
    lbSavePasswordNote = new QLabel(
        tr("Пароль будет сохранён в макете карточки в незашифрованном виде; макет доступен всем пользователям."), this);
    lbSavePasswordNote->setWordWrap(true);
    layout->addWidget(lbSavePasswordNote);
    btTest = new QPushButton(tr("Проверить подключение"), this);
    btTest->setObjectName(QStringLiteral("btTest"));
    btTest->setAutoDefault(false);
    layout->addWidget(btTest, 0, Qt::AlignLeft);
    auto *box = new QDialogButtonBox(this);
    btOk = box->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    btCancel = box->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btTest, &QPushButton::clicked, this, &TfmConnectionEdit::TestConnection);
}

void TfmConnectionEdit::SetConnectionString(const QString &Value)
{
    // Kept so that ConnectionString can start from the original settings; cleared on a parse
    // failure so that OK writes only the fields.
    m_original = Value;
    qv::data::ConnectionString cs;
    try {
        cs = qv::data::ConnectionString::parse(Value);
    } catch (const std::exception &) {
        // An unreadable string shows empty fields; OK then writes the fields alone.
        m_original.clear();
    }
    const QString provider = cs.value(u"Provider");
    int index = -1;
    // Providers are matched against the stored item data with case ignored; with duplicates the
    // last match wins.
    for (int i = 0; i < cbProvider->count(); ++i) {
        if (cbProvider->itemData(i).toString().compare(provider, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0 && !provider.isEmpty()) {
        // A provider the list does not know stays as it is.
        cbProvider->addItem(provider, provider);
        index = cbProvider->count() - 1;
    }
    // With no provider in the string the first entry is shown, so OK then writes that provider.
    cbProvider->setCurrentIndex(index < 0 ? 0 : index);
    edServer->setText(cs.value(kConnEditServerKeys));
    edDatabase->setText(cs.value(kConnEditDatabaseKeys));
    edUser->setText(cs.value(kConnEditUserKeys));
    edPassword->setText(cs.value(kConnEditPasswordKeys));
    // The box is ticked only for a stored value equal to "True", case ignored; any other value, or
    // none, leaves it clear.
    cbSavePassword->setChecked(cs.value(u"Persist Security Info").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
}

QString TfmConnectionEdit::ConnectionString() const
{
    // A parse error leaves an empty set of settings, so the fields are written on their own.
    qv::data::ConnectionString cs;
    try {
        cs = qv::data::ConnectionString::parse(m_original);
    } catch (const std::exception &) {
    }
    // Provider is always written, even when the original string had none.
    cs.setValue(QStringLiteral("Provider"), cbProvider->currentData().toString());
    connEditSet(cs, kConnEditServerKeys, edServer->text());
    connEditSet(cs, kConnEditDatabaseKeys, edDatabase->text());
    connEditSet(cs, kConnEditUserKeys, edUser->text());
    const bool save = cbSavePassword->isChecked();
    // Unticked, the password is removed under all its synonyms, whatever was typed.
    connEditSet(cs, kConnEditPasswordKeys, save ? edPassword->text() : QString());
    // The flag is written as "True" when saving, or rewritten as "False" when the original carried
    // it; an unticked box on a string without the flag adds nothing.
    if (save || cs.contains(u"Persist Security Info"))
        cs.setValue(QStringLiteral("Persist Security Info"), save ? QStringLiteral("True") : QStringLiteral("False"));
    return cs.toString();
}

void TfmConnectionEdit::TestConnection()
{
    // The test uses the string OK would produce but puts the typed password back in, so the
    // password can be checked without being stored.
    qv::data::ConnectionString cs = qv::data::ConnectionString::parse(ConnectionString());
    connEditSet(cs, kConnEditPasswordKeys, edPassword->text());
    try {
        qv::data::Connection connection;
        connection.setConnectionString(cs.toString());
        connection.open();
        connection.close();
    } catch (const std::exception &e) {
        ShowError(tr("Не удалось подключиться: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    ShowInfo(tr("Подключение выполнено успешно."));
}

bool EditConnectionString(QString &Value, QWidget *Parent)
{
    TfmConnectionEdit dialog(Parent);
    dialog.SetConnectionString(Value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Value = dialog.ConnectionString();
    return true;
}
