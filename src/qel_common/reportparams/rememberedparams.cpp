/*
 * Converts report-parameter values to and from their registry form and provides the date and
 * list-text helpers that the parameter dialog shares. Loading first applies the parameter's
 * Default, then overrides it with whatever stored value reads correctly for the parameter type.
 * Saving goes through SaveRememberedParamValue. That function either writes at once or, while a
 * TDeferredRememberedValues is alive, appends to that object's list through a file-static pointer.
 * Deferrals nest: each one saves the previous target and restores it when destroyed, so the
 * innermost live one receives the values.
 */
#include "qel_common/reportparams/rememberedparams.h"

#include "platform/core/commatext.h"
#include "platform/core/variant.h"
#include "platform/registry/registry.h"
#include "qel_common/reportparams/tparamrec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const QDateTime &rememberedOleEpoch()
{
    // Day zero of OLE dates. It is built once, on first use, and shared by both conversions.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

QByteArray rememberedDoubleBytes(double value)
{
    quint64 bits = 0;
    // The double's bits are copied unchanged and put in little-endian order, so the 8 stored bytes
    // are the same on any host.
    std::memcpy(&bits, &value, sizeof bits);
    bits = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&bits), sizeof bits);
}

bool rememberedDoubleOfBytes(const QByteArray &bytes, double &value)
{
    // Any size other than 8 bytes is rejected, which covers a value stored in another type.
    if (bytes.size() != 8)
        return false;
    quint64 bits = 0;
    std::memcpy(&bits, bytes.constData(), sizeof bits);
    bits = qFromLittleEndian(bits);
    std::memcpy(&value, &bits, sizeof value);
    // NaN and infinities are rejected as well, so they never reach a parameter.
    return std::isfinite(value);
}

QString rememberedKeyPath(const QString &registryKey)
{
    // Adds a leading backslash when it is missing, e.g. "Software\X" becomes "\Software\X". Both
    // spellings of a key then open the same path.
    return registryKey.startsWith(u'\\') ? registryKey : u'\\' + registryKey;
}

} // namespace

double DateTimeToOleDate(const QDateTime &value)
{
    const QDateTime &epoch = rememberedOleEpoch();
    const qint64 days = epoch.date().daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch, the fraction is subtracted from the negative day count. Example: epoch
    // minus one day at 06:00 gives days -1 and fraction 0.25, so the result is -1.25; 1900-01-01
    // 12:00 gives 2 + 0.5 = 2.5.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime OleDateToDateTime(double value)
{
    // For -1.25, trunc gives -1 and fabs gives 0.25, so the result is one day before the epoch at
    // 06:00, which undoes DateTimeToOleDate.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const QDate date = rememberedOleEpoch().date().addDays(static_cast<qint64>(whole));
    const qint64 msecs = std::llround(fraction * 86400000.0);
    // A fraction that rounds up to a whole day becomes midnight of the next day, because QTime
    // cannot hold 86400000 ms.
    if (msecs >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

QDateTime ParamDateTimeOf(const QVariant &value)
{
    if (qv::isNullOrEmpty(value))
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const double d = value.toDouble();
        // Numbers are read as OLE dates only when finite and of magnitude below 3.0e6; any other
        // number gives an invalid result.
        return std::isfinite(d) && std::fabs(d) < 3.0e6 ? OleDateToDateTime(d) : QDateTime();
    }
    default: break;
    }
    // Text tries ISO first, then dd.MM.yyyy with seconds, then without seconds, then a bare date
    // at midnight. The first form that parses wins.
    const QString text = value.toString().trimmed();
    QDateTime result = QDateTime::fromString(text, Qt::ISODate);
    if (!result.isValid())
        result = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!result.isValid())
        result = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm"));
    if (!result.isValid()) {
        const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (d.isValid())
            result = QDateTime(d, QTime(0, 0));
    }
    return result;
}

QDate ParamDateOf(const QVariant &value)
{
    return ParamDateTimeOf(value).date();
}

QString ParamListText(const QStringList &keys, const QString &notMarker, bool excluded)
{
    if (keys.isEmpty())
        return QString();
    // Example: keys {"1","2"}, marker "NOT", excluded → comma text of {"NOT","1","2"}. An empty
    // marker never adds anything, and an empty key list gives empty text even when excluded.
    return qv::WriteCommaText(excluded && !notMarker.isEmpty() ? QStringList{notMarker} + keys : keys);
}

QStringList ParamListKeys(const QString &text, const QString &notMarker, bool &excluded)
{
    // excluded is reset first, so the caller's earlier value never leaks through.
    excluded = false;
    QStringList keys = qv::ReadCommaText(text);
    // Only the first item is compared, and the comparison is case-sensitive. A marker that appears
    // later stays in the list as an ordinary key.
    if (!keys.isEmpty() && !notMarker.isEmpty() && keys.first() == notMarker) {
        excluded = true;
        keys.removeFirst();
    }
    return keys;
}

