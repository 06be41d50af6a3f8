/*
 * Edits the list of connection configurations stored below a root key in a modal dialog. The list
 * widget on the left mirrors m_list row for row, and the controls on the right show one
 * configuration, the one m_shown points to. Changes in the controls set a modified flag unless
 * m_updating is non-zero, which the code raises while it fills controls itself; switching, adding
 * or deleting a configuration first settles such changes. Editor contents reach the in-memory
 * configuration only through storeEditor, and the list reaches the settings store only through
 * SaveAll, which Apply and OK call. Server and database lists are filled on demand from the chosen
 * server kind and the typed connection fields.
 */
#include "qel_common/connect/tfmsqlsetup.h"

#include "platform/core/codepage.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/serverconnectionstring.h"
#include "qel_common/connect/serverlist.h"
#include "qel_common/connect/tdropdowncombobox.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace {

using qv::data::ServerKind;

// Takes a copy of the label's own font, sets bold on it and assigns it back, so the size and
// family stay as inherited; used for the section headings.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Default text of the remote-address field: both a blank editor and an unticked remote box reset
// the field to this prefix.
const QString HttpPrefix = QStringLiteral("http://");

} // namespace

TfmSQLSetup::TfmSQLSetup(const QString &rootKey, QWidget *parent) : QDialog(parent), m_rootKey(rootKey)
{
    // Controls must exist before signals are connected, and both must be in place before the list
    // is loaded, because selectRow and addConfig below drive the editor through them.
    buildControls();
    connectSignals();

    // LoadConnectionConfigs fills m_list and returns the last used configuration as recorded in
    // the settings. m_lastUsed holds that configuration by pointer, so SaveAll can find its row
    // again after rows are moved or deleted.
    const int lastConfig = LoadConnectionConfigs(m_rootKey, m_list);
    for (int i = 0; i < m_list.Count(); ++i) {
        lbConfigs->addItem(m_list.Name(i));
        // The match is made on each entry's Index field, not on its row number.
        if (m_list.Info(i)->Index == lastConfig)
            m_lastUsed = m_list.Info(i);
    }
    // With no stored configurations the dialog opens on a fresh configuration that is already
    // marked modified, so Apply is enabled at once.
    if (m_list.Count() == 0) {
        addConfig();
    } else {
        // A recorded value outside the current row range falls back to row 0; for example, -1 or 5
        // in a three-row list selects row 0.
        const int row = lastConfig >= 0 && lastConfig < m_list.Count() ? lastConfig : 0;
        selectRow(row);
    }
}

TfmSQLSetup::~TfmSQLSetup() = default;

