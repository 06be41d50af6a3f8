/*
 * Implements the owning side of the tagged Value: destruction, copy and move by tag, and cloning
 * of heap blocks. Strings and watched QObjects live in the union through placement new and are
 * destroyed explicitly. On copy, records and static arrays get a fresh clone, while sets, dynamic
 * arrays and counted objects share one block and add a reference. assignInPlace copies into
 * existing record and array storage, so pointers into the destination survive.
 */
#include "platform/pascalscript/value.h"

namespace qv::ps {

HeapObject::~HeapObject() = default;

HeapObject *HeapObject::clone() const
{
    // Shared blocks (sets, exception objects) are never copied; a copy is another reference.
    auto *self = const_cast<HeapObject *>(this);
    self->addRef();
    return self;
}

HeapObject *ArrayData::clone() const
{
    // The vector copy runs copyFrom on each item, so nested records are cloned too while nested
    // dynamic arrays stay shared.
    auto *c = new ArrayData;
    c->items = items;
    return c;
}

HeapObject *RecordData::clone() const
{
    auto *c = new RecordData;
    c->fields = fields;
    return c;
}

HeapObject *SetData::clone() const
{
    auto *c = new SetData;
    c->bits = bits;
    return c;
}

void Value::destroy() noexcept
{
    // Reached from ~Value and clear only for tags from Str on; it leaves the tag as it is, and the
    // callers reset it.
    switch (tag) {
    case VT::Str:
        s.~QString();
        break;
    case VT::Set:
    case VT::Record:
    case VT::SArray:
    case VT::DArray:
        if (h)
            h->release();
        break;
    case VT::QObj:
        qobj.ptr.~QPointer<QObject>();
        break;
    case VT::RcObj:
        if (rco.h)
            rco.h->release();
        break;
    default:
        break;
    }
}

void Value::copyFrom(const Value &o)
{
    switch (o.tag) {
    case VT::Str:
        new (&s) QString(o.s);
        break;
    case VT::Record:
    case VT::SArray:
        // Records and static arrays are values: a copy is a copy.
        h = o.h ? o.h->clone() : nullptr;
        break;
    case VT::Set:
    case VT::DArray:
        h = o.h;
        if (h)
            h->addRef();
        break;
    case VT::QObj:
        qobj.cls = o.qobj.cls;
        new (&qobj.ptr) QPointer<QObject>(o.qobj.ptr);
        break;
    case VT::RcObj:
        rco = o.rco;
        if (rco.h)
            rco.h->addRef();
        break;
    default:
        obj = o.obj;
        break;
    }
    tag = o.tag;
}

// Expects this to own nothing yet. Heap and object tags pass their pointer by copying the raw
// union, so the reference moves with no change to the count; the source ends Empty with i zeroed,
// so its destructor releases nothing.
void Value::moveFrom(Value &o) noexcept
{
    switch (o.tag) {
    case VT::Str:
        new (&s) QString(std::move(o.s));
        o.s.~QString();
        break;
    case VT::QObj:
        qobj.cls = o.qobj.cls;
        new (&qobj.ptr) QPointer<QObject>(std::move(o.qobj.ptr));
        o.qobj.ptr.~QPointer<QObject>();
        break;
    default:
        obj = o.obj;
        break;
    }
    tag = o.tag;
    o.tag = VT::Empty;
    o.i = 0;
}

void Value::setQObject(const ScriptClass *cls, QObject *o)
{
    // A null QObject becomes a nil Obj rather than a QObj, so isDestroyedObject stays false for
    // nil.
    if (!o) {
        setObject(cls, nullptr);
        return;
    }
    clear();
    qobj.cls = cls;
    new (&qobj.ptr) QPointer<QObject>(o);
    tag = VT::QObj;
}

const ScriptClass *Value::objectClass() const
{
    switch (tag) {
    case VT::Obj:
        return obj.ptr ? obj.cls : nullptr;
    case VT::QObj:
        return qobj.cls;
    case VT::RcObj:
        return rco.h ? rco.cls : nullptr;
    default:
        return nullptr;
    }
}

void *Value::objectPointer() const
{
    switch (tag) {
    case VT::Obj:
        return obj.ptr;
    case VT::QObj:
        return qobj.ptr.data();
    case VT::RcObj:
        return rco.h;
    default:
        return nullptr;
    }
}

void assignInPlace(Value &dst, const Value &src)
{
    // Recurses only for two distinct blocks of the same value type and equal length. Two records
    // of 3 fields are copied field by field; a 2-element array into a 3-element one falls back to
    // plain assignment, which replaces the block of dst.
    if (dst.tag == src.tag && (dst.tag == VT::Record || dst.tag == VT::SArray) && dst.h && src.h && dst.h != src.h) {
        std::vector<Value> &d =
            dst.tag == VT::Record ? static_cast<RecordData *>(dst.h)->fields : static_cast<ArrayData *>(dst.h)->items;
        const std::vector<Value> &s =
            src.tag == VT::Record ? static_cast<RecordData *>(src.h)->fields : static_cast<ArrayData *>(src.h)->items;
        if (d.size() == s.size()) {
            for (size_t k = 0; k < d.size(); ++k)
                assignInPlace(d[k], s[k]);
            return;
        }
    }
    if (&dst != &src)
        dst = src;
}

} // namespace qv::ps
