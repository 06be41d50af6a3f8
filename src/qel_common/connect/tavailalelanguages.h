#pragma once

#include <QLocale>
#include <QString>

#include <vector>

// The interface languages the program can run in: the default language (built in) and every known
// language whose translation file lies beside the program. A translation file is named after the
// program file up to the first "." of its name, then "." and the language's three-letter abbreviation,
// then ".qm" ("qvclient.ENU.qm" for English). The choice is kept per user in the settings, under the
// key LocalesKey(), as a value named by the program's full file name holding the abbreviation;
// InstallSelectedTranslation applies it at start.
class TAvailaleLanguages {
public:
    // defaultLocale: a Windows locale identifier in 8 hexadecimal digits ("00000419"). An empty
    // exeName disables the file test and the settings.
    TAvailaleLanguages(const QString &exeName, const QString &defaultLocale);

    int Count() const { return int(m_entries.size()); }
    QString Name(int index) const;
    QString Abbreviation(int index) const;
    int LocaleId(int index) const;
    QString DefaultAbbreviation() const { return m_defaultAbbreviation; }

    // True when the exe name is empty or the translation file of the abbreviation exists.
    bool HasResourceFile(const QString &abbreviation) const;
    QString ResourceFileName(const QString &abbreviation) const;

    // The entry whose abbreviation is the stored one; 0 when none is (or the exe name is empty).
    int GetSelectedIndex() const;
    // Stores the language of the entry; false when the exe name is empty, the index is not an entry's
    // or the settings cannot be written.
    bool SelectLanguage(int index);

    static QString LocalesKey();
    // Loads and installs the translation of the stored language for the program, when its file exists,
    // in place of the one an earlier call installed; true when a translation was installed.
    static bool InstallSelectedTranslation(const QString &exeName);
    // The locale of the interface language as the last InstallSelectedTranslation left it: the language
    // of the installed translation, Russian when none was installed.
    static QLocale InterfaceLocale();

private:
    struct Entry {
        QString name;
        int localeId;
        QString abbreviation;
    };
    void AddLocale(const QString &localeText, bool isDefault);
    static QString ResourceFileName(const QString &exeName, const QString &abbreviation);
    static QString StoredAbbreviation(const QString &exeName);

    QString m_exeName;
    QString m_defaultLocale;
    QString m_defaultAbbreviation;
    std::vector<Entry> m_entries;
};
