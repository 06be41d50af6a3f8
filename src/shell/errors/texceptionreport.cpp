/*
 * Builds the XML error report as a DOM tree and returns it as windows-1251 bytes.
 * WriteExceptionReport drives ExceptionReportBuilder through a fixed order. First come the
 * client's user and computer, then the application (title, command line, version, loaded modules,
 * open windows and MDI children). Last come the exception's message, class and time, optional
 * comments, SOAP or server error details, the sender with its data set, and the screenshot.
 * ExceptionReportModules, FileDosDateTime and DateTimeToDayCount supply the module list and the
 * two number forms used for time. The builder's single document is shared by all its methods, so
 * every element is created through it.
 */
#include "shell/errors/texceptionreport.h"

#include "platform/com/comruntime.h"
#include "platform/component/component.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionproperties.h"
#include "platform/data/datasets/fieldtype.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/sqldataset.h"
#include "platform/net/soapcodec.h"
#include "platform/xml/xmlwriter.h"
#include "qel_common/util/utils.h"
#include "shell/main/tapplication.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

// The class name without a namespace.
QString reportClassName(const QObject *object)
{
    // "qv::data::SqlDataSet" gives "SqlDataSet"; a name without "::" comes back whole.
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

QString reportVariantText(const QVariant &value)
{
    // Invalid and null values both give an empty text, so the element built from it gets no text
    // node.
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

// Builds the document element by element.
class ExceptionReportBuilder {
public:
    // The declaration naming windows-1251 goes first; it has to agree with the encoding
    // WriteExceptionReport uses to produce the bytes.
    ExceptionReportBuilder()
    {
        m_doc.appendChild(m_doc.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"windows-1251\"")));
    }

    QDomDocument &doc() { return m_doc; }

    // Appends to parent and returns the new element, so callers can nest under it or set
    // attributes on it.
    QDomElement add(QDomNode parent, const QString &name)
    {
        QDomElement e = m_doc.createElement(name);
        parent.appendChild(e);
        return e;
    }

    QDomElement add(QDomNode parent, const QString &name, const QString &text)
    {
        QDomElement e = add(parent, name);
        // Empty text adds no text node and leaves an empty element.
        if (!text.isEmpty())
            e.appendChild(m_doc.createTextNode(text));
        return e;
    }

    void addForm(QDomElement parent, QWidget *form, bool active)
    {
        // The window's object name becomes the element name, and a window without one is written
        // as "unnamed". The active attribute appears only on the active window and is never
        // written as 0.
        const QString name = form->objectName().isEmpty() ? QStringLiteral("unnamed") : form->objectName();
        QDomElement e = add(parent, name);
        e.setAttribute(QStringLiteral("class"), reportClassName(form));
        e.setAttribute(QStringLiteral("caption"), form->windowTitle());
        if (active)
            e.setAttribute(QStringLiteral("active"), QStringLiteral("1"));
    }

    void addModules(QDomElement application)
    {
        QDomElement modules = add(application, QStringLiteral("modules"));
        // Each file gets one module element: the program first, then the loaded server libraries.
        // A missing file gets size 0 and date -1.
        for (const QString &path : ExceptionReportModules()) {
            QDomElement m = add(modules, QStringLiteral("module"));
            m.setAttribute(QStringLiteral("name"), path);
            m.setAttribute(QStringLiteral("size"), QString::number(QFileInfo(path).size()));
            m.setAttribute(QStringLiteral("date"), QString::number(FileDosDateTime(path)));
        }
    }

    void addForms(QDomElement application)
    {
        QDomElement forms = add(application, QStringLiteral("forms"));
        // Popups, tooltips, the desktop, splash screens and windows never put on screen are left
        // out; hidden windows are still listed.
        QWidget *activeWindow = QApplication::activeWindow();
        QMdiArea *mdi = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen)
                continue;
            if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen))
                continue;
            addForm(forms, w, w == activeWindow);
            // The MDI area comes from the first main window whose central widget is a QMdiArea;
            // later main windows are not searched.
            if (auto *main = qobject_cast<QMainWindow *>(w); main != nullptr && mdi == nullptr)
                mdi = qobject_cast<QMdiArea *>(main->centralWidget());
        }
        if (mdi != nullptr) {
            QDomElement children = add(forms, QStringLiteral("mdi"));
            QMdiSubWindow *activeChild = mdi->activeSubWindow();
            // Children are listed in creation order, in an mdi element placed after the top-level
            // windows.
            for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::CreationOrder)) {
                // A window class of its own is the form; a plain sub-window only hosts the form it shows.
                QWidget *form = sub;
                if (sub->metaObject() == &QMdiSubWindow::staticMetaObject && sub->widget() != nullptr)
                    form = sub->widget();
                addForm(children, form, sub == activeChild);
            }
        }
    }

    void addSender(QDomElement parent, QObject *sender, qv::data::SqlDataSet *dataSet)
    {
        // The class is always written; the name, owner and parent depend on the kind of object.
        QDomElement e = add(parent, QStringLiteral("sender"));
        add(e, QStringLiteral("class"), reportClassName(sender));
        // Persistent objects that are not components (collections, their items, fonts) carry no name,
        // owner or parent.
        if (qobject_cast<qv::Persistent *>(sender) != nullptr && qobject_cast<qv::Component *>(sender) == nullptr)
            return;
        add(e, QStringLiteral("name"), sender->objectName());
        // The owner defaults to the Qt parent. A component's own owner replaces it, even when that
        // owner is nullptr, in which case no owner element is written.
        QObject *owner = sender->parent();
        if (auto *component = qobject_cast<qv::Component *>(sender))
            owner = component->owner();
        if (owner != nullptr) {
            QDomElement o = add(e, QStringLiteral("owner"));
            add(o, QStringLiteral("class"), reportClassName(owner));
            add(o, QStringLiteral("name"), owner->objectName());
        }
        // For a widget with a parent widget, the parent and its top-level window are written; a
        // top-level widget gets neither.
        if (auto *control = qobject_cast<QWidget *>(sender); control != nullptr && control->parentWidget() != nullptr) {
            QWidget *parentWidget = control->parentWidget();
            QDomElement p = add(e, QStringLiteral("parent"));
            add(p, QStringLiteral("class"), reportClassName(parentWidget));
            add(p, QStringLiteral("name"), parentWidget->objectName());
            QWidget *form = control->window();
            QDomElement f = add(p, QStringLiteral("form"));
            add(f, QStringLiteral("name"), form->objectName());
            add(f, QStringLiteral("class"), reportClassName(form));
            add(f, QStringLiteral("caption"), form->windowTitle());
        }
        // The data set found for the error is written inside the sender element, so a report
        // without a sender has no data set details.
        if (dataSet != nullptr)
            addDataSet(e, *dataSet);
    }

    void addDataSet(QDomElement parent, qv::data::SqlDataSet &d)
    {
        QDomElement ado = add(parent, QStringLiteral("ado"));
        // Command and timeout are always written. The filter appears only when set, and parameters
        // only when there are any, each with its value text as content and name, size and type as
        // attributes.
        add(ado, QStringLiteral("command"), d.commandText());
        add(ado, QStringLiteral("timeout"), QString::number(d.commandTimeout()));
        if (!d.filter().isEmpty())
            add(ado, QStringLiteral("filter"), d.filter());
        if (!d.parameters().isEmpty()) {
            QDomElement params = add(ado, QStringLiteral("parameters"));
            for (const auto &p : d.parameters()) {
                QDomElement pe = add(params, QStringLiteral("parameter"), reportVariantText(p->value()));
                pe.setAttribute(QStringLiteral("name"), p->name());
                pe.setAttribute(QStringLiteral("size"), QString::number(p->size()));
                pe.setAttribute(QStringLiteral("datatype"), qv::data::fieldTypeName(p->dataType()));
            }
        }
        // Record properties are read only from an open data set; a closed one gets no properties
        // element.
        if (d.active()) {
            QDomElement props = add(ado, QStringLiteral("properties"));
            const auto property = [&](const QString &name, const QString &value) {
                add(props, QStringLiteral("property"), value).setAttribute(QStringLiteral("name"), name);
            };
            property(QStringLiteral("RecordCount"), QString::number(d.recordCount()));
            property(QStringLiteral("Sort"), d.sort());
            property(QStringLiteral("Filter"), d.filter());
            property(QStringLiteral("BOF"), d.bof() ? QStringLiteral("True") : QStringLiteral("False"));
            property(QStringLiteral("EOF"), d.eof() ? QStringLiteral("True") : QStringLiteral("False"));
        }
        QDomElement connection = add(ado, QStringLiteral("connection"));
        qv::data::Connection *c = d.connection();
        // Without a connection object, only the data set's own connection string is written,
        // through maskedConnectionString. The method stops there, so no connection properties or
        // errors appear.
        if (c == nullptr) {
            add(connection, QStringLiteral("connection"), qv::data::maskedConnectionString(d.connectionString()));
            return;
        }
        add(connection, QStringLiteral("connection"), qv::data::maskedConnectionString(c->connectionString()));
        QDomElement props = add(connection, QStringLiteral("properties"));
        // Each property the connection reports becomes one property element, named by its
        // attribute.
        for (const auto &[name, value] : qv::data::connectionProperties(*c))
            add(props, QStringLiteral("property"), value).setAttribute(QStringLiteral("name"), name);
        // The errors element appears only when the connection holds errors, each with source,
        // description, SQL state and both numbers as attributes.
        if (!c->errors().isEmpty()) {
            QDomElement errors = add(connection, QStringLiteral("errors"));
            for (const qv::data::ConnectionErrorInfo &error : c->errors()) {
                QDomElement ee = add(errors, QStringLiteral("error"));
                ee.setAttribute(QStringLiteral("source"), error.source);
                ee.setAttribute(QStringLiteral("description"), error.description);
                ee.setAttribute(QStringLiteral("sqlstate"), error.sqlState);
                ee.setAttribute(QStringLiteral("number"), QString::number(error.number));
                ee.setAttribute(QStringLiteral("native_error"), QString::number(error.nativeError));
            }
        }
    }

