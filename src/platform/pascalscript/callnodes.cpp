/*
 * Runs calls. CallUserExpr::invoke pushes a frame for a script routine onto the runtime's value
 * stack, fills the parameter slots (addresses for var and out, values otherwise), initialises the
 * locals and the result, runs the body in a frame linked to the routine's enclosing frame, and
 * then moves the result out. FrameRelease undoes the push on every way out, exceptions included.
 * CallHostExpr::invoke converts the arguments to QVariants, calls either a Qt meta method or a
 * host function, and writes the var and out arguments back. NativeCallExpr evaluates its arguments
 * into a local array and hands them to a NativeFunction.
 */
#include "platform/pascalscript/callnodes.h"

#include "platform/pascalscript/exceptionobject.h"
#include "platform/pascalscript/exprnodes.h"
#include "platform/pascalscript/qtbinding.h"
#include "platform/pascalscript/valuebridge.h"
#include <QCoreApplication>

namespace qv::ps {

namespace {

// Gives the frame's slots back on every way out of a call.
struct FrameRelease {
    Runtime *rt;
    Value *frame;
    size_t count;
    ValueStack::Mark mark;
    KeepAlive &keep;
    // The steps run in this order: the owning slots are cleared, the stack is popped back to mark,
    // the call depth is restored, and the objects that address() put into keep are released.
    ~FrameRelease()
    {
        for (size_t k = 0; k < count; ++k)
            if (frame[k].tag >= VT::Str)
                frame[k].clear();
        rt->stack.pop(mark);
        --rt->depth;
        for (HeapObject *h : keep)
            h->release();
    }
};

// Counterpart of FrameRelease for host calls: it only releases the objects kept alive while the
// argument addresses were in use.
struct KeepRelease {
    KeepAlive &keep;
    ~KeepRelease()
    {
        for (HeapObject *h : keep)
            h->release();
    }
};

} // namespace

void CallUserExpr::invoke(Frame &f, Value *result)
{
    Runtime *rt = f.rt;
    rt->step();
    // depth is compared before it is incremented, so at most maxDepth script calls can be nested.
    if (rt->depth >= rt->maxDepth)
        raiseError("EStackOverflow",
                   QCoreApplication::translate("callnodes", "Переполнение стека: слишком глубокая рекурсия (%1 вызовов)").arg(rt->maxDepth), pos);
    Frame *up = &f;
    // Follows hops links of the static chain from the caller's frame to reach the frame the callee
    // is nested in.
    for (int k = 0; k < hops; ++k)
        up = up->up;
    const RoutineInfo &r = *routine;
    KeepAlive keep;
    ValueStack::Mark mark;
    Value *frame = rt->stack.push(size_t(r.frameSize), mark);
    ++rt->depth;
    // Constructed right after the push and the increment, so a throw from argument evaluation or
    // from the body undoes both.
    FrameRelease release{rt, frame, size_t(r.frameSize), mark, keep};
    for (size_t i = 0; i < r.params.size(); ++i) {
        const ParamInfo &p = r.params[i];
        Value &slot = frame[p.slot];
        if (p.byRef) {
            // Arguments are evaluated in the caller's frame f, since the new frame only becomes
            // current when the body runs.
            Value *target = args[i]->address(f, &keep);
            // out parameters start empty where the value is a string or a Variant
            if (p.isOut && p.type->kind == TypeKind::String)
                target->setStr(QString());
            else if (p.isOut && p.type->kind == TypeKind::Variant)
                target->clear();
            slot.setRef(target);
        } else {
            switch (p.type->kind) {
            // Integer and enum parameters take the typed evalInt path; kinds not listed go through
            // eval, which fills the whole Value.
            case TypeKind::Integer:
            case TypeKind::Enum:
                slot.tag = VT::Int;
                slot.i = args[i]->evalInt(f);
                break;
            case TypeKind::Float:
                slot.tag = VT::Float;
                slot.d = args[i]->evalFloat(f);
                break;
            default:
                args[i]->eval(f, slot);
                break;
            }
        }
    }
    // Only slots from firstLocal onward are initialised in this loop; the result slot lies below
    // the parameters, so it gets its own initSlot.
    for (int k = r.firstLocal; k < r.frameSize; ++k)
        initSlot(frame[k], r.slotTypes[size_t(k)]);
    if (r.result)
        initSlot(frame[r.resultSlot], r.result);
    Frame nf{frame, up, rt};
    r.body->exec(nf);
    if (result)
        *result = std::move(frame[r.resultSlot]);
}

int64_t CallUserExpr::evalInt(Frame &f)
{
    Value v;
    invoke(f, &v);
    return v.i;
}

double CallUserExpr::evalFloat(Frame &f)
{
    Value v;
    invoke(f, &v);
    return v.d;
}

bool CallUserExpr::evalBool(Frame &f)
{
    Value v;
    invoke(f, &v);
    return v.i != 0;
}

QString CallUserExpr::evalStr(Frame &f)
{
    Value v;
    invoke(f, &v);
    // A result not tagged VT::Str yields an empty string.
    return v.tag == VT::Str ? std::move(v.s) : QString();
}

void CallHostExpr::invoke(Frame &f, Value *result)
{
    Runtime *rt = f.rt;
    HostCall call;
    if (object) {
        Value o;
        object->eval(f, o);
        // checkedObject validates the evaluated object expression before any argument is
        // evaluated.
        call.self = checkedObject(o, pos);
    }
    KeepAlive keep;
    KeepRelease release{keep};
    std::vector<Value *> refs(args.size(), nullptr);
    call.args.reserve(qsizetype(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
        // params may be shorter than args and is empty for variadic routines; the extra arguments
        // are converted with no parameter type.
        const ParamInfo *p = i < params.size() ? &params[i] : nullptr;
        if (p && p->byRef) {
            refs[i] = args[i]->address(f, &keep);
            // out arguments go to the host as an empty QVariant, while var arguments carry their
            // current value.
            call.args.append(p->isOut ? QVariant() : ValueBridge::toVariant(*refs[i], p->type));
        } else {
            Value v;
            args[i]->eval(f, v);
            call.args.append(ValueBridge::toVariant(v, p ? p->type : nullptr));
        }
    }
    QVariant r;
    // A meta method is checked against the object's class before the call, and EInvalidCast is
    // raised when the object's meta-object does not inherit the method's class.
    if (method && method->metaIndex >= 0 && method->meta &&
        !static_cast<QObject *>(call.self)->metaObject()->inherits(method->meta))
        raiseError("EInvalidCast",
                   QCoreApplication::translate("callnodes", "У объекта класса %1 нет метода '%2'")
                       .arg(QString::fromLatin1(static_cast<QObject *>(call.self)->metaObject()->className()), method->name),
                   pos);
    if (method && method->metaIndex >= 0)
        r = QtBinding::invoke(static_cast<QObject *>(call.self), method->metaIndex, call.args);
    else
        r = (*fn)(call); // an exception of the host leaves the run unchanged
    // After the call, the possibly updated QVariants are converted back into the var and out
    // targets, using each declared parameter type.
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i])
            ValueBridge::fromVariant(call.args.value(qsizetype(i)), params[i].type, *rt, *refs[i], pos);
    // Cancellation is checked after the write-back, so the host's outputs are already stored when
    // it takes effect.
    rt->checkCancelled();
    if (result && type->kind != TypeKind::Void)
        ValueBridge::fromVariant(r, type, *rt, *result, pos);
}