void TfmSQLSetup::buildControls()
{
    setWindowTitle(QCoreApplication::translate("tfmsqlsetup", "Настройка подключения"));

    // Left: the configurations.
    auto *left = new QVBoxLayout;
    left->addWidget(boldLabel(QCoreApplication::translate("tfmsqlsetup", "Зарегистрированные конфигурации"), this));
    lbConfigs = new QListWidget(this);
    lbConfigs->setSelectionMode(QAbstractItemView::SingleSelection);
    lbConfigs->setMinimumWidth(200);
    left->addWidget(lbConfigs, 1);
    auto *listButtons = new QHBoxLayout;
    btnAdd = new QPushButton(QCoreApplication::translate("tfmsqlsetup", "Добавить"), this);
    btnDelete = new QPushButton(QCoreApplication::translate("tfmsqlsetup", "Удалить"), this);
    btnUp = new QToolButton(this);
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setToolTip(QCoreApplication::translate("tfmsqlsetup", "Переместить выше"));
    btnDown = new QToolButton(this);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setToolTip(QCoreApplication::translate("tfmsqlsetup", "Переместить ниже"));
    listButtons->addWidget(btnAdd);
    listButtons->addWidget(btnDelete);
    listButtons->addStretch(1);
    listButtons->addWidget(btnUp);
    listButtons->addWidget(btnDown);
    left->addLayout(listButtons);

    // Right: the shown configuration.
    auto *right = new QVBoxLayout;
    right->addWidget(boldLabel(QCoreApplication::translate("tfmsqlsetup", "Название конфигурации:"), this));
    edName = new QLineEdit(this);
    right->addWidget(edName);

    right->addWidget(boldLabel(QCoreApplication::translate("tfmsqlsetup", "Сервер:"), this));
    auto *server = new QGridLayout;
    server->setColumnStretch(1, 1);
    lbServerKind = new QLabel(QCoreApplication::translate("tfmsqlsetup", "тип сервера:"), this);
    cbServerKind = new QComboBox(this);
    // Each entry carries its ServerKind as item data. storeEditor, FillServers and TestConnection
    // read the kind from currentData, and showConfig selects by findData, so the display order
    // does not matter.
    cbServerKind->addItem(QStringLiteral("Microsoft SQL Server"), int(ServerKind::SqlServer));
    cbServerKind->addItem(QStringLiteral("PostgreSQL"), int(ServerKind::PostgreSQL));
    server->addWidget(lbServerKind, 0, 0);
    server->addWidget(cbServerKind, 0, 1, 1, 2);
    cbServer = new TDropDownComboBox(this);
    cbServer->setEditable(true);
    // NoInsert keeps typed server names out of the item list; only FillServers builds that list.
    cbServer->setInsertPolicy(QComboBox::NoInsert);
    btnRefresh = new QPushButton(QCoreApplication::translate("tfmsqlsetup", "Обновить"), this);
    server->addWidget(cbServer, 1, 0, 1, 2);
    server->addWidget(btnRefresh, 1, 2);
    lbConnectTimeout = new QLabel(QCoreApplication::translate("tfmsqlsetup", "таймаут для подключения:"), this);
    seConnectTimeout = new QSpinBox(this);
    // The connect timeout is bounded to 0..1500 and the command timeout to 0..10000;
    // TestConnection and FillDatabases pass these values to the connection as they are.
    seConnectTimeout->setRange(0, 1500);
    lbCommandTimeout = new QLabel(QCoreApplication::translate("tfmsqlsetup", "таймаут для комманд:"), this);
    seCommandTimeout = new QSpinBox(this);
    seCommandTimeout->setRange(0, 10000);
    server->addWidget(lbConnectTimeout, 2, 0, 1, 2);
    server->addWidget(seConnectTimeout, 2, 2);
    server->addWidget(lbCommandTimeout, 3, 0, 1, 2);
    server->addWidget(seCommandTimeout, 3, 2);
    right->addLayout(server);

    right->addWidget(boldLabel(QCoreApplication::translate("tfmsqlsetup", "Для подключения использовать:"), this));
    rbNT = new QRadioButton(QCoreApplication::translate("tfmsqlsetup", "учетные сведения Windows NT"), this);
    rbUser = new QRadioButton(QCoreApplication::translate("tfmsqlsetup", "следующие имя и пароль пользователя:"), this);
    // The group makes the two authentication choices mutually exclusive; clearEditor turns
    // exclusivity off briefly so that it can leave both unchecked.
    m_authGroup = new QButtonGroup(this);
    m_authGroup->addButton(rbNT);
    m_authGroup->addButton(rbUser);
    right->addWidget(rbNT);
    right->addWidget(rbUser);
    auto *login = new QGridLayout;
    // The left margin of 20 indents the login fields under the user-name radio button.
    login->setContentsMargins(20, 0, 0, 0);
    login->setColumnStretch(1, 1);
    lbUser = new QLabel(QCoreApplication::translate("tfmsqlsetup", "Пользователь:"), this);
    edUser = new QLineEdit(this);
    lbPassword = new QLabel(QCoreApplication::translate("tfmsqlsetup", "Пароль:"), this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // masked with "*"
    chSavePassword = new QCheckBox(QCoreApplication::translate("tfmsqlsetup", "Разрешить сохранение пароля"), this);
    login->addWidget(lbUser, 0, 0);
    login->addWidget(edUser, 0, 1);
    login->addWidget(lbPassword, 1, 0);
    login->addWidget(edPassword, 1, 1);
    login->addWidget(chSavePassword, 2, 1);
    right->addLayout(login);

    chDatabase = new QCheckBox(QCoreApplication::translate("tfmsqlsetup", "Использовать по умолчанию базу данных:"), this);
    cbDatabase = new TDropDownComboBox(this);
    cbDatabase->setEditable(true);
    cbDatabase->setInsertPolicy(QComboBox::NoInsert);
    right->addWidget(chDatabase);
    right->addWidget(cbDatabase);
    chRemote = new QCheckBox(QCoreApplication::translate("tfmsqlsetup", "Использовать удаленное подключение:"), this);
    edHttpServer = new QLineEdit(this);
    right->addWidget(chRemote);
    right->addWidget(edHttpServer);
    btnTest = new QPushButton(QCoreApplication::translate("tfmsqlsetup", "Проверить подключение"), this);
    auto *testRow = new QHBoxLayout;
    testRow->addStretch(1);
    testRow->addWidget(btnTest);
    right->addSpacing(6);
    right->addLayout(testRow);
    right->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(8);
    columns->addLayout(right, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QCoreApplication::translate("tfmsqlsetup", "Отмена"), this);
    btnApply = new QPushButton(QCoreApplication::translate("tfmsqlsetup", "Применить"), this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnApply);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
    // With SetFixedSize the dialog takes its size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Centred on the screen.
    adjustSize();
    // adjustSize runs first so that rect() already has the final size when the centre offset is
    // computed. Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmSQLSetup::connectSignals()
{
    // Selection handling goes through GuardedCall because it may prompt and store. Code that
    // changes the row itself blocks this signal and calls selectionChanged directly.
    connect(lbConfigs, &QListWidget::currentRowChanged, this, [this] { GuardedCall([this] { selectionChanged(); }); });
    connect(edName, &QLineEdit::textChanged, this, &TfmSQLSetup::markModified);
    connect(cbServerKind, &QComboBox::currentIndexChanged, this, [this] {
        // The server list belongs to the kind; it fills again when it next drops down.
        const QString text = cbServer->currentText();
        // m_updating keeps the clear and the restored text from counting as edits; markModified
        // then counts the kind change itself once. The emptied list refills on the next drop-down
        // through OnDropDown.
        ++m_updating;
        cbServer->clear();
        cbServer->setEditText(text);
        --m_updating;
        markModified();
    });
    connect(cbServer, &QComboBox::editTextChanged, this, &TfmSQLSetup::markModified);
    connect(seConnectTimeout, &QSpinBox::valueChanged, this, &TfmSQLSetup::markModified);
    connect(seCommandTimeout, &QSpinBox::valueChanged, this, &TfmSQLSetup::markModified);
    // A click on either radio button marks the editor modified and re-evaluates which login fields
    // are enabled.
    for (QRadioButton *radio : {rbNT, rbUser}) {
        connect(radio, &QRadioButton::clicked, this, [this] {
            markModified();
            updateEnabled();
        });
    }
    connect(edUser, &QLineEdit::textChanged, this, &TfmSQLSetup::markModified);
    connect(edPassword, &QLineEdit::textChanged, this, &TfmSQLSetup::markModified);
    connect(chSavePassword, &QCheckBox::toggled, this, &TfmSQLSetup::markModified);
    connect(cbDatabase, &QComboBox::editTextChanged, this, &TfmSQLSetup::markModified);
    connect(edHttpServer, &QLineEdit::textChanged, this, &TfmSQLSetup::markModified);
    // Unticking empties the database text, and if that changes the text, editTextChanged marks the
    // editor modified. Ticking the box marks nothing by itself.
    connect(chDatabase, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            cbDatabase->setEditText(QString());
        updateEnabled();
    });
    // Unticking puts the bare prefix back, and a resulting text change marks the editor through
    // textChanged. storeEditor writes an empty address whenever this box is unticked, whatever the
    // field shows.
    connect(chRemote, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            edHttpServer->setText(HttpPrefix);
        updateEnabled();
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedCall([this] { addConfig(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { GuardedCall([this] { deleteConfig(); }); });
    connect(btnUp, &QToolButton::clicked, this, [this] { GuardedCall([this] { moveConfig(-1); }); });
    connect(btnDown, &QToolButton::clicked, this, [this] { GuardedCall([this] { moveConfig(1); }); });
    // This call is not wrapped in GuardedCall; FillServers catches failures of the server
    // enumeration itself.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { FillServers(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { GuardedCall([this] { TestConnection(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { GuardedCall([this] { SaveAll(); }); });
    // If SaveAll throws, accept is skipped and the dialog stays open with the editor as it was.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            SaveAll();
            accept();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The server list is fetched only when it is empty, that is, at the first drop-down and after
    // a kind change. "Обновить" refetches it at any time.
    cbServer->OnDropDown = [this](TDropDownComboBox *combo) {
        if (combo->count() == 0)
            FillServers();
    };
    // The database list is refetched at every drop-down because it depends on the server and login
    // typed at that moment.
    cbDatabase->OnDropDown = [this](TDropDownComboBox *) { FillDatabases(); };
}

// Maps the current list row to its configuration. When there is no current row, or the row is
// beyond m_list, the result is nullptr.
TConnectInfo *TfmSQLSetup::selectedInfo() const
{
    const int row = lbConfigs->currentRow();
    return row >= 0 && row < m_list.Count() ? m_list.Info(row) : nullptr;
}

// Sets the row with signals blocked and then runs selectionChanged directly. It therefore runs
// exactly once, even when the row number does not change, as after a deletion that moves the next
// configuration into the same row.
void TfmSQLSetup::selectRow(int row)
{
    {
        const QSignalBlocker blocker(lbConfigs);
        lbConfigs->setCurrentRow(row);
    }
    selectionChanged();
}

void TfmSQLSetup::selectionChanged()
{
    // When the same configuration is still shown, only the button states change, so reselecting a
    // row or moving it does not prompt. A null m_shown always goes on to showConfig.
    if (selectedInfo() == m_shown && m_shown != nullptr) {
        updateEnabled();
        return;
    }
    // If the user cancels the save prompt, the list selection is put back on the configuration
    // that holds the unsaved edits. Signals are blocked so that this handler does not run again.
    if (!confirmPendingChanges()) {
        // Back to the configuration that holds the changes.
        const QSignalBlocker blocker(lbConfigs);
        lbConfigs->setCurrentRow(m_list.IndexOf(m_shown));
        return;
    }
    showConfig();
}

bool TfmSQLSetup::confirmPendingChanges()
{
    // There is nothing to ask when nothing is modified, or when the editor belongs to no
    // configuration, as right after a deletion.
    if (!m_modified || m_shown == nullptr)
        return true;
    switch (AskYesNoCancel(QCoreApplication::translate("tfmsqlsetup", "Сохранить изменения?"))) {
    case mrYes:
        // Yes copies the editor into the configuration in memory only; nothing reaches the
        // settings before SaveAll.
        storeEditor(m_shown);
        return true;
    case mrNo:
        // No only clears the flag; the edits are discarded when the next configuration is shown.
        setModified(false);
        return true;
    // Cancel, or any other answer, keeps the user on the current configuration.
    default:
        return false;
    }
}

// Resets every field to its blank default: the first server kind, both timeouts at 30, no
// authentication choice, empty login and database fields, and the bare HTTP prefix.
void TfmSQLSetup::clearEditor()
{
    edName->clear();
    cbServerKind->setCurrentIndex(0);
    cbServer->setEditText(QString());
    seConnectTimeout->setValue(30);
    seCommandTimeout->setValue(30);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while both buttons are cleared and restored afterwards.
    m_authGroup->setExclusive(false);
    rbNT->setChecked(false);
    rbUser->setChecked(false);
    m_authGroup->setExclusive(true);
    edUser->clear();
    edPassword->clear();
    chSavePassword->setChecked(false);
    cbDatabase->setEditText(QString());
    edHttpServer->setText(HttpPrefix);
}

void TfmSQLSetup::showConfig()
{
    // Every control change below is made by the code, including those from the toggled handlers
    // that the two checkboxes set off, so m_updating stops them from marking the editor.
    // setModified(false) at the end then records the clean editor explicitly.
    ++m_updating;
    clearEditor();
    TConnectInfo *info = selectedInfo();
    // m_shown follows the selection even when it is nullptr; updateEnabled then leaves the editor
    // blank and disabled.
    m_shown = info;
    if (info != nullptr) {
        edName->setText(m_list.Name(m_list.IndexOf(info)));
        cbServerKind->setCurrentIndex(cbServerKind->findData(int(info->ServerKind)));
        cbServer->setEditText(info->Server);
        seConnectTimeout->setValue(info->ConnectTimeout);
        seCommandTimeout->setValue(info->CommandTimeout);
        (info->UseNT ? rbNT : rbUser)->setChecked(true);
        // Under Windows authentication the user fields stay empty, as clearEditor left them.
        if (!info->UseNT) {
            edUser->setText(info->User);
            edPassword->setText(info->Password);
        }
        chSavePassword->setChecked(info->SavePassword);
        cbDatabase->setEditText(info->Database);
        edHttpServer->setText(info->HttpServer);
    }
    // Both checkboxes are derived from the loaded values: a non-empty database ticks chDatabase,
    // and an address that IsRemoteHttpServer accepts ticks chRemote.
    chDatabase->setChecked(!cbDatabase->currentText().isEmpty());
    chRemote->setChecked(TConnectInfo::IsRemoteHttpServer(edHttpServer->text()));
    --m_updating;
    setModified(false);
}

void TfmSQLSetup::storeEditor(TConnectInfo *info)
{
    const int row = m_list.IndexOf(info);
    // A configuration that is no longer in m_list is ignored.
    if (row < 0)
        return;
    m_list.SetName(row, edName->text());
    // The list item text follows the name, so the left column matches at once.
    lbConfigs->item(row)->setText(edName->text());
    info->ServerKind = ServerKind(cbServerKind->currentData().toInt());
    info->Server = cbServer->currentText();
    info->ConnectTimeout = seConnectTimeout->value();
    info->CommandTimeout = seCommandTimeout->value();
    info->UseNT = rbNT->isChecked();
    info->User = edUser->text();
    info->Password = edPassword->text();
    info->SavePassword = chSavePassword->isChecked();
    // Unticked boxes store empty values, whatever text the fields still hold.
    info->Database = chDatabase->isChecked() ? cbDatabase->currentText() : QString();
    info->HttpServer = chRemote->isChecked() ? edHttpServer->text() : QString();
    setModified(false);
}

void TfmSQLSetup::updateEnabled()
{
    const int row = lbConfigs->currentRow();
    // Configuration controls follow whether any configuration is shown. The login fields also need
    // rbUser, and the database and address fields need their own checkboxes.
    const bool shown = m_shown != nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{edName, lbServerKind, cbServerKind, cbServer, btnRefresh,
                                                      lbConnectTimeout, seConnectTimeout, lbCommandTimeout,
                                                      seCommandTimeout, rbNT, rbUser, chDatabase, chRemote, btnTest})
        w->setEnabled(shown);
    const bool userLogin = shown && rbUser->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lbUser, edUser, lbPassword, edPassword, chSavePassword})
        w->setEnabled(userLogin);
    cbDatabase->setEnabled(shown && chDatabase->isChecked());
    edHttpServer->setEnabled(shown && chRemote->isChecked());
    // The list buttons follow the current row. With three rows, row 0 disables Up only, row 2
    // disables Down only, and no current row disables Delete, Up and Down.
    btnDelete->setEnabled(row >= 0);
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row < m_list.Count() - 1);
    // Apply is enabled only while the editor holds unsaved changes.
    btnApply->setEnabled(m_modified);
}

