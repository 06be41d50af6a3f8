/*
 * Builds the login dialog, fills its configuration drop-down from the settings and opens the
 * connection with the chosen configuration. SetConnection and SetRegistryKey are needed before
 * FillConfigList and Login: Login throws without a connection, and loading and counting read
 * m_registryKey. Each drop-down line carries a raw pointer to a TConnectInfo owned by m_configs.
 * ConfigAt reads that pointer back, and the drawing delegate reads TopCount to colour the top
 * group. selectionChanged shows the user fields and enables OK from the current line; Login counts
 * failed tries and closes the form with Cancel at the limit.
 */
#include "qel_common/connect/tfmsqllogin.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/serverconnectionstring.h"
#include "qel_common/connect/tfmsqlsetup.h"
#include "qel_common/connect/tqelconnectdialog.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <QCoreApplication>

namespace {

// Draws the lines of the configuration list: the most-used group on sky blue, a line under its last
// entry (or over the first of the others).
class ConfigLineDelegate : public QStyledItemDelegate {
public:
    explicit ConfigLineDelegate(TfmSQLLogin *form) : QStyledItemDelegate(form), m_form(form) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int line = index.row();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        QColor back = option.palette.color(QPalette::Base);
        QColor text = option.palette.color(QPalette::Text);
        // Selection colours win over the sky blue, so a selected top line looks like any selected
        // line.
        if (selected) {
            back = option.palette.color(QPalette::Highlight);
            text = option.palette.color(QPalette::HighlightedText);
        } else if (line < m_form->TopCount) {
            back = TfmSQLLogin::TopGroupColor();
        }
        painter->save();
        painter->fillRect(option.rect, back);
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          u' ' + index.data(Qt::DisplayRole).toString());
        painter->setPen(option.palette.color(QPalette::WindowText));
        if (line == m_form->TopCount - 1)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        else if (line == m_form->TopCount)
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 4);
    }

private:
    TfmSQLLogin *m_form;
};

// Limit of the top group; FillConfigList cuts the sorted list to it.
constexpr int MaxTopCount = 5;

} // namespace