void ExceptionCreateExpr::eval(Frame &f, Value &out)
{
    auto *e = new ExceptionObject;
    e->cls = type->cls;
    // out holds the new object before the message expression runs, so it already holds it if that
    // expression throws.
    out.setRcObject(type->cls, e);
    e->message = message ? message->evalStr(f) : QString();
}

void NativeCallExpr::eval(Frame &f, Value &out)
{
    // Arguments are evaluated left to right into a fixed array of eight Values, which the native
    // function reads by parameter position.
    Value argv[8];
    const size_t n = std::min<size_t>(args.size(), 8);
    for (size_t k = 0; k < n; ++k)
        args[k]->eval(f, argv[k]);
    fn(f, *this, argv, out);
}

int64_t NativeCallExpr::evalInt(Frame &f)
{
    Value v;
    eval(f, v);
    return v.i;
}

double NativeCallExpr::evalFloat(Frame &f)
{
    Value v;
    eval(f, v);
    return v.d;
}

bool NativeCallExpr::evalBool(Frame &f)
{
    Value v;
    eval(f, v);
    return v.i != 0;
}

QString NativeCallExpr::evalStr(Frame &f)
{
    Value v;
    eval(f, v);
    return v.tag == VT::Str ? std::move(v.s) : QString();
}

} // namespace qv::ps