void TfmSQLSetup::markModified()
{
    // A counter rather than a flag lets fill sections nest. Only changes made while m_updating is
    // zero, that is, by the user, count.
    if (m_updating == 0)
        setModified(true);
}

void TfmSQLSetup::setModified(bool on)
{
    m_modified = on;
    updateEnabled();
}

void TfmSQLSetup::addConfig()
{
    // Pending edits are settled first; if the user cancels, nothing is added and everything stays
    // as it was.
    if (!confirmPendingChanges())
        return;
    // Clearing the flag keeps the selectRow below from asking a second time about the previous
    // configuration.
    setModified(false);
    const int row = m_list.Add(DefaultConfigName(), TConnectInfo::CreateNew());
    {
        // The new item is added with signals blocked so that selectRow shows it exactly once.
        const QSignalBlocker blocker(lbConfigs);
        lbConfigs->addItem(m_list.Name(row));
    }
    selectRow(row);
    // The new configuration exists only in memory, so the editor starts modified and Apply is
    // enabled.
    setModified(true);
}

void TfmSQLSetup::deleteConfig()
{
    const int row = lbConfigs->currentRow();
    // Nothing is deleted when there is no current row or the answer is No. Deleting asks no save
    // question of its own.
    if (row < 0 || !AskYesNo(QCoreApplication::translate("tfmsqlsetup", "Удалить выбранную конфигурацию?")))
        return;
    TConnectInfo *info = m_list.Info(row);
    // Once the last used configuration is forgotten, SaveAll records row 0 instead.
    if (m_lastUsed == info)
        m_lastUsed = nullptr;
    // With m_shown cleared and the flag reset, the selectionChanged that selectRow runs neither
    // asks about edits nor keeps a pointer to the removed entry.
    m_shown = nullptr;
    setModified(false);
    m_list.Delete(row);
    {
        const QSignalBlocker blocker(lbConfigs);
        delete lbConfigs->takeItem(row);
    }
    // The row below takes the place of the removed one. Removing the last row selects the row
    // above, and emptying the list selects row -1, which shows a blank, disabled editor.
    selectRow(row < m_list.Count() ? row : row - 1);
}