private:
    QDomDocument m_doc;
};

QString exceptionReportCommandLine()
{
    // On Linux, /proc/self/cmdline holds the arguments separated and ended by NUL bytes. The
    // trailing one is dropped so that split gives no empty last argument. An argument containing a
    // space is quoted: the parts prog and my file give prog "my file". When the file cannot be
    // read, the Qt argument list is joined with spaces and nothing is quoted.
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        QStringList parts;
        for (const QByteArray &part : bytes.split('\0')) {
            const QString text = QString::fromLocal8Bit(part);
            parts.append(text.contains(u' ') ? u'"' + text + u'"' : text);
        }
        return parts.join(u' ');
    }
    return QCoreApplication::arguments().join(u' ');
}

} // namespace

QStringList ExceptionReportModules()
{
    // The program's own path always comes first.
    QStringList modules{QCoreApplication::applicationFilePath()};
    modules.append(qv::com::LoadedServerLibraries());
    return modules;
}

// Packs the file's last change time into the 32-bit DOS form: years since 1980 in bits 25 to 31,
// then month, day, hour, minute and half the seconds below. A time of 10:30:45 gives low 16 bits
// of 10<<11 | 30<<5 | 22 = 21462, so odd seconds round down. A missing file, an invalid time or a
// year outside 1980 to 2107, which seven bits cannot hold, gives -1. Once the year offset reaches
// 64 the top bit is set and the result is negative.
qint32 FileDosDateTime(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return -1;
    const QDateTime t = info.lastModified();
    if (!t.isValid() || t.date().year() < 1980 || t.date().year() > 2107)
        return -1;
    const QDate d = t.date();
    const QTime h = t.time();
    const quint32 packed = (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16) |
                           (quint32(h.hour()) << 11) | (quint32(h.minute()) << 5) | quint32(h.second() / 2);
    return static_cast<qint32>(packed);
}

