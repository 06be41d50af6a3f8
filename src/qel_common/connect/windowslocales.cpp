/*
 * Provides a fixed table of Windows locales, each with a numeric Id, a three-letter code and a
 * display name marked for translation, and lets callers look entries up by Id. The table is kept
 * sorted by Id, which is checked at compile time, so FindWindowsLocale can use a binary search.
 * WindowsLocales exposes the whole table in that order.
 */
#include "qel_common/connect/windowslocales.h"

#include <algorithm>
#include <array>

namespace {

// QT_TRANSLATE_NOOP only marks the names for extraction under the context windowslocales. The
// stored text is untranslated, so callers translate it with that context when displaying it.
// Entries must stay in ascending Id order. A size that disagrees with the number of entries either
// fails to compile or leaves value-initialized entries at the end, which the sort check below
// rejects.
constexpr std::array<TWindowsLocale, 50> Locales{{
    {0x0401, "ARA", QT_TRANSLATE_NOOP("windowslocales", "Арабский (Саудовская Аравия)")},
    {0x0402, "BGR", QT_TRANSLATE_NOOP("windowslocales", "Болгарский")},
    {0x0403, "CAT", QT_TRANSLATE_NOOP("windowslocales", "Каталанский")},
    {0x0404, "CHT", QT_TRANSLATE_NOOP("windowslocales", "Китайский (Тайвань)")},
    {0x0405, "CSY", QT_TRANSLATE_NOOP("windowslocales", "Чешский")},
    {0x0406, "DAN", QT_TRANSLATE_NOOP("windowslocales", "Датский")},
    {0x0407, "DEU", QT_TRANSLATE_NOOP("windowslocales", "Немецкий (Германия)")},
    {0x0408, "ELL", QT_TRANSLATE_NOOP("windowslocales", "Греческий")},
    {0x0409, "ENU", QT_TRANSLATE_NOOP("windowslocales", "Английский (США)")},
    {0x040A, "ESP", QT_TRANSLATE_NOOP("windowslocales", "Испанский (традиционная сортировка)")},
    {0x040B, "FIN", QT_TRANSLATE_NOOP("windowslocales", "Финский")},
    {0x040C, "FRA", QT_TRANSLATE_NOOP("windowslocales", "Французский (Франция)")},
    {0x040D, "HEB", QT_TRANSLATE_NOOP("windowslocales", "Иврит")},
    {0x040E, "HUN", QT_TRANSLATE_NOOP("windowslocales", "Венгерский")},
    {0x040F, "ISL", QT_TRANSLATE_NOOP("windowslocales", "Исландский")},
    {0x0410, "ITA", QT_TRANSLATE_NOOP("windowslocales", "Итальянский (Италия)")},
    {0x0411, "JPN", QT_TRANSLATE_NOOP("windowslocales", "Японский")},
    {0x0412, "KOR", QT_TRANSLATE_NOOP("windowslocales", "Корейский")},
    {0x0413, "NLD", QT_TRANSLATE_NOOP("windowslocales", "Нидерландский (Нидерланды)")},
    {0x0414, "NOR", QT_TRANSLATE_NOOP("windowslocales", "Норвежский (букмол)")},
    {0x0415, "PLK", QT_TRANSLATE_NOOP("windowslocales", "Польский")},
    {0x0416, "PTB", QT_TRANSLATE_NOOP("windowslocales", "Португальский (Бразилия)")},
    {0x0418, "ROM", QT_TRANSLATE_NOOP("windowslocales", "Румынский")},
    {0x0419, "RUS", QT_TRANSLATE_NOOP("windowslocales", "Русский")},
    {0x041A, "HRV", QT_TRANSLATE_NOOP("windowslocales", "Хорватский")},
    {0x041B, "SKY", QT_TRANSLATE_NOOP("windowslocales", "Словацкий")},
    {0x041D, "SVE", QT_TRANSLATE_NOOP("windowslocales", "Шведский")},
    {0x041F, "TRK", QT_TRANSLATE_NOOP("windowslocales", "Турецкий")},
    {0x0422, "UKR", QT_TRANSLATE_NOOP("windowslocales", "Украинский")},
    {0x0423, "BEL", QT_TRANSLATE_NOOP("windowslocales", "Белорусский")},
    {0x0424, "SLV", QT_TRANSLATE_NOOP("windowslocales", "Словенский")},
    {0x0425, "ETI", QT_TRANSLATE_NOOP("windowslocales", "Эстонский")},
    {0x0426, "LVI", QT_TRANSLATE_NOOP("windowslocales", "Латышский")},
    {0x0427, "LTH", QT_TRANSLATE_NOOP("windowslocales", "Литовский")},
    {0x042B, "HYE", QT_TRANSLATE_NOOP("windowslocales", "Армянский")},
    {0x042C, "AZE", QT_TRANSLATE_NOOP("windowslocales", "Азербайджанский (латиница)")},
    {0x0437, "KAT", QT_TRANSLATE_NOOP("windowslocales", "Грузинский")},
    {0x043F, "KKZ", QT_TRANSLATE_NOOP("windowslocales", "Казахский")},
    {0x0443, "UZB", QT_TRANSLATE_NOOP("windowslocales", "Узбекский (латиница)")},
    {0x0804, "CHS", QT_TRANSLATE_NOOP("windowslocales", "Китайский (КНР)")},
    {0x0807, "DES", QT_TRANSLATE_NOOP("windowslocales", "Немецкий (Швейцария)")},
    {0x0809, "ENG", QT_TRANSLATE_NOOP("windowslocales", "Английский (Великобритания)")},
    {0x080A, "ESM", QT_TRANSLATE_NOOP("windowslocales", "Испанский (Мексика)")},
    {0x080C, "FRB", QT_TRANSLATE_NOOP("windowslocales", "Французский (Бельгия)")},
    {0x0816, "PTG", QT_TRANSLATE_NOOP("windowslocales", "Португальский (Португалия)")},
    {0x0C07, "DEA", QT_TRANSLATE_NOOP("windowslocales", "Немецкий (Австрия)")},
    {0x0C09, "ENA", QT_TRANSLATE_NOOP("windowslocales", "Английский (Австралия)")},
    {0x0C0A, "ESN", QT_TRANSLATE_NOOP("windowslocales", "Испанский (международная сортировка)")},
    {0x0C0C, "FRC", QT_TRANSLATE_NOOP("windowslocales", "Французский (Канада)")},
    {0x1009, "ENC", QT_TRANSLATE_NOOP("windowslocales", "Английский (Канада)")},
}};

// An entry inserted out of order stops compilation here, instead of making FindWindowsLocale miss
// entries at run time.
static_assert(std::is_sorted(Locales.begin(), Locales.end(),
                             [](const TWindowsLocale &a, const TWindowsLocale &b) { return a.Id < b.Id; }));

} // namespace

std::span<const TWindowsLocale> WindowsLocales()
{
    // The span views the static table, so it stays valid for the life of the program.
    return Locales;
}

const TWindowsLocale *FindWindowsLocale(int id)
{
    // lower_bound returns the first entry whose Id is not below id, and only an exact match
    // counts. For 0x0417, which the table lacks, it stops at 0x0418 and the function returns
    // nullptr. An id above the last entry gives end, which also returns nullptr.
    const auto it = std::lower_bound(Locales.begin(), Locales.end(), id,
                                     [](const TWindowsLocale &l, int value) { return l.Id < value; });
    // The pointer refers into the static table, so the caller never frees it.
    return it != Locales.end() && it->Id == id ? &*it : nullptr;
}
