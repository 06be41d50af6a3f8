#include "app/programparts.h"

#include "app/browserondemand.h"
#include "browse/browselibrary.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "metadata/metadatalibrary.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/localzone.h"
#include "platform/net/httpblocking.h"
#include "platform/net/xmlrpc.h"
#include "platform/registry/registry.h"
#include "platform/odbc/odbcdriver.h"
#include "platform/office/calcspreadsheet.h"
#include "reports/tfmrepset.h"
#include "richtext_forms/richtexteditorservice.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/admin/adminforms.h"
#include "shell/admin/tfmdict.h"
#include "shell/admin/tfmiconset.h"
#include "shell/admin/tfmmenuset.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/shelltexts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThreadPool>

namespace {
// The first picture Qt reads (the style's first standard icon, made with the main window's menu bar)
// loads every image format plugin and the libraries behind them, whatever the picture's format: the
// reader asks each plugin whether it reads it before its own readers try. Asked here on a pooled thread
// as the program starts, the plugins are loaded while the main thread registers the parts and shows the
// splash.
void LoadImageFormatPluginsAside()
{
    QThreadPool::globalInstance()->start([] {
        QByteArray nothing;
        QBuffer buffer(&nothing);
        buffer.open(QIODevice::ReadOnly);
        QImageReader(&buffer, "png").canRead();
    });
}
} // namespace

void PrepareProgram()
{
    qv::PinLocalTimeZone();
    PrepareBrowserOnDemand();
}

void RegisterProgramParts()
{
    LoadImageFormatPluginsAside();
    // What the office of a copy of the program that was killed left behind (its pipe socket, its
    // temporary folders) goes at the next start.
    qv::CalcSpreadsheet::removeLeftoversOfEndedPrograms();
    // SQL Server is reached through ODBC; the driver lives in its own library.
    qv::odbc::OdbcDriver::registerWithDataLayer();
    qv::registerControlClasses();
    // The parts above the shell register their windows and fill the services they provide.
    RegisterMetadataLibrary();
    RegisterDictionaryForms();
    RegisterIconLibrary();
    RegisterCardsLibrary();
    RegisterBrowserOnDemand();
    RegisterAdministrationForms();
    RegisterMenuForms();
    RegisterStandardControls();
    RegisterPascalScript();
    RegisterReportsLibrary();
    RegisterBrowseLibrary();
    RegisterRichTextPanels();
    RegisterCardControlGroups();
    RegisterRichTextEditorService();
    // In debug mode the XML-RPC calls leave their last request and answer in the debug folder.
    qv::XmlRpcDebugFolder() = [] {
        const QStringList args = QCoreApplication::arguments();
        return args.size() > 1 && args.at(1).toUpper() == QLatin1String("DEBUG") ? Tdm::DebugFolder() : QString();
    };
    // The largest forum answer taken, in megabytes (setting XmlRpcMaxAnswerMB, 32 unless set).
    qv::XmlRpcMaxAnswerBytes() = [] {
        qv::Registry registry;
        int megabytes = 32;
        if (registry.openKeyReadOnly(u'\\' + ShellText::RegistryRoot() + QStringLiteral("Application")))
            megabytes = registry.readInteger(QStringLiteral("XmlRpcMaxAnswerMB"), megabytes);
        return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 : qv::HttpDefaultMaxAnswerBytes;
    };
    for (const QString &service : UnfilledNeighbourServices())
        qWarning("The service %s of a linked part is not provided", qPrintable(service));
}
