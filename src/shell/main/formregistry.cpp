#include "shell/main/formregistry.h"

#include <map>
#include <memory>

namespace {

struct CaseInsensitiveLess {
    bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// The program's class registry of window classes. A name keeps the class it was first registered with,
// so the class objects that menu entries hold stay valid for the whole run.
std::map<QString, std::unique_ptr<TFormClass>, CaseInsensitiveLess> &formClasses()
{
    static std::map<QString, std::unique_ptr<TFormClass>, CaseInsensitiveLess> classes;
    return classes;
}

} // namespace

QStringList &FormRegistry()
{
    static QStringList registry;
    return registry;
}

void RegisterForm(const TFormClass &formClass, const QString &description)
{
    formClasses().try_emplace(formClass.ClassName, std::make_unique<TFormClass>(formClass));
    FormRegistry().append(formClass.ClassName + u'=' + description);
}

const TFormClass *GetFormClass(const QString &className)
{
    const auto it = formClasses().find(className);
    return it == formClasses().end() ? nullptr : it->second.get();
}

bool HasFormRegistryLine(const QString &className)
{
    for (const QString &line : FormRegistry()) {
        const qsizetype eq = line.indexOf(u'=');
        if (QStringView(line).left(eq < 0 ? line.size() : eq).compare(className, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
