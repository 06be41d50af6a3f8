// Fills arbitrary bytes as an RTF layout from two small data sets (a master and its detail) with two
// functions. Whatever the input, the filling ends with a document or an error of the filler, and the
// document stays bounded: bands cannot repeat a data set inside its own band.
//
// Depth and size: an input that starts with byte 1 is nested inside up to 1020 RTF groups, one that
// starts with byte 2 gets a tag of up to 260,100 characters in front; an error's reason quotes no name
// or tag of more than 80 characters, so it stays short whatever the layout holds.

#include "platform/office/rtffiller.h"

#include <cstdint>
#include <cstdlib>

namespace {

class FuzzRtfDataSet : public qv::RtfDataSet {
public:
    FuzzRtfDataSet(const char *name, int rows, const FuzzRtfDataSet *master)
        : m_name(QString::fromLatin1(name)), m_rows(rows), m_master(master)
    {
    }
    QString name() const override { return m_name; }
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= rowCount(); }
    int fieldIndex(const QString &name) const override
    {
        if (name == QLatin1String("x"))
            return 0;
        if (name == QLatin1String("y"))
            return 1;
        return -1;
    }
    qv::RtfFieldValue field(int index) const override
    {
        const QString text = index == 0 ? QString::number(m_pos) : QStringLiteral("Ж{\\}\u2603");
        return {text, text, index};
    }

private:
    int rowCount() const { return m_master && m_master->eof() ? 0 : m_rows; }
    QString m_name;
    int m_rows;
    const FuzzRtfDataSet *m_master;
    int m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray layout(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (size >= 3 && data[0] == 1)
        layout = "{\\rtf1 " + QByteArray("{").repeated(data[1] * 4) + layout.mid(3) +
                 QByteArray("}").repeated(data[1] * 4) + "}";
    else if (size >= 3 && data[0] == 2)
        layout = "{\\rtf1 [[" + QByteArray(qsizetype(data[1]) * data[2] * 4, 'a') + layout.mid(3) + "]]}";
    FuzzRtfDataSet master("a", 3, nullptr);
    FuzzRtfDataSet detail("b", 2, &master);
    qv::RtfFiller filler(QStringLiteral("fuzz.rtf"), QString());
    filler.setDataSets({&master, &detail});
    filler.addFunction(QStringLiteral("f"), [](const QList<qv::RtfFunctionArgument> &arguments) {
        QString text;
        for (const qv::RtfFunctionArgument &a : arguments)
            text += a.text.left(8);
        return text;
    });
    filler.addFunction(QStringLiteral("Counter"), [](const QList<qv::RtfFunctionArgument> &arguments) -> QString {
        if (arguments.size() > 1)
            throw qv::Exception(QStringLiteral("too many"));
        return QStringLiteral("1");
    });
    try {
        const QByteArray out = filler.fill(layout);
        // Each byte of the layout is written at most 3 x 2 times; each tag gives a bounded text.
        if (out.size() > qsizetype(size) * 6 * 64 + 64)
            std::abort();
    } catch (const qv::RtfFillError &e) {
        if (e.line() < 0 || e.column() < 0)
            std::abort();
        // Fixed words, at most three quoted names of 81 characters and a function's short message.
        if (e.reason().size() > 600)
            std::abort();
    }
    return 0;
}
