/*
 * Maps card-control class names to readable, translatable kind captions for the card designer. The
 * table pairs each class name with a text marked by QT_TRANSLATE_NOOP in the "ControlKindNames"
 * context, so the texts are collected for translation but stay as source text in the table.
 * ControlKindCaption finds a name without regard to letter case and translates the matching text
 * only when it is called, through ControlKindText's tr in the same context.
 */
#include "metadata/designer/controlkindnames.h"

#include <QCoreApplication>

namespace {

// Exists only to provide tr in the "ControlKindNames" context. That context must match the one
// given to QT_TRANSLATE_NOOP in the table, or the translated texts are not found.
struct ControlKindText {
    Q_DECLARE_TR_FUNCTIONS(ControlKindNames)
};

// Both members point to string literals. kind holds the untranslated source text that tr looks up.
struct ControlKind {
    const char *className;
    const char *kind;
};

// Every class the card designer may offer for an attribute, a link or the untyped item.
const ControlKind ControlKinds[] = {
    {"TZRSimpleGraphicControl", QT_TRANSLATE_NOOP("ControlKindNames", "Изображение")},
    {"TZRMRUControl", QT_TRANSLATE_NOOP("ControlKindNames", "Поле ввода со списком прежних значений")},
    {"TZRNumControl", QT_TRANSLATE_NOOP("ControlKindNames", "Число")},
    {"TZRCalcControl", QT_TRANSLATE_NOOP("ControlKindNames", "Число с калькулятором")},
    {"TZRHugeMemoControl", QT_TRANSLATE_NOOP("ControlKindNames", "Большой текст")},
    {"TZRBlobControl", QT_TRANSLATE_NOOP("ControlKindNames", "Файл")},
    {"TZRDateControl", QT_TRANSLATE_NOOP("ControlKindNames", "Дата")},
    {"TZRDateTimeControl", QT_TRANSLATE_NOOP("ControlKindNames", "Дата и время")},
    {"TZRBoolControl", QT_TRANSLATE_NOOP("ControlKindNames", "Флажок")},
    {"TZRTextControl", QT_TRANSLATE_NOOP("ControlKindNames", "Поле ввода")},
    {"TZRMemoControl", QT_TRANSLATE_NOOP("ControlKindNames", "Многострочный текст")},
    {"TZRColorControl", QT_TRANSLATE_NOOP("ControlKindNames", "Цвет")},
    {"TZRHyperLinkControl", QT_TRANSLATE_NOOP("ControlKindNames", "Гиперссылка")},
    {"TZRLabelControl", QT_TRANSLATE_NOOP("ControlKindNames", "Надпись (только просмотр)")},
    {"TZRRVXMLControl", QT_TRANSLATE_NOOP("ControlKindNames", "Форматированный текст")},
    {"TZRRVStyleControl", QT_TRANSLATE_NOOP("ControlKindNames", "Таблица стилей")},
    {"TZRXMLSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст XML")},
    {"TZRSQLSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст SQL")},
    {"TZRHTMLSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст HTML")},
    {"TZRCSSSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст CSS")},
    {"TZRPerlSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на Perl")},
    {"TZRPHPSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на PHP")},
    {"TZRJScriptSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на JavaScript")},
    {"TZRVBScriptSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на VBScript")},
    {"TZRVBSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на Visual Basic")},
    {"TZRJavaSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на Java")},
    {"TZRCPPSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на C++")},
    {"TZRPasSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на Pascal")},
    {"TZRPythonSynControl", QT_TRANSLATE_NOOP("ControlKindNames", "Текст на Python")},
    {"TZRFlashControl", QT_TRANSLATE_NOOP("ControlKindNames", "Flash-ролик")},
    {"TZROLEControl", QT_TRANSLATE_NOOP("ControlKindNames", "Документ")},
    {"TZRImageMapControl", QT_TRANSLATE_NOOP("ControlKindNames", "Изображение с картой ссылок")},
    {"TZRRemoteDataControl", QT_TRANSLATE_NOOP("ControlKindNames", "Данные удалённого сервера")},
    {"TZRStandardTextControl", QT_TRANSLATE_NOOP("ControlKindNames", "Простое поле ввода")},
    {"TZRStandardDateControl", QT_TRANSLATE_NOOP("ControlKindNames", "Простая дата")},
    {"TZRDerivedComboControl", QT_TRANSLATE_NOOP("ControlKindNames", "Выпадающий список объектов")},
    {"TZRDerivedTextControl", QT_TRANSLATE_NOOP("ControlKindNames", "Ссылка на объект")},
    {"TZRDerivedGridControl", QT_TRANSLATE_NOOP("ControlKindNames", "Список объектов")},
    {"TZRDerivedFileControl", QT_TRANSLATE_NOOP("ControlKindNames", "Список объектов с загрузкой файлов")},
    {"TZRDerivedQueryControl", QT_TRANSLATE_NOOP("ControlKindNames", "Список объектов по запросу")},
    {"TZRDerivedMetadataControl", QT_TRANSLATE_NOOP("ControlKindNames", "Список объектов с панелью")},
    {"TZRStandardDerivedControl", QT_TRANSLATE_NOOP("ControlKindNames", "Простая ссылка на объект")},
    {"TZRLookupGrid", QT_TRANSLATE_NOOP("ControlKindNames", "Таблица выбора объектов")},
    {"TZRLookupCombo", QT_TRANSLATE_NOOP("ControlKindNames", "Выпадающий выбор объекта")},
    {"TZRForumControl", QT_TRANSLATE_NOOP("ControlKindNames", "Форум")},
    {"TZRConferenceControl", QT_TRANSLATE_NOOP("ControlKindNames", "Конференция")},
    {"TZRUserControl", QT_TRANSLATE_NOOP("ControlKindNames", "Пользователи форума")},
    {"TZRTopicsModerateControl", QT_TRANSLATE_NOOP("ControlKindNames", "Темы на модерации")},
    {"TZRMessagesModerateControl", QT_TRANSLATE_NOOP("ControlKindNames", "Сообщения на модерации")},
    {"TZRQuestionsModerateControl", QT_TRANSLATE_NOOP("ControlKindNames", "Вопросы на модерации")},
    {"TZRUserChangeControl", QT_TRANSLATE_NOOP("ControlKindNames", "Изменения пользователей")},
    {"TZRStaticPageControl", QT_TRANSLATE_NOOP("ControlKindNames", "Статическая страница")},
};

} // namespace

// Example: "TZRNumControl" gives the translated "Число" followed by " (TZRNumControl)".
// "tzrnumcontrol" matches the same entry and keeps the caller's spelling in the parentheses. A
// name not in the table comes back as given, without parentheses.
QString ControlKindCaption(const QString &ClassName)
{
    // The table is scanned in order and the first match returns.
    for (const ControlKind &k : ControlKinds) {
        // The table's class names are Latin-1 literals, compared here without regard to case.
        if (ClassName.compare(QLatin1StringView(k.className), Qt::CaseInsensitive) == 0)
            return ControlKindText::tr(k.kind) + QStringLiteral(" (") + ClassName + u')';
    }
    return ClassName;
}