void TfmSQLSetup::moveConfig(int delta)
{
    const int row = lbConfigs->currentRow();
    const int to = row + delta;
    // Moves beyond either end are ignored; for example, row 0 with delta -1 gives to = -1 and
    // returns.
    if (row < 0 || to < 0 || to >= m_list.Count())
        return;
    // m_list and the list widget are reordered in the same way so that their row numbers stay
    // aligned.
    m_list.Move(row, to);
    {
        const QSignalBlocker blocker(lbConfigs);
        QListWidgetItem *item = lbConfigs->takeItem(row);
        lbConfigs->insertItem(to, item);
        lbConfigs->setCurrentRow(to);
    }
    // selectRow then finds the moved configuration still shown, so pending edits stay in the
    // editor and only the buttons are updated.
    selectRow(to);
}

void TfmSQLSetup::SaveAll()
{
    // The shown edits are copied into their configuration first, so the write includes them.
    if (m_shown != nullptr)
        storeEditor(m_shown);
    // m_lastUsed tracks its configuration across moves, so its current row is written. When
    // IndexOf gives a negative row, row 0 is written instead.
    const int lastUsed = m_list.IndexOf(m_lastUsed);
    SaveConnectionConfigs(m_rootKey, m_list, lastUsed >= 0 ? lastUsed : 0);
    setModified(false);
    // A non-empty notice from the registry layer is shown after the write.
    if (const QString notice = qv::Registry::permissionNotice(); !notice.isEmpty())
        ShowWarning(notice);
    // A saved password is kept in code page 1251: a character that page lacks is kept as "?", and the
    // next login with the saved password would fail without a word. The user hears of it now.
    for (int i = 0; i < m_list.Count(); ++i) {
        const TConnectInfo *info = m_list.Info(i);
        // Only configurations that save a user password are checked, and each one that fails gets
        // its own warning.
        if (info->SavePassword && !info->UseNT && !qv::fitsCp1251(info->Password))
            ShowWarning(QCoreApplication::translate(
                            "tfmsqlsetup",
                            "Пароль конфигурации \"%1\" содержит знаки, которых нет в кодировке Windows-1251: "
                            "он сохранён с заменой этих знаков на \"?\" и при следующем подключении не подойдёт. "
                            "Смените пароль или не сохраняйте его.")
                            .arg(m_list.Name(i)));
    }
}

