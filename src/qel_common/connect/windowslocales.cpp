#include "qel_common/connect/windowslocales.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<TWindowsLocale, 50> Locales{{
    {0x0401, "ARA", "Арабский (Саудовская Аравия)"},
    {0x0402, "BGR", "Болгарский"},
    {0x0403, "CAT", "Каталанский"},
    {0x0404, "CHT", "Китайский (Тайвань)"},
    {0x0405, "CSY", "Чешский"},
    {0x0406, "DAN", "Датский"},
    {0x0407, "DEU", "Немецкий (Германия)"},
    {0x0408, "ELL", "Греческий"},
    {0x0409, "ENU", "Английский (США)"},
    {0x040A, "ESP", "Испанский (традиционная сортировка)"},
    {0x040B, "FIN", "Финский"},
    {0x040C, "FRA", "Французский (Франция)"},
    {0x040D, "HEB", "Иврит"},
    {0x040E, "HUN", "Венгерский"},
    {0x040F, "ISL", "Исландский"},
    {0x0410, "ITA", "Итальянский (Италия)"},
    {0x0411, "JPN", "Японский"},
    {0x0412, "KOR", "Корейский"},
    {0x0413, "NLD", "Нидерландский (Нидерланды)"},
    {0x0414, "NOR", "Норвежский (букмол)"},
    {0x0415, "PLK", "Польский"},
    {0x0416, "PTB", "Португальский (Бразилия)"},
    {0x0418, "ROM", "Румынский"},
    {0x0419, "RUS", "Русский"},
    {0x041A, "HRV", "Хорватский"},
    {0x041B, "SKY", "Словацкий"},
    {0x041D, "SVE", "Шведский"},
    {0x041F, "TRK", "Турецкий"},
    {0x0422, "UKR", "Украинский"},
    {0x0423, "BEL", "Белорусский"},
    {0x0424, "SLV", "Словенский"},
    {0x0425, "ETI", "Эстонский"},
    {0x0426, "LVI", "Латышский"},
    {0x0427, "LTH", "Литовский"},
    {0x042B, "HYE", "Армянский"},
    {0x042C, "AZE", "Азербайджанский (латиница)"},
    {0x0437, "KAT", "Грузинский"},
    {0x043F, "KKZ", "Казахский"},
    {0x0443, "UZB", "Узбекский (латиница)"},
    {0x0804, "CHS", "Китайский (КНР)"},
    {0x0807, "DES", "Немецкий (Швейцария)"},
    {0x0809, "ENG", "Английский (Великобритания)"},
    {0x080A, "ESM", "Испанский (Мексика)"},
    {0x080C, "FRB", "Французский (Бельгия)"},
    {0x0816, "PTG", "Португальский (Португалия)"},
    {0x0C07, "DEA", "Немецкий (Австрия)"},
    {0x0C09, "ENA", "Английский (Австралия)"},
    {0x0C0A, "ESN", "Испанский (международная сортировка)"},
    {0x0C0C, "FRC", "Французский (Канада)"},
    {0x1009, "ENC", "Английский (Канада)"},
}};

static_assert(std::is_sorted(Locales.begin(), Locales.end(),
                             [](const TWindowsLocale &a, const TWindowsLocale &b) { return a.Id < b.Id; }));

} // namespace

std::span<const TWindowsLocale> WindowsLocales()
{
    return Locales;
}

const TWindowsLocale *FindWindowsLocale(int id)
{
    const auto it = std::lower_bound(Locales.begin(), Locales.end(), id,
                                     [](const TWindowsLocale &l, int value) { return l.Id < value; });
    return it != Locales.end() && it->Id == id ? &*it : nullptr;
}
