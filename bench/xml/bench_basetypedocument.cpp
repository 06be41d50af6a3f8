// Reading and writing a base-type document of 1,000 base attributes (with properties and default values
// of every kind), 50 related attributes and 50 methods.

#include "qel_common/basetypemodel/basetypedocument.h"

#include <benchmark/benchmark.h>

namespace {

// kTypeWords and kDefaults are parallel arrays indexed by kind = i % 7, so entry k pairs a
// DataType word with a default value. Defaults that carry text are wrapped in CDATA.
const char *const kTypeWords[] = {"udt_19_2dec", "datetime", "udt_flag", "image", "integer", "text", "udt_varchar"};
const char *const kDefaults[] = {"1234.5", "<![CDATA[2021-03-04T05:06:07.089]]>", "1", "<![CDATA[AAECAwQFBgc=]]>",
                                 "42", "<![CDATA[Текст по умолчанию\nв две строки]]>", "<![CDATA[Строка]]>"};

// Builds one stored type (id 12, group 3) with attribCount base attributes, then a fixed 50
// derived attributes and 50 methods.
QString storedDocument(int attribCount)
{
    QString xml = QStringLiteral("<BaseTypes><BaseType><IdBaseType>12</IdBaseType><IdBaseTypeGroup>3</IdBaseTypeGroup>"
                                 "<BaseTypeName><![CDATA[Большой тип]]></BaseTypeName>"
                                 "<BaseTypeAlias><![CDATA[Big]]></BaseTypeAlias>"
                                 "<BaseTypeDescript><![CDATA[Описание]]></BaseTypeDescript><BaseAttribs>");
    for (int i = 0; i < attribCount; ++i) {
        const int kind = i % 7;
        // Each .arg fills the lowest remaining placeholder, and every %1 takes i + 1. Example: i =
        // 8 gives kind 1, id 9, type 2, AllowNull 0, the datetime default and DataType "datetime".
        // The final two-argument .arg fills %4 and %5.
        xml += QStringLiteral("<BaseAttrib><IdBaseAttrib>%1</IdBaseAttrib><IdBaseAttribType>%2</IdBaseAttribType>"
                              "<BaseAttribName><![CDATA[Атрибут номер %1]]></BaseAttribName>"
                              "<BaseAttribAlias><![CDATA[Big_Attrib%1]]></BaseAttribAlias>"
                              "<BaseAttribDescript><![CDATA[Описание атрибута %1]]></BaseAttribDescript>"
                              "<AllowNull>%3</AllowNull><DefaultAttribValue>%4</DefaultAttribValue>"
                              "<DataType>%5</DataType><BaseAttribProps>"
                              "<BaseAttribProp><IdProperty>%1</IdProperty><PropertyAlias><![CDATA[Format]]></PropertyAlias>"
                              "<PropertyValue><![CDATA[0.00]]></PropertyValue></BaseAttribProp>"
                              "</BaseAttribProps></BaseAttrib>")
                   .arg(i + 1)
                   .arg(kind + 1)
                   .arg(i % 2)
                   .arg(QString::fromUtf8(kDefaults[kind]), QString::fromLatin1(kTypeWords[kind]));
    }
    xml += QStringLiteral("</BaseAttribs><DerivedAttribs>");
    // Derived attribute n refers to IdBaseMethod n, matching the method ids 1..50 written below.
    for (int i = 0; i < 50; ++i)
        xml += QStringLiteral("<DerivedAttrib><IdDerivedAttrib>%1</IdDerivedAttrib><IdBaseTypeDerived>7</IdBaseTypeDerived>"
                              "<IdRelationType>1</IdRelationType><DerivedAttribName><![CDATA[Связь %1]]></DerivedAttribName>"
                              "<DerivedAttribAlias><![CDATA[Big_Link%1]]></DerivedAttribAlias>"
                              "<IdBaseMethod>%1</IdBaseMethod><BaseTypeDerivedAlias><![CDATA[Other]]></BaseTypeDerivedAlias>"
                              "</DerivedAttrib>")
                   .arg(i + 1);
    xml += QStringLiteral("</DerivedAttribs><BaseMethods>");
    for (int i = 0; i < 50; ++i)
        xml += QStringLiteral("<BaseMethod><IdBaseMethod>%1</IdBaseMethod><BaseMethodName><![CDATA[Метод %1]]></BaseMethodName>"
                              "<BaseMethodAlias><![CDATA[Method%1]]></BaseMethodAlias>"
                              "<ParsedValue><![CDATA[SELECT IdInstance FROM vw_MD_Instances WHERE IdBaseType = %1]]></ParsedValue>"
                              "<IsParamSet>0</IsParamSet><BaseMethodParams><IdBaseMethodParam>1</IdBaseMethodParam>"
                              "</BaseMethodParams></BaseMethod>")
                   .arg(i + 1);
    xml += QStringLiteral("</BaseMethods></BaseType></BaseTypes>");
    return xml;
}

// Collects the object pointers of the list into a QList. Nothing is freed here, so the pointers
// are only usable while the list they came from lives.
template<typename T>
QList<const T *> itemsOf(const TOwnedStringList<T> &list)
{
    QList<const T *> items;
    for (int i = 0; i < list.Count(); ++i)
        items.append(list.Objects(i));
    return items;
}

// Parse the text and read the description from it.
void BM_ReadBaseTypeDocument(benchmark::State &state)
{
    // The text is built once outside the timed loop. state.range(0) is the 1000 passed by Arg.
    const QString xml = storedDocument(int(state.range(0)));
    for (auto _ : state) {
        // A fresh document is made in each round, so both parsing and CreateBaseTypeInfo are
        // timed.
        BaseTypeDocument doc;
        doc.LoadXML(xml);
        auto info = doc.CreateBaseTypeInfo();
        benchmark::DoNotOptimize(info.get());
    }
}
BENCHMARK(BM_ReadBaseTypeDocument)->Arg(1000)->Unit(benchmark::kMillisecond);

// Times parsing alone. Its difference from BM_ReadBaseTypeDocument is the cost of building the
// description.
void BM_ParseOnly(benchmark::State &state)
{
    const QString xml = storedDocument(int(state.range(0)));
    for (auto _ : state) {
        qv::xml::XmlDocument doc;
        doc.loadXML(xml);
        benchmark::DoNotOptimize(doc.dom());
    }
}
BENCHMARK(BM_ParseOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_XmlOnly(benchmark::State &state)
{
    // The document is loaded once, so only producing the text is timed.
    BaseTypeDocument doc;
    doc.LoadXML(storedDocument(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.XML());
}
BENCHMARK(BM_XmlOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

// Rewrite every part into the loaded document and produce the text that is sent.
void BM_WriteBaseTypeDocument(benchmark::State &state)
{
    BaseTypeDocument doc;
    doc.LoadXML(storedDocument(int(state.range(0))));
    // The description is made once and outlives the loop, so the pointer lists taken from it stay
    // valid in every round.
    const auto info = doc.CreateBaseTypeInfo();
    // The pointer lists are built outside the loop, so the rounds time only the Write calls and
    // XML().
    const auto attribs = itemsOf(info->BaseAttribs);
    const auto links = itemsOf(info->DerivedAttribs);
    const auto methods = itemsOf(info->BaseMethods);
    for (auto _ : state) {
        doc.WriteIdentity(info->IdBaseType);
        doc.WriteGeneral(info->IdBaseTypeGroup, info->BaseTypeName, info->BaseTypeAlias, info->BaseTypeDescript);
        doc.WriteBaseAttribs(attribs);
        doc.WriteDerivedAttribs(links);
        doc.WriteMethods(methods);
        // Producing the text is part of each round. DoNotOptimize keeps the result from being
        // discarded.
        benchmark::DoNotOptimize(doc.XML());
    }
}
BENCHMARK(BM_WriteBaseTypeDocument)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same document as Windows-1251 bytes, as written to a file.
void BM_WriteBaseTypeBytes(benchmark::State &state)
{
    // Loaded once; each round times only Bytes().
    BaseTypeDocument doc;
    doc.LoadXML(storedDocument(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Bytes());
}
BENCHMARK(BM_WriteBaseTypeBytes)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

// The library supplies main, and no Qt application object is created for these benchmarks.
BENCHMARK_MAIN();
