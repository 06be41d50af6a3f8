/*
 * Builds the settings frame of a TExceptionManager owner and copies values between it and the
 * manager. The constructor makes four tabs with the local helpers, then fills every field from the
 * manager's getters and wires the "Использовать" boxes to UpdateEnabled. Nothing reaches the
 * manager until Apply, which writes each field back. The FTP proxy is edited in a TfrmSetProxy
 * dialog over the frame's own ProxySettings copy, so a confirmed proxy change also waits for
 * Apply. ExecProxyDialog decides how that dialog is run.
 */
#include "shell/errors/tfrmexceptionoptions.h"

#include "platform/core/exception.h"
#include "shell/errors/texceptionmanager.h"
#include "shell/errors/tfrmsetproxy.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the free helpers below a tr() under the TfrmExceptionOptions context, so their texts
// translate with the class's own.
struct OptionsFrameText {
    Q_DECLARE_TR_FUNCTIONS(TfrmExceptionOptions)
};

QSpinBox *optionsFramePort(QWidget *parent, const char *name)
{
    auto *port = new QSpinBox(parent);
    port->setObjectName(QString::fromLatin1(name));
    // This is the whole TCP port range. QSpinBox clamps values outside it, so a stored port of
    // 70000 shows as 65535 and is written back that way by Apply.
    port->setRange(0, 65535);
    return port;
}

QLineEdit *optionsFrameEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A tab: a form of fields and the tab's "Использовать" box below it.
QWidget *optionsFrameTab(QTabWidget *tabs, const QString &title, QStyle::StandardPixmap icon, QFormLayout *&form,
                         QCheckBox *&use, const char *useName)
{
    // Returns the page so the caller can parent its fields to it. The form is handed back through
    // the reference parameter.
    auto *page = new QWidget(tabs);
    auto *layout = new QVBoxLayout(page);
    form = new QFormLayout;
    layout->addLayout(form);
    // The stretch pushes the tab's "Использовать" box to the bottom, below the form's rows.
    layout->addStretch();
    use = new QCheckBox(OptionsFrameText::tr("Использовать"), page);
    use->setObjectName(QString::fromLatin1(useName));
    layout->addWidget(use);
    tabs->addTab(page, tabs->style()->standardIcon(icon), title);
    return page;
}

} // namespace

