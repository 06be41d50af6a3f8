#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv::ps {

class ScriptClass;

// What a Value holds. The first group is trivially copyable; from Str on a value owns something.
enum class VT : uint8_t {
    Empty, // Unassigned
    Null,
    Bool,   // i: 0 or 1
    Int,    // i
    Float,  // d
    Char,   // i: UTF-16 code unit
    Ref,    // ref: the variable a var/out parameter stands for
    Obj,    // obj: an object the host owns (raw pointer), or nil when obj.ptr is null
    Str,    // s
    Set,    // h: SetData (shared, never changed after it is built)
    Record, // h: RecordData (owned: copied on copy)
    SArray, // h: ArrayData (owned: copied on copy)
    DArray, // h: ArrayData (shared: dynamic arrays are references), null for an empty array
    QObj,   // qobj: a QObject, watched so that a destroyed one is noticed
    RcObj,  // rco: an object the engine owns by reference count (exception objects)
};

// A reference-counted block owned by values. The engine runs on one thread, so the count is plain.
struct HeapObject {
    int refs = 1;
    virtual ~HeapObject();
    virtual HeapObject *clone() const;
    void addRef() { ++refs; }
    void release()
    {
        if (--refs == 0)
            delete this;
    }
};

// The object parts of a Value.
struct RawObject {
    const ScriptClass *cls;
    void *ptr;
};
struct CountedObject {
    const ScriptClass *cls;
    HeapObject *h;
};
struct WatchedObject {
    const ScriptClass *cls;
    QPointer<QObject> ptr;
};

// The run-time value: a small tagged union. Slots of a statically typed variable always keep the tag
// of their type, so typed code reads and writes the payload directly.
class Value {
public:
    VT tag = VT::Empty;
    union {
        int64_t i;
        double d;
        Value *ref;
        HeapObject *h;
        RawObject obj;
        CountedObject rco;
        QString s;
        WatchedObject qobj;
    };

    Value() noexcept : i(0) {}
    ~Value()
    {
        if (tag >= VT::Str)
            destroy();
    }
    Value(const Value &o) : i(0) { copyFrom(o); }
    Value(Value &&o) noexcept : i(0) { moveFrom(o); }
    Value &operator=(const Value &o)
    {
        if (this != &o) {
            if (tag >= VT::Str || o.tag >= VT::Str) {
                Value tmp(o);
                clear();
                moveFrom(tmp);
            } else {
                tag = o.tag;
                obj = o.obj;
            }
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            clear();
            moveFrom(o);
        }
        return *this;
    }

    static Value fromInt(int64_t v)
    {
        Value r;
        r.tag = VT::Int;
        r.i = v;
        return r;
    }
    static Value fromBool(bool v)
    {
        Value r;
        r.tag = VT::Bool;
        r.i = v ? 1 : 0;
        return r;
    }
    static Value fromFloat(double v)
    {
        Value r;
        r.tag = VT::Float;
        r.d = v;
        return r;
    }
    static Value fromChar(int64_t v)
    {
        Value r;
        r.tag = VT::Char;
        r.i = v;
        return r;
    }
    static Value fromStr(QString v)
    {
        Value r;
        r.setStr(std::move(v));
        return r;
    }
    static Value null()
    {
        Value r;
        r.tag = VT::Null;
        return r;
    }
    static Value nilObject()
    {
        Value r;
        r.tag = VT::Obj;
        r.obj = {nullptr, nullptr};
        return r;
    }

    void clear() noexcept
    {
        if (tag >= VT::Str)
            destroy();
        tag = VT::Empty;
        i = 0;
    }
    void setInt(int64_t v)
    {
        clear();
        tag = VT::Int;
        i = v;
    }
    void setBool(bool v)
    {
        clear();
        tag = VT::Bool;
        i = v ? 1 : 0;
    }
    void setFloat(double v)
    {
        clear();
        tag = VT::Float;
        d = v;
    }
    void setChar(int64_t v)
    {
        clear();
        tag = VT::Char;
        i = v;
    }
    void setNull()
    {
        clear();
        tag = VT::Null;
    }
    void setStr(QString v)
    {
        if (tag == VT::Str) {
            s = std::move(v);
            return;
        }
        clear();
        new (&s) QString(std::move(v));
        tag = VT::Str;
    }
    // Takes over one reference of h.
    void setHeap(VT t, HeapObject *heap)
    {
        clear();
        tag = t;
        h = heap;
    }
    void setObject(const ScriptClass *cls, void *ptr)
    {
        clear();
        tag = VT::Obj;
        obj = {cls, ptr};
    }
    void setQObject(const ScriptClass *cls, QObject *o);
    // Takes over one reference of heap.
    void setRcObject(const ScriptClass *cls, HeapObject *heap)
    {
        clear();
        tag = VT::RcObj;
        rco = {cls, heap};
    }
    void setRef(Value *target)
    {
        clear();
        tag = VT::Ref;
        ref = target;
    }

    bool isObject() const { return tag == VT::Obj || tag == VT::QObj || tag == VT::RcObj; }
    // The class an object value was made with; null for nil.
    const ScriptClass *objectClass() const;
    // The address of the object, or null for nil and for a QObject that was destroyed.
    void *objectPointer() const;
    // A QObject value whose object has been destroyed since.
    bool isDestroyedObject() const { return tag == VT::QObj && qobj.cls && qobj.ptr.isNull(); }

private:
    void destroy() noexcept;
    void copyFrom(const Value &o);
    void moveFrom(Value &o) noexcept;
};

struct ArrayData : HeapObject {
    std::vector<Value> items;
    HeapObject *clone() const override;
};

struct RecordData : HeapObject {
    std::vector<Value> fields;
    HeapObject *clone() const override;
};

// Sets hold ordinal values 0..255.
struct SetData : HeapObject {
    std::bitset<256> bits;
    HeapObject *clone() const override;
};

// Assigns src to dst where dst is a variable of a value type (record, static array): the storage of
// dst stays where it is, so that var parameters bound into it stay valid.
void assignInPlace(Value &dst, const Value &src);

} // namespace qv::ps
