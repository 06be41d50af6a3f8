/*
 * Builds the list of interface languages from the default locale and the known Windows locales,
 * stores the user's choice in the settings and installs the chosen translation at start. The
 * constructor adds entries through AddLocale. AddLocale keeps a language only when its
 * abbreviation is known and, except for the default, when ResourceFileName finds its translation
 * file. GetSelectedIndex and SelectLanguage read and write the value under LocalesKey. The static
 * InstallSelectedTranslation reads the same value without an instance and updates the locale it
 * shares with InterfaceLocale.
 */
#include "qel_common/connect/tavailalelanguages.h"

#include "platform/data/drivers/sessiondates.h"
#include "platform/registry/registry.h"
#include "qel_common/connect/windowslocales.h"
#include "qel_common/ui/messageboxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

TAvailaleLanguages::TAvailaleLanguages(const QString &exeName, const QString &defaultLocale)
    : m_exeName(exeName), m_defaultLocale(defaultLocale)
{
    // The default is added first, so when its abbreviation is known it is entry 0, the index
    // GetSelectedIndex falls back to.
    AddLocale(defaultLocale, true);
    // Each identifier is written as the 8 upper-case hex digits that AddLocale reads: Id 0x409
    // gives "00000409".
    for (const TWindowsLocale &locale : WindowsLocales())
        AddLocale(QStringLiteral("%1").arg(locale.Id, 8, 16, QLatin1Char('0')).toUpper(), false);
}

void TAvailaleLanguages::AddLocale(const QString &localeText, bool isDefault)
{
    // The identifier is written by the characters 5 to 8.
    bool ok = false;
    // From "00000419" this reads "0419", so id is 0x419; text that is not hex leaves ok false and
    // no locale is looked up.
    const int id = localeText.mid(4, 4).toInt(&ok, 16);
    const TWindowsLocale *locale = ok ? FindWindowsLocale(id) : nullptr;
    const QString abbreviation = locale != nullptr ? QString::fromLatin1(locale->Abbreviation) : QString();
    // The default's abbreviation is kept even when empty, so DefaultAbbreviation reports an
    // unknown default as empty.
    if (isDefault)
        m_defaultAbbreviation = abbreviation;
    // No entry ever has an empty abbreviation, which GetSelectedIndex relies on when nothing is
    // stored.
    if (abbreviation.isEmpty() || (!isDefault && !HasResourceFile(abbreviation)))
        return;
    m_entries.push_back(Entry{QCoreApplication::translate("windowslocales", locale->Name), id, abbreviation});
}

QString TAvailaleLanguages::Name(int index) const
{
    return m_entries.at(size_t(index)).name;
}

QString TAvailaleLanguages::Abbreviation(int index) const
{
    return m_entries.at(size_t(index)).abbreviation;
}

int TAvailaleLanguages::LocaleId(int index) const
{
    return m_entries.at(size_t(index)).localeId;
}

QString TAvailaleLanguages::ResourceFileName(const QString &exeName, const QString &abbreviation)
{
    // The first "." of the file's own name, not of a folder above it.
    const QFileInfo file(exeName);
    QString base = file.fileName();
    const qsizetype dot = base.indexOf(u'.');
    if (dot >= 0)
        base.truncate(dot);
    // folder is whatever precedes the file name, separator included: "/opt/qv/qvclient.exe" with
    // "ENU" gives "/opt/qv/qvclient.ENU.qm".
    const QString folder = exeName.left(exeName.size() - file.fileName().size());
    return folder + base + u'.' + abbreviation + QStringLiteral(".qm");
}

QString TAvailaleLanguages::ResourceFileName(const QString &abbreviation) const
{
    return ResourceFileName(m_exeName, abbreviation);
}

bool TAvailaleLanguages::HasResourceFile(const QString &abbreviation) const
{
    // With no exe name every known language counts as available.
    return m_exeName.isEmpty() || QFileInfo::exists(ResourceFileName(abbreviation));
}

QString TAvailaleLanguages::LocalesKey()
{
    return QStringLiteral("\\Software\\Quorvane\\2.0\\Locales");
}

QString TAvailaleLanguages::StoredAbbreviation(const QString &exeName)
{
    // No key yet: no choice stored. The key is made when a choice is stored, not here, so that reading
    // the choice at start-up never writes the settings file.
    qv::Registry reg;
    if (!reg.openKey(LocalesKey(), false))
        return QString();
    return reg.readString(exeName);
}

int TAvailaleLanguages::GetSelectedIndex() const
{
    if (m_exeName.isEmpty())
        return 0;
    QString stored;
    try {
        stored = StoredAbbreviation(m_exeName);
    } catch (const qv::Exception &) {
        // After an error stored stays empty; no entry has an empty abbreviation, so the loop finds
        // none and 0 is returned.
        ShowError(QStringLiteral("Registry error"));
    }
    for (int i = 0; i < Count(); ++i)
        if (m_entries[size_t(i)].abbreviation == stored)
            return i;
    return 0;
}

bool TAvailaleLanguages::SelectLanguage(int index)
{
    if (m_exeName.isEmpty() || index < 0 || index >= Count())
        return false;
    try {
        qv::Registry reg;
        // Here the key is made when missing; a failure is thrown so that the single handler below
        // reports it.
        if (!reg.openKey(LocalesKey(), true))
            throw qv::RegistryException(QStringLiteral("Registry error"));
        reg.writeString(m_exeName, Abbreviation(index));
        reg.flush();
        return true;
    } catch (const qv::Exception &) {
        ShowError(QStringLiteral("Registry error"));
        return false;
    }
}

namespace {
QLocale &interfaceLocale()
{
    // One locale, made on first use, shared by InterfaceLocale and InstallSelectedTranslation.
    static QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}
} // namespace

QLocale TAvailaleLanguages::InterfaceLocale()
{
    return interfaceLocale();
}

bool TAvailaleLanguages::InstallSelectedTranslation(const QString &exeName)
{
    // A second call (a restart inside one process) replaces the translation of the first.
    static QPointer<QTranslator> installed;
    // QPointer turns null when the translator was deleted elsewhere, so only a live one is removed
    // and deleted.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // Reset before any early return, so a call that installs nothing leaves the Russian locale in
    // both places.
    interfaceLocale() = QLocale(QLocale::Russian, QLocale::Russia);
    qv::data::SetSessionLocale(interfaceLocale());
    QString abbreviation;
    try {
        abbreviation = StoredAbbreviation(exeName);
    } catch (const qv::Exception &) {
        return false;
    }
    if (abbreviation.isEmpty())
        return false;
    const QString fileName = ResourceFileName(exeName, abbreviation);
    if (!QFileInfo::exists(fileName))
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(fileName)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    // Dates typed in the program are read by the server in the order of the interface language.
    if (!translator->language().isEmpty()) {
        // A translation file that names no language keeps the Russian locale set above.
        interfaceLocale() = QLocale(translator->language());
        qv::data::SetSessionLocale(interfaceLocale());
    }
    return true;
}