TfmSQLLogin::TfmSQLLogin(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tfmsqllogin", "Подключение к БД"));

    lbTitle = new QLabel(QCoreApplication::translate("tfmsqllogin", "Введите параметры подключения"), this);
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);

    auto *configLabel = new QLabel(QCoreApplication::translate("tfmsqllogin", "Конфигурация:"), this);
    cbConfig = new QComboBox(this);
    cbConfig->setEditable(false);
    cbConfig->setMinimumWidth(220);
    cbConfig->setItemDelegate(new ConfigLineDelegate(this));
    configLabel->setBuddy(cbConfig);
    btnSetup = new QPushButton(QCoreApplication::translate("tfmsqllogin", "настройка ..."), this);
    btnSetup->setFlat(true);
    btnSetup->setCursor(Qt::PointingHandCursor);
    btnSetup->setStyleSheet(QStringLiteral("QPushButton { color: #0000ee; text-decoration: underline; border: none; "
                                           "padding: 0px 2px; }"));

    pnUser = new QWidget(this);
    auto *userGrid = new QGridLayout(pnUser);
    userGrid->setContentsMargins(0, 0, 0, 0);
    auto *userLabel = new QLabel(QCoreApplication::translate("tfmsqllogin", "Пользователь:"), pnUser);
    edUser = new QLineEdit(pnUser);
    auto *passwordLabel = new QLabel(QCoreApplication::translate("tfmsqllogin", "Пароль:"), pnUser);
    edPassword = new QLineEdit(pnUser);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // masked with "*"
    userLabel->setBuddy(edUser);
    passwordLabel->setBuddy(edPassword);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QCoreApplication::translate("tfmsqllogin", "Отмена"), this);

    // Labels in one column so that the edits line up with the list.
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(configLabel, 0, 0);
    grid->addWidget(cbConfig, 0, 1);
    grid->addWidget(btnSetup, 0, 2);
    userGrid->addWidget(userLabel, 0, 0);
    userGrid->addWidget(edUser, 0, 1);
    userGrid->addWidget(passwordLabel, 1, 0);
    userGrid->addWidget(edPassword, 1, 1);
    // The user panel's label column is as wide as the configuration label, so its edits start
    // where the list does.
    userGrid->setColumnMinimumWidth(0, configLabel->sizeHint().width());
    userGrid->setHorizontalSpacing(grid->horizontalSpacing());
    grid->addWidget(pnUser, 1, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle);
    layout->addSpacing(4);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized by the user; it shrinks or
    // grows when the user panel hides or shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbConfig, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });
    connect(btnSetup, &QPushButton::clicked, this, [this] { GuardedCall([this] { openSetup(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { Login(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    adjustSize();
    // Centred on the primary screen's available area; without a primary screen it stays where it
    // is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmSQLLogin::~TfmSQLLogin()
{
    // The list lines refer to the configurations: they go first.
    const QSignalBlocker blocker(cbConfig);
    // Signals are blocked so that clearing the list does not run selectionChanged during
    // destruction.
    cbConfig->clear();
    ClearConfigList(m_configs);
}

QColor TfmSQLLogin::TopGroupColor()
{
    return QColor(0xA6, 0xCA, 0xF0);
}

TConnectInfo *TfmSQLLogin::ConfigAt(int line) const
{
    if (line < 0 || line >= cbConfig->count())
        return nullptr;
    // This is the pointer FillConfigList stored, valid while the configuration is in m_configs.
    return static_cast<TConnectInfo *>(cbConfig->itemData(line).value<void *>());
}

void TfmSQLLogin::FillConfigList()
{
    {
        const QSignalBlocker blocker(cbConfig);
        // The lines go before the configurations are read again, as in the destructor; the inner
        // scope ends this block before loading.
        cbConfig->clear();
    }
    int lastConfig = LoadConnectionConfigs(m_registryKey, m_configs);

    // The most used configurations, most used first; equal counts keep the stored order.
    std::vector<int> top;
    // Only configurations used at least once can head the list.
    for (int i = 0; i < m_configs.Count(); ++i)
        if (m_configs.Info(i)->Quantity > 0)
            top.push_back(i);
    // stable_sort keeps the stored order among equal counts: quantities [0, 3, 3, 1] give top [1,
    // 2, 3].
    std::stable_sort(top.begin(), top.end(),
                     [this](int a, int b) { return m_configs.Info(a)->Quantity > m_configs.Info(b)->Quantity; });
    if (top.size() > size_t(MaxTopCount))
        top.resize(MaxTopCount);

    // This blocker lasts to the end of the method, so setCurrentIndex emits nothing and
    // selectionChanged is called by hand.
    const QSignalBlocker blocker(cbConfig);
    for (int i : top)
        cbConfig->addItem(m_configs.Name(i), QVariant::fromValue<void *>(m_configs.Info(i)));
    TopCount = int(top.size());
    // When every configuration is in the top group, the list holds only that group.
    if (int(top.size()) != m_configs.Count()) {
        // With quantities [0, 3, 3, 1] the list gets three top lines, then all four
        // configurations: seven lines with TopCount 3.
        for (int i = 0; i < m_configs.Count(); ++i)
            cbConfig->addItem(m_configs.Name(i), QVariant::fromValue<void *>(m_configs.Info(i)));
    }

    // The clamp compares with the number of lines, not of configurations; a value out of range
    // becomes 0, the Index then searched for.
    if (lastConfig < 0 || lastConfig > cbConfig->count() - 1)
        lastConfig = 0;
    int selected = -1;
    // The first match wins, so a configuration in the top group is selected there; no match leaves
    // no selection and OK disabled.
    for (int line = 0; line < cbConfig->count() && selected < 0; ++line)
        if (ConfigAt(line)->Index == lastConfig)
            selected = line;
    cbConfig->setCurrentIndex(selected);
    selectionChanged();
}

void TfmSQLLogin::selectionChanged()
{
    const TConnectInfo *info = ConfigAt(cbConfig->currentIndex());
    if (info == nullptr) {
        pnUser->hide();
        btnOK->setEnabled(false);
        return;
    }
    // Windows authentication hides the user and password fields; a password is filled in only when
    // it is saved.
    pnUser->setVisible(!info->UseNT);
    edUser->setText(info->User);
    edPassword->setText(info->SavePassword ? info->Password : QString());
    btnOK->setEnabled(true);
}

void TfmSQLLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // isHidden reflects the panel's own hide, set by selectionChanged, whatever the dialog's
    // state.
    if (!pnUser->isHidden() && !edUser->text().isEmpty())
        edPassword->setFocus();
}

void TfmSQLLogin::openSetup()
{
    ShowConnectionSetup(m_registryKey);
    // Whatever the setup changed in the settings, the list is read again from them.
    FillConfigList();
}

void TfmSQLLogin::Login()
{
    const TConnectInfo *config = ConfigAt(cbConfig->currentIndex());
    if (config == nullptr)
        throw qv::Exception(QCoreApplication::translate("tfmsqllogin", "Выберите конфигурацию"));
    if (m_connection == nullptr)
        throw qv::Exception(QCoreApplication::translate("tfmsqllogin", "Не задано соединение для подключения"));
    m_connection->close();

    // With Windows authentication the stored user and password go into the string; otherwise the
    // typed ones do.
    const QString user = config->UseNT ? config->User : edUser->text();
    const QString password = config->UseNT ? config->Password : edPassword->text();
    m_connection->setConnectionString(BuildServerConnectionString(config->ServerKind, config->Server, config->Database,
                                                                  user, password, config->UseNT,
                                                                  config->IsRemote() ? config->HttpServer : QString()));
    m_connection->setCommandTimeout(config->CommandTimeout);
    m_connection->setConnectionTimeout(config->ConnectTimeout);
    // RecordAttempt receives the line's text and the typed user name, even for Windows
    // authentication.
    if (m_connectDialog != nullptr)
        m_connectDialog->RecordAttempt(cbConfig->currentText(), config->UseNT, edUser->text());

    try {
        m_connection->open();
    } catch (const std::exception &) {
        if (m_connection->connected()) {
            // The login itself succeeded and the work after it failed: that failure is reported as it
            // is, and the connection does not stay open behind the form.
            try {
                m_connection->close();
            } catch (...) {
            }
            throw;
        }
        // The limit is checked before the error is reported: with m_tryCount 3, the third failure
        // closes the form with Cancel and still shows or throws its error.
        if (++TryNumber >= m_tryCount)
            reject();
        try {
            // Rethrown only to sort it: a login failure shows a message and returns without
            // accepting; every other error propagates.
            throw;
        } catch (const qv::data::ServerError &e) {
            if (!e.isLoginFailure())
                throw;
            ShowError(QCoreApplication::translate("tfmsqllogin", "Неверное имя пользователя или пароль"));
            return;
        }
    }
    try {
        // The use is counted only after the connection opened; if counting fails, the connection
        // is closed and the error rethrown, so the form never accepts.
        CountConfigUse(m_registryKey, config->Index);
    } catch (...) {
        try {
            m_connection->close();
        } catch (...) {
        }
        throw;
    }
    accept();
}
