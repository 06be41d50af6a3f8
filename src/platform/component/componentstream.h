#pragma once

#include "platform/component/formobject.h"

#include <QByteArray>

namespace qv {

class Collection;
class Component;

// Property values in the binary component-stream layout of the Windows program, the form in which its
// card designer saves a collection to a file. Each value is one type byte followed by its payload;
// numbers are little-endian.
//
//   byte  kind          payload                                         FormValue
//   0     end of list   -                                               (closes lists, sets of
//                                                                        properties; Null elsewhere)
//   1     list          values ... 0                                    List
//   2     int8          1 byte, signed                                  Integer
//   3     int16         2 bytes, signed                                 Integer
//   4     int32         4 bytes, signed                                 Integer
//   5     extended      10 bytes: 64-bit mantissa with explicit integer Float
//                       bit, then 15-bit exponent (bias 16383) and sign
//   6     string        1-byte length, that many code page 1251 bytes   String
//   7     identifier    1-byte length, that many bytes                  Ident
//   8     false         -                                               Boolean false
//   9     true          -                                               Boolean true
//   10    binary        4-byte length, that many bytes                  Binary
//   11    set           names as 1-byte length + bytes, then a 0 byte   Set
//   12    long string   4-byte length, that many code page 1251 bytes   String
//   13    nil           -                                               Nil
//   14    collection    items, then 0; an item is an optional order     Collection
//                       value (int8/16/32, ignored), a list byte (1),
//                       properties, a 0 byte
//   15    single        4-byte IEEE float                               Float, suffix 's'
//   16    currency      8-byte integer, value x 10000                   Float, suffix 'c'
//   17    date          8-byte IEEE double                              Float, suffix 'd'
//   18    wide string   4-byte length in UTF-16 units, UTF-16LE         String
//   19    int64         8 bytes, signed                                 Integer
//   20    UTF-8 string  4-byte length in bytes, UTF-8                   String
//   21    double        8-byte IEEE double                              Float
//
// A property is its name (1-byte length + bytes; dotted paths such as "Font.Name" as one name) and
// its value; a property list ends with a 0 byte where the next name would begin. Names and
// identifiers are read byte for byte (Latin-1). The writer picks the smallest integer kind, a string
// kind by content (ASCII: string or long string; anything else: wide string, so no character is
// lost) and extended for floats without suffix.
class ComponentStream {
public:
    // One value; throws qv::Exception when a name, identifier or set element does not fit the layout
    // (longer than 255 bytes or not Latin-1; names and set elements also when empty) or a Null stands
    // inside a list.
    static QByteArray writeValue(const FormValue &value);
    // The value the data holds, all of it; throws EReadError on a truncated or malformed stream,
    // bytes after the value, or nesting deeper than 64 levels.
    static FormValue readValue(const QByteArray &data);

    // A collection file: the collection as one collection value (references relative to context).
    static QByteArray writeCollection(const Collection &collection, const Component *context);
    // Reads a collection file into the collection: the whole file is decoded first, so a truncated
    // or malformed file leaves the collection untouched; the items are replaced only then, and a
    // value the items refuse puts the old items back. Throws EReadError.
    static void readCollection(Collection &collection, const QByteArray &data, Component &context);

    // Double and the 10-byte extended float (exact from double to extended; to double rounded).
    static QByteArray toExtended(double value);
    static double fromExtended(const char *bytes);
};

} // namespace qv