double DateTimeToDayCount(const QDateTime &moment)
{
    // The result is whole days from the epoch above plus the elapsed part of the day: two days
    // after it at 18:00 gives 2.75. Dates before the epoch give negative day counts.
    const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(moment.date());
    return double(days) + double(moment.time().msecsSinceStartOfDay()) / 86400000.0;
}

QByteArray WriteExceptionReport(const std::exception &E, const TExceptionReportInput &Input)
{
    // The root is named exception and holds a child exception element with the error details.
    ExceptionReportBuilder b;
    QDomDocument &doc = b.doc();
    QDomElement root = b.add(doc, QStringLiteral("exception"));

    QDomElement client = b.add(root, QStringLiteral("client"));
    b.add(client, QStringLiteral("username"), GetUserNameText());
    b.add(client, QStringLiteral("computername"), GetComputerNameText());

    QDomElement application = b.add(root, QStringLiteral("application"));
    b.add(application, QStringLiteral("title"), TApplication::Title());
    b.add(application, QStringLiteral("command"), exceptionReportCommandLine());
    b.add(application, QStringLiteral("version"), FileVersionText(QCoreApplication::applicationFilePath()));
    b.addModules(application);
    b.addForms(application);

    QDomElement exception = b.add(root, QStringLiteral("exception"));
    const auto *own = dynamic_cast<const qv::Exception *>(&E);
    // A qv::Exception gives its own message; any other std::exception gives its what() text read
    // as UTF-8.
    b.add(exception, QStringLiteral("message"), own != nullptr ? own->message() : QString::fromUtf8(E.what()));
    b.add(exception, QStringLiteral("class"), qv::exceptionClassName(E));
    // The user's decimal separator, no group separators: the number reads back as one.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // The day count goes out with up to 15 significant digits, which keeps the time of day to well
    // under a second; the same moment is also written as fixed-format text.
    b.add(exception, QStringLiteral("datetime"), locale.toString(DateTimeToDayCount(Input.Moment), 'g', 15));
    b.add(exception, QStringLiteral("datetime_text"), Input.Moment.toString(QStringLiteral("yyyyMMdd HH:mm:ss")));
    // The comments element appears whenever comments were asked for, even when empty.
    if (Input.WithComments)
        b.add(exception, QStringLiteral("comments"), Input.Comments);
    // A SOAP fault gives the stored failed request and the fault's non-empty parts. A server error
    // instead gives its source and code, the code cast to qint32, so a value with the top bit set
    // prints negative. An exception takes at most one of the two branches.
    if (const auto *fault = dynamic_cast<const qv::SoapFaultException *>(&E)) {
        QDomElement soap = b.add(exception, QStringLiteral("soap"));
        b.add(soap, QStringLiteral("last_request"), qv::FailedSoapRequest());
        if (!fault->FaultActor().isEmpty())
            b.add(soap, QStringLiteral("fault_actor"), fault->FaultActor());
        if (!fault->FaultCode().isEmpty())
            b.add(soap, QStringLiteral("fault_code"), fault->FaultCode());
        if (!fault->FaultDetail().isEmpty())
            b.add(soap, QStringLiteral("fault_detail"), fault->FaultDetail());
    } else if (const auto *ole = dynamic_cast<const qv::data::ServerError *>(&E)) {
        QDomElement o = b.add(exception, QStringLiteral("ole"));
        b.add(o, QStringLiteral("source"), ole->source());
        b.add(o, QStringLiteral("error_code"), QString::number(static_cast<qint32>(ole->errorCode())));
    }
    // Without a sender there is no sender element, and the data set, written only inside it, is
    // left out too.
    if (Input.Sender != nullptr)
        b.addSender(exception, Input.Sender, Input.DataSet);
    // The JPEG goes in as Base64 text inside a CDATA section, so the bytes survive the text
    // encoding.
    if (!Input.Screenshot.isEmpty()) {
        QDomElement screen = b.add(exception, QStringLiteral("screen"));
        screen.appendChild(doc.createCDATASection(QString::fromLatin1(Input.Screenshot.toBase64())));
    }

    // The DOM is serialized with a two-space indent and then encoded to windows-1251, which
    // matches the declaration written first.
    qv::xml::XmlWriter writer{qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251)};
    writer.setIndent(QStringLiteral("  "));
    return qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(writer.write(doc));
}
