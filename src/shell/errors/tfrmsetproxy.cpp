/*
 * Runs the fixed-size FTP proxy dialog. Load fills the fields from a settings record and Store
 * writes them back. Choosing a type in the combo enables or disables the address, port, user and
 * password fields.
 */
#include "shell/errors/tfrmsetproxy.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmSetProxy::TfrmSetProxy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetProxy"));
    setWindowTitle(QCoreApplication::translate("TfrmSetProxy", "Параметры прокси"));
    // Marks the dialog as fixed size and drops the context-help button from its title bar.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    // The dialog's size follows the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QCoreApplication::translate("TfrmSetProxy", "Тип прокси"), this));
    ProxyType = new QComboBox(this);
    ProxyType->setObjectName(QStringLiteral("ProxyType"));
    ProxyType->addItems(qv::FtpProxyTypeTexts());
    // Index 0 at start leaves the fields disabled, through the call at the end of the constructor,
    // until another type is chosen.
    ProxyType->setCurrentIndex(0);
    layout->addWidget(ProxyType);
    auto *form = new QFormLayout;
    FtpHost = new QLineEdit(this);
    FtpHost->setObjectName(QStringLiteral("FtpHost"));
    FtpPort = new QSpinBox(this);
    FtpPort->setObjectName(QStringLiteral("FtpPort"));
    FtpPort->setRange(0, 65535);
    FtpUser = new QLineEdit(this);
    FtpUser->setObjectName(QStringLiteral("FtpUser"));
    FtpPassword = new QLineEdit(this);
    FtpPassword->setObjectName(QStringLiteral("FtpPassword"));
    FtpPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QCoreApplication::translate("TfrmSetProxy", "Адрес"), FtpHost);
    form->addRow(QCoreApplication::translate("TfrmSetProxy", "Порт"), FtpPort);
    form->addRow(QCoreApplication::translate("TfrmSetProxy", "Пользователь"), FtpUser);
    form->addRow(QCoreApplication::translate("TfrmSetProxy", "Пароль"), FtpPassword);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok =
        buttons->addButton(QCoreApplication::translate("TfrmSetProxy", "ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    // Enter activates OK.
    ok->setDefault(true);
    buttons->addButton(QCoreApplication::translate("TfrmSetProxy", "Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    // accept makes exec return QDialog::Accepted, the result EditProxy checks before calling
    // Store.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This fires only when the index actually changes, so Load and the constructor call
    // UpdateEnabled themselves.
    connect(ProxyType, &QComboBox::currentIndexChanged, this, &TfrmSetProxy::UpdateEnabled);
    UpdateEnabled();
}

TfrmSetProxy::~TfrmSetProxy() = default;

void TfrmSetProxy::Load(const qv::TFtpProxySettings &settings)
{
    const int type = settings.ProxyType;
    // An out-of-range type falls back to index 0. For example, ProxyType -1 or TypeCount shows the
    // first entry with the fields disabled.
    ProxyType->setCurrentIndex(type >= 0 && type < qv::TFtpProxySettings::TypeCount ? type : 0);
    FtpHost->setText(settings.Host);
    FtpPort->setValue(settings.Port);
    FtpUser->setText(settings.UserName);
    FtpPassword->setText(settings.Password);
    UpdateEnabled();
}

void TfrmSetProxy::Store(qv::TFtpProxySettings &settings) const
{
    // Stores the combo position as the type, so it matches the order of FtpProxyTypeTexts.
    // Disabled fields are stored too.
    settings.ProxyType = ProxyType->currentIndex();
    settings.Host = FtpHost->text();
    settings.Port = FtpPort->value();
    settings.UserName = FtpUser->text();
    settings.Password = FtpPassword->text();
}

void TfrmSetProxy::UpdateEnabled()
{
    // Only index 0 disables the fields; every other type enables all four.
    const bool on = ProxyType->currentIndex() > 0;
    for (QWidget *w : {static_cast<QWidget *>(FtpHost), static_cast<QWidget *>(FtpPort),
                       static_cast<QWidget *>(FtpUser), static_cast<QWidget *>(FtpPassword)})
        w->setEnabled(on);
}