TfrmExceptionOptions::TfrmExceptionOptions(QObject *Owner, QWidget *parent)
    : QWidget(parent), m_manager(qobject_cast<TExceptionManager *>(Owner))
{
    // qobject_cast gives nullptr both for a null Owner and for any other class, so the frame
    // refuses to exist without a manager. Every later use of m_manager relies on this check.
    if (m_manager == nullptr)
        throw qv::Exception(OptionsFrameText::tr("Owner должен быть TExceptionManager"));
    setObjectName(QStringLiteral("frmExceptionOptions"));
    setFixedSize(323, 234);
    // By default the proxy dialog runs modally with exec. A replacement only has to return
    // QDialog::Accepted or another code.
    ExecProxyDialog = [](TfrmSetProxy &dialog) { return dialog.exec(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The four tabs with their icons fit the frame's width side by side.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setIconSize(QSize(14, 14));
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    layout->addWidget(PageControl1);

    QFormLayout *form = nullptr;
    QWidget *page =
        optionsFrameTab(PageControl1, OptionsFrameText::tr("Интернет"), QStyle::SP_DriveNetIcon, form, aWeb, "aWeb");
    WebAddress = optionsFrameEdit(page, "WebAddress");
    form->addRow(OptionsFrameText::tr("Адрес"), WebAddress);

    page = optionsFrameTab(PageControl1, OptionsFrameText::tr("Почта"), QStyle::SP_FileDialogContentsView, form, aMail,
                           "aMail");
    MailHost = optionsFrameEdit(page, "MailHost");
    MailPort = optionsFramePort(page, "MailPort");
    MailAddress = optionsFrameEdit(page, "MailAddress");
    form->addRow(OptionsFrameText::tr("Сервер"), MailHost);
    form->addRow(OptionsFrameText::tr("Порт"), MailPort);
    form->addRow(OptionsFrameText::tr("Адрес"), MailAddress);

    page = optionsFrameTab(PageControl1, OptionsFrameText::tr("FTP"), QStyle::SP_DirLinkIcon, form, aFtp, "aFtp");
    FtpHost = optionsFrameEdit(page, "FtpHost");
    FtpPort = optionsFramePort(page, "FtpPort");
    FtpUser = optionsFrameEdit(page, "FtpUser");
    FtpPassword = optionsFrameEdit(page, "FtpPassword");
    FtpPassword->setEchoMode(QLineEdit::Password);
    bProxy = new QPushButton(OptionsFrameText::tr("Прокси ..."), page);
    bProxy->setObjectName(QStringLiteral("bProxy"));
    bProxy->setToolTip(OptionsFrameText::tr("Параметры прокси сервера"));
    form->addRow(OptionsFrameText::tr("Адрес"), FtpHost);
    form->addRow(OptionsFrameText::tr("Порт"), FtpPort);
    form->addRow(OptionsFrameText::tr("Пользователь"), FtpUser);
    form->addRow(OptionsFrameText::tr("Пароль"), FtpPassword);
    form->addRow(QString(), bProxy);

    page = optionsFrameTab(PageControl1, OptionsFrameText::tr("Файл"), QStyle::SP_DriveHDIcon, form, aFile, "aFile");
    FilePath = optionsFrameEdit(page, "FilePath");
    FileBrowse = new QToolButton(page);
    FileBrowse->setObjectName(QStringLiteral("FileBrowse"));
    FileBrowse->setText(QStringLiteral("..."));
    FileBrowse->setToolTip(OptionsFrameText::tr("Выбрать..."));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(FilePath);
    pathRow->addWidget(FileBrowse);
    form->addRow(OptionsFrameText::tr("Каталог"), pathRow);

    AutoSave = new QCheckBox(OptionsFrameText::tr("Автоматически отправлять отчет об ошибке"), this);
    AutoSave->setObjectName(QStringLiteral("AutoSave"));
    PromptComments = new QCheckBox(OptionsFrameText::tr("Спрашивать комментарии пользователя"), this);
    PromptComments->setObjectName(QStringLiteral("PromptComments"));
    layout->addWidget(AutoSave);
    layout->addWidget(PromptComments);

    // The manager's SaveTo* getters return the destination records that Apply later assigns
    // through.
    TExceptionManager &m = *m_manager;
    AutoSave->setChecked(m.AutoSave());
    PromptComments->setChecked(m.PromptComments());
    aWeb->setChecked(m.SaveToWeb().Active);
    WebAddress->setText(m.SaveToWeb().Address);
    aMail->setChecked(m.SaveToMail().Active);
    MailHost->setText(m.SaveToMail().Host);
    MailPort->setValue(m.SaveToMail().Port);
    MailAddress->setText(m.SaveToMail().Address);
    aFtp->setChecked(m.SaveToFtp().Active);
    FtpHost->setText(m.SaveToFtp().Host);
    FtpPort->setValue(m.SaveToFtp().Port);
    FtpUser->setText(m.SaveToFtp().Username);
    FtpPassword->setText(m.SaveToFtp().Password);
    // This is a copy, so an accepted proxy dialog changes only the frame until Apply stores it
    // back.
    ProxySettings = m.SaveToFtp().ProxySettings;
    aFile->setChecked(m.SaveToFile().Active);
    FilePath->setText(m.SaveToFile().Path);

    // clicked is emitted only by user action, not by the setChecked calls above, so the initial
    // enabling needs the explicit call at the end.
    for (QCheckBox *use : {aWeb, aMail, aFtp, aFile})
        connect(use, &QCheckBox::clicked, this, &TfrmExceptionOptions::UpdateEnabled);
    connect(bProxy, &QPushButton::clicked, this, &TfrmExceptionOptions::EditProxy);
    connect(FileBrowse, &QToolButton::clicked, this, &TfrmExceptionOptions::BrowseFolder);
    UpdateEnabled();
}

TfrmExceptionOptions::~TfrmExceptionOptions() = default;

void TfrmExceptionOptions::UpdateEnabled()
{
    WebAddress->setEnabled(aWeb->isChecked());
    for (QWidget *w :
         {static_cast<QWidget *>(MailHost), static_cast<QWidget *>(MailPort), static_cast<QWidget *>(MailAddress)})
        w->setEnabled(aMail->isChecked());
    for (QWidget *w :
         {static_cast<QWidget *>(FtpHost), static_cast<QWidget *>(FtpPort), static_cast<QWidget *>(FtpUser),
          static_cast<QWidget *>(FtpPassword), static_cast<QWidget *>(bProxy)})
        w->setEnabled(aFtp->isChecked());
    FilePath->setEnabled(aFile->isChecked());
    FileBrowse->setEnabled(aFile->isChecked());
}

// The dialog lives on the stack for this call only. Load runs before it is shown. On any result
// other than Accepted, ProxySettings stays as it was.
void TfrmExceptionOptions::EditProxy()
{
    TfrmSetProxy dialog(this);
    dialog.Load(ProxySettings);
    if (ExecProxyDialog(dialog) == QDialog::Accepted)
        dialog.Store(ProxySettings);
}

void TfrmExceptionOptions::BrowseFolder()
{
    // The chooser starts at the current text. It returns an empty string on cancel, and the check
    // below then keeps the old path.
    const QString folder =
        QFileDialog::getExistingDirectory(this, OptionsFrameText::tr("Выберите каталог"), FilePath->text());
    if (!folder.isEmpty())
        FilePath->setText(folder);
}

// Text is copied as typed, empty strings included, without validation. Ports are already within
// 0..65535 because of the spin boxes.
void TfrmExceptionOptions::Apply()
{
    TExceptionManager &m = *m_manager;
    m.setAutoSave(AutoSave->isChecked());
    m.setPromptComments(PromptComments->isChecked());
    m.SaveToWeb().Active = aWeb->isChecked();
    m.SaveToWeb().Address = WebAddress->text();
    m.SaveToMail().Active = aMail->isChecked();
    m.SaveToMail().Host = MailHost->text();
    m.SaveToMail().Port = MailPort->value();
    m.SaveToMail().Address = MailAddress->text();
    m.SaveToFtp().Active = aFtp->isChecked();
    m.SaveToFtp().Host = FtpHost->text();
    m.SaveToFtp().Port = FtpPort->value();
    m.SaveToFtp().Username = FtpUser->text();
    m.SaveToFtp().Password = FtpPassword->text();
    m.SaveToFtp().ProxySettings = ProxySettings;
    m.SaveToFile().Active = aFile->isChecked();
    m.SaveToFile().Path = FilePath->text();
}