void LoadRememberedParamValue(const QString &registryKey, TParamRec &param)
{
    // Assigned parameters keep the value they have; the stored one is only a starting value for
    // unassigned ones.
    if (registryKey.isEmpty() || !param.SaveValue || param.Assigned)
        return;
    // The Default is applied before the registry is read, so a missing key or value leaves the
    // parameter on its Default.
    if (!qv::isNull(param.Default))
        param.SetValue(param.Default);
    try {
        qv::Registry reg;
        if (!reg.openKeyReadOnly(rememberedKeyPath(registryKey)) || !reg.valueExists(param.Name))
            return;
        if (param.Advanced) {
            // Advanced parameters are always stored as text, whatever their ParamType.
            param.SetValue(reg.readString(param.Name));
            return;
        }
        switch (param.ParamType) {
        case ptFloat: {
            double d = 0;
            if (rememberedDoubleOfBytes(reg.readBinaryData(param.Name), d))
                param.SetValue(d);
            break;
        }
        case ptInt: param.SetValue(reg.readInteger(param.Name)); break;
        case ptLogical: param.SetValue(reg.readInteger(param.Name) != 0); break;
        case ptDate: {
            double d = 0;
            if (rememberedDoubleOfBytes(reg.readBinaryData(param.Name), d) && std::fabs(d) < 3.0e6) {
                const QDateTime dt = OleDateToDateTime(d);
                // A stored date that falls exactly at midnight comes back as a QDate; any other
                // time keeps the QDateTime.
                param.SetValue(dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt));
            }
            break;
        }
        case ptDateTime: {
            const QString text = reg.readString(param.Name);
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
            // Text that is not ISO is still kept, as a string.
            param.SetValue(dt.isValid() ? QVariant(dt) : QVariant(text));
            break;
        }
        default: param.SetValue(reg.readString(param.Name)); break;
        }
    } catch (...) {
        // a remembered value that cannot be read leaves the parameter as it was
    }
}

namespace {

std::vector<TRememberedValue> *&deferredRememberedValues()
{
    // The current deferral target. It is null when no TDeferredRememberedValues is alive, and then
    // values are written at once.
    static std::vector<TRememberedValue> *target = nullptr;
    return target;
}

void writeRememberedValue(const TRememberedValue &param)
{
    const QString &registryKey = param.RegistryKey;
    const QVariant &v = param.Value;
    try {
        qv::Registry reg;
        // The key is opened (and created) only after the value has passed its checks, so a value
        // that cannot be stored never creates the key.
        auto open = [&] { return reg.openKey(rememberedKeyPath(registryKey), true); };
        if (param.Advanced) {
            if (open())
                reg.writeString(param.Name, v.toString());
            return;
        }
        switch (param.ParamType) {
        case ptFloat: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok && std::isfinite(d) && open())
                reg.writeBinaryData(param.Name, rememberedDoubleBytes(d));
            break;
        }
        case ptInt: {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (ok && open())
                reg.writeInteger(param.Name, i);
            break;
        }
        case ptLogical:
            if (v.canConvert<bool>() && open())
                reg.writeInteger(param.Name, v.toBool() ? 1 : 0);
            break;
        case ptDate: {
            const QDateTime dt = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime()
                                                                            : QDateTime(ParamDateOf(v), QTime(0, 0));
            if (dt.date().isValid() && open())
                reg.writeBinaryData(param.Name, rememberedDoubleBytes(DateTimeToOleDate(dt)));
            break;
        }
        case ptDateTime: {
            const QDateTime dt = ParamDateTimeOf(v);
            if (dt.isValid() && open())
                reg.writeString(param.Name, dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            break;
        }
        default:
            if (open())
                reg.writeString(param.Name, v.toString());
            break;
        }
    } catch (...) {
        // the earlier remembered value stays
    }
}

} // namespace

void SaveRememberedParamValue(const QString &registryKey, const TParamRec &param)
{
    // Null or empty values are never remembered, so an earlier stored value survives a blank
    // entry.
    if (registryKey.isEmpty() || !param.SaveValue || qv::isNullOrEmpty(param.Value))
        return;
    // The record copies the value, so a deferred entry keeps what the parameter held at this
    // moment.
    TRememberedValue value{registryKey, param.Name, param.ParamType, param.Advanced != nullptr, param.Value};
    // The check happens on each call, so the same call site either defers or writes depending on
    // whether a deferral is alive.
    if (std::vector<TRememberedValue> *deferred = deferredRememberedValues())
        deferred->push_back(std::move(value));
    else
        writeRememberedValue(value);
}

void SaveRememberedParamValues(const std::vector<TRememberedValue> &values)
{
    for (const TRememberedValue &value : values)
        writeRememberedValue(value);
}

TDeferredRememberedValues::TDeferredRememberedValues(std::vector<TRememberedValue> &target)
    : m_previous(deferredRememberedValues())
{
    // Saves the enclosing target in m_previous before taking over, so nested deferrals stack.
    deferredRememberedValues() = &target;
}

TDeferredRememberedValues::~TDeferredRememberedValues()
{
    // Restores the enclosing target, or null, so values saved later are written at once again.
    deferredRememberedValues() = m_previous;
}
