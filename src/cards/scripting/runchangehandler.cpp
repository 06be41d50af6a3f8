#include "cards/framework/tzrbasecontrol.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/scripting/tzrcustomscript.h"

#include <memory>

void RunChangeHandler(TZRCustomControl *Control, bool CompileOnly)
{
    // A handler that writes its own control's value changes it again; it does not start itself anew
    // while it runs (the change itself stays).
    if (!Control || Control->m_changeHandlerRunning)
        return;
    const zrobj::TClassList scripts = zrobj::GetScriptClasses();
    if (scripts.isEmpty() || Control->ChangeHandler().join(QString()).trimmed().isEmpty())
        return;
    std::unique_ptr<qv::Component> made(
        qv::ClassRegistry::createComponent(qv::ClassRegistry::className(*scripts.front()), Control->owner()));
    auto *script = qobject_cast<TZRCustomScript *>(made.get());
    if (!script)
        return;
    struct Running {
        QPointer<TZRCustomControl> control;
        ~Running()
        {
            if (control)
                control->m_changeHandlerRunning = false;
        }
    } running{Control};
    Control->m_changeHandlerRunning = true;
    if (auto *base = qobject_cast<TZRBaseControl *>(Control))
        script->SetTargetControl(base);
    script->OnGetScriptFunction = Control->OnGetScriptFunction;
    script->OnGetScriptDeclarations = Control->OnGetScriptDeclarations;
    script->OnFindControl = Control->OnFindControl;
    // Assigning the script compiles it already: compiling it again would show a compile error twice.
    script->SetScript(Control->ChangeHandler());
    if (!CompileOnly)
        script->ExecuteScript(false);
}
