/*
 * Provides components for testing the property inspector. Gadget publishes one property of each
 * kind the inspector edits: numbers, text, a character, a bool, an enum, flags, lists, bytes, a
 * sub-object, a collection, a component reference and a colour. It adds a setter that throws, a
 * read-only sum and a counter of Lines writes. Gadget creates its Part and its Entry collection in
 * the constructor, with itself as parent. Widget2 shares some of Gadget's property names and
 * types, differs in others, and gives one shared name a different type.
 */
#pragma once

// Components with one published property of every kind the inspector edits.

#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/component.h"
#include "platform/controls/controltypes.h"
#include "platform/core/exception.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>

namespace propertygridtest {

// A persistent sub-object with Size starting at 8. Gadget publishes it only through a Part
// property with no setter, so the pointer stays fixed while Size and Caption can change.
class Part : public qv::Persistent {
    Q_OBJECT
    Q_PROPERTY(int Size READ size WRITE setSize)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    using qv::Persistent::Persistent;
    int size() const { return m_size; }
    void setSize(int v) { m_size = v; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }

private:
    int m_size = 8;
    QString m_caption;
};

// The item type of Gadget's Entries collection. Both setters call changed() after storing the new
// value.
class Entry : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Title READ title WRITE setTitle)
    Q_PROPERTY(int Width READ width WRITE setWidth)

public:
    using qv::CollectionItem::CollectionItem;
    QString title() const { return m_title; }
    void setTitle(const QString &v)
    {
        m_title = v;
        changed();
    }
    int width() const { return m_width; }
    void setWidth(int v)
    {
        m_width = v;
        changed();
    }

private:
    QString m_title;
    int m_width = 0;
};

class Gadget : public qv::Component {
    Q_OBJECT
    Q_PROPERTY(int Count READ count WRITE setCount)
    Q_PROPERTY(qint64 Big READ big WRITE setBig)
    Q_PROPERTY(double Ratio READ ratio WRITE setRatio)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QChar Letter READ letter WRITE setLetter)
    Q_PROPERTY(bool Active READ active WRITE setActive)
    Q_PROPERTY(Mode Kind READ kind WRITE setKind)
    Q_PROPERTY(Options Options READ options WRITE setOptions)
    Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
    Q_PROPERTY(QByteArray Data READ data WRITE setData)
    Q_PROPERTY(QList<int> Stops READ stops WRITE setStops)
    Q_PROPERTY(propertygridtest::Part *Part READ part)
    Q_PROPERTY(qv::Collection *Entries READ entries)
    Q_PROPERTY(qv::Component *Buddy READ buddy WRITE setBuddy)
    Q_PROPERTY(qv::ControlTypes::TColor Color READ color WRITE setColor)
    Q_PROPERTY(int Limit READ limit WRITE setLimit)
    Q_PROPERTY(int Sum READ sum)

public:
    // Q_ENUM registers the value names with the meta-object so that Kind can be read and written
    // by name.
    enum Mode { mdNone, mdFirst, mdSecond };
    Q_ENUM(Mode)
    enum Option { opBold = 1, opWide = 2, opHidden = 4 };
    // Options combines the Option bits 1, 2 and 4; for example, opBold | opHidden is 5.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    explicit Gadget(qv::Component *owner = nullptr)
        : qv::Component(owner), m_part(new Part(this)),
          m_entries(new qv::Collection(Entry::staticMetaObject, qv::Collection::factoryOf<Entry>(), this))
    {
    }

    int count() const { return m_count; }
    void setCount(int v) { m_count = v; }
    qint64 big() const { return m_big; }
    void setBig(qint64 v) { m_big = v; }
    double ratio() const { return m_ratio; }
    void setRatio(double v) { m_ratio = v; }
    QString text() const { return m_text; }
    void setText(const QString &v) { m_text = v; }
    QChar letter() const { return m_letter; }
    void setLetter(QChar v) { m_letter = v; }
    bool active() const { return m_active; }
    void setActive(bool v) { m_active = v; }
    Mode kind() const { return m_kind; }
    void setKind(Mode v) { m_kind = v; }
    Options options() const { return m_options; }
    void setOptions(Options v) { m_options = v; }
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList &v)
    {
        m_lines = v;
        // Counts each call, even one with an equal list, so a test can tell how often the
        // inspector wrote Lines.
        ++linesWritten;
    }
    QByteArray data() const { return m_data; }
    void setData(const QByteArray &v) { m_data = v; }
    QList<int> stops() const { return m_stops; }
    void setStops(const QList<int> &v) { m_stops = v; }
    Part *part() const { return m_part; }
    qv::Collection *entries() const { return m_entries; }
    qv::Component *buddy() const { return m_buddy; }
    void setBuddy(qv::Component *v) { m_buddy = v; }
    qv::ControlTypes::TColor color() const { return m_color; }
    void setColor(qv::ControlTypes::TColor v) { m_color = v; }
    int limit() const { return m_limit; }
    // Refuses what it cannot hold, as a real setter would.
    void setLimit(int v)
    {
        // Values above maxLimit (100 unless a test changes it) throw and leave m_limit unchanged.
        // A value equal to maxLimit is accepted.
        if (v > maxLimit)
            throw qv::Exception(QStringLiteral("Предел не больше %1").arg(maxLimit));
        m_limit = v;
    }
    // Sum has no setter and is derived from two other properties; for example, Count 3 and Limit 4
    // give 7.
    int sum() const { return m_count + m_limit; }

    int linesWritten = 0; // calls of the Lines setter
    int maxLimit = 100;

private:
    int m_count = 0;
    qint64 m_big = 0;
    double m_ratio = 0;
    QString m_text;
    QChar m_letter = u'a';
    bool m_active = false;
    Mode m_kind = mdNone;
    Options m_options;
    QStringList m_lines;
    QByteArray m_data;
    QList<int> m_stops;
    Part *m_part;
    qv::Collection *m_entries;
    qv::Component *m_buddy = nullptr;
    // The colour starts as clBtnFace, the same default as Widget2's colour.
    qv::ControlTypes::TColor m_color = qv::ControlTypes::clBtnFace;
    int m_limit = 0;
};

// A different class sharing some of the gadget's properties (Count, Text, Color) and not others.
class Widget2 : public qv::Component {
    Q_OBJECT
    Q_PROPERTY(int Count READ count WRITE setCount)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(qv::ControlTypes::TColor Color READ color WRITE setColor)
    Q_PROPERTY(QString Text2 READ text WRITE setText)
    Q_PROPERTY(double Active READ ratio WRITE setRatio) // same name as the gadget's, another kind

public:
    using qv::Component::Component;
    int count() const { return m_count; }
    void setCount(int v) { m_count = v; }
    // This getter and setter back both Text and Text2, so writing either property changes the
    // other.
    QString text() const { return m_text; }
    void setText(const QString &v) { m_text = v; }
    qv::ControlTypes::TColor color() const { return m_color; }
    void setColor(qv::ControlTypes::TColor v) { m_color = v; }
    // These back the property published as Active, which is a double here while Gadget's Active is
    // a bool.
    double ratio() const { return m_ratio; }
    void setRatio(double v) { m_ratio = v; }

private:
    int m_count = 0;
    QString m_text;
    qv::ControlTypes::TColor m_color = qv::ControlTypes::clBtnFace;
    double m_ratio = 0;
};

} // namespace propertygridtest

// Declared at global scope so that combining two Option values with | gives Options rather than
// int.
Q_DECLARE_OPERATORS_FOR_FLAGS(propertygridtest::Gadget::Options)