void TfmSQLSetup::FillServers()
{
    // THourglass lives for the whole method, covering both the enumeration and the refill.
    const THourglass hourglass;
    const auto kind = ServerKind(cbServerKind->currentData().toInt());
    QStringList names;
    try {
        ListServers(kind, names);
    } catch (...) {
        // An enumeration that fails leaves the list as far as it got.
    }
    // Servers named in configurations of the same kind are appended when the enumeration lacks
    // them, compared without regard to case. With SRV1 found, a configuration on srv1 adds
    // nothing, while one on SRV2 adds SRV2.
    for (int i = 0; i < m_list.Count(); ++i) {
        const TConnectInfo *info = m_list.Info(i);
        if (info->ServerKind == kind && !info->Server.isEmpty() && !names.contains(info->Server, Qt::CaseInsensitive))
            names << info->Server;
    }
    // The typed text is saved and put back because clearing and refilling an editable combo
    // replaces its edit text; m_updating keeps that from marking the editor.
    const QString text = cbServer->currentText();
    ++m_updating;
    cbServer->clear();
    cbServer->addItems(names);
    cbServer->setEditText(text);
    --m_updating;
}

void TfmSQLSetup::FillDatabases()
{
    // Without a shown configuration there is nothing to list.
    if (selectedInfo() == nullptr)
        return;
    const QString text = cbDatabase->currentText();
    ++m_updating;
    // The old entries are cleared before connecting, so a failed listing leaves an empty list with
    // the typed text kept.
    cbDatabase->clear();
    cbDatabase->setEditText(text);
    --m_updating;
    QStringList names;
    {
        const THourglass hourglass;
        try {
            // Always a direct connection, also when the remote one is chosen.
            const auto kind = ServerKind(cbServerKind->currentData().toInt());
            // The connection uses the typed database as its default, together with the current
            // login fields and the spin-box timeouts.
            ListServerDatabases(kind,
                                BuildServerConnectionString(kind, cbServer->currentText(), text, edUser->text(),
                                                            edPassword->text(), rbNT->isChecked()),
                                seConnectTimeout->value(), seCommandTimeout->value(), names);
        } catch (...) {
            // An unreachable server or a refused login leaves the list as far as it got.
        }
    }
    // Adding items to an empty editable combo can change its edit text, so the typed text is
    // restored again under m_updating.
    ++m_updating;
    cbDatabase->addItems(names);
    cbDatabase->setEditText(text);
    --m_updating;
}

void TfmSQLSetup::TestConnection()
{
    const auto kind = ServerKind(cbServerKind->currentData().toInt());
    // The HTTP address is part of the connection string only when the remote box is ticked.
    const bool remote = chRemote->isChecked();
    qv::data::Connection connection;
    connection.setConnectionString(BuildServerConnectionString(kind, cbServer->currentText(), cbDatabase->currentText(),
                                                               edUser->text(), edPassword->text(), rbNT->isChecked(),
                                                               remote ? edHttpServer->text() : QString()));
    connection.setConnectionTimeout(seConnectTimeout->value());
    connection.setCommandTimeout(seCommandTimeout->value());
    bool loginFailed = false;
    {
        const THourglass hourglass;
        try {
            connection.open();
        } catch (const qv::data::ServerError &e) {
            // Only a failed login is reported here. Any other server error, and any other
            // exception, leaves the method and reaches the GuardedCall around it.
            if (!e.isLoginFailure())
                throw;
            loginFailed = true;
        }
        if (!loginFailed) {
            // For a direct connection the database field is set to the server's default database;
            // because m_updating is zero, this marks the editor modified when the text changes.
            if (!remote)
                cbDatabase->setEditText(connection.defaultDatabase());
            connection.close();
        }
    }
    // The messages are shown after the hourglass scope ends, so the wait cursor is gone while they
    // are up.
    if (loginFailed) {
        ShowError(QCoreApplication::translate("tfmsqlsetup", "Неверное имя пользователя или пароль"));
        return;
    }
    ShowInfo(QCoreApplication::translate("tfmsqlsetup", "Проверка подключения выполнена."));
}

// The dialog lives on the stack for one modal run. Its result is not used, because any saving has
// already been done by Apply or OK inside exec.
void ShowConnectionSetup(const QString &rootKey)
{
    TfmSQLSetup form(rootKey, QApplication::activeWindow());
    form.exec();
}
